/*
 * Shows the motif of the current object brush, lets the user drag a copy of it out, and refills it
 * from the canvas selection. The row's validate() hands the brush's list and colour type to the
 * preview, whose own validate() recolours a one-colour motif, fits it and redraws. The colour type
 * also decides whether the row carries the one-colour well or the mixed-colours note, so a change
 * of type asks for a new layout. The list is shared between brush and preview, not copied.
 */
#include "options/views/brushes/PVObjectBrushObjectsControlsView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "options/framework/PVDisplayExampleView.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/controls/images/PointSizedImages.h"
#include "platform/gui/events/Event.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/images/Image.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <algorithm>

using platform::gui::SegmentedControl;

namespace {

// Registers the preview under its class name during static initialization, so that a loaded
// interface can create it.
const bool kObjectBrushObjectsViewRegistered = [] {
  platform::gui::InterfaceLoader::registerWidgetClass(
      "PVObjectBrushObjectsView", [](QWidget* parent) -> QWidget* { return new PVObjectBrushObjectsView(parent); });
  return true;
}();

// Names the sender written with a dragged brush; it is not the class name of the view that starts
// the drag.
constexpr char kMotifDragSenderClass[] = "PVToolControlPalette";

// In these two cases a motif uses strokes alone or fills alone, so a single brush colour can stand
// for all of it.
bool isOneColorType(std::int64_t type)
{
  return type == PVListColorsStrokeOnly || type == PVListColorsFillOnly;
}

}  // namespace

// --- The preview -------------------------------------------------------------------------------

PVObjectBrushObjectsView::PVObjectBrushObjectsView(QWidget* parent)
    : View(platform::Rect(), parent), displayList_(std::make_shared<PVDisplayList>())
{
}

void PVObjectBrushObjectsView::setDisplayList(std::shared_ptr<PVDisplayList> list)
{
  // An empty list replaces a null one, so displayList_ is never null and the other methods use it
  // unchecked.
  displayList_ = list ? std::move(list) : std::make_shared<PVDisplayList>();
}

// Expects the list and its colour type to be set already. A fill-only motif takes the brush colour
// as fill, a stroke-only one as stroke, and a mixed one keeps its colours. The graphics are
// changed in place, so whoever shares the list sees the new colour too.
void PVObjectBrushObjectsView::validate()
{
  const std::shared_ptr<PVBrush> brush = toolContext_ ? toolContext_->currentBrush() : nullptr;
  if (brush && isOneColorType(colorsInListType_)) {
    const platform::Color color = brush->brushColor();
    for (const auto& graphic : displayList_->flatList(true)) {
      if (colorsInListType_ == PVListColorsFillOnly)
        graphic->setFill(std::optional<platform::Color>(color));
      else
        graphic->setStrokeColor(std::optional<platform::Color>(color));
    }
  }
  fitList();
  display();
}

void PVObjectBrushObjectsView::fitList()
{
  // With nothing to fit, the bounds return to the frame's size, because drawWarning() places its
  // text in frame coordinates.
  if (displayList_->count() == 0) {
    setBounds(platform::Rect({0, 0}, frame().size));
    return;
  }
  const platform::Rect box = displayList_->bbox();
  // A square around the centre of the box holds the motif whichever side is longer. A box of 40 by
  // 20 at the origin gives a square of 40 times kFitFactor on a side, centred on (20, 10).
  const double side = kFitFactor * std::max(box.width(), box.height());
  setBounds(platform::Rect(box.midX() - side / 2, box.midY() - side / 2, side, side));
}

void PVObjectBrushObjectsView::drawRect(const platform::Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  // The background is painted before the tests, so a view without a context still shows one.
  PVToolControlsView::fillExampleBackground(*context, dirtyRect, toolContext_);
  if (!toolContext_)
    return;
  if (displayList_->count() == 0) {
    drawWarning(*context);
    return;
  }
  const PVDrawOptions options = PVDisplayExampleView::exampleDrawOptions();
  // Full opacity in blend mode 0 needs no layer, so the motif is drawn directly.
  if (toolContext_->blendMode() == 0 && toolContext_->alpha() >= 1) {
    displayList_->drawMe(*context, options, dirtyRect);
    return;
  }
  context->saveGraphicsState();
  context->setBlendMode(static_cast<int>(toolContext_->blendMode()));
  context->setAlpha(toolContext_->alpha());
  // Opacity and blend mode are set before the layer begins, so that they act on the finished motif
  // as a whole. Applied graphic by graphic, an opacity of 0.5 would cover 0.75 where two of them
  // overlap.
  context->beginTransparencyLayer();
  displayList_->drawMe(*context, options, dirtyRect);
  context->endTransparencyLayer();
  context->restoreGraphicsState();
}

