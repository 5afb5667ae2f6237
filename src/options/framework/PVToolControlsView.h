#pragma once
// One row of a tool's option panel: the controls of the interface file
// named after the class, editing the tool context of the canvas the panel
// serves. One instance per class, made on first use and kept for the
// process, serves every panel that lists it; the set that shows it hands
// it the context at every layout, and nothing (nullptr) when it is taken
// off. Rows disable their controls without a context.

#include "model/PVToolInfo.h"
#include "platform/gui/controls/interface/InterfaceOwner.h"
#include "platform/gui/windows/View.h"
#include "platform/values/Geometry.h"

#include <QPointer>

#include <string>

namespace platform {
class GraphicsContext;
}

class PVActiveCanvas;
class PVToolContext;

class PVToolControlsView : public platform::gui::InterfaceOwner {
public:
  ~PVToolControlsView() override;

  // The one instance of T, its interface file loaded.
  template <class T>
  static T& sharedControlsView()
  {
    static T* instance = [] {
      auto* view = new T;  // lives as long as the process
      view->loadControls();
      return view;
    }();
    return *instance;
  }

  virtual void setToolContext(PVToolContext* context) { toolContext_ = context; }
  PVToolContext* toolContext() const { return toolContext_; }

  // Adds the row to `superview` with its lower-left corner at `point` and
  // answers its size; 0 × 0 (and nothing added) without an interface file.
  virtual platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point);
  virtual void detachFromSuperview();
  // Loads the controls from the context (or its tool info).
  virtual void validate() {}
  virtual void deactivateColorWells() {}
  // A dictionary of the row's own that the panel installs as the context's
  // tool info (the polygon template's); nothing for most rows.
  virtual PVToolInfo* ownToolInfo() { return nullptr; }

  platform::gui::View* controlsView() const { return controlsView_; }
  const std::string& interfaceName() const { return interfaceName_; }
  const OutletTable& outletTable() const override;

  // The canvas a context serves, when it is one.
  static PVActiveCanvas* canvasOf(const PVToolContext* context);
  // Fills `area` as the drawing shown for `context` stands on: the
  // canvas's background (white without a canvas), or mid grey when there
  // is no context to show.
  static void fillExampleBackground(platform::GraphicsContext& gc, const platform::Rect& area,
                                    const PVToolContext* context);

protected:
  explicit PVToolControlsView(std::string interfaceName);
  // Loads the interface file unless the row has its view already.
  void loadControls();

  PVActiveCanvas* owningCanvas() const { return canvasOf(toolContext_); }
  // The context's installed tool info; nothing without one.
  PVToolInfo* toolInfo() const;
  // Ask the palette to stack the panel again, or to validate it again.
  void postNeedsLayout() const;
  void postNeedsValidation() const;
  // Adds `row` (when there is one) at `point`; its size, or 0 × 0.
  static platform::Size addRow(platform::gui::View* row, platform::gui::View& superview, platform::Point point);
  // Takes `row` (when there is one) off its superview.
  static void removeRow(platform::gui::View* row);

private:
  std::string interfaceName_;
  QPointer<platform::gui::View> controlsView_;
  PVToolContext* toolContext_ = nullptr;
};
