/*
 * Paints, saves and loads a single-colour stencil made from an 8-bit mask. Both factories and the
 * loader pass good mask bytes through takeMask, which derives the 1-bit mask used for picking,
 * PostScript and the lowest drawing quality. Mask, transform and colour must be in place before
 * resetBounds measures the result. When the loader cannot afford a mask, unreadMask_ holds its
 * compressed bytes instead, and drawing, bounds, PostScript and saving each test it before
 * touching the rows.
 */
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/kinds/GraphicKeys.h"

#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVSettingsHub.h"

#include "geometry/KeyedArchiving.h"

#include "platform/system/Compression.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <variant>

using platform::ColorSpace;
using platform::ColorSpaceModel;

namespace {

// These four keys are stored in saved documents, so renaming one would make existing stencils
// unreadable: the loader rejects a stencil that lacks any of them.
constexpr char kCompressedMaskKey[] = "k044";   // data: the mask's rows, compressed
constexpr char kMaskHeightKey[] = "k045";       // integer: the mask's height in pixels
constexpr char kMaskWidthKey[] = "k046";        // integer: the mask's width in pixels
constexpr char kMaskBytesPerRowKey[] = "k047";  // integer: bytes of one row of the mask

// A null space counts as neither, so callers may pass one that was never set.
bool isRGBOrCMYK(const platform::ColorSpacePtr& space)
{
  return space && (space->model() == ColorSpaceModel::RGB || space->model() == ColorSpaceModel::CMYK);
}

// The colour's components in the model of the document's colour space (the
// prolog's "Cs0", which "sc" sets colours in): three for RGB, four for CMYK.
std::vector<double> psColorComponents(const platform::Color& color, const platform::ColorSpacePtr& documentSpace)
{
  // The target is the document's space if it is RGB or CMYK, otherwise the colour's own space on
  // the same condition, otherwise generic RGB. The result therefore has either three or four
  // components, which psDrawMe relies on when it picks its format string.
  platform::ColorSpacePtr target = documentSpace;
  if (!isRGBOrCMYK(target))
    target = isRGBOrCMYK(color.colorSpace()) ? color.colorSpace() : ColorSpace::genericRGB();
  const bool cmyk = target->model() == ColorSpaceModel::CMYK;
  if (std::optional<platform::Color> converted = color.colorUsingColorSpace(target)) {
    // Only the first three or four components are taken; anything after them, such as alpha, has
    // no place among the operands of "sc".
    const std::span<const double> c = converted->components();
    return std::vector<double>(c.begin(), c.begin() + (cmyk ? 4 : 3));
  }
  // Profiles that cannot be converted between: the device conversion.
  const platform::RGBA& rgba = color.toRGBA();
  if (!cmyk)
    return {rgba.red, rgba.green, rgba.blue};
  // Black is what the brightest channel lacks, and the inks are the remainder scaled to what black
  // leaves. RGB 0.2, 0.4, 0.6 gives k = 0.4 and inks of about 0.667, 0.333 and 0. Pure black has k
  // = 1, where the scaling would divide by zero, so its inks are set to 0.
  const double k = 1 - std::max({rgba.red, rgba.green, rgba.blue});
  const auto ink = [k](double v) { return k < 1 ? (1 - v - k) / (1 - k) : 0.0; };
  return {ink(rgba.red), ink(rgba.green), ink(rgba.blue), k};
}

}  // namespace

// --- Life ------------------------------------------------------------------------

PVOneColorBitmapGraphic::PVOneColorBitmapGraphic()
{
  // setStrokeColor does nothing in this class, so these starting flags describe a stencil that is
  // filled and not stroked.
  flags_.put(flagStruct::kFilled, true);
  flags_.put(flagStruct::kStroked, false);
}

// Replace a readable mask through here, so that the two masks stay in step. The threshold is read
// from mask_, since the parameter is empty after the move. A byte of 250 still paints in the 1-bit
// mask and 251 does not.
void PVOneColorBitmapGraphic::takeMask(PVMaskBytes mask)
{
  mask_ = std::move(mask);
  idMask_ = createThresholdMaskFromBytes(mask_, kIDMaskThreshold);
}

