#pragma once
// A stroke well and a gradient-capable fill well editing the context's
// stroke colour and fill. The fill well's action sets the fill type
// silently before the one setter that announces the change, so listeners
// see a single change whose fill type is already right.

#include "options/framework/PVToolControlsView.h"
#include "options/wells/PVAllowsGradientColorWell.h"
#include "options/wells/PVColorWell.h"

class PVStrokeFillColorWellsControlsView : public PVToolControlsView {
public:
  static PVStrokeFillColorWellsControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVStrokeFillColorWellsControlsView>();
  }

  PVStrokeFillColorWellsControlsView();

  void validate() override;
  void deactivateColorWells() override;
  void handleStrokeColorWell(platform::gui::ActionSender* sender);
  void handleFillColorWell(platform::gui::ActionSender* sender);

  PVColorWell* strokeColorWell() const { return strokeColorWell_; }
  PVAllowsGradientColorWell* fillColorWell() const { return fillColorWell_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  explicit PVStrokeFillColorWellsControlsView(std::string interfaceName);

  // The fill well shows the context's gradient (fill type 2) or colour.
  void showFill(const PVToolContext& context, bool otherTypesToo);
  // The fill type the fill well's content asks for: 2 for a gradient.
  std::uint64_t fillTypeOfWell() const;

private:
  QPointer<PVColorWell> strokeColorWell_;
  QPointer<PVAllowsGradientColorWell> fillColorWell_;
};
