#pragma once
// The object brush's motif in its panel: a preview of the motif, a button
// that makes copies of the selected graphics the motif, and either a well
// that recolours a motif of one colour or a note that the motif keeps its
// several colours. The preview drags a black copy of the current brush out
// as a brush (into the brush box or a library).

#include "options/views/brushes/PVBrushControlsView.h"
#include "platform/gui/controls/widgets/ColorWell.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/gui/transfer/DraggingSource.h"
#include "platform/gui/windows/View.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class PVDisplayList;

// The motif shown whole and centred, on the canvas's background, in the
// context's blend mode and opacity; "No objects." for an empty motif and
// grey without a context. It shows the current brush's own list, not a
// copy, and recolours it as the colours-in-list type asks.
class PVObjectBrushObjectsView : public platform::gui::View, public platform::gui::DraggingSource {
public:
  // A motif is framed with an eighth of its larger side to spare each side.
  static constexpr double kFitFactor = 1.25;
  // The dragged thumbnail's side; it is centred on the pointer.
  static constexpr double kDragImageSide = 32;

  explicit PVObjectBrushObjectsView(QWidget* parent = nullptr);

  void setToolContext(PVToolContext* context) { toolContext_ = context; }
  const std::shared_ptr<PVDisplayList>& displayList() const { return displayList_; }
  // None shows an empty list.
  void setDisplayList(std::shared_ptr<PVDisplayList> list);
  std::int64_t colorsInListType() const { return colorsInListType_; }
  void setColorsInListType(std::int64_t type) { colorsInListType_ = type; }

  // Gives a one-colour motif the brush colour, fits the motif and redraws.
  void validate();
  // The bounds: the frame's size for an empty motif, else the square of
  // kFitFactor × the motif's larger side around its centre.
  void fitList();

  void drawRect(const platform::Rect& dirtyRect) override;
  bool acceptsFirstMouse(const platform::gui::Event* e) override;
  void mouseDown(platform::gui::Event& e) override;
  platform::gui::DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;

private:
  void drawWarning(platform::GraphicsContext& context) const;

  PVToolContext* toolContext_ = nullptr;
  std::shared_ptr<PVDisplayList> displayList_;
  std::int64_t colorsInListType_ = 3;
};

class PVObjectBrushObjectsControlsView : public PVBrushControlsView {
public:
  static PVObjectBrushObjectsControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVObjectBrushObjectsControlsView>();
  }

  PVObjectBrushObjectsControlsView();

  // Hands the context to the preview too.
  void setToolContext(PVToolContext* context) override;
  void deactivateColorWells() override;
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  void validate() override;

  void handleGetObjectsSegmentedControl(platform::gui::ActionSender* sender);
  void handleOneColorColorWell(platform::gui::ActionSender* sender);
  void handleFillColorWell(platform::gui::ActionSender* sender);
  void handleStrokeColorWell(platform::gui::ActionSender* sender);

  PVObjectBrushObjectsView* objectBrushObjectsView() const { return objectBrushObjectsView_; }
  platform::gui::SegmentedControl* getObjectsSegmentedControl() const { return getObjectsSegmentedControl_; }
  platform::gui::View* oneColorColorControlsView() const { return oneColorColorControlsView_; }
  platform::gui::ColorWell* oneColorColorWell() const { return oneColorColorWell_; }
  platform::gui::View* mixedColorsWarningView() const { return mixedColorsWarningView_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromInterface() override;

private:
  QPointer<PVObjectBrushObjectsView> objectBrushObjectsView_;
  QPointer<platform::gui::SegmentedControl> getObjectsSegmentedControl_;
  QPointer<platform::gui::View> oneColorColorControlsView_;
  QPointer<platform::gui::ColorWell> oneColorColorWell_;
  QPointer<platform::gui::View> mixedColorsWarningView_;
  QPointer<platform::gui::ColorWell> strokeColorWell_;
  QPointer<platform::gui::ColorWell> fillColorWell_;
};
