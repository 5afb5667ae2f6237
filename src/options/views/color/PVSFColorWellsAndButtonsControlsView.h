#pragma once
// The stroke and fill wells with a stroke/fill switch (segment 0 stroke,
// segment 1 fill, either or both selected, never neither). A well whose
// paint is off, or not allowed by the lent attribute record, is moved out
// of the strip and hidden, so that neither focus nor drops reach it.

#include "graphics/services/AttributeRecord.h"
#include "options/views/color/PVStrokeFillColorWellsControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

class PVSFColorWellsAndButtonsControlsView : public PVStrokeFillColorWellsControlsView {
public:
  static constexpr platform::Point kAwayOrigin{1000, 1000};
  static constexpr int kStrokeSegment = 0;
  static constexpr int kFillSegment = 1;

  static PVSFColorWellsAndButtonsControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVSFColorWellsAndButtonsControlsView>();
  }

  PVSFColorWellsAndButtonsControlsView();

  void setValidateFromAttributeRecord(const AttributeRecord* record) { attributeRecord_ = record; }
  void setFillColorWellAllowsGradients(bool allows);

  void validate() override;
  void handleStrokeFillSegmentedControl(platform::gui::ActionSender* sender);

  platform::gui::SegmentedControl* strokeFillSegementedControl() const { return switch_; }
  platform::Point strokeColorWellFrameOrigin() const { return strokeOrigin_; }
  platform::Point fillColorWellFrameOrigin() const { return fillOrigin_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  // The well at its place while `shown`, else away and hidden.
  static void place(platform::gui::ColorWell* well, bool shown, platform::Point origin);
  // Whether `view` or a view inside it waits to be drawn.
  static bool needsDisplay(const platform::gui::View& view);

  platform::Point strokeOrigin_;
  platform::Point fillOrigin_;
  const AttributeRecord* attributeRecord_ = nullptr;
  QPointer<platform::gui::SegmentedControl> switch_;
};
