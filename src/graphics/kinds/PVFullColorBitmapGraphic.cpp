#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/GraphicKeys.h"
#include "graphics/kinds/PVPictureConversionBatch.h"

#include "graphics/services/PVSettingsHub.h"

#include "geometry/KeyedArchiving.h"
#include "geometry/VectorFunctions.h"

#include "platform/system/Compression.h"
#include "platform/drawing/ChildCapture.h"
#include "platform/drawing/ImageContext.h"
#include "platform/pdf/PostScriptConverter.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <variant>

using platform::Bitmap;
using platform::ColorSpace;
using platform::ColorSpaceModel;
using platform::DataImageRep;
using platform::Image;
using platform::ImageRepKind;

namespace {

constexpr char kConstantTrueSecondKey[] = "k048";  // boolean: always true; kept for readers that expect it
constexpr char kCompressedImageKey[] = "k049";     // data: the archived image, compressed
constexpr char kHeightKey[] = "k050";              // integer: the picture's height in pixels
constexpr char kWidthKey[] = "k051";               // integer: the picture's width in pixels
constexpr char kConstantZeroKey[] = "k052";        // integer: always 0; kept for readers that expect it
constexpr char kConstantTrueFirstKey[] = "k058";   // boolean: always true; kept for readers that expect it
constexpr char kImageArchiveLengthKey[] = "k059";  // integer: the archive's length before compression

// PostScript gets non-bitmap images rendered at 300 dots per inch.
constexpr double kPostScriptPixelsPerPoint = 300.0 / 72.0;
// The picking mask is captured at the screen's scale up to this many
// pixels, and more coarsely above: it only has to say where the image is.
constexpr std::uint64_t kMaxObjectIDCapturePixels = std::uint64_t{1} << 24;
// An archived image is never longer than the archive reader accepts.
constexpr std::int64_t kMaxArchiveLength = std::int64_t{1} << 30;
constexpr std::size_t kMaxProfileNameLength = 200;

bool isUsableImageSize(platform::Size size)
{
  const auto usable = [](double side) {
    return std::isfinite(side) && side > 0 && side <= PVFullColorBitmapGraphic::kMaxImagePoints;
  };
  return usable(size.width) && usable(size.height);
}

void setInterpolationForQuality(platform::GraphicsContext& context, std::uint64_t quality)
{
  switch (quality) {
  case 0:
  case 1:
    context.setImageInterpolation(platform::ImageInterpolation::None);
    break;
  case 2:
    context.setImageInterpolation(platform::ImageInterpolation::Low);
    break;
  case 3:
    context.setImageInterpolation(platform::ImageInterpolation::High);
    break;
  default:
    break;
  }
}

// The pixels a PostScript image is written from: 8-bit samples in grey,
// RGB or CMYK, rows without padding, alpha last when there is alpha.
struct PSPixels {
  int width = 0;
  int height = 0;
  int samples = 0;
  int colours = 0;
  bool hasAlpha = false;
  std::optional<std::string> profileName;
  std::vector<std::uint8_t> bytes;
};

std::optional<PSPixels> psPixelsOfBitmap(const Bitmap& source)
{
  const ColorSpaceModel model = source.colorSpaceModel();
  const bool printable =
      model == ColorSpaceModel::Gray || model == ColorSpaceModel::RGB || model == ColorSpaceModel::CMYK;
  std::optional<Bitmap> converted;
  if (!printable || source.bitsPerSample() != 8) {
    converted = source.matchToColorSpace(printable ? source.colorSpace() : ColorSpace::genericRGB(),
                                         platform::RenderingIntent::Perceptual);
    if (!converted)
      return std::nullopt;
  }
  const Bitmap& bitmap = converted ? *converted : source;
  PSPixels pixels;
  pixels.width = bitmap.pixelsWide();
  pixels.height = bitmap.pixelsHigh();
  pixels.samples = bitmap.samplesPerPixel();
  pixels.colours = bitmap.numberOfColorSamples();
  pixels.hasAlpha = bitmap.hasAlpha();
  if (!source.profileData().empty())
    pixels.profileName = postScriptSafeProfileName(source.colorSpace()->localizedName());
  const std::size_t rowLength = static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.samples);
  pixels.bytes.resize(rowLength * static_cast<std::size_t>(pixels.height));
  for (int y = 0; y < pixels.height; ++y)
    std::copy_n(bitmap.row(y), rowLength, pixels.bytes.data() + static_cast<std::size_t>(y) * rowLength);
  return pixels;
}