// "No objects.", centred across the frame's width and height.
void PVObjectBrushObjectsView::drawWarning(platform::GraphicsContext& context) const
{
  platform::TextAttributes attributes;
  attributes.font = platform::Font::systemFont(11);
  attributes.foregroundColor = platform::Color::black();
  platform::TextStorage storage{platform::AttributedString(platform::localized("No objects."), attributes)};
  // The storage takes ownership of the layout manager, which takes the container; the reference is
  // good as long as storage lives.
  platform::LayoutManager& layout = storage.addLayoutManager(std::make_unique<platform::LayoutManager>());
  // Without padding the used rectangle is as wide as the text alone, and centring by its width
  // comes out exact.
  layout.addTextContainer(std::make_unique<platform::TextContainer>()).setLineFragmentPadding(0);
  const platform::Rect used = layout.usedRectForTextContainer();
  const platform::Rect frameRect = frame();
  // In a frame 100 high, text 14 high gets y = 43 and a top edge at 57.
  const platform::Rect warningStringRect(0, (frameRect.height() - used.height()) / 2, frameRect.width(),
                                         used.height());
  // The text system lays out downwards from its top.
  context.saveGraphicsState();
  // The origin moves to the top edge of the text and y is then turned over: layout y 0 lands on 57
  // and layout y 14 on 43. Horizontally, text 60 wide in a frame of 120 starts at 30.
  context.concatTransform(platform::AffineTransform::translation(0, warningStringRect.maxY()));
  context.concatTransform(platform::AffineTransform::scaling(1, -1));
  layout.drawGlyphsForGlyphRange({0, layout.numberOfGlyphs()}, {(warningStringRect.width() - used.width()) / 2, 0},
                                 context);
  context.restoreGraphicsState();
}

bool PVObjectBrushObjectsView::acceptsFirstMouse(const platform::gui::Event*)
{
  // A press in an inactive window can start the drag at once, without a first click to activate
  // the window.
  return true;
}

platform::gui::DragOperation PVObjectBrushObjectsView::draggingSourceOperationMaskForLocal(bool)
{
  // Copy is offered inside and outside the application alike, as the brush stays in the panel.
  return platform::gui::kDragOperationCopy;
}

void PVObjectBrushObjectsView::mouseDown(platform::gui::Event& e)
{
  const std::shared_ptr<PVBrush> current = toolContext_ ? toolContext_->currentBrush() : nullptr;
  // A copy of a brush without a motif is none: there is nothing to drag.
  const std::shared_ptr<PVBrush> dragged = current ? current->copyMe() : nullptr;
  if (!dragged)
    return;
  // The colour is changed on the copy, so the current brush keeps its own.
  dragged->setBrushColor(platform::Color::calibratedRGB(0, 0, 0));
  auto pasteboard = platform::gui::Pasteboard::forDrag();
  // `dragged` lives until the drag has ended, so its token stays good for
  // the whole drag; a receiver keeps the brush it takes.
  if (!PVBrushPboard::write(*pasteboard, dragged, kMotifDragSenderClass, true))
    return;
  // A null view stands for window coordinates, in which the event gives its location.
  const platform::Point p = convertPointFromView(e.locationInWindow(), nullptr);
  const double half = kDragImageSide / 2;
  // The image is centred on the pointer: were its side 32, a press at (50, 40) would put its
  // corner at (34, 24).
  platform::gui::DragSession::dragImage(*this, platform::gui::qImageAtPointSize(dragged->thumbnail()),
                                        {p.x - half, p.y - half}, e, pasteboard, this, true);
}

// --- The row ---------------------------------------------------------------------------------------

PVObjectBrushObjectsControlsView::PVObjectBrushObjectsControlsView()
    : PVBrushControlsView("PVObjectBrushObjectsControlsView")
{
}

