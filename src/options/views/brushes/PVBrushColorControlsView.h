#pragma once
// The brush colour well of the brush tools' panel: the current brush takes
// the colour in the document's colour space, the context's fill colour the
// colour as chosen.

#include "options/views/brushes/PVBrushControlsView.h"
#include "platform/gui/controls/widgets/ColorWell.h"

#include <QPointer>

class PVBrushColorControlsView : public PVBrushControlsView {
public:
  static PVBrushColorControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVBrushColorControlsView>();
  }

  PVBrushColorControlsView();

  void validate() override;
  void deactivateColorWells() override;
  void handleBrushColorWell(platform::gui::ActionSender* sender);

  platform::gui::ColorWell* brushColorWell() const { return brushColorWell_; }
  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  QPointer<platform::gui::ColorWell> brushColorWell_;
};