// Interleaved ImageType 3 data: each pixel's mask byte first (255 painted
// where alpha is above 128, 0 elsewhere), then its colour samples.
void moveAlphaToMaskFirst(PSPixels& pixels)
{
  const std::size_t s = static_cast<std::size_t>(pixels.samples);
  for (std::size_t i = 0; i + s <= pixels.bytes.size(); i += s) {
    std::uint8_t* pixel = pixels.bytes.data() + i;
    const std::uint8_t mask = pixel[s - 1] > 128 ? 255 : 0;
    std::copy_backward(pixel, pixel + s - 1, pixel + s);
    pixel[0] = mask;
  }
}

const char* colorSpaceLine(int colours)
{
  switch (colours) {
  case 1:
    return "[ /DeviceGray ] setcolorspace\n";
  case 3:
    return "[ /DeviceRGB ] setcolorspace\n";
  case 4:
    return "[ /DeviceCMYK ] setcolorspace\n";
  default:
    return nullptr;
  }
}

void writeImageDictionary(PVPSStream& fp, const PSPixels& pixels, std::int64_t imageIndex)
{
  const long w = pixels.width;
  const long h = pixels.height;
  const auto header = [&] {
    fp.write("<< /ImageType 1\n/Width %ld\n/Height %ld\n", w, h);
    fp.write("/ImageMatrix [%ld 0 0 %ld 0 %ld]\n", w, -h, h);
  };
  if (pixels.hasAlpha) {
    fp.write("<< /ImageType 3\n/DataDict \n");
    header();
    fp.write("/DataSource ImageData%" PRId64 "\n", imageIndex);
    if (pixels.colours == 1)
      fp.write("/BitsPerComponent 8\n/Decode [ 0 1 ]\n>>\n");
    else if (pixels.colours == 3)
      fp.write("/BitsPerComponent 8\n/Decode [ 0 1 0 1 0 1 ]\n>>\n");
    else
      fp.write("/BitsPerComponent 8\n/Decode [ 0 1 0 1 0 1 0 1 ]\n>>\n");
    fp.write("/MaskDict \n");
    header();
    fp.write("/BitsPerComponent 8\n/Decode [  1 0 ]\n>>\n");
    fp.write("/InterleaveType 1\n>> image grestore");
    return;
  }
  header();
  fp.write("/DataSource ImageData%" PRId64 "\n", imageIndex);
  if (pixels.colours == 1)
    fp.write("/BitsPerComponent 8\n/Decode [ 0 1]\n");
  else if (pixels.colours == 3)
    fp.write("/BitsPerComponent 8\n/Decode [ 0 1 0 1 0 1]\n");
  else
    fp.write("/BitsPerComponent 8\n/Decode [ 0 1 0 1 0 1 0 1]\n");
  fp.write(">> image grestore");
}

// Whether a picture draws its bitmap or PDF page, not a placeholder.
bool drawsContent(ImageRepKind kind, const Image& image, const platform::PDFDocumentRef& pdf)
{
  switch (kind) {
  case ImageRepKind::Bitmap:
    return image.firstBitmap() != nullptr;
  case ImageRepKind::PDF:
    return pdf && pdf->drawingProblem(0).empty();
  case ImageRepKind::PICT:
  case ImageRepKind::EPS:
    break;
  }
  return false;
}

}  // namespace

// --- Free functions -------------------------------------------------------------

ImageRepKind imageRepTypeOfImage(const Image& image)
{
  ImageRepKind kind = ImageRepKind::Bitmap;
  const std::vector<platform::ImageRep>& reps = image.representations();
  for (auto it = reps.rbegin(); it != reps.rend(); ++it)
    kind = platform::imageRepKind(*it);
  return kind;
}

std::string postScriptSafeProfileName(const std::string& name)
{
  std::string safe;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F)
      safe.push_back(c);
  }
  if (safe.size() > kMaxProfileNameLength) {
    std::size_t cut = kMaxProfileNameLength;
    // Never split a UTF-8 sequence: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80)
      --cut;
    safe.resize(cut);
  }
  return safe;
}

// --- Life ----------------------------------------------------------------------------

PVFullColorBitmapGraphic::PVFullColorBitmapGraphic()
{
  flags_.put(flagStruct::kFilled, false);
  flags_.put(flagStruct::kStroked, false);
  flags_.put(flagStruct::kIsNonColorway, true);
}

std::shared_ptr<PVFullColorBitmapGraphic> PVFullColorBitmapGraphic::withImage(Image image)
{
  platform::ReadBudget budget;
  return withImage(std::move(image), budget);
}