const platform::gui::InterfaceOwner::OutletTable& PVObjectBrushObjectsControlsView::outletTable() const
{
  using Self = PVObjectBrushObjectsControlsView;
  auto set = [](auto field) {
    // The cast target follows from the outlet's own type, and a widget of another class leaves the
    // outlet null.
    return [field](InterfaceOwner& self, QObject* o) {
      using Widget = std::remove_pointer_t<decltype((static_cast<Self&>(self).*field).data())>;
      static_cast<Self&>(self).*field = dynamic_cast<Widget*>(o);
    };
  };
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"objectBrushObjectsView", set(&Self::objectBrushObjectsView_)},
                                  {"getObjectsSegmentedControl", set(&Self::getObjectsSegmentedControl_)},
                                  {"oneColorColorControlsView", set(&Self::oneColorColorControlsView_)},
                                  {"oneColorColorWell", set(&Self::oneColorColorWell_)},
                                  {"mixedColorsWarningView", set(&Self::mixedColorsWarningView_)},
                                  {"strokeColorWell", set(&Self::strokeColorWell_)},
                                  {"fillColorWell", set(&Self::fillColorWell_)}});
  return table;
}

const platform::gui::ActionTable& PVObjectBrushObjectsControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVObjectBrushObjectsControlsView;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleGetObjectsSegmentedControl:", ActionTable::member(&Self::handleGetObjectsSegmentedControl)},
       {"handleOneColorColorWell:", ActionTable::member(&Self::handleOneColorColorWell)},
       {"handleFillColorWell:", ActionTable::member(&Self::handleFillColorWell)},
       {"handleStrokeColorWell:", ActionTable::member(&Self::handleStrokeColorWell)}});
  return table;
}

void PVObjectBrushObjectsControlsView::awakeFromInterface()
{
  SegmentedControl* control = getObjectsSegmentedControl_;
  // Segments that the interface already defines are left as they are.
  if (!control || control->segmentCount() > 0)
    return;
  control->setSegmentCount(1);
  control->setLabel(platform::localized("Get Objects"), 0);
  // Momentary tracking makes the segment act as a push button that does not stay selected.
  control->setTrackingMode(SegmentedControl::Tracking::Momentary);
}

void PVObjectBrushObjectsControlsView::setToolContext(PVToolContext* context)
{
  // The preview keeps its own context pointer, from which it takes the brush, the blend mode and
  // the opacity.
  if (objectBrushObjectsView_)
    objectBrushObjectsView_->setToolContext(context);
  PVToolControlsView::setToolContext(context);
}

void PVObjectBrushObjectsControlsView::deactivateColorWells()
{
  // Wells that the interface did not connect are skipped.
  for (platform::gui::ColorWell* well : {oneColorColorWell_.data(), fillColorWell_.data(), strokeColorWell_.data()})
    if (well)
      well->deactivate();
}

platform::Size PVObjectBrushObjectsControlsView::attachToSuperview(platform::gui::View& superview,
                                                                   platform::Point point)
{
  const std::shared_ptr<PVBrush> brush = currentBrush();
  // The colour row is chosen afresh at each attachment; without a brush it is the mixed-colours
  // note.
  const bool oneColor = brush && isOneColorType(brush->colorsInListType());
  const platform::Size colors =
      addRow(oneColor ? oneColorColorControlsView_.data() : mixedColorsWarningView_.data(), superview, point);
  // The main row goes below the colour row: a colour row of height 20 and a main row of 80 give
  // 100. The width returned is the main row's.
  const platform::Size main = addRow(controlsView(), superview, {point.x, point.y + colors.height});
  return {main.width, colors.height + main.height};
}

void PVObjectBrushObjectsControlsView::detachFromSuperview()
{
  // Both colour rows are removed, because the brush or its type may have changed since one of them
  // was attached.
  removeRow(oneColorColorControlsView_);
  removeRow(mixedColorsWarningView_);
  removeRow(controlsView());
}

void PVObjectBrushObjectsControlsView::validate()
{
  PVToolContext* context = toolContext();
  // The button is off while a brush is being applied to paths; the handler tests the same
  // condition again.
  if (getObjectsSegmentedControl_)
    getObjectsSegmentedControl_->Control::setEnabled(context && !context->applyBrushToPathMode());
  for (platform::gui::ColorWell* well : {oneColorColorWell_.data(), fillColorWell_.data(), strokeColorWell_.data()})
    if (well)
      well->setEnabled(context != nullptr);
  const std::shared_ptr<PVBrush> brush = currentBrush();
  // Without a brush the preview keeps the list it had and is just redrawn.
  if (!brush) {
    if (objectBrushObjectsView_)
      objectBrushObjectsView_->display();
    return;
  }
  // The well follows the brush colour for one-colour motifs alone, the only ones recoloured with
  // it.
  if (oneColorColorWell_ && isOneColorType(brush->colorsInListType()))
    oneColorColorWell_->setColor(brush->brushColor());
  if (objectBrushObjectsView_) {
    // List and type go in first, since the preview's validate() recolours and fits by them.
    objectBrushObjectsView_->setDisplayList(brush->graphicsList());
    objectBrushObjectsView_->setColorsInListType(brush->colorsInListType());
    objectBrushObjectsView_->validate();
  }
}

