// PostScript output of path graphics: the element counts that size the
// writer's dictionaries, and each graphic's procedure with its fill, stroke,
// clips and arrowheads.
#include "graphics/kinds/PVPathGraphic.h"

#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/paint/PostScriptColor.h"
#include "graphics/services/PVPSContext.h"
#include "graphics/services/PVSettingsHub.h"

#include "geometry/PathPostScript.h"

#include <cinttypes>

using platform::BezierPath;

namespace {

// Whether the graphic's path fills and clips by the even-odd rule.
bool isEvenOddPath(const PathList& paths)
{
  return !paths.empty() && paths.front().windingRule() == platform::WindingRule::EvenOdd;
}

}  // namespace

void PVPathGraphic::countElements(ElementCount& count) const
{
  if (!isVisible())
    return;
  ++count.numObjects;
  ++count.numPaths;
  count.numClips += clipPaths_ ? static_cast<std::int64_t>(clipPaths_->size()) : 0;
  if (flags_.hasSpecialFill() && specialFill_ && specialFill_->specialFillType() == 1)
    ++count.numShadings;
}

void PVPathGraphic::psDrawMe(PVPSContext& context) const
{
  if (!isVisible() || !context.fp)
    return;
  PVPSStream& fp = *context.fp;
  const std::int64_t objectNumber = context.objectIndex;
  const std::int64_t pathNumber = context.pathIndex;

  fp.write("objDict begin\n");
  fp.write("/PROC%" PRId64 " {\n", objectNumber);
  fp.write("pathDict begin\n");
  fp.write("/PATH%" PRId64 " {\n", pathNumber);
  pathToPS(pathArray_.empty() ? BezierPath() : pathArray_.front(), fp);
  fp.write("} def\n");
  bool startDefined = false;
  bool endDefined = false;
  writePSArrowheadDefinitions(fp, pathNumber, startDefined, endDefined);
  fp.write("end\n");

  if (clipPaths_) {
    fp.write("gsave\n");
    clipPathsToPS(*clipPaths_, context.clipIndex, fp);
  }
  if (flags_.hasSpecialFill() && !isGuideline() && specialFill_ && specialFill_->specialFillType() == 1)
    writePSSpecialFill(context, pathNumber);
  if (flags_.filled() || (flags_.hasSpecialFill() && isGuideline())) {
    writePSColorLine(fp, fillDrawingColor(), context.documentColorSpace);
    // A path with holes by the even-odd rule (from a PDF's "f*") keeps them.
    fp.write(isEvenOddPath(pathArray_) ? "PATH%" PRId64 " eofill\n" : "PATH%" PRId64 " f\n", pathNumber);
  }
  if (flags_.stroked())
    writePSStroke(context, pathNumber, startDefined, endDefined);
  if (clipPaths_)
    fp.write("grestore\n");

  fp.write("} bind def\n");
  fp.write("end\n");
  context.placeProcedure(objectNumber);
  ++context.pathIndex;
  context.incrementProgressPanel();
}

void PVPathGraphic::writePSArrowheadDefinitions(PVPSStream& fp, std::int64_t pathNumber, bool& startDefined,
                                                bool& endDefined) const
{
  // Arrowheads show on open paths only, on screen and on paper alike.
  if (!flags_.stroked() || isClosed())
    return;
  std::optional<BezierPath> startArrow;
  std::optional<BezierPath> endArrow;
  getArrowheadPaths(startArrow, endArrow);
  if (startArrow) {
    fp.write("/PATH%" PRId64 "-SA {\n", pathNumber);
    pathToPS(*startArrow, fp);
    fp.write("} def\n");
    startDefined = true;
  }
  if (endArrow) {
    fp.write("/PATH%" PRId64 "-EA {\n", pathNumber);
    pathToPS(*endArrow, fp);
    fp.write("} def\n");
    endDefined = true;
  }
}

void PVPathGraphic::writePSSpecialFill(PVPSContext& context, std::int64_t pathNumber) const
{
  PVPSStream& fp = *context.fp;
  specialFill_->specialFillToPS(context);
  platform::TransformStruct m{0, 0, 0, 0, 0, 0};
  if (const auto* gradient = dynamic_cast<const PVGradientFill*>(specialFill_.get()))
    m = gradient->xform().transformStruct();
  fp.write("gsave\n");
  fp.write(isEvenOddPath(pathArray_) ? "PATH%" PRId64 " eoclip\n" : "PATH%" PRId64 " clip\n", pathNumber);
  fp.write("[%.3f %.3f %.3f %.3f %.3f %.3f] concat\n", m.m11, m.m12, m.m21, m.m22, m.tX, m.tY);
  fp.write("SHADING%" PRId64 " shfill\n", context.shadingIndex);
  fp.write("grestore\n");
  ++context.shadingIndex;
}

void PVPathGraphic::writePSStroke(PVPSContext& context, std::int64_t pathNumber, bool startDefined,
                                  bool endDefined) const
{
  PVPSStream& fp = *context.fp;
  fp.write("%ld lj\n", static_cast<long>(lineJoinStyle()));
  // Closed paths too: their dashes end in the cap, and procedures share one
  // graphics state, so a path that set none would take the cap of the
  // graphic written before it.
  fp.write("%ld lc\n", static_cast<long>(lineCapStyle()));
  writePSColorLine(fp, strokeDrawingColor(), context.documentColorSpace);
  if (const PVLineDashManager* dashes = PVSettingsHub::shared().lineDashManager())
    dashes->pdfAndPSWriteLineDash(styleName(kLineDash).value_or(""), fp);
  else
    fp.write("[] 0 d\n");
  fp.write("%.3f lw\n", maxLineWidth_);
  fp.write("PATH%" PRId64 " s\n", pathNumber);
  if (startDefined)
    fp.write("PATH%" PRId64 "-SA f\n", pathNumber);
  if (endDefined)
    fp.write("PATH%" PRId64 "-EA f\n", pathNumber);
}