std::shared_ptr<PVFullColorBitmapGraphic> PVFullColorBitmapGraphic::withImage(Image image,
                                                                              platform::ReadBudget& budget,
                                                                              std::string* problem)
{
  if (problem)
    problem->clear();
  if (!isUsableImageSize(image.size()) || image.representations().empty())
    return nullptr;
  auto graphic = create<PVFullColorBitmapGraphic>();
  graphic->takeImage(std::move(image));
  // poppler cannot be stopped part-way: a page is tried, and drawn for its
  // mask, in children that end when the budget's time does, so that a
  // page that draws for minutes holds nobody up. Tried first, so that the
  // mask never draws a page that fails its trial.
  std::string why;
  if (graphic->kind_ == ImageRepKind::PDF)
    why = graphic->undrawablePDFProblem(budget);
  if (std::string stopped = graphic->makeObjectIDMask(&budget); !stopped.empty())
    why = std::move(stopped);
  graphic->resetBounds();
  if (problem)
    *problem = std::move(why);
  return graphic;
}

void PVFullColorBitmapGraphic::takeImage(Image image)
{
  image_ = std::move(image);
  unread_.reset();
  kind_ = imageRepTypeOfImage(image_);
  width_ = static_cast<std::int64_t>(image_.size().width);
  height_ = static_cast<std::int64_t>(image_.size().height);
  pdf_.reset();
  if (kind_ == ImageRepKind::PDF) {
    if (const DataImageRep* rep = image_.firstDataRep(DataImageRep::Kind::PDF))
      pdf_ = platform::PDFDocument::fromData(rep->data).valueOr(nullptr);
  }
}

void PVFullColorBitmapGraphic::setImage(Image image)
{
  takeImage(std::move(image));
}

// --- The image --------------------------------------------------------------------------

std::span<const std::uint8_t> PVFullColorBitmapGraphic::profileData() const
{
  const Bitmap* bitmap = kind_ == ImageRepKind::Bitmap ? image_.firstBitmap() : nullptr;
  return bitmap ? bitmap->profileData() : std::span<const std::uint8_t>();
}

int PVFullColorBitmapGraphic::colorSpaceModel() const
{
  const Bitmap* bitmap = kind_ == ImageRepKind::Bitmap ? image_.firstBitmap() : nullptr;
  if (!bitmap)
    return -1;
  switch (bitmap->numberOfColorSamples()) {
  case 1:
    return 0;
  case 3:
    return 1;
  case 4:
    return 2;
  default:
    return -1;
  }
}

bool PVFullColorBitmapGraphic::assignProfile(std::span<const std::uint8_t> profile)
{
  Bitmap* bitmap = kind_ == ImageRepKind::Bitmap ? image_.firstBitmap() : nullptr;
  return bitmap && bitmap->assignProfileData(profile);
}

const platform::PlistData* PVFullColorBitmapGraphic::getPDFData() const
{
  if (kind_ != ImageRepKind::PDF)
    return nullptr;
  const DataImageRep* rep = image_.firstDataRep(DataImageRep::Kind::PDF);
  return rep ? &rep->data : nullptr;
}

// --- Drawing ------------------------------------------------------------------------------

void PVFullColorBitmapGraphic::resetBounds()
{
  if (!drawsContent(kind_, image_, pdf_)) {
    resetBoundsToPlaceholder();
    return;
  }
  measuringBounds_ = true;
  resetBoundsToRenderedImage();
  measuringBounds_ = false;
}

void PVFullColorBitmapGraphic::drawImageContent(platform::GraphicsContext& context, const platform::Rect& rect) const
{
  if (!drawsContent(kind_, image_, pdf_))
    drawPlaceholder(context, rect);
  else if (kind_ == ImageRepKind::Bitmap)
    context.drawBitmap(*image_.firstBitmap(), rect);
  else
    context.drawPDFPage(*pdf_, 0, rect);
}

bool PVFullColorBitmapGraphic::isOpaqueBitmap() const
{
  const Bitmap* bitmap = kind_ == ImageRepKind::Bitmap ? image_.firstBitmap() : nullptr;
  return bitmap && !bitmap->hasAlpha();
}

void PVFullColorBitmapGraphic::drawOpaqueStandIn(platform::GraphicsContext& context, const platform::Rect& rect)
{
  static const Bitmap standIn = *Bitmap::create(1, 1, ColorSpace::genericRGB(), false);
  context.saveGraphicsState();
  context.setImageInterpolation(platform::ImageInterpolation::None);
  context.drawBitmap(standIn, rect);
  context.restoreGraphicsState();
}

