/*
 * Holds what placed pictures share: placement, box, clips, picking, highlight, PostScript output
 * and storing. One transform carries image space into the drawing, while the clip paths are kept
 * in drawing coordinates, so clips are applied before that transform is. The stored box has to
 * follow both; it is shifted for plain moves, worked out from rectangles for placeholders and
 * otherwise reset. In PostScript, the image data and the procedure that draws it are tied by the
 * image index, which moves on only when the procedure is closed.
 */
#include "graphics/kinds/PVBitmapGraphic.h"
#include "graphics/kinds/GraphicKeys.h"

#include "graphics/services/PVSettingsHub.h"

#include "geometry/KeyedArchiving.h"
#include "geometry/PathPostScript.h"
#include "geometry/VectorFunctions.h"

#include "platform/system/Compression.h"

#include <cinttypes>
#include <string_view>

namespace {

// Boxes that touch count as meeting, as for every graphic.
bool meetsRect(const platform::Rect& a, const platform::Rect& b)
{
  return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// The selection highlight: a white line one and a half screen pixels wide
// under a black dashed one, so that it shows on any ground.
void strokePathAsHilite(platform::GraphicsContext& context, platform::BezierPath path)
{
  // The path came in by value, so the width and dashes set here stay off the caller's path.
  const PVSettingsHub& hub = PVSettingsHub::shared();
  path.setLineWidth(1.5 * hub.currentMainViewPixelWidth());
  context.saveGraphicsState();
  context.setBlendMode(0);
  context.setStrokeColor(platform::Color::white());
  // Clears any dashes the path brought along: the white line must be solid to show through the
  // gaps of the black one.
  path.setLineDash({}, 0);
  context.strokePath(path);
  const double dash = hub.scaledHiliteDashLength();
  context.setStrokeColor(platform::Color::black());
  path.setLineDash({dash, dash}, 0);
  context.strokePath(path);
  context.restoreGraphicsState();
}

}  // namespace

// --- Placement -------------------------------------------------------------------

void PVBitmapGraphic::xformMe(const platform::AffineTransform& transform, int)
{
  // The clips take the new transform alone, not the whole placement, because they are already in
  // drawing coordinates.
  if (hasClips() && clipPaths_) {
    for (platform::BezierPath& clip : *clipPaths_)
      clip = transform.transformBezierPath(clip);
  }
  xform_.appendTransform(transform);
  // Image and clips move together: a rendering would find the same box,
  // moved, at the cost of drawing the whole picture once more.
  if (isPureTranslation(transform))
    moveBbox(transform.transformStruct().tX, transform.transformStruct().tY);
  else
    resetBounds();
}

void PVBitmapGraphic::setTranslationIgnoringClips(platform::Point point)
{
  platform::TransformStruct m = xform_.transformStruct();
  // The shift has to be taken before the old translation is overwritten. Moving tX from 10 to 25
  // shifts the box by 15.
  const double dx = point.x - m.tX;
  const double dy = point.y - m.tY;
  m.tX = point.x;
  m.tY = point.y;
  xform_.setTransformStruct(m);
  // Without clips the box goes along with the picture; with them the
  // caller resets it, the picture having moved under its clips.
  if (!hasClips() || !clipPaths_)
    moveBbox(dx, dy);
}

bool PVBitmapGraphic::isPureTranslation(const platform::AffineTransform& transform)
{
  const platform::TransformStruct& m = transform.transformStruct();
  // Compared exactly, so that even a tiny scale or turn goes through a full reset instead of
  // leaving the box slightly wrong.
  return m.m11 == 1 && m.m12 == 0 && m.m21 == 0 && m.m22 == 1;
}

void PVBitmapGraphic::moveBbox(double dx, double dy)
{
  const platform::Rect box = bbox();
  setBbox(platform::Rect(box.minX() + dx, box.minY() + dy, box.width(), box.height()));
}

platform::Point PVBitmapGraphic::pointOnGraphic() const
{
  // The image's own origin, which lands on the translation part of the transform.
  return xform_.transformPoint({0, 0});
}

void PVBitmapGraphic::countElements(ElementCount& counts) const
{
  // A hidden picture adds nothing to any of the counts, its clips included.
  if (!isVisible())
    return;
  ++counts.numObjects;
  ++counts.numImages;
  if (clipPaths_)
    counts.numClips += static_cast<std::int64_t>(clipPaths_->size());
}

void PVBitmapGraphic::resetBoundsToRenderedImage()
{
  const platform::Rect imageRect(platform::Point{}, imageSpaceSize());
  // Goes to the rendering as its maximum: the box around the whole transformed image, before any
  // clip cuts it down.
  const platform::Rect maximum = boundsOfTransformedRect(xform_, imageRect);
  setBbox(approximateBboxByRenderingUsingMaximumBbox(maximum));
}

void PVBitmapGraphic::resetBoundsToPlaceholder()
{
  // A placeholder paints every point of its rectangle, so drawing it to
  // find its box tells nothing new; and a document of many pictures past
  // its reading budget would spend its time drawing them while it is read.
  platform::Rect box = boundsOfTransformedRect(xform_, platform::Rect(platform::Point{}, imageSpaceSize()));
  // Each clip narrows the box by its bounds, not its outline. A box from 0 to 100 with a clip from
  // 20 to 150 becomes 20 to 100; a round clip leaves its surrounding square.
  if (const std::vector<platform::BezierPath>* paths = clips())
    for (const platform::BezierPath& clip : *paths)
      box = platform::intersectionRect(box, clip.bounds());
  setBbox(box);
}

void PVBitmapGraphic::drawPlaceholder(platform::GraphicsContext& context, const platform::Rect& rect)
{
  context.saveGraphicsState();
  context.setFillColor(platform::Color::deviceWhite(0.9));
  context.fillRect(rect);
  platform::BezierPath frame = platform::BezierPath::withRect(rect);
  // The two diagonals join the outline in one path, so a single stroke draws the frame and its
  // cross.
  frame.moveTo(rect.origin);
  frame.lineTo({rect.maxX(), rect.maxY()});
  frame.moveTo({rect.minX(), rect.maxY()});
  frame.lineTo({rect.maxX(), rect.minY()});
  frame.setLineWidth(0);
  context.setStrokeColor(platform::Color::deviceWhite(0.5));
  context.strokePath(frame);
  context.restoreGraphicsState();
}

void PVBitmapGraphic::drawObjectIDMask(platform::GraphicsContext& context, const platform::Rect& rect,
                                       const PVMaskBytes& mask, const platform::Rect& into) const
{
  if (!isVisible() || !meetsRect(bbox(), rect))
    return;
  context.saveGraphicsState();
  // Clips must be set before the transform is added below; afterwards they would be read as image
  // coordinates and land in the wrong place.
  if (clipPaths_) {
    for (const platform::BezierPath& clip : *clipPaths_)
      context.clipToPath(clip);
  }
  context.concatTransform(xform_);
  context.setFillColor(fillObjectIDColor());
  // Smoothing and antialiasing are off so that painted pixels get the exact ID colour. A blended
  // edge would give a colour that stands for no graphic, or for another one.
  context.setImageInterpolation(platform::ImageInterpolation::None);
  context.setShouldAntialias(false);
  context.fillImageMask(mask.imageMask(), into);
  context.restoreGraphicsState();
}

void PVBitmapGraphic::selectedDrawMe(platform::GraphicsContext& context, const PVDrawOptions&,
                                     const platform::Rect& rect)
{
  const platform::Rect box = bbox();
  if (!isVisible() || !meetsRect(box, rect))
    return;
  const bool withClips = hasClips() && clipPaths_;
  // With clips in force, the outline of the box shows only where the picture itself can.
  if (withClips) {
    context.saveGraphicsState();
    for (const platform::BezierPath& clip : *clipPaths_)
      context.clipToPath(clip);
  }
  strokePathAsHilite(context, platform::BezierPath::withRect(box));
  if (withClips) {
    // The clip outlines are limited to the box as well. Each runs along the edge of its own clip,
    // so only the inner half of its line appears.
    context.clipToRect(box);
    for (const platform::BezierPath& clip : *clipPaths_)
      strokePathAsHilite(context, clip);
    context.restoreGraphicsState();
  }
}

void PVBitmapGraphic::copyPlacementAndEffectsTo(PVBitmapGraphic& copy) const
{
  copy.setHasClips(hasClips());
  // The placement goes in before the reset, so that the box is found for the new position.
  copy.xform_ = xform_;
  copy.resetBounds();
  if (clipPaths_) {
    for (const platform::BezierPath& clip : *clipPaths_)
      copy.addClip(clip);
  }
  if (hasShadow() && shadow_)
    copy.setShadow(shadow_->unscaledShadow());
  copy.setBlendMode(blendMode_);
  copy.setAlpha(alpha_);
}

// --- PostScript -----------------------------------------------------------------

void PVBitmapGraphic::writeImageData(PVPSContext& context, std::span<const std::uint8_t> compressed)
{
  PVPSStream& fp = *context.fp;
  fp.write("imageDict begin\n");
  fp.write("/ImageData%" PRId64 " currentfile << /Filter /FlateDecode >>\n", context.imageIndex);
  // The compressed bytes must follow this line directly, as currentfile reads on from here. The
  // reusable filter takes them in at once and yields a file that can be repositioned, which the
  // drawing procedure relies on. The Flate data marks its own end, so no length is written.
  fp.write("/ReusableStreamDecode filter\n");
  fp.writeText(std::string_view(reinterpret_cast<const char*>(compressed.data()), compressed.size()));
  // Binds the filtered file to the name left on the stack above, then closes imageDict.
  fp.write("\ndef\nend\n");
}

void PVBitmapGraphic::beginProcedure(PVPSContext& context)
{
  PVPSStream& fp = *context.fp;
  fp.write("objDict begin\n");
  fp.write("/PROC%" PRId64 " {\n", context.objectIndex);
  // Rewinds the data, so the procedure can run more than once and start from the first byte each
  // time.
  fp.write("ImageData%" PRId64 " 0 setfileposition\n", context.imageIndex);
  // endProcedure closes the braces and the dictionary but writes no grestore; balancing this gsave
  // is up to the body written in between.
  fp.write("gsave\n");
}

void PVBitmapGraphic::writeClips(PVPSContext& context) const
{
  if (!hasClips() || !clipPaths_)
    return;
  clipPathsToPS(*clipPaths_, context.clipIndex, *context.fp);
}

void PVBitmapGraphic::writeConcat(PVPSContext& context, double w, double h) const
{
  const platform::TransformStruct& m = xform_.transformStruct();
  // Scales the unit square, in which PostScript images are commonly drawn, to w by h before
  // placing it. An unscaled picture of 200 by 100 at (10, 20) gives [200 0 0 100 10 20].
  context.fp->write("[%.3f %.3f %.3f %.3f %.3f %.3f] concat\n", m.m11 * w, m.m12 * w, m.m21 * h, m.m22 * h, m.tX,
                    m.tY);
}

void PVBitmapGraphic::endProcedure(PVPSContext& context)
{
  PVPSStream& fp = *context.fp;
  fp.write("} bind def\n");
  fp.write("end\n");
  context.placeProcedure(context.objectIndex);
  // Moves on only now, because the data and the procedure above had to use the same index.
  ++context.imageIndex;
  context.incrementProgressPanel();
}

void PVBitmapGraphic::writeEmptyProcedure(PVPSContext& context, const char* why)
{
  PVPSStream& fp = *context.fp;
  // The doubled sign prints one %, which starts a PostScript comment. The reason must stay on one
  // line, or its rest would be run as code.
  fp.write("%% %s\n", why);
  fp.write("objDict begin\n");
  // The name is still defined, so running this procedure draws nothing instead of raising an
  // error. The image index stays as it is.
  fp.write("/PROC%" PRId64 " {\n} bind def\n", context.objectIndex);
  fp.write("end\n");
  context.placeProcedure(context.objectIndex);
  context.incrementProgressPanel();
}

// --- Property lists -----------------------------------------------------------------

std::optional<platform::PlistData> PVBitmapGraphic::compressForStoring(std::span<const std::uint8_t> bytes,
                                                                        PVContextInfo& context, const char* what)
{
  platform::Result<std::vector<std::uint8_t>> compressed = platform::compressData(bytes);
  if (!compressed) {
    // Failure is reported here and returned as nothing, so a caller can leave the entry out
    // without reporting it again.
    context.reportProblem(std::string("The ") + what + " of a placed image could not be compressed (" +
                          compressed.error() + ") and was not stored.");
    return std::nullopt;
  }
  return std::move(compressed).value();
}

std::optional<platform::AffineTransform> PVBitmapGraphic::readXform(const platform::PlistDictionary& dict,
                                                                    PVContextInfo& context)
{
  const platform::PlistData* data = dict.data(kXformKey);
  // Missing data and data that cannot be unarchived end alike: one report, and no transform for
  // the caller.
  std::optional<platform::AffineTransform> transform = data ? unarchiveTransform(*data) : std::nullopt;
  if (!transform)
    context.reportProblem("A placed image has no readable placement.");
  return transform;
}