std::shared_ptr<PVOneColorBitmapGraphic> PVOneColorBitmapGraphic::withImage(const platform::Image& image,
                                                                            const platform::Color& fillColor,
                                                                            bool isNonColorway)
{
  if (image.representations().empty())
    return nullptr;
  const auto* bitmap = std::get_if<platform::Bitmap>(&image.representations().front());
  if (!bitmap)
    return nullptr;
  const platform::Size size = image.size();
  // NaN passes a test for "not above zero", hence the separate finite checks. A zero side would
  // give a scale of 0 and a transform that cannot be inverted.
  if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0 || size.height <= 0)
    return nullptr;
  std::optional<PVMaskBytes> mask = createLuminanceMaskFromBitmap(*bitmap);
  if (!mask)
    return nullptr;

  auto graphic = create<PVOneColorBitmapGraphic>();
  graphic->takeMask(std::move(*mask));
  // Maps mask pixels to points: a mask 600 pixels wide for an image 144 points wide is scaled by
  // 0.24.
  graphic->xform_ = platform::AffineTransform::scaling(size.width / static_cast<double>(graphic->mask_.width),
                                                       size.height / static_cast<double>(graphic->mask_.height));
  // The flag goes before the fill, because it decides whether the colour held is a table colour or
  // a plain one.
  graphic->setIsNonColorway(isNonColorway);
  graphic->setFill(fillColor);
  graphic->resetBounds();
  return graphic;
}

std::shared_ptr<PVOneColorBitmapGraphic> PVOneColorBitmapGraphic::withMaskBytes(
    std::span<const std::uint8_t> maskBytes, std::int64_t width, std::int64_t height, std::int64_t bytesPerRow,
    const platform::Color& fillColor, bool isNonColorway)
{
  std::optional<PVMaskBytes> mask = createLuminanceMaskFromGreyBytes(width, height, bytesPerRow, maskBytes);
  if (!mask)
    return nullptr;
  auto graphic = create<PVOneColorBitmapGraphic>();
  graphic->takeMask(std::move(*mask));
  graphic->setIsNonColorway(isNonColorway);
  graphic->setFill(fillColor);
  return graphic;
}

std::shared_ptr<PVGraphic> PVOneColorBitmapGraphic::copyMe()
{
  auto copy = create<PVOneColorBitmapGraphic>();
  copy->mask_ = mask_;
  copy->idMask_ = idMask_;
  copy->unreadMask_ = unreadMask_;
  copy->setIsNonColorway(isNonColorway());
  // Within its own colour table the copy shares the very table colour: a
  // look-up by value could land on another entry of the same colour.
  const std::shared_ptr<PVColor> tableColor = fillColor_ ? fillColor_->pvColor() : nullptr;
  // A colour owned by a different table is not shared but passed by value through setFill. Without
  // any fill colour, setFill receives nothing and leaves the copy as it is, and paintColor then
  // falls back to black.
  const PVColorwayManager* table = currentColorTable();
  if (tableColor && (!table || tableColor->owner() == table))
    copy->holdColor(copy->fillColor_, fillColor_);
  else
    copy->setFill(fillColor_ ? std::optional<platform::Color>(fillColor_->nsColor()) : std::nullopt);
  // Set by hand because the branch that shares the colour does not go through setFill.
  copy->flags_.put(flagStruct::kFilled, true);
  copyPlacementAndEffectsTo(*copy);
  return copy;
}

// --- Colour --------------------------------------------------------------------------

void PVOneColorBitmapGraphic::setFill(const std::optional<platform::Color>& color)
{
  if (!color)
    return;
  PVGraphic::setFill(color);
}

void PVOneColorBitmapGraphic::reportOtherAttributes(AttributeRecord& record) const
{
  // Type 1 is the flat fill, the same code PVPathGraphic reports, so the two kinds can be merged
  // in one selection. There is no gradient to pass.
  record.mergeFill(1, fillColor(), nullptr);
  record.allowsFill = true;
}

// Drawing and PostScript both take their colour from here, so they agree. The guideline colour
// wins over the fill, and a colour override wins over the stored value.
platform::Color PVOneColorBitmapGraphic::paintColor() const
{
  if (isGuideline())
    return PVSettingsHub::shared().guidelineColor();
  return fillColor_ ? fillColor_->nsColorConsideringOveride() : platform::Color::black();
}

// --- Drawing ------------------------------------------------------------------------

void PVOneColorBitmapGraphic::resetBounds()
{
  // An unread mask has no rows to render, so its bounds come from the placeholder, which needs
  // only the sizes.
  if (unreadMask_)
    resetBoundsToPlaceholder();
  else
    resetBoundsToRenderedImage();
}