void PVFullColorBitmapGraphic::drawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                                      const platform::Rect& rect)
{
  const bool useLayer = (hasShadow() && hasClips()) || blendMode_ != 0 || alpha_ < 1;
  // Measuring bounds needs only where the picture paints: a bitmap without
  // alpha paints its whole rectangle, as one opaque pixel stretched over it
  // does, without converting and resampling every pixel of a large picture.
  const bool standIn = measuringBounds_ && isOpaqueBitmap();
  drawWithFrame(context, options, rect, useLayer, [this, standIn](platform::GraphicsContext& c) {
    c.concatTransform(xform_);
    setInterpolationForQuality(c, PVSettingsHub::shared().renderingQuality());
    const platform::Rect into(platform::Point{}, image_.size());
    if (standIn)
      drawOpaqueStandIn(c, into);
    else
      drawImageContent(c, into);
  });
}

std::optional<platform::Rect> PVFullColorBitmapGraphic::opaqueInteriorRect() const
{
  // Every pixel inside the picture's rectangle gets an opaque colour: the
  // pixels are opaque, and the edge pixels are repeated outward rather
  // than faded when they are resampled. A clip, a shadow, alpha or a blend
  // mode would let something beneath show.
  if (!isVisible() || !isOpaqueBitmap() || hasClips() || hasShadow() || alpha_ < 1 || blendMode_ != 0)
    return std::nullopt;
  // Turned by a quarter or not at all, the rectangle stays upright.
  const platform::TransformStruct& m = xform_.transformStruct();
  if (!((m.m12 == 0 && m.m21 == 0) || (m.m11 == 0 && m.m22 == 0)))
    return std::nullopt;
  return boundsOfTransformedRect(xform_, platform::Rect(platform::Point{}, image_.size()));
}

void PVFullColorBitmapGraphic::drawImageAtPixelSize(platform::GraphicsContext& context, platform::Size size) const
{
  drawImageContent(context, platform::Rect(platform::Point{}, size));
}

const PVMaskBytes& PVFullColorBitmapGraphic::idImageMask() const
{
  static const PVMaskBytes none;
  return idMask_ ? *idMask_ : none;
}

std::shared_ptr<const PVMaskBytes> PVFullColorBitmapGraphic::wholeBoxMask()
{
  constexpr std::uint8_t kPainted = 255;
  return std::make_shared<const PVMaskBytes>(createObjectIDMaskFromAlpha(std::span(&kPainted, 1), 1, 1));
}

std::string PVFullColorBitmapGraphic::makeObjectIDMask(platform::ReadBudget* budget)
{
  // A placeholder covers its whole box: one painted pixel over all of it
  // says as much as a capture would, without drawing a picture's worth of
  // pixels for each of many unread or unconverted pictures.
  const auto wholeBox = [this] { idMask_ = wholeBoxMask(); };
  if (!drawsContent(kind_, image_, pdf_)) {
    wholeBox();
    return {};
  }
  const double scale = PVSettingsHub::shared().backingScaleFactor();
  double w = std::max(1.0, std::trunc(image_.size().width * scale));
  double h = std::max(1.0, std::trunc(image_.size().height * scale));
  if (w * h > static_cast<double>(kMaxObjectIDCapturePixels)) {
    const double shrink = std::sqrt(static_cast<double>(kMaxObjectIDCapturePixels) / (w * h));
    w = std::max(1.0, std::trunc(w * shrink));
    h = std::max(1.0, std::trunc(h * shrink));
  }
  // A bitmap without alpha covers every pixel of the capture: nothing to
  // draw to learn that.
  if (isOpaqueBitmap()) {
    idMask_ = std::make_shared<const PVMaskBytes>(createPaintedObjectIDMask(static_cast<int>(w), static_cast<int>(h)));
    return {};
  }
  // A read pays for drawing a page from the time its pictures share, and
  // keeps the mask only while it has room.
  if (budget && kind_ == ImageRepKind::PDF) {
    const auto maskBytes = static_cast<std::uint64_t>(std::floor((w + 7) / 8) * h);
    if (!(budget->conversionTimeLeft() && budget->chargeBytes(maskBytes))) {
      wholeBox();
      return {};
    }
    return maskPDFPageInChild(*budget, w, h);
  }
  std::unique_ptr<platform::ImageContext> capture = platform::ImageContext::create({w, h}, 1);
  if (!capture) {
    idMask_.reset();
    return {};
  }
  capture->setShouldAntialias(false);
  drawImageContent(*capture, platform::Rect(0, 0, w, h));
  idMask_ = std::make_shared<const PVMaskBytes>(
      createObjectIDMaskFromAlpha(capture->alphaRows(), capture->pixelsWide(), capture->pixelsHigh()));
  return {};
}

