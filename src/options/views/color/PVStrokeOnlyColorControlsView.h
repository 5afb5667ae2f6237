/*
 * Declares an options row that holds one colour well for the stroke, reached through a shared
 * accessor and overriding the base class's validation, well deactivation, outlet table and action
 * table.
 */
#pragma once
// A stroke well alone, for tools that draw open shapes.

#include "options/framework/PVToolControlsView.h"
#include "options/wells/PVColorWell.h"

class PVStrokeOnlyColorControlsView : public PVToolControlsView {
public:
  static PVStrokeOnlyColorControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVStrokeOnlyColorControlsView>();
  }

  PVStrokeOnlyColorControlsView();

  void validate() override;
  void deactivateColorWells() override;
  void handleStrokeColorWell(platform::gui::ActionSender* sender);

  PVColorWell* strokeColorWell() const { return strokeColorWell_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  // A guarded pointer: it turns null when the well is destroyed, so strokeColorWell() can return
  // null.
  QPointer<PVColorWell> strokeColorWell_;
};
