// Commands that replace selected graphics by graphics of another kind:
// text objects by plain groups of their glyph outlines, placed PDF images
// by the graphics of their first page, the whole selection by one bitmap.

#include "commands/PVGraphicViewActions.h"
#include "commands/PVCommandStep.h"
#include "commands/PVPDFObjectsReader.h"

#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/view/PVGraphicView.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"

#include "graphics/display/PVDrawOptions.h"
#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVProgress.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/color/ColorSpace.h"
#include "platform/gui/panels/Alert.h"
#include "platform/runtime/Localization.h"

#include <cmath>
#include <span>

using platform::AffineTransform;
using platform::Rect;

namespace {

// The rasterized image is this much larger than the selection on each
// side, so that antialiased edges are not cut.
constexpr double kRasterizeMargin = 1.02;

// The document's progress panel, shown as indeterminate while it lives.
class IndeterminateProgress {
public:
  // A null panel is allowed, as progress() returns one for a view without a document; then neither
  // this call nor close() does anything.
  IndeterminateProgress(PVProgress* panel, const char* label) : panel_(panel)
  {
    if (panel_)
      panel_->beginIndeterminateProgressPanel(platform::localized(label), "");
  }
  ~IndeterminateProgress() { close(); }
  IndeterminateProgress(const IndeterminateProgress&) = delete;
  IndeterminateProgress& operator=(const IndeterminateProgress&) = delete;
  // Taking the pointer out before ending the panel makes a second call harmless, so a command can
  // close early and the destructor still covers its other exits.
  void close()
  {
    if (panel_)
      std::exchange(panel_, nullptr)->endProgressPanel();
  }

private:
  // Not owned. Null once the panel has been ended, or when there was none.
  PVProgress* panel_;
};

// Grows the rectangle about its middle, so the factor is shared by both sides: a 100 by 50 box at
// (0, 0) with factor 1.02 becomes 102 by 51 at (-1, -0.5), which is 1% on each side.
Rect scaledAboutCentre(const Rect& r, double factor)
{
  const double w = r.width() * factor;
  const double h = r.height() * factor;
  return Rect(r.midX() - w / 2, r.midY() - h / 2, w, h);
}

// A placed picture's box is where it paints (the whole box for a
// placeholder): a page that draws nothing has an empty one.
bool showsSomething(const PVGraphic& picture)
{
  const Rect shown = picture.bbox();
  // Both extents must be positive: a box with a width but no height counts as empty.
  return shown.width() > 0 && shown.height() > 0;
}

// Runs modally, so the command waits here until the user dismisses the alert. The rasterize
// command calls it before it starts its progress panel or changes anything.
void showRasterizeRefusal(const std::string& reason)
{
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Warning);
  alert.setMessageText(platform::localized("The selection cannot be rasterized."));
  alert.setInformativeText(reason);
  alert.runModal();
}

}  // namespace

PVProgress* PVGraphicViewActions::progress() const
{
  PVCanvasDocument* document = owningView_.owningDocument();
  return document ? document->progress() : nullptr;
}

// --- Convert to outlines ---------------------------------------------------------------------------------