std::string PVFullColorBitmapGraphic::maskPDFPageInChild(platform::ReadBudget& budget, double w, double h)
{
  // poppler cannot be stopped part-way, and its trial drew the page at a
  // sixteenth of these pixels at most: a page that passed it can still draw
  // here for minutes. So it draws in a child, stopped when the time the
  // read's pictures share runs out.
  const platform::ChildLimits full = platform::PDFDocument::drawingLimits();
  platform::ChildLimits limits = full;
  limits.seconds = budget.conversionSecondsFor(full.seconds);
  const auto start = std::chrono::steady_clock::now();
  const platform::AlphaCapture capture = platform::captureAlphaInChild(
      {w, h},
      [this, w, h](platform::ImageContext& context) {
        context.setShouldAntialias(false);
        drawImageContent(context, platform::Rect(0, 0, w, h));
      },
      limits, budget.whileWaiting());
  budget.spendConversionSeconds(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  if (capture.outcome.succeeded()) {
    idMask_ = std::make_shared<const PVMaskBytes>(
        createObjectIDMaskFromAlpha(capture.alphaRows, capture.pixelsWide, capture.pixelsHigh));
    return {};
  }
  // Picked over its whole box, whatever happened.
  idMask_ = wholeBoxMask();
  // No child could be made: that says nothing about the page.
  if (!capture.outcome.started)
    return {};
  std::string reason;
  if (capture.outcome.timedOut && limits.seconds < full.seconds)
    reason = "the document's time for its pictures (" + std::to_string(std::lround(budget.limits().conversionSeconds)) +
             " s) ran out while the page was drawn, and the drawing was stopped";
  else if (capture.outcome.timedOut)
    reason = "the page took too long to draw and was stopped";
  else
    reason = "drawing the page failed (too much memory, or damage)";
  pdf_->stopDrawing(0, reason);
  return "A PDF picture cannot be drawn (" + reason + "); it is kept as it was and shown as a placeholder.";
}

void PVFullColorBitmapGraphic::shareReadPicture(const PVFullColorBitmapGraphic& same)
{
  image_ = same.image_;
  unread_.reset();
  kind_ = same.kind_;
  width_ = same.width_;
  height_ = same.height_;
  pdf_ = same.pdf_;
  idMask_ = same.idMask_;
}

void PVFullColorBitmapGraphic::objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions&,
                                              const platform::Rect& rect)
{
  // Over the whole image, as it is drawn, not over its truncated size.
  drawObjectIDMask(context, rect, idImageMask(), platform::Rect(platform::Point{}, image_.size()));
}

void PVFullColorBitmapGraphic::psDrawMe(PVPSContext& context) const
{
  if (!isVisible() || !context.fp)
    return;
  std::optional<PSPixels> pixels;
  if (kind_ == ImageRepKind::Bitmap && image_.firstBitmap()) {
    pixels = psPixelsOfBitmap(*image_.firstBitmap());
  } else {
    const platform::Size pixelSize{image_.size().width * kPostScriptPixelsPerPoint,
                                   image_.size().height * kPostScriptPixelsPerPoint};
    const platform::ColorSpacePtr space =
        context.documentColorSpace ? context.documentColorSpace : ColorSpace::genericRGB();
    const platform::RenderingIntent intent =
        platform::renderingIntentFromInteger(context.renderingIntent).value_or(platform::RenderingIntent::Default);
    const std::optional<Image> rendered =
        Image::withPixelSize(pixelSize, space, intent, true, [this, pixelSize](platform::GraphicsContext& c) {
          drawImageAtPixelSize(c, pixelSize);
        });
    if (rendered && rendered->firstBitmap())
      pixels = psPixelsOfBitmap(*rendered->firstBitmap());
  }
  if (!pixels || !colorSpaceLine(pixels->colours)) {
    writeEmptyProcedure(context, "A placed image could not be rendered for PostScript.");
    return;
  }
  if (pixels->hasAlpha)
    moveAlphaToMaskFirst(*pixels);
  const platform::Result<std::vector<std::uint8_t>> compressed = platform::compressData(pixels->bytes);
  if (!compressed) {
    writeEmptyProcedure(context, "A placed image could not be compressed for PostScript.");
    return;
  }

  writeImageData(context, *compressed);
  beginProcedure(context);
  PVPSStream& fp = *context.fp;
  if (pixels->profileName)
    fp.write("%%%% Image Color Space: %s\n", pixels->profileName->c_str());
  fp.writeText(colorSpaceLine(pixels->colours));
  writeClips(context);
  writeConcat(context, image_.size().width, image_.size().height);
  writeImageDictionary(fp, *pixels, context.imageIndex);
  endProcedure(context);
}

// --- Editing ----------------------------------------------------------------------------------

