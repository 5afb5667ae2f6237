/*
 * Keeps a stroke well and a fill well in step with the context's paint. validate copies the
 * context's colours or gradient into the wells, and the two handlers copy a well's content back
 * when the user changes it. Fill type 2 stands for a gradient and 1 for a plain colour, and
 * showFill, fillTypeOfWell and the fill handler all rely on that. A derived panel can pass its own
 * interface name and reuse showFill and fillTypeOfWell.
 */
#include "options/views/color/PVStrokeFillColorWellsControlsView.h"

#include "graphics/paint/PVGradientFill.h"
#include "model/PVToolContext.h"

PVStrokeFillColorWellsControlsView::PVStrokeFillColorWellsControlsView()
    : PVStrokeFillColorWellsControlsView("PVStrokeFillColorWellsControlsView")
{
}

// Lets a derived class load a different interface while keeping the outlets and actions registered
// here.
PVStrokeFillColorWellsControlsView::PVStrokeFillColorWellsControlsView(std::string interfaceName)
    : PVToolControlsView(std::move(interfaceName))
{
}

const platform::gui::InterfaceOwner::OutletTable& PVStrokeFillColorWellsControlsView::outletTable() const
{
  using Self = PVStrokeFillColorWellsControlsView;
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"strokeColorWell",
                                   [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).strokeColorWell_ = dynamic_cast<PVColorWell*>(o);
                                   }},
                                  {"fillColorWell", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).fillColorWell_ =
                                         dynamic_cast<PVAllowsGradientColorWell*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVStrokeFillColorWellsControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVStrokeFillColorWellsControlsView;
  static const ActionTable table(&PVToolControlsView::actionTable(),
                                 {{"handleStrokeColorWell:", ActionTable::member(&Self::handleStrokeColorWell)},
                                  {"handleFillColorWell:", ActionTable::member(&Self::handleFillColorWell)}});
  return table;
}

// Type 2 shows the gradient and type 1 the colour. For any other type the caller decides: with
// `otherTypesToo` the plain colour is shown, otherwise the well keeps what it had.
void PVStrokeFillColorWellsControlsView::showFill(const PVToolContext& context, bool otherTypesToo)
{
  if (!fillColorWell_)
    return;
  if (context.fillType() == 2)
    fillColorWell_->setGradientFill(context.gradientFill());
  else if (context.fillType() == 1 || otherTypesToo)
    fillColorWell_->setColor(context.fillColor());  // a colour drops the gradient
}

std::uint64_t PVStrokeFillColorWellsControlsView::fillTypeOfWell() const
{
  // A missing well counts as a plain colour and gives 1.
  return fillColorWell_ && fillColorWell_->gradientFill() ? 2 : 1;
}

void PVStrokeFillColorWellsControlsView::validate()
{
  PVToolContext* context = toolContext();
  // The casts give both pointers one common type, which the braced list needs because the wells
  // are of different classes.
  for (platform::gui::ColorWell* well : {static_cast<platform::gui::ColorWell*>(strokeColorWell_.data()),
                                         static_cast<platform::gui::ColorWell*>(fillColorWell_.data())})
    if (well)
      well->setEnabled(context != nullptr);
  // Without a context the wells are disabled but go on showing their last content.
  if (!context)
    return;
  if (strokeColorWell_)
    strokeColorWell_->setColor(context->strokeColor());
  showFill(*context, true);
}

void PVStrokeFillColorWellsControlsView::deactivateColorWells()
{
  for (platform::gui::ColorWell* well : {static_cast<platform::gui::ColorWell*>(strokeColorWell_.data()),
                                         static_cast<platform::gui::ColorWell*>(fillColorWell_.data())})
    if (well)
      well->deactivate();
}

void PVStrokeFillColorWellsControlsView::handleStrokeColorWell(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !strokeColorWell_)
    return;
  // A well without a colour leaves the context's stroke colour as it was.
  if (const std::optional<platform::Color> color = strokeColorWell_->color())
    context->setStrokeColor(*color);
}

void PVStrokeFillColorWellsControlsView::handleFillColorWell(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !fillColorWell_)
    return;
  // Both values are read before the context is touched, so a change made by the setters cannot
  // alter what is stored. If the well holds neither, the return comes before notifications are
  // switched off.
  const std::shared_ptr<PVGradientFill> gradient = fillColorWell_->gradientFill();
  const std::optional<platform::Color> color = fillColorWell_->color();
  if (!gradient && !color)
    return;
  context->setPostsChangeNotifications(false);
  context->setFillType(gradient ? 2 : 1);
  context->setPostsChangeNotifications(true);
  // The gradient is tested first, so it wins if the well reports a colour as well, in line with
  // type 2 set above.
  if (gradient)
    context->setGradientFill(gradient);
  else
    context->setFillColor(*color);
}