void PVOneColorBitmapGraphic::drawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                                     const platform::Rect& rect)
{
  // A stencil is painted in one operation, so a shadow alone needs no layer; it does once clips or
  // a blend mode join it. Any opacity below 1 needs one too.
  const bool useLayer = (hasShadow() && (hasClips() || blendMode_ != 0)) || alpha_ < 1;
  drawWithFrame(context, options, rect, useLayer, [this](platform::GraphicsContext& c) {
    // From here on coordinates are mask pixels, so the target rectangle is simply the mask's width
    // by its height.
    c.concatTransform(xform_);
    const platform::Rect into(0, 0, static_cast<double>(mask_.width), static_cast<double>(mask_.height));
    if (unreadMask_) {
      drawPlaceholder(c, into);
      return;
    }
    c.setFillColor(paintColor());
    // Quality 4 draws as 3: the menu offers it, and a stencil must not vanish.
    switch (PVSettingsHub::shared().renderingQuality()) {
    // The lowest quality paints the 1-bit mask and returns, so the 8-bit mask below is not drawn
    // over it.
    case 0:
      c.setImageInterpolation(platform::ImageInterpolation::None);
      c.setShouldAntialias(false);
      c.fillImageMask(idMask_.imageMask(), into);
      return;
    case 1:
      c.setImageInterpolation(platform::ImageInterpolation::None);
      c.setShouldAntialias(false);
      break;
    case 2:
      c.setImageInterpolation(platform::ImageInterpolation::Low);
      c.setShouldAntialias(true);
      break;
    default:
      c.setImageInterpolation(platform::ImageInterpolation::High);
      c.setShouldAntialias(true);
      break;
    }
    c.fillImageMask(mask_.imageMask(), into);
  });
}

void PVOneColorBitmapGraphic::objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions&,
                                             const platform::Rect& rect)
{
  // The area is the size of mask_, not of idMask_. That lets the one-pixel picking mask of an
  // unread stencil stretch over its whole box.
  drawObjectIDMask(context, rect, idMask_, platform::Rect({}, imageSpaceSize()));
}

void PVOneColorBitmapGraphic::psDrawMe(PVPSContext& context) const
{
  if (!isVisible() || !context.fp)
    return;
  if (unreadMask_) {
    writeEmptyProcedure(context, "A stencil whose mask was not read cannot be written to PostScript.");
    return;
  }
  // PostScript's imagemask takes one bit per sample, so the 1-bit mask is written and soft edges
  // of the 8-bit one become hard.
  const platform::Result<std::vector<std::uint8_t>> compressed = platform::compressData(idMask_.bytes);
  if (!compressed) {
    writeEmptyProcedure(context, "A stencil could not be compressed for PostScript.");
    return;
  }
  // The data is written before the procedure opens, since the dictionary below refers to it by
  // name as ImageData followed by the image index.
  writeImageData(context, *compressed);
  beginProcedure(context);
  writeClips(context);
  writeConcat(context, static_cast<double>(mask_.width), static_cast<double>(mask_.height));

  PVPSStream& fp = *context.fp;
  const std::vector<double> c = psColorComponents(paintColor(), context.documentColorSpace);
  if (c.size() == 4)
    fp.write("%.3f %.3f %.3f %.3f  sc\n", c[0], c[1], c[2], c[3]);
  else
    fp.write("%.3f %.3f %.3f sc\n", c[0], c[1], c[2]);

  const long w = static_cast<long>(mask_.width);
  const long h = static_cast<long>(mask_.height);
  fp.write("<< /ImageType 1\n/Width %ld\n/Height %ld\n", w, h);
  // The negative height flips the rows, putting the first at the top. For 100 by 50 the matrix is
  // [100 0 0 -50 0 50], so the top edge, y = 1, lands on row 0 and the bottom, y = 0, on row 50.
  fp.write("/ImageMatrix [%ld 0 0 %ld 0 %ld]\n", w, -h, h);
  fp.write("/DataSource ImageData%" PRId64 "\n", context.imageIndex);
  // With this Decode array imagemask paints where a sample is 0 and leaves the page alone where it
  // is 1.
  fp.write("/BitsPerComponent 1\n/Decode [ 0 1 ]\n");
  fp.write("/Interpolate true\n>> imagemask grestore");
  endProcedure(context);
}

// --- Property list ---------------------------------------------------------------------