std::shared_ptr<PVGraphic> PVFullColorBitmapGraphic::copyMe()
{
  std::shared_ptr<PVFullColorBitmapGraphic> copy;
  if (unread_) {
    copy = create<PVFullColorBitmapGraphic>();
    copy->takeImage(image_);
    copy->unread_ = unread_;
    copy->makeObjectIDMask();
  } else if (kind_ == ImageRepKind::PDF) {
    // The same page draws the same: the copy takes the opened page, its
    // trial's answer and its mask, instead of drawing the page again.
    copy = create<PVFullColorBitmapGraphic>();
    copy->shareReadPicture(*this);
  } else {
    copy = withImage(image_);
  }
  if (!copy)
    return nullptr;
  copyPlacementAndEffectsTo(*copy);
  return copy;
}

void PVFullColorBitmapGraphic::matchToColorSpace(const platform::ColorSpacePtr& space, bool)
{
  matchToColorSpace(space, std::function<bool()>());
}

void PVFullColorBitmapGraphic::matchToColorSpace(const platform::ColorSpacePtr& space,
                                                 const std::function<bool()>& question)
{
  const Bitmap* bitmap = kind_ == ImageRepKind::Bitmap ? image_.firstBitmap() : nullptr;
  if (!bitmap || !space)
    return;
  // A bitmap without a profile of its own is always matched.
  if (!bitmap->profileData().empty()) {
    const platform::ColorSpacePtr own = ColorSpace::fromICCProfileData(bitmap->profileData());
    if (own && *own == *space)
      return;
  }
  if (question && !question())
    return;
  const platform::RenderingIntent intent =
      platform::renderingIntentFromInteger(PVSettingsHub::shared().renderingIntent())
          .value_or(platform::RenderingIntent::Perceptual);
  if (std::optional<Image> matched = image_.matchToColorSpace(space, intent))
    takeImage(std::move(*matched));
}

// --- Property list --------------------------------------------------------------------------------

platform::PlistDictionary PVFullColorBitmapGraphic::propertyListRepresentation(PVContextInfo& context) const
{
  platform::PlistDictionary dict = PVGraphic::propertyListRepresentation(context);
  dict[kConstantTrueFirstKey] = true;
  dict[kXformKey] = archiveTransform(xform_);
  dict[kWidthKey] = width_;
  dict[kHeightKey] = height_;
  dict[kConstantZeroKey] = 0;
  dict[kConstantTrueSecondKey] = true;
  if (unread_) {
    dict[kCompressedImageKey] = unread_->compressed;
    dict[kImageArchiveLengthKey] = unread_->length;
    return dict;
  }
  const platform::PlistData archive = archiveImage(image_);
  if (archive.empty()) {
    context.reportProblem("A placed image is too large to be stored and was left out.");
    return dict;
  }
  if (std::optional<platform::PlistData> compressed = compressForStoring(archive, context, "picture")) {
    dict[kCompressedImageKey] = std::move(*compressed);
    dict[kImageArchiveLengthKey] = static_cast<std::int64_t>(archive.size());
  }
  return dict;
}

