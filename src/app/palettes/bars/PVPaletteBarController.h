#pragma once
// The base of the two palette bars (the view palette and the tool button
// bar): a frameless bar window with two layouts from the interface file
// named after the class, "dockedView" and "undockedView", of which one is
// on show. The bar serves the active canvas (held weakly) and docks into
// that canvas's document window when it should.

#include "app/palettes/bars/PVDockableBorderlessKeyWindow.h"
#include "app/palettes/framework/PVPaletteList.h"
#include "canvas/interfaces/PVCanvasReference.h"
#include "platform/gui/controls/interface/InterfaceOwner.h"
#include "platform/runtime/NotificationCenter.h"

#include <memory>
#include <string>

class QWidget;

namespace platform {
class UndoManager;
}

class PVPaletteBarController : public platform::gui::InterfaceOwner,
                               public platform::gui::WindowDelegate,
                               public PVPalette {
public:
  // Both bars are made this size; the window then fits the layout shown.
  static constexpr platform::Size kBarSize{1000, 32};

  ~PVPaletteBarController() override;

  // --- The palette interface -------------------------------------------------
  // Validates and shows the bar; with a canvas, the bar docks into its
  // window when it should.
  void orderFront() override;
  // Undocks off screen when docked, orders the bar out and lets the
  // document window lay out its other bars.
  void orderOut() override;
  void validate() override;
  bool isVisible() const override;
  platform::gui::Window* paletteWindow() const override { return paletteBarPanel_.get(); }
  bool shouldDock() const override { return paletteBarPanel_ && paletteBarPanel_->shouldDock(); }

  void center();
  PVDockableBorderlessKeyWindow* paletteBarPanel() const { return paletteBarPanel_.get(); }
  PVActiveCanvas* owningView() const { return owningView_.get(); }
  virtual void setView(const PVActiveCanvas* canvas);
  platform::UndoManager* undoManager() const { return owningView() ? undoManager_ : nullptr; }
  virtual void newOwningView(const PVActiveCanvas* canvas);
  virtual void owningViewResigned(const PVActiveCanvas* canvas);

  // --- Layouts and docking ------------------------------------------------------
  // Before the window docks: the docked layout, stored as wanting to dock.
  void windowWillDock();
  // After the window undocked: stored as floating.
  void windowDidUndock();
  double minimumDockedWidth() const;
  // Keeps origin and height, takes the docked layout's width.
  void trimDockedToNaturalWidth();
  // Shows one layout and fits the window to it: off screen, or centred
  // horizontally on `at` with its top edge 3 points above it.
  void switchToDockedView(platform::Point at, bool offScreen);
  void switchToUndockedView(platform::Point at, bool offScreen);
  bool usingDockedView() const { return usingDockedView_; }
  // Which set of controls a bar uses: the undocked layout's.
  bool undocked() const { return undocked_; }
  // Stores whether the bar should dock and its side, under keys named
  // after the bar.
  virtual void setShouldDockDefault(bool shouldDock);

  const OutletTable& outletTable() const override;

protected:
  PVPaletteBarController() = default;
  // Makes the bar window, loads the interface file `name` and reads the
  // bar's stored docking choice; each bar calls it at the end of its
  // constructor.
  void loadBar(const std::string& name);
  // After the layouts are in place.
  virtual void awakeFromBar() {}
  platform::NotificationCenter& notificationCenter() const { return platform::NotificationCenter::defaultCenter(); }
  QWidget* dockedView() const { return dockedView_; }
  // A tool button shows the current tool on and bordered, the others off
  // and borderless.
  static void showToolButton(QWidget* button, bool on);
  QWidget* undockedView() const { return undockedView_; }

private:
  // The bar's Undo acts on the owning canvas's undo manager, also the one a
  // text edit lends the document for its length.
  void followUndoManager();
  void switchTo(QWidget* wanted, QWidget* other, platform::Point at, bool offScreen);

  std::string name_;
  PVCanvasReference owningView_;
  platform::UndoManager* undoManager_ = nullptr;
  std::unique_ptr<PVDockableBorderlessKeyWindow> paletteBarPanel_;
  bool undocked_ = false;
  bool usingDockedView_ = false;
  QWidget* dockedView_ = nullptr;
  QWidget* undockedView_ = nullptr;
  platform::ObserverToken becameActive_;
  platform::ObserverToken resignedActive_;
  platform::ObserverToken editingTextChanged_;
};
