/*
 * Writes the canvas's design as PostScript text into a stream, in a fixed order: prolog, colour
 * space, dictionaries sized from a count, then the pages, which the placement manager writes with
 * this writer in hand. The steps share one context that holds the stream, the indices and the
 * rendering intent, and the helpers that write need the stream writePS sets there. The count must
 * come before the dictionaries, and the colour space before the pages that use it. The outcome of
 * the writing is learnt when the stream is closed.
 */
#include "io/postscript/PVPSWriter.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVProgressPanel.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"

#include "graphics/services/PVSettingsHub.h"

#include "geometry/PVPSStream.h"
#include "geometry/PVRectangleTiler.h"
#include "geometry/VectorFunctions.h"

#include "platform/runtime/Localization.h"
#include "platform/system/FileBytes.h"

#include <utility>

namespace {

// The procedures every graphic's text is written with.
constexpr const char* kPrologLines[] = {
    "%!PS-Adobe-3.0",
    "%%Creator: Pellmark Rev. 1.0",
    "%Definitions:",
    "/np { newpath } def",
    "/M { moveto } def",
    "/L { lineto } def",
    "/C { curveto } def",
    "/z { closepath } def",
    "/lw { setlinewidth } def",
    "/lc { setlinecap } def",
    "/lj { setlinejoin } def",
    "/d { setdash } def",
    "/s { stroke } def",
    "/f { fill } def",
    "/sc { setcolor } bind def",
    "/SC { /ColorSpace findresource setcolorspace } bind def",
};

// A key that is missing or holds no number counts as 0, so an area given without an origin starts
// at (0, 0).
double psNumber(const platform::PlistDictionary& args, const char* key)
{
  return args.number(key).value_or(0);
}

std::string psFileDisplayName(const std::string& path)
{
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isRGB(const platform::ColorSpacePtr& space)
{
  return space && space->model() == platform::ColorSpaceModel::RGB;
}

}  // namespace

PVPSWriter::PVPSWriter(PVGraphicView& view, std::string fileName, platform::PlistDictionary args)
    : owningView_(view), arguments_(std::move(args))
{
  psContext_.owningView = &view;
  psContext_.fileName = std::move(fileName);
  psContext_.psRect = platform::Rect(psNumber(arguments_, "OriginX"), psNumber(arguments_, "OriginY"),
                                     psNumber(arguments_, "Width"), psNumber(arguments_, "Height"));
  psContext_.selectionOnly = arguments_.boolean("SelectionOnly").value_or(false);
}

PVPSWriter::~PVPSWriter() = default;

platform::RenderingIntent PVPSWriter::renderingIntent() const
{
  return platform::renderingIntentFromInteger(psContext_.renderingIntent).value_or(platform::RenderingIntent::Default);
}

platform::Result<void> PVPSWriter::writePS()
{
  // The stream lives only inside the callback, over the sink it is given. The inner writePS's
  // result goes back through the callback, so a refused page count or a failed close is passed on
  // as a failure.
  return platform::writeFileAtomically(psContext_.fileName,
                                       [this](const platform::ByteSink& sink) -> platform::Result<void> {
                                         PVPSStream out(sink);
                                         return writePS(out);
                                       });
}

platform::Result<void> PVPSWriter::writePS(PVPSStream& out)
{
  // Refused before a byte is written: every page repeats the page's
  // commands, and a tile of a point over a large area asks for millions.
  const platform::Size tile =
      arguments_.boolean("TilePrint").value_or(false)
          ? platform::Size{psNumber(arguments_, "TileWidth"), psNumber(arguments_, "TileHeight")}
          : psContext_.psRect.size;
  // Exactly 10,000 tiles pass and 10,001 are refused. No panel is shown and the context has no
  // stream yet, so returning here leaves nothing to undo.
  if (PVRectangleTiler(psContext_.psRect, tile, psNumber(arguments_, "Overlap")).numTiles() > kMaxPages)
    return platform::Failure{"more than 10,000 pages: choose larger tiles"};
  // The writing helpers and filePointer() reach the stream through the context, so it is set
  // before they run. It is cleared at the end because `out` belongs to the caller.
  psContext_.fp = &out;
  beginProgress();
  countElements();
  writeProlog();
  writeColorSpace();
  writeDictionaries();

  psContext_.currentObjectArray = "displayArray";
  psContext_.currentObjectCounter = 0;
  if (PVPlacementManager* placement = owningView_.placementManager())
    placement->psDrawMe(*this);
  out.writeText("%%EOF");

  // The result is held until the panel has ended and the context's pointers are cleared, so a
  // failed close gets the same cleanup as a good one.
  platform::Result<void> closed = out.close();
  if (progressPanel_)
    progressPanel_->endProgressPanel();
  psContext_.progressPanel = nullptr;
  psContext_.fp = nullptr;
  return closed;
}

void PVPSWriter::beginProgress()
{
  if (!arguments_.boolean("UsesProgressPanel").value_or(true))
    return;
  const PVDesign* design = owningView_.currentDesign();
  const double primitives = design ? static_cast<double>(design->primitiveCount()) : 0;
  progressPanel_ = PVProgressPanel::progressPanel();
  // With 89 primitives each step is 0.9 / 90 = 0.01. The added 1 keeps the division valid for an
  // empty design or none.
  progressPanel_->beginProgressPanelWithIncrement(0.9 / (primitives + 1), platform::localized("Writing PS file:"),
                                                  psFileDisplayName(psContext_.fileName));
  psContext_.progressPanel = progressPanel_.get();
}

void PVPSWriter::countElements()
{
  psContext_.objectIndex = 0;
  psContext_.pathIndex = 0;
  psContext_.clipIndex = 0;
  psContext_.imageIndex = 0;
  psContext_.shadingIndex = 0;
  psContext_.formIndex = 0;
  psContext_.arrayIndex = 0;
  elementCount_ = ElementCount{};
  if (const PVPlacementManager* placement = owningView_.placementManager())
    placement->countElements(elementCount_);
}

void PVPSWriter::writeProlog()
{
  for (const char* line : kPrologLines) {
    psContext_.fp->writeText(line);
    psContext_.fp->writeText("\n");
  }
}

void PVPSWriter::writeColorSpace()
{
  psContext_.renderingIntent = static_cast<std::int32_t>(PVSettingsHub::shared().renderingIntent());
  const PVGraphicsDocument* document = owningView_.document();
  psContext_.documentColorSpace = document ? document->documentColorSpace() : nullptr;
  const platform::ColorSpacePtr& space = psContext_.documentColorSpace;
  // A null space is neither RGB nor CMYK, so it too ends as generic CMYK below.
  const bool rgb = isRGB(space);
  // Every model but RGB is written as CMYK, grey included.
  pageColorSpace_ = rgb || (space && space->model() == platform::ColorSpaceModel::CMYK)
                        ? space
                        : platform::ColorSpace::genericCMYK();

  PVPSStream& out = *psContext_.fp;
  out.write("%%%% Document Color Space: %s\n", space ? space->localizedName().c_str() : "");
  out.writeText(rgb ? "[ /DeviceRGB ]\n" : "[ /DeviceCMYK ]\n");
  // The array written just before is still on the operand stack. exch puts the name below it, the
  // order defineresource expects, and pop drops the instance that it returns.
  out.writeText("/Cs0 exch/ColorSpace defineresource pop\n");
}

void PVPSWriter::writeDictionaries()
{
  const ElementCount& n = elementCount_;
  PVPSStream& out = *psContext_.fp;
  out.write("/displayArray %" PRId64 " array def\n", n.numObjects);
  out.write("/objDict %" PRId64 " dict def\n", n.numObjects);
  out.write("/pathDict %" PRId64 " dict def\n", n.numPaths);
  out.write("/imageDict %" PRId64 " dict def\n", n.numImages);
  out.write("/shadingDict %" PRId64 " dict def\n", n.numShadings);
  out.write("/clipDict %" PRId64 " dict def\n", n.numClips);
  // Object brushes and groups share arrayDict: 3 brushes and 2 groups ask for 5 entries here,
  // while formDict gets 3.
  out.write("/arrayDict %" PRId64 " dict def\n", n.numObjectBrushes + n.numGroups);
  out.write("/formDict %" PRId64 " dict def\n", n.numObjectBrushes);
}

// Needs the context's stream, so it may be called only while writePS runs. The layers draw between
// gsave and grestore, which keeps their graphics state changes out of what follows.
platform::Rect PVPSWriter::designToPS()
{
  PVPSStream& out = *psContext_.fp;
  out.writeText("gsave\n\n/Cs0 SC\n");
  platform::Rect bounds;
  if (const PVDesign* design = owningView_.currentDesign()) {
    for (const auto& layer : design->graphicsLayers()) {
      if (!layer->visible())
        continue;
      layer->psDrawMe(psContext_);
      bounds = platform::unionRect(bounds, layer->totalBbox());
    }
  }
  // A form's BBox clips what it paints, so the box is 2 percent larger than the union of the
  // visible layers: a side from 0 to 100 becomes -1 to 101.
  const platform::Rect box = rectScaledAboutCenter(bounds, 1.02);
  out.writeText("grestore\n/designForm <<\n/FormType 1\n");
  out.write("/BBox [%.3f %.3f %.3f %.3f]\n", box.minX(), box.minY(), box.maxX(), box.maxY());
  // PaintProc starts with the form dictionary on the operand stack. forall runs each element of
  // displayArray above it, in order, and the last pop removes it.
  out.writeText("/Matrix matrix\n/PaintProc {displayArray { cvx exec } forall pop}\n>> def\n");
  return box;
}