std::shared_ptr<PVGraphic> PVFullColorBitmapGraphic::loadGraphicFromPropertyListRepresentation(
    const platform::PlistDictionary& dict, PVContextInfo& context)
{
  auto graphic = createForReading<PVFullColorBitmapGraphic>(context);
  graphic->loadBaseGraphicFromPropertyListRepresentation(dict, context);
  // Always a plain, fill-less and stroke-less graphic, whatever the word says.
  graphic->PVGraphic::setFill(std::optional<platform::Color>());
  graphic->PVGraphic::setStrokeColor(std::nullopt);
  graphic->flags_.put(flagStruct::kIsNonColorway, true);

  const std::optional<std::int64_t> width = dict.integer(kWidthKey);
  const std::optional<std::int64_t> height = dict.integer(kHeightKey);
  const std::optional<std::int64_t> length = dict.integer(kImageArchiveLengthKey);
  const platform::PlistData* data = dict.data(kCompressedImageKey);
  if (!width || !height || !length || !data) {
    context.reportProblem("A placed image lacks its size or picture data.");
    return nullptr;
  }
  if (*length <= 0 || *length > kMaxArchiveLength) {
    context.reportProblem("A placed image names an impossible picture length (" + std::to_string(*length) + ").");
    return nullptr;
  }
  // A claim its stream cannot hold is damage: it takes nothing from the
  // budget, which the honest pictures after it need.
  if (!platform::streamCanHold(data->size(), static_cast<std::size_t>(*length))) {
    context.reportProblem("The picture of a placed image is damaged (its stored data is too short for the length "
                          "it names).");
    return nullptr;
  }
  // A PDF picture placed again takes what its first placement made: it is
  // decompressed, opened, tried and masked once however often it is placed.
  const auto readBefore = context.pdfPicturesRead.find(*data);
  const PVFullColorBitmapGraphic* same =
      readBefore != context.pdfPicturesRead.end() && readBefore->second.archiveLength == *length
          ? readBefore->second.graphic.get()
          : nullptr;
  // Charged before anything is decompressed: a document that repeats a
  // picture within each stream's limit is stopped at its total. A picture
  // past the total is honest data all the same: it is kept unread. A shared
  // picture is charged too: each placement holds a copy of its data.
  bool read = false;
  if (!context.budget.chargeBytes(static_cast<std::uint64_t>(*length)))
    read = graphic->keepUnreadPicture(*data, *length, *width, *height, context);
  else if (same)
    read = graphic->takeReadPicture(*same, *width, *height, context);
  else
    read = graphic->readStoredPicture(*data, *length, *width, *height, context);
  if (!read)
    return nullptr;

  const std::optional<platform::AffineTransform> transform = readXform(dict, context);
  if (!transform)
    return nullptr;
  graphic->xform_ = *transform;
  graphic->resetBounds();
  if (!same) {
    if (std::string problem = graphic->makeObjectIDMask(&context.budget); !problem.empty())
      context.reportProblem(std::move(problem));
    if (graphic->kind_ == ImageRepKind::PDF && !graphic->unread_)
      context.pdfPicturesRead.try_emplace(*data, PVPictureRead{*length, graphic});
  }
  if (graphic->kind_ == ImageRepKind::EPS && !graphic->epsSource().empty()) {
    // What a save writes of an EPS picture never depends on its conversion,
    // which may finish inside the document's time in one read and not in
    // the next: it keeps its stored archive, written back as it came, as a
    // picture left unread does; the PDF only draws it.
    graphic->unread_ = UnreadPicture{*data, *length};
    PVPictureConversionBatch::convert(graphic, context);
  }
  return graphic;
}

