#include "model/PVSimplePlacementManager.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"

#include "graphics/paint/PVColor.h"

#include "geometry/PVPSStream.h"
#include "geometry/PVRectangleTiler.h"

namespace {

double option(const platform::PlistDictionary& options, std::string_view key)
{
  return options.number(key).value_or(0);
}

bool flag(const platform::PlistDictionary& options, std::string_view key)
{
  return options.boolean(key).value_or(false);
}

// The background in the space "Cs0" selected, so that setcolor finds as
// many operands as that space has: an RGB colour in a CMYK document would
// leave it short, and the page would fail.
std::optional<platform::Color> pageBackground(const platform::Color& color, const PVPSPageWriter& writer)
{
  const platform::ColorSpacePtr space = writer.documentColorSpace();
  if (!space || color.colorSpaceModel() == space->model())
    return color;
  return color.colorUsingColorSpace(space, writer.renderingIntent());
}

// Fills the page's clip with the background colour, in the document's
// colour space "Cs0" that the prolog defined.
void writeBackground(PVPSStream& out, const PVDesign* design, const PVPSPageWriter& writer)
{
  out.writeText("\n/Cs0 SC\n");
  if (!design || !design->backgroundColor())
    return;
  const std::optional<platform::Color> background = pageBackground(design->backgroundColor()->nsColor(), writer);
  if (!background)
    return;
  const platform::Color& color = *background;
  if (color.numberOfComponents() == 5) {
    out.write("%.3f %.3f %.3f %.3f  sc\nclippath f\n", color.component(0), color.component(1), color.component(2),
              color.component(3));
  } else if (color.numberOfComponents() == 4) {
    out.write("%.3f %.3f %.3f sc\nclippath f\n", color.component(0), color.component(1), color.component(2));
  }
}

void writePage(PVPSStream& out, const platform::Rect& tile, bool includeBackground, const PVDesign* design,
               const PVPSPageWriter& writer)
{
  const double x = tile.minX();
  const double y = tile.minY();
  const double w = tile.width();
  const double h = tile.height();
  out.write("%.3f  %.3f translate\n", -x, -y);
  out.write("np\n%.3f %.3f M\n%.3f %.3f L\n%.3f %.3f L\n%.3f %.3f L\nz\n", x, y, x + w, y, x + w, y + h, x, y + h);
  out.writeText("gsave\nclip\n");
  if (includeBackground)
    writeBackground(out, design, writer);
  out.writeText("formDict begin\nimageDict begin\nshadingDict begin\narrayDict begin\n");
  out.writeText("clipDict begin\npathDict begin\nobjDict begin\n");
  out.writeText("\n/Cs0 SC\n");
  out.writeText("designForm execform\n");
  out.writeText("end end end end end end end\n");
  out.writeText("grestore\n");
  out.writeText("showpage\n");
}

// Which graphics of each visible layer show in a drawing of `rect` on
// screen, found topmost first: those wholly hidden under opaque graphics
// above them are left out. A layer composited as a group hides nothing
// below itself, since it blends with what lies there. None for vector
// output and for pictures made for others, which draw everything.
std::optional<PVDrawingPlan> planShowingGraphics(const PVDesign& design, const platform::GraphicsContext& context,
                                                 const PVDrawOptions& options, const platform::Rect& rect)
{
  if (options.drawingToPDF || options.drawingToBitmap)
    return std::nullopt;
  const std::optional<platform::AffineTransform> toPixels = context.pixelTransform();
  std::optional<PVPixelCover> cover = toPixels ? PVPixelCover::over(*toPixels, rect) : std::nullopt;
  if (!cover)
    return std::nullopt;
  PVDrawingPlan plan;
  const auto& layers = design.graphicsLayers();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    const PVDesignLayer& layer = **it;
    if (layer.visible()) {
      if (layer.drawsAsGroup()) {
        PVPixelCover inGroup = *cover;
        plan.lists.emplace_back(&layer, layer.positionsShowingIn(options, rect, inGroup));
      } else {
        plan.lists.emplace_back(&layer, layer.positionsShowingIn(options, rect, *cover));
      }
    }
    // A drawing that starts at a step draws nothing below it.
    if (options.step && options.step->startsHere && options.step->list == it->get())
      break;
  }
  return plan;
}

}  // namespace

void PVSimplePlacementManager::drawLayers(const PVDesign& design, platform::GraphicsContext& context,
                                          const PVDrawOptions& options, const platform::Rect& rect)
{
  const std::optional<PVDrawingPlan> plan = planShowingGraphics(design, context, options, rect);
  PVDrawOptions planned = options;
  if (plan)
    planned.plan = &*plan;
  // A drawing that starts at a step leaves out the layers below the step's.
  bool belowStep = options.step && options.step->startsHere;
  for (const auto& layer : design.graphicsLayers()) {
    if (belowStep && static_cast<const PVDisplayList*>(layer.get()) == options.step->list)
      belowStep = false;
    if (layer->visible() && !belowStep)
      layer->drawMe(context, planned, rect);
  }
}

void PVSimplePlacementManager::drawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                                      const platform::Rect& rect)
{
  PVDesign* design = owningView_ ? owningView_->currentDesign() : nullptr;
  if (!design)
    return;
  // A drawing that starts at the highlights finds every layer drawn.
  const PVDrawingStep* highlights = options.highlights;
  if (!highlights || !highlights->startsHere) {
    drawLayers(*design, context, options, rect);
    if (highlights && highlights->reached)
      highlights->reached();
  }
  // Handles go above every layer.
  if (!options.suppressHilite) {
    if (PVSelectionList* selection = owningView_->selectionList())
      selection->selectedDrawMe(context, options, rect);
  }
}

void PVSimplePlacementManager::objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                                              const platform::Rect& rect)
{
  PVDesign* design = owningView_ ? owningView_->currentDesign() : nullptr;
  if (!design)
    return;
  for (const auto& layer : design->graphicsLayers()) {
    if (layer->visible())
      layer->objectIDDrawMe(context, options, rect);
  }
}

bool PVSimplePlacementManager::objectIDCandidatesFrontFirst(const platform::Rect& rect, std::vector<PVGraphic*>& out)
{
  out.clear();
  PVDesign* design = owningView_ ? owningView_->currentDesign() : nullptr;
  if (!design)
    return true;
  const auto& layers = design->graphicsLayers();
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
    if ((*layer)->visible())
      (*layer)->appendObjectIDCandidatesFrontFirst(rect, out);
  }
  return true;
}

void PVSimplePlacementManager::psDrawMe(PVPSPageWriter& writer)
{
  PVPSStream& out = writer.filePointer();
  const platform::PlistDictionary& options = writer.arguments();
  const bool includeBackground = flag(options, "IncludeBackground");
  writer.designToPS();

  const platform::Rect area(option(options, "OriginX"), option(options, "OriginY"), option(options, "Width"),
                            option(options, "Height"));
  const platform::Size tileSize = flag(options, "TilePrint")
                                      ? platform::Size{option(options, "TileWidth"), option(options, "TileHeight")}
                                      : area.size;
  PVRectangleTiler tiler(area, tileSize, option(options, "Overlap"));
  const PVDesign* design = owningView_ ? owningView_->currentDesign() : nullptr;
  for (platform::Rect tile = tiler.nextTile(); tile != platform::Rect(); tile = tiler.nextTile())
    writePage(out, tile, includeBackground, design, writer);
}
