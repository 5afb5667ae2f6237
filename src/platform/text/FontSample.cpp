/*
 * Draws a line of text in a chosen face onto a transparent image, and turns such images into PNG
 * bytes and back. Drawing picks the font, measures one text to size the image and paints another
 * into it, so text that runs past the measured one is cut at the edge. Encoding reduces the pixels
 * to grey and alpha. Drawing and decoding both set the same device pixel ratio last, so either
 * result shows at the same size in points.
 */
#include "platform/text/FontSample.h"

#include "platform/color/ColorSpace.h"
#include "platform/images/Bitmap.h"
#include "platform/images/PNGEncoder.h"
#include "platform/text/FontCatalog.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Images at this resolution measure one pixel a point, whatever the screen.
constexpr int kSampleDotsPerMetre = 2835;  // 72 dpi

QFont sampleFont(std::string_view postScriptName, double pixelSize)
{
  // The 12 passed to the database is only a placeholder, replaced by setPointSizeF below. A size
  // in points serves as one in pixels because the images drawn on are 72 dpi.
  QFont font;
  if (FontRecordPtr face = FontCatalog::shared().withPostScriptName(postScriptName))
    font = QFontDatabase::font(QString::fromStdString(face->familyInDatabase()), QString::fromStdString(face->face),
                               12);
  else
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSizeF(pixelSize);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QImage clearImage(int width, int height)
{
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.setDotsPerMeterX(kSampleDotsPerMetre);
  image.setDotsPerMeterY(kSampleDotsPerMetre);
  image.fill(Qt::transparent);
  return image;
}

// A measure in points, 100 × 20 when either side is not positive.
QSizeF sampleSize(const QFont& font, const QString& measured, const QPaintDevice& device)
{
  // Measuring against the device applies its 72 dpi; the screen's resolution would give other
  // widths.
  const QFontMetricsF metrics(font, &device);
  const QSizeF pixels(metrics.horizontalAdvance(measured), metrics.height());
  // Written as a negated comparison so that NaN takes the fallback too.
  if (!(pixels.width() > 0) || !(pixels.height() > 0))
    return {100, 20};
  return pixels / kFontSamplePixelsPerPoint;
}

}  // namespace

QImage drawFontSample(std::string_view postScriptName, std::string_view text, std::string_view measuredText,
                      double size)
{
  const QFont font = sampleFont(postScriptName, size * kFontSamplePixelsPerPoint);
  // One pixel is enough here: the scratch image only lends its resolution to the measuring.
  const QImage scratch = clearImage(1, 1);
  const QSizeF points = sampleSize(font, QString::fromUtf8(measuredText.data(), qsizetype(measuredText.size())), scratch);
  // Rounded up so that a partly covered last pixel is kept: 33.2 pixels become 34. The fallback of
  // 100 × 20 points gives 200 × 40 pixels.
  const int width = std::clamp(int(std::ceil(points.width() * kFontSamplePixelsPerPoint)), 1, kMaxFontSamplePixelsWide);
  const int height = std::clamp(int(std::ceil(points.height() * kFontSamplePixelsPerPoint)), 1, kMaxFontSamplePixelsHigh);
  QImage image = clearImage(width, height);
  {
    // The block ends the painter before the image is changed and returned.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, &image);
    // drawText takes the baseline, so the ascent puts the top of the line at y = 0.
    painter.drawText(QPointF(0, metrics.ascent()), QString::fromUtf8(text.data(), qsizetype(text.size())));
  }
  // Set only after painting: the font is already doubled, and a painter on an image with ratio 2
  // would double it again.
  image.setDevicePixelRatio(kFontSamplePixelsPerPoint);
  return image;
}

std::vector<std::uint8_t> encodeFontSamplePNG(const QImage& sample)
{
  if (sample.isNull())
    return {};
  // Undoes the premultiplication, so that grey is computed from the full colour and not darkened
  // by alpha.
  const QImage argb = sample.convertToFormat(QImage::Format_ARGB32);
  std::optional<Bitmap> bitmap = Bitmap::create(argb.width(), argb.height(), ColorSpace::deviceGray(), true);
  if (!bitmap)
    return {};
  for (int y = 0; y < argb.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    std::uint8_t* out = bitmap->mutableRow(y);
    for (int x = 0; x < argb.width(); ++x) {
      // Two bytes a pixel, grey then alpha.
      out[2 * x] = std::uint8_t(qGray(in[x]));
      out[2 * x + 1] = std::uint8_t(qAlpha(in[x]));
    }
  }
  bitmap->setSize({argb.width() / kFontSamplePixelsPerPoint, argb.height() / kFontSamplePixelsPerPoint});
  Result<std::vector<std::uint8_t>> png = encodePNG(*bitmap);
  return png ? std::move(*png) : std::vector<std::uint8_t>{};
}

std::optional<QImage> decodeFontSamplePNG(std::span<const std::uint8_t> png)
{
  // Wraps the caller's bytes without copying; they need to last only until the read below is done.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  // Keeps the reader to PNG, whatever other format the bytes may hold.
  reader.setAutoDetectImageFormat(false);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxFontSamplePixelsWide || size.height() > kMaxFontSamplePixelsHigh)
    return std::nullopt;
  QImage image;
  if (!reader.read(&image) || image.isNull() || image.size() != size)
    return std::nullopt;
  image.setDevicePixelRatio(kFontSamplePixelsPerPoint);
  return image;
}

}  // namespace platform