platform::PlistDictionary PVOneColorBitmapGraphic::propertyListRepresentation(PVContextInfo& context) const
{
  platform::PlistDictionary dict = PVGraphic::propertyListRepresentation(context);
  dict[kMaskWidthKey] = mask_.width;
  dict[kMaskHeightKey] = mask_.height;
  dict[kMaskBytesPerRowKey] = mask_.bytesPerRow;
  // The stored bytes go back untouched together with the sizes kept in mask_, so opening and
  // saving a document does not lose a mask that was too large to read.
  if (unreadMask_)
    dict[kCompressedMaskKey] = *unreadMask_;
  else if (std::optional<platform::PlistData> compressed = compressForStoring(mask_.bytes, context, "stencil mask"))
    dict[kCompressedMaskKey] = std::move(*compressed);
  dict[kXformKey] = archiveTransform(xform_);
  return dict;
}

std::shared_ptr<PVGraphic> PVOneColorBitmapGraphic::loadGraphicFromPropertyListRepresentation(
    const platform::PlistDictionary& dict, PVContextInfo& context)
{
  auto graphic = createForReading<PVOneColorBitmapGraphic>(context);
  // The base part is read first: the colour fallback further down tests the fillColor_ it leaves
  // behind.
  graphic->loadBaseGraphicFromPropertyListRepresentation(dict, context);

  const std::optional<std::int64_t> width = dict.integer(kMaskWidthKey);
  const std::optional<std::int64_t> height = dict.integer(kMaskHeightKey);
  const std::optional<std::int64_t> bytesPerRow = dict.integer(kMaskBytesPerRowKey);
  const platform::PlistData* data = dict.data(kCompressedMaskKey);
  if (!width || !height || !bytesPerRow || !data) {
    context.reportProblem("A stencil lacks its size or mask data.");
    return nullptr;
  }
  // The sizes come from the file, so they are checked before being used to reserve memory or
  // charge the budget.
  const std::optional<std::size_t> length = checkedMaskLength(*width, *height, *bytesPerRow, 8);
  if (!length) {
    context.reportProblem("A stencil names an impossible mask size (" + std::to_string(*width) + " by " +
                          std::to_string(*height) + ", " + std::to_string(*bytesPerRow) + " bytes a row).");
    return nullptr;
  }
  // A claim its stream cannot hold is damage: it takes nothing from the
  // budget, which the honest pictures after it need.
  if (!platform::streamCanHold(data->size(), *length)) {
    context.reportProblem("The mask of a stencil is damaged (its stored data is too short for the size it names).");
    return nullptr;
  }
  // The grey rows and the mask made of them, charged before either is made.
  // A mask past the document's total is honest data all the same: it is
  // kept unread.
  if (context.budget.chargeBytes(std::uint64_t{2} * *length)) {
    const platform::Result<std::vector<std::uint8_t>> bytes = platform::uncompressData(*data, *length, *length);
    std::optional<PVMaskBytes> mask =
        bytes ? createLuminanceMaskFromGreyBytes(*width, *height, *bytesPerRow, *bytes) : std::nullopt;
    if (!mask) {
      context.reportProblem("The mask of a stencil is damaged (" + bytes.error() + ").");
      return nullptr;
    }
    graphic->takeMask(std::move(*mask));
  } else {
    // The shift by 20 turns bytes into megabytes: 536870912 becomes 512.
    context.reportProblem("A stencil's mask was not read: it would take more memory than a document may use (" +
                          std::to_string(context.budget.limits().bytes >> 20) +
                          " MB in all); it is kept as it was and shown as a placeholder.");
    // The sizes are kept for bounds, placeholder and saving, but the rows stay empty. Code that
    // reads mask_.bytes must look at unreadMask_ first.
    graphic->mask_ = PVMaskBytes{*width, *height, *bytesPerRow, 8, {}};
    // Picked anywhere in its box: one painted pixel over all of it.
    graphic->idMask_ = createThresholdMaskFromBytes(PVMaskBytes{1, 1, 1, 8, {0}}, kIDMaskThreshold);
    graphic->unreadMask_ = *data;
  }

  const std::optional<platform::AffineTransform> transform = readXform(dict, context);
  if (!transform)
    return nullptr;
  graphic->xform_ = *transform;
  // A stencil always paints: one whose colour could not be read paints black.
  if (!graphic->fillColor_) {
    // The table is the one being read into, taken from the context, not the current one that
    // copyMe uses.
    graphic->holdColor(graphic->fillColor_, graphic->colorToHold(platform::Color::black(), context.colorTable.get()));
    graphic->flags_.put(flagStruct::kFilled, true);
  }
  // Comes last because the bounds depend on the transform and on whether the mask was read.
  graphic->resetBounds();
  return graphic;
}