void PVGraphicViewActions::convertSelectedToOutlines()
{
  if (!hasSelection())
    return;
  // Collected before anything changes, because the loop below inserts and deletes graphics and
  // swaps entries of the list that the enumerator walks.
  std::vector<GraphicPtr> texts;
  PVGraphicEnumerator found = selectionList_->unflattendTextFlatListEnumerator();
  while (GraphicPtr text = found.nextConvertibleToOutlinesGraphic())
    texts.push_back(std::move(text));

  auto area = PVDamageArea::damageArea();
  PVSelectionList* list = selectionList_;
  list->setPostsNotifications(false);
  {
    PVCommandStep step(*undoer(), area, "Convert to Outline");
    // Undo runs the entries of a step backwards and redo runs them forwards. This first entry is
    // therefore the last one undone, when it turns notifications on again, and the first one
    // redone, when it silences them. The entry at the end of the step is its mirror image, so the
    // list stays silent during either replay.
    step.record([list] { list->restorePostsNotificationsAndPostImmediate(); },
                [list] { list->setPostsNotificationsAsNumber(false); });
    for (const GraphicPtr& text : texts) {
      auto* members = dynamic_cast<PVGroupGraphic*>(text.get());
      PVGraphicOwner* holder = text->owner();
      if (!members || !holder || text->lockedOrLayerIsLocked())
        continue;
      area->addDamageRect(text->bbox());
      // Taken while the text is still in its holder. The outlines go in at this position, and once
      // the text is deleted they stand where it stood in the drawing order.
      const std::int64_t position = holder->positionOfGraphic(*text);
      const std::shared_ptr<PVGroupGraphic> outlines = PVGroupGraphic::make();
      // The glyphs are moved, not copied. The text is left without them, so undo has to move them
      // back before the text can show again.
      members->transferChildernToGroup(*outlines);
      holder->insertGraphic(outlines, position);
      const auto textGroup = std::static_pointer_cast<PVGroupGraphic>(text);
      step.record([outlines] { outlines->deleteMe(); }, [outlines] { outlines->undeleteMe(); });
      // This entry acts on redo only and the next one on undo only. Redo brings the outline group
      // back and then fills it; undo restores the text and its place in the selection, hands the
      // glyphs back, and finally deletes the emptied group.
      step.record([] {}, [textGroup, outlines] { textGroup->transferChildernToGroup(*outlines); });
      step.record([textGroup, outlines] { outlines->transferChildernToGroup(*textGroup); }, [] {});
      // A text inside a selected group is not itself in the list. Its group stays selected, and
      // only the member is replaced.
      if (list->hasGraphic(*text)) {
        list->swapGraphic(outlines, text);
        step.record([list, text, outlines] { list->swapGraphic(text, outlines); },
                    [list, text, outlines] { list->swapGraphic(outlines, text); });
      }
      text->deleteMe();
      // The entry holds the text by shared pointer, so the deleted object lives as long as the
      // step can still undo it.
      step.record([text] { text->undeleteMe(); }, [text] { text->deleteMe(); });
    }
    step.record([list] { list->setPostsNotificationsAsNumber(false); },
                [list] { list->restorePostsNotificationsAndPostImmediate(); });
  }
  postDesignChanged(area);
  list->restorePostsNotificationsAndPostImmediate();
  postSelectionBboxChanged();
}

// --- Convert PDF to objects ------------------------------------------------------------------------------