// Replaces the motif with cleaned copies of the selected graphics, finds its colour type anew, and
// brings brush, preview and layout into line before announcing the change. It needs a context, a
// brush and a canvas with a selection list, and does nothing while a brush is being applied to
// paths.
void PVObjectBrushObjectsControlsView::handleGetObjectsSegmentedControl(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  const std::shared_ptr<PVBrush> brush = currentBrush();
  PVActiveCanvas* canvas = owningCanvas();
  PVSelectionList* selection = canvas ? canvas->selectionList() : nullptr;
  if (!context || !brush || !selection || context->applyBrushToPathMode())
    return;
  std::shared_ptr<PVDisplayList> motif = brush->graphicsList();
  // A brush without a motif is given an empty list first, so that the copies added below end up in
  // the brush itself.
  if (!motif) {
    motif = std::make_shared<PVDisplayList>();
    brush->setGraphicsList(motif);
  }
  {
    // The copies are numbered in no document.
    const ScopedSerialNumRegistry noRegistry(nullptr);
    // The old motif goes even when nothing is selected; the list is then empty and the preview
    // shows its warning.
    motif->clearList();
    for (const auto& graphic : selection->flatList(true)) {
      // Members of an object-brush stroke come with the stroke's copy.
      if (graphic->highestLevelInstancingOwner() != graphic.get())
        continue;
      std::shared_ptr<PVGraphic> copy = graphic->copyMe();
      if (!copy)
        continue;
      // The copy sheds its lock, colorway, shadow and blend mode, while the selected original
      // keeps them.
      copy->setLocked(false);
      copy->convertToNonColorway();
      copy->setShadow(std::nullopt);
      copy->setBlendMode(0);
      motif->addGraphic(std::move(copy));
    }
  }
  std::optional<platform::Color> fill;
  std::optional<platform::Color> stroke;
  // The call takes both colours, but just the returned type is used afterwards; a one-colour motif
  // gets the brush's colour when the preview is validated.
  const std::int64_t type = motif->getColorsInListTypeFillColor(fill, stroke);
  // The former type has to be read before the preview is given the new one, or no change would be
  // noticed. Without a preview the two are equal and no layout is requested.
  const std::int64_t shownType = objectBrushObjectsView_ ? objectBrushObjectsView_->colorsInListType() : type;
  if (objectBrushObjectsView_) {
    objectBrushObjectsView_->setDisplayList(motif);
    objectBrushObjectsView_->setColorsInListType(type);
  }
  brush->setColorsInListType(type);
  // The one-colour well and the mixed-colours note trade places.
  if (type != shownType)
    postNeedsLayout();
  // This runs after brush and preview hold the new type, so the fresh copies are recoloured and
  // fitted by it.
  if (objectBrushObjectsView_)
    objectBrushObjectsView_->validate();
  postBrushSettingsChanged();
}

void PVObjectBrushObjectsControlsView::handleOneColorColorWell(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVBrush> brush = currentBrush();
  // A well may have no colour to give, in which case the brush stays as it is.
  const std::optional<platform::Color> chosen = oneColorColorWell_ ? oneColorColorWell_->color() : std::nullopt;
  if (!brush || !chosen)
    return;
  takeBrushColor(*chosen);
  // The brush announces its change first, and the panel's settings follow.
  brush->postChangeNotification();
  postBrushSettingsChanged();
}

// Fill and stroke wells write to the tool context, not to the brush, and post nothing themselves;
// a missing well or colour changes nothing.
void PVObjectBrushObjectsControlsView::handleFillColorWell(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  const std::optional<platform::Color> chosen = fillColorWell_ ? fillColorWell_->color() : std::nullopt;
  if (context && chosen)
    context->setFillColor(*chosen);
}

void PVObjectBrushObjectsControlsView::handleStrokeColorWell(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  const std::optional<platform::Color> chosen = strokeColorWell_ ? strokeColorWell_->color() : std::nullopt;
  if (context && chosen)
    context->setStrokeColor(*chosen);
}