bool PVFullColorBitmapGraphic::readStoredPicture(const platform::PlistData& compressed, std::int64_t length,
                                                 std::int64_t width, std::int64_t height, PVContextInfo& context)
{
  const platform::Result<std::vector<std::uint8_t>> archive =
      platform::uncompressData(compressed, static_cast<std::size_t>(length), kMaxArchiveLength);
  if (!archive) {
    context.reportProblem("The picture of a placed image is damaged (" + archive.error() + ").");
    return false;
  }
  const std::uint64_t refusalsBefore = context.budget.refusals();
  std::optional<Image> image = unarchiveImage(*archive, &context.budget);
  if (!image) {
    if (context.budget.refusals() != refusalsBefore)
      return keepUnreadPicture(compressed, length, width, height, context);
    context.reportProblem("The picture of a placed image could not be read.");
    return false;
  }
  if (image->representations().empty() || !isUsableImageSize(image->size())) {
    context.reportProblem("The picture of a placed image could not be read.");
    return false;
  }
  // Opening a PDF walks its pages in this process: the read's pictures
  // share the time it takes.
  const auto start = std::chrono::steady_clock::now();
  takeImage(std::move(*image));
  if (kind_ == ImageRepKind::PDF)
    context.budget.spendConversionSeconds(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  if (width_ != width || height_ != height) {
    context.reportProblem("A placed image's stored size disagrees with its picture.");
    return false;
  }
  reportUndrawablePDF(context);
  return true;
}

bool PVFullColorBitmapGraphic::takeReadPicture(const PVFullColorBitmapGraphic& same, std::int64_t width,
                                               std::int64_t height, PVContextInfo& context)
{
  shareReadPicture(same);
  if (width_ != width || height_ != height) {
    context.reportProblem("A placed image's stored size disagrees with its picture.");
    return false;
  }
  reportUndrawablePDF(context);
  return true;
}

void PVFullColorBitmapGraphic::reportUndrawablePDF(PVContextInfo& context) const
{
  if (kind_ != ImageRepKind::PDF)
    return;
  if (std::string problem = undrawablePDFProblem(context); !problem.empty())
    context.reportProblem(std::move(problem));
}

std::string PVFullColorBitmapGraphic::undrawablePDFProblem(PVContextInfo& context) const
{
  return undrawablePDFProblem(context.budget);
}

std::string PVFullColorBitmapGraphic::undrawablePDFProblem(platform::ReadBudget& budget) const
{
  const std::string problem = pdf_ ? pdf_->drawingProblem(0, budget) : "it cannot be opened";
  if (problem.empty())
    return {};
  return "A PDF picture cannot be drawn (" + problem + "); it is kept as it was and shown as a placeholder.";
}

bool PVFullColorBitmapGraphic::keepUnreadPicture(const platform::PlistData& compressed, std::int64_t length,
                                                 std::int64_t width, std::int64_t height, PVContextInfo& context)
{
  const platform::Size size{static_cast<double>(width), static_cast<double>(height)};
  if (!isUsableImageSize(size)) {
    context.reportProblem("A placed image names an impossible size (" + std::to_string(width) + " by " +
                          std::to_string(height) + ").");
    return false;
  }
  context.reportProblem("A placed image's picture was not read: it would take more memory than a document may use (" +
                        std::to_string(context.budget.limits().bytes >> 20) +
                        " MB in all); it is kept as it was and shown as a placeholder.");
  takeImage(Image(size));
  unread_ = UnreadPicture{compressed, length};
  return true;
}

std::span<const std::uint8_t> PVFullColorBitmapGraphic::epsSource() const
{
  const DataImageRep* eps = nullptr;
  for (const platform::ImageRep& rep : image_.representations()) {
    if (const auto* data = std::get_if<DataImageRep>(&rep); data && data->kind == DataImageRep::Kind::EPS)
      eps = data;  // the last one
  }
  return eps ? std::span<const std::uint8_t>(eps->data) : std::span<const std::uint8_t>();
}

namespace {

std::string epsPastMemoryProblem(const platform::ReadBudget& budget)
{
  return "An EPS picture was not turned into PDF: its PDF would take more memory than a document may use (" +
         std::to_string(budget.limits().bytes >> 20) + " MB in all); it is kept as it was and shown as a placeholder.";
}

}  // namespace

std::vector<std::string>
PVFullColorBitmapGraphic::takeConversion(std::optional<platform::PostScriptConversion> conversion,
                                         const std::vector<platform::ProblemPlace>& place, PVContextInfo& context)
{
  std::vector<std::string> reported;
  const auto report = [&](std::string what) {
    reported.push_back(what);
    context.problems.reportAt(place, std::move(what));
  };
  // The document's pictures share one time for their conversions, so that
  // many pictures made to stall cost that time once, not each its own.
  if (!conversion) {
    report("An EPS picture was not turned into PDF: the document's time for converting pictures (" +
           std::to_string(std::lround(context.budget.limits().conversionSeconds)) +
           " s) has run out; it is kept as it was and shown as a placeholder.");
    return reported;
  }
  // The PDF a conversion made is the document's memory like any picture:
  // a few bytes of EPS can make hundreds of megabytes of PDF.
  if (*conversion && !context.budget.chargeBytes((*conversion)->size())) {
    report(epsPastMemoryProblem(context.budget));
    return reported;
  }
  platform::Result<Image> pdf = *conversion ? platform::imageWithPDFData(std::move(*conversion).value())
                                            : platform::Result<Image>(conversion->failure());
  if (!pdf) {
    report("An EPS picture could not be turned into PDF (" + pdf.error() +
           "); it is kept as it was and shown as a placeholder.");
    return reported;
  }
  // The placement was made for the EPS picture's size; the picture is
  // still saved as it was stored.
  pdf->setSize(image_.size());
  std::optional<UnreadPicture> stored;
  stored.swap(unread_);
  takeImage(std::move(*pdf));
  unread_.swap(stored);
  if (std::string problem = undrawablePDFProblem(context); !problem.empty())
    report(std::move(problem));
  if (std::string problem = makeObjectIDMask(&context.budget); !problem.empty())
    report(std::move(problem));
  return reported;
}

void PVFullColorBitmapGraphic::takeSharedConversion(const PVFullColorBitmapGraphic& converted,
                                                    const std::vector<std::string>& problems,
                                                    const std::vector<platform::ProblemPlace>& place,
                                                    PVContextInfo& context)
{
  for (const std::string& problem : problems)
    context.problems.reportAt(place, problem);
  const DataImageRep* pdf =
      converted.kind_ == ImageRepKind::PDF ? converted.image_.firstDataRep(DataImageRep::Kind::PDF) : nullptr;
  if (!pdf)
    return;
  // Each placement holds a copy of the PDF, as each of a placed PDF does.
  if (!context.budget.chargeBytes(pdf->data.size())) {
    context.problems.reportAt(place, epsPastMemoryProblem(context.budget));
    return;
  }
  // Shown at this placement's own size, and saved as it was stored.
  const platform::Size size = image_.size();
  std::optional<UnreadPicture> stored;
  stored.swap(unread_);
  shareReadPicture(converted);
  image_.setSize(size);
  width_ = static_cast<std::int64_t>(size.width);
  height_ = static_cast<std::int64_t>(size.height);
  unread_.swap(stored);
}