void PVGraphicViewActions::convertSelectedPDFToObjects()
{
  if (!hasSelection())
    return;
  PVCanvasDocument* document = owningView_.owningDocument();
  std::unique_ptr<PVPDFObjectsReader> reader =
      PVPDFObjectsReader::readerForDocument(document ? document->graphicsDocument() : nullptr);
  if (!reader)
    return;
  std::vector<GraphicPtr> placed;
  PVGraphicEnumerator found = selectionList_->flatListEnumerator();
  while (GraphicPtr graphic = found.nextGraphicWithPDFData())
    placed.push_back(std::move(graphic));

  auto area = PVDamageArea::damageArea();
  PVSelectionList* list = selectionList_;
  // Started only once there is a reader. The object closes the panel on leaving the function,
  // whichever way that happens.
  IndeterminateProgress shown(progress(), "Converting PDF to objects.");
  list->setPostsNotifications(false);
  {
    PVCommandStep step(*undoer(), area, "Convert PDF To Objects");
    step.record([list] { list->restorePostsNotificationsAndPostImmediate(); },
                [list] { list->setPostsNotificationsAsNumber(false); });
    for (const GraphicPtr& graphic : placed) {
      const platform::PlistData* data = graphic->getPDFData();
      // The bitmap type is needed for its transform, which later puts the converted objects where
      // the picture was.
      const auto* bitmap = dynamic_cast<const PVBitmapGraphic*>(graphic.get());
      PVGraphicOwner* holder = graphic->owner();
      if (!data || !bitmap || !holder || graphic->lockedOrLayerIsLocked())
        continue;
      // What the reader cannot convert stays placed; the reader notes it
      // for its alert.
      const std::shared_ptr<PVGroupGraphic> objects = reader->groupFromPDFData(std::span(*data));
      if (!objects)
        continue;
      // Nothing made of a page that shows something would take the picture
      // away without a word: it stays.
      if (objects->primitiveCount() == 0 && showsSomething(*graphic)) {
        reader->noteNothingConvertedFromShownPage();
        continue;
      }
      area->addDamageRect(graphic->bbox());
      const std::int64_t position = holder->positionOfGraphic(*graphic);
      // Colors are tied to the view's colorway table unless the tool context asks for non-colorway
      // objects. Without a tool context they are tied too; without a table they stay as read.
      if (!(toolContext_ && toolContext_->createAsNonColorway()))
        if (const std::shared_ptr<PVColorwayManager>& table = owningView_.colorwayManager())
          objects->convertToColorwayWithColorwayManager(*table);
      // Where the image was shown, strokes scaled with it.
      objects->xformMe(bitmap->xform(), 133);
      holder->insertGraphic(objects, position);
      // Measured after the transform, so this is the area the objects really cover. It may differ
      // from the picture's box, which was added above.
      area->addDamageRect(objects->totalBbox());
      step.record([objects] { objects->deleteMe(); }, [objects] { objects->undeleteMe(); });
      if (list->hasGraphic(*graphic)) {
        list->swapGraphic(objects, graphic);
        step.record([list, graphic, objects] { list->swapGraphic(graphic, objects); },
                    [list, graphic, objects] { list->swapGraphic(objects, graphic); });
      }
      graphic->deleteMe();
      step.record([graphic] { graphic->undeleteMe(); }, [graphic] { graphic->deleteMe(); });
    }
    step.record([list] { list->setPostsNotificationsAsNumber(false); },
                [list] { list->restorePostsNotificationsAndPostImmediate(); });
  }
  postDesignChanged(area);
  list->restorePostsNotificationsAndPostImmediate();
  // Closed by hand rather than left to the destructor, so that the progress panel is gone before
  // the reader's alert comes up.
  shown.close();
  reader->runUnsupportedEntitiesAlert();
}

// --- Rasterize ----------------------------------------------------------------------------------------------

