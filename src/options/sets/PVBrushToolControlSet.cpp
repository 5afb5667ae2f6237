/*
 * Builds one row list for each of four brush types and picks among them at every layout. The
 * constructor fills the lists and then a map that points at them, which attachToSuperview reads
 * through listForBrushType. Attaching also sets which sliders the shared details row shows, and
 * this has to come before the base class stacks the rows.
 */
#include "options/sets/PVBrushToolControlSet.h"

#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/PVBrush.h"
#include "model/PVToolContext.h"
#include "options/views/brushes/PVBrushColorControlsView.h"
#include "options/views/brushes/PVBrushDetailsControlsView.h"
#include "options/views/brushes/PVBrushExtrasControlsView.h"
#include "options/views/brushes/PVBrushParameterControlsViews.h"
#include "options/views/brushes/PVBrushTypeControlsView.h"
#include "options/views/brushes/PVBrushWidthControlsView.h"
#include "options/views/brushes/PVObjectBrushObjectsControlsView.h"

PVBrushToolControlSet::PVBrushToolControlSet() : PVTitledControlSet("Brush")
{
  // The lists run from the bottom of the panel up, so the title comes last.
  smoothBrush_ = {row<PVBrushExtrasControlsView>(),
                  rule(),
                  row<PVBrushDetailsControlsView>(),
                  rule(),
                  row<PVBrushWidthControlsView>(),
                  row<PVBrushColorControlsView>(),
                  rule(),
                  row<PVBrushTypeControlsView>(),
                  rule(),
                  title()};
  // Differs from the smooth list in one row: the objects row stands in place of the colour row.
  objectBrush_ = {row<PVBrushExtrasControlsView>(),
                  rule(),
                  row<PVBrushDetailsControlsView>(),
                  rule(),
                  row<PVBrushWidthControlsView>(),
                  row<PVObjectBrushObjectsControlsView>(),
                  rule(),
                  row<PVBrushTypeControlsView>(),
                  rule(),
                  title()};
  // The smooth list with a group for hair width and number of hairs put between the details and
  // the brush width.
  multiHairBrush_ = {row<PVBrushExtrasControlsView>(),
                     rule(),
                     row<PVBrushDetailsControlsView>(),
                     rule(),
                     row<PVHairWidthControlsView>(),
                     row<PVNumHairsControlsView>(),
                     rule(),
                     row<PVBrushWidthControlsView>(),
                     row<PVBrushColorControlsView>(),
                     rule(),
                     row<PVBrushTypeControlsView>(),
                     rule(),
                     title()};
  shadedBrush_ = {row<PVBrushExtrasControlsView>(),
                  rule(),
                  row<PVBrushDetailsControlsView>(),
                  rule(),
                  row<PVNumShadesControlsView>(),
                  rule(),
                  row<PVBrushWidthControlsView>(),
                  row<PVBrushColorControlsView>(),
                  rule(),
                  row<PVBrushTypeControlsView>(),
                  rule(),
                  title()};
  // The map holds addresses of this object's own members, so they are good only while the set
  // stays where it was built.
  controlViewsByBrushType_ = {{PVBrush::kSmooth, &smoothBrush_},
                              {PVBrush::kObject, &objectBrush_},
                              {PVBrush::kMultiHair, &multiHairBrush_},
                              {PVBrush::kShaded, &shadedBrush_}};
  // The callback validates and picks no list itself; the list for a brush of another type is
  // chosen in attachToSuperview.
  currentBrushObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      PVCurrentBrushDidChange, nullptr, [this](const auto&) { validate(); });
}

const PVToolControlSet::ViewList& PVBrushToolControlSet::listForBrushType(std::int64_t type) const
{
  // The fallback is a member and not a temporary, so the returned reference outlives the call.
  const auto found = controlViewsByBrushType_.find(type);
  return found == controlViewsByBrushType_.end() ? none_ : *found->second;
}

platform::Size PVBrushToolControlSet::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  const PVToolContext* context = toolContext();
  // Without a context or a current brush the type is 0, which has no entry in the map, so the
  // panel gets no rows.
  const std::int64_t type = context && context->currentBrush() ? context->currentBrush()->brushType() : 0;
  chooseList(listForBrushType(type));
  // An object brush stamps a motif: its angle, spacing and alignment
  // matter; the other brushes smooth their stroke instead.
  const bool object = type == PVBrush::kObject;
  // The details row is one shared instance that keeps its settings, so all four are set each time.
  // Type 0 counts as not an object brush and turns smoothing on.
  PVBrushDetailsControlsView& details = PVBrushDetailsControlsView::sharedControlsView();
  details.setShowAngleSlider(object);
  details.setShowMotifSpacingSlider(object);
  details.setShowAlignToPathSegmentedControl(object);
  details.setShowSmoothingSlider(!object);
  return PVTitledControlSet::attachToSuperview(superview, point);
}

void PVBrushToolControlSet::endToolSetWithNextToolType(std::int64_t type)
{
  // Here the type is a tool type, not a brush type. Going from 9 to 24 leaves the mode alone;
  // going to 31 clears it.
  if (type == 9 || type == 24 || type == 25 || type == 26)
    return;
  if (PVToolContext* context = toolContext())
    context->setApplyBrushToPathMode(false);
}