void PVGraphicViewActions::rasterizeSelectedObjects()
{
  if (!hasSelection() || !toolContext_)
    return;
  const PVToolContext& context = *toolContext_;
  const double dpi = context.rasterizeObjectsDPI();
  const bool includeShadows = context.rasterizeObjectsIncludeShadows();
  // NaN would slip past the comparison with 0, hence the separate test for finite values. The
  // resolution is a divisor further down.
  if (!std::isfinite(dpi) || dpi <= 0) {
    showRasterizeRefusal(platform::localized("The resolution must be a number greater than 0."));
    return;
  }
  // The box has to match what is drawn: the total box leaves room for shadows, the plain one is
  // enough when they are suppressed.
  const Rect imageRect =
      scaledAboutCentre(includeShadows ? selectionList_->totalBbox() : selectionList_->bbox(), kRasterizeMargin);
  // Drawing units are 1/72 inch. A 102 by 51 image area at 300 dpi gives 425 by 212.5 pixels,
  // rounded up to 425 by 213 so that no partly covered row is lost.
  const platform::Size pixels{std::ceil(imageRect.width() * dpi / 72), std::ceil(imageRect.height() * dpi / 72)};
  // Each pixel takes four bytes more than once on the way: beyond the
  // limit the image would take gigabytes.
  if (!(pixels.width * pixels.height <= kMaxRasterizePixels)) {
    // The condition is a negated "at most", so a pixel count that is NaN is refused here as well.
    showRasterizeRefusal(
        platform::localized("The image would be too large. Choose a lower resolution or rasterize fewer objects."));
    return;
  }

  IndeterminateProgress shown(progress(), "Rasterizing Selection.");
  const double savedShadowScale = PVDrawingContext::shadowScale();
  // Set before the options are read below, since they carry the shadow scale into the drawing.
  PVDrawingContext::setShadowScaleFactor(dpi / PVSettingsHub::shared().screenDPI());
  if (const std::shared_ptr<PVColorwayManager>& table = owningView_.colorwayManager())
    table->setCurrentColorway(owningView_.currentColorway());
  PVDrawOptions options = PVDrawingContext::currentOptions();
  options.suppressShadows = !includeShadows;
  const PVDocumentColorInfo* colorInfo = design() ? design()->owningDocument() : nullptr;
  platform::ColorSpacePtr space = colorInfo ? colorInfo->documentColorSpace() : nullptr;
  // A document that names no space draws in RGB.
  if (!space)
    space = platform::ColorSpace::calibratedRGB();
  // The pixel size was worked out from a box grown by this same margin. The two must stay equal,
  // or the image would not line up with imageRect when it is placed.
  const std::optional<platform::Image> image = selectionList_->imageOfListAtFixedSize(
      pixels, kRasterizeMargin, std::nullopt, true, true, options, std::nullopt, true, space);
  // The factor went through a scale of 72 / screen resolution: put the
  // scale itself back.
  PVDrawOptions restored = PVDrawingContext::currentOptions();
  restored.shadowScale = savedShadowScale;
  PVDrawingContext::setOptions(restored);

  GraphicPtr bitmap;
  if (image) {
    if (context.rasterizeObjectsIsStencil())
      bitmap = PVOneColorBitmapGraphic::withImage(*image, context.stencilColor(), context.createAsNonColorway());
    else
      bitmap = PVFullColorBitmapGraphic::withImage(*image);
  }
  // Also null when no image could be made; the command then ends with the selection and the design
  // unchanged, and the shadow scale is already restored.
  auto* placed = dynamic_cast<PVBitmapGraphic*>(bitmap.get());
  if (!placed)
    return;
  // Scales pixels back to drawing units, then moves the image to the corner of the area. At 300
  // dpi the factor is 0.24, so 425 pixels span 102 units again. The scaling must come first, or
  // the offset would be scaled too.
  AffineTransform xform = AffineTransform::scaling(72 / dpi, 72 / dpi);
  xform.appendTransform(AffineTransform::translation(imageRect.minX(), imageRect.minY()));
  placed->setXform(xform);
  placed->resetBounds();

  auto area = PVDamageArea::damageArea();
  area->addDamageRect(selectionList_->totalBbox());
  // A copy made before the bitmap joins the selection, so the loop that deletes the rasterized
  // objects cannot reach the bitmap.
  const std::vector<GraphicPtr> remembered = selectionList_->getGraphics();
  const GraphicPtr topmost = remembered.back();
  const std::shared_ptr<PVDesignLayer> layer = sharedLayer(PVDesignLayer::layerOf(*topmost));
  if (!layer)
    return;
  // Directly below the topmost object, whose place it takes once the
  // rasterized objects are gone.
  layer->insertGraphic(bitmap, layer->positionOfGraphic(*topmost));
  PVSelectionList* list = selectionList_;
  list->addGraphic(bitmap);
  {
    PVCommandStep step(*undoer(), area, "Rasterize Objects");
    // Undone backwards, the step first restores the deleted objects, then selects them, and only
    // then deselects and deletes the bitmap. Redo brings the bitmap back and selects it before the
    // originals leave.
    step.record([bitmap] { bitmap->deleteMe(); }, [bitmap] { bitmap->undeleteMe(); });
    step.record([list, bitmap] { list->removeGraphic(*bitmap); }, [list, bitmap] { list->addGraphic(bitmap); });
    step.record([list, remembered] { list->addAllGraphicsInArray(remembered); },
                [list, remembered] { list->removeAllGraphicsInArray(remembered); });
    // Locked objects too: they were drawn into the image.
    for (const GraphicPtr& graphic : remembered) {
      list->removeGraphic(*graphic);
      graphic->deleteMe();
      step.record([graphic] { graphic->undeleteMe(); }, [graphic] { graphic->deleteMe(); });
    }
  }
  postDesignChanged(area);
  platform::NotificationCenter::defaultCenter().post(PVSelectionChanged, list);
  shown.close();
}
