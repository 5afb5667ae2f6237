#include "options/wells/PVColorWell.h"

#include "graphics/paint/PVColor.h"
#include "platform/drawing/PixelBufferContext.h"
#include "platform/gui/windows/Window.h"

#include <QHelpEvent>
#include <QImage>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

namespace {

// The formats print whole numbers only, so the locale's decimal mark never
// shows: the text reads the same on every desktop.
template <class... Args>
std::string formatted(const char* format, Args... args)
{
  char text[256];
  const int n = std::snprintf(text, sizeof text, format, args...);
  return n < 0 ? std::string() : std::string(text, std::min<std::size_t>(std::size_t(n), sizeof text - 1));
}

long times255(double component)
{
  return static_cast<long>(component * 255);
}

// Everything a chip's drawing depends on.
struct StampKey {
  platform::Color color;
  bool hilited = false;
  std::int64_t border = 0;
  int pixelsWide = 0;
  int pixelsHigh = 0;
  double scale = 0;
  friend bool operator==(const StampKey&, const StampKey&) = default;
};

struct StampKeyHash {
  std::size_t operator()(const StampKey& k) const
  {
    std::size_t h = k.color.hash();
    for (const std::size_t part : {std::size_t(k.hilited), std::size_t(k.border), std::size_t(k.pixelsWide),
                                   std::size_t(k.pixelsHigh), std::hash<double>{}(k.scale)})
      h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
};

// The chips' pictures, shared by every well: a table's colours each have
// one, whichever well shows them. Bounded in bytes, the least recently
// stamped dropped first; a screenful of chips at twice the scale fits.
class StampCache {
public:
  static StampCache& shared()
  {
    static StampCache* cache = new StampCache;  // lives as long as the process
    return *cache;
  }
  // The picture for `key`, made by `draw` when it is not kept. A template,
  // not a std::function: a grid asks for hundreds of pictures a pass.
  template <class Draw>
  const QImage* stampFor(const StampKey& key, const Draw& draw)
  {
    if (const auto found = index_.find(key); found != index_.end()) {
      order_.splice(order_.begin(), order_, found->second);
      return &found->second->second;
    }
    QImage made = draw();
    if (made.isNull())
      return nullptr;
    bytes_ += static_cast<std::size_t>(made.sizeInBytes());
    order_.emplace_front(key, std::move(made));
    index_.emplace(key, order_.begin());
    while (bytes_ > kLimitBytes && order_.size() > 1) {
      bytes_ -= static_cast<std::size_t>(order_.back().second.sizeInBytes());
      index_.erase(order_.back().first);
      order_.pop_back();
    }
    return &order_.front().second;
  }

private:
  static constexpr std::size_t kLimitBytes = std::size_t(16) << 20;
  using Entry = std::pair<StampKey, QImage>;
  std::list<Entry> order_;
  std::unordered_map<StampKey, std::list<Entry>::iterator, StampKeyHash> index_;
  std::size_t bytes_ = 0;
};

bool isWhole(double v)
{
  return std::abs(v - std::round(v)) < 1e-9;
}

// Everything the picture of a chip's border depends on.
struct BorderKey {
  bool hilited = false;
  int pixelsWide = 0;
  int pixelsHigh = 0;
  double scale = 0;
  friend bool operator==(const BorderKey&, const BorderKey&) = default;
};

// The border pictures, one for each size and look the chips come in: a
// handful, so the oldest is dropped past a few.
class BorderPictures {
public:
  static BorderPictures& shared()
  {
    static BorderPictures* pictures = new BorderPictures;  // lives as long as the process
    return *pictures;
  }
  template <class Draw>
  const QImage& pictureFor(const BorderKey& key, const Draw& draw)
  {
    for (const auto& [kept, picture] : kept_)
      if (kept == key)
        return picture;
    if (kept_.size() >= kLimit)
      kept_.erase(kept_.begin());
    kept_.emplace_back(key, draw());
    return kept_.back().second;
  }

private:
  static constexpr std::size_t kLimit = 8;
  std::vector<std::pair<BorderKey, QImage>> kept_;
};


}  // namespace

void PVColorWell::awakeFromNib()
{
  PVSetableBorderColorWell::awakeFromNib();
  toolTipRect_ = bounds();
}

void PVColorWell::enableToolTip()
{
  const platform::Rect b = bounds();
  toolTipRect_ = platform::Rect(b.minX() + 2, b.minY() + 2, b.width() - 4, b.height() - 4);
}

std::optional<std::string> PVColorWell::stringForToolTip(platform::Point) const
{
  const std::optional<platform::Color> shown = color();
  if (!isEnabled() || !shown)
    return std::nullopt;
  const std::shared_ptr<PVColor> chip = pvColor();
  const long refs = chip ? static_cast<long>(chip->numRefs()) : 0;
  const platform::Color& c = *shown;
  const double alpha = c.alphaComponent() * 100;
  switch (c.numberOfComponents()) {
  case 2:
    return formatted("B: %3.0f %%\n\nA: %3.0f %%\nNumRefs: %ld", c.component(0) * 100, alpha, refs);
  case 4:
    return formatted("R: %ld\nG: %ld\nB: %ld\n\nA: %3.0f %%\nNumRefs: %ld", times255(c.component(0)),
                     times255(c.component(1)), times255(c.component(2)), alpha, refs);
  case 5:
    return formatted("C: %3.0f %%\nM: %3.0f %%\nY: %3.0f %%\nK: %3.0f %%\n\nA: %3.0f %%\nNumRefs: %ld",
                     c.component(0) * 100, c.component(1) * 100, c.component(2) * 100, c.component(3) * 100,
                     alpha, refs);
  default:
    return std::nullopt;
  }
}

void PVColorWell::setColor(const platform::Color& color)
{
  // In the well's own space already (a chip is given its colour's space),
  // there is nothing to convert.
  if (!wellColorSpace_ || color.colorSpace() == wellColorSpace_) {
    PVSetableBorderColorWell::setColor(color);
    return;
  }
  if (const std::optional<platform::Color> converted = color.colorUsingColorSpace(wellColorSpace_))
    PVSetableBorderColorWell::setColor(*converted);
}

bool PVColorWell::stampIntoWindow(platform::gui::Window& w, const platform::AffineTransform& toWindow,
                                  const platform::Rect& area)
{
  std::optional<platform::Color> shown = color();
  const platform::TransformStruct& t = toWindow.transformStruct();
  if (!shown || t.m11 != 1 || t.m12 != 0 || t.m21 != 0 || t.m22 != 1)
    return false;
  // The stamp is copied only at the image's own scale (see stampPixels).
  const double scale = w.imageScale();
  const platform::Rect b = bounds();
  const double wide = b.width() * scale;
  const double high = b.height() * scale;
  if (!isWhole(wide) || !isWhole(high))
    return false;
  const StampKey key{std::move(*shown), isHilited(), borderThickness(), static_cast<int>(std::lround(wide)),
                     static_cast<int>(std::lround(high)), scale};
  const QImage* stamp =
      StampCache::shared().stampFor(key, [&] { return drawnStamp(key.pixelsWide, key.pixelsHigh, scale); });
  const auto inWindow = [&](const platform::Rect& r) {
    return platform::Rect(r.minX() + t.tX, r.minY() + t.tY, r.width(), r.height());
  };
  return stamp && w.stampPixels(*stamp, inWindow(b), inWindow(area));
}

QImage PVColorWell::drawnStamp(int pixelsWide, int pixelsHigh, double scale)
{
  if (QImage filled = filledStamp(pixelsWide, pixelsHigh, scale); !filled.isNull())
    return filled;
  return drawnPicture(pixelsWide, pixelsHigh, scale, [this] { PVSetableBorderColorWell::drawRect(bounds()); });
}

QImage PVColorWell::filledStamp(int pixelsWide, int pixelsHigh, double scale)
{
  // The interior is filled over the border, then edged with a line one
  // point wide centred half a point inside its edge (see drawRect). At a
  // whole scale the edge covers whole pixels from `outer` to `inner` in
  // from each side and the fill every pixel inside that; opaque, each
  // leaves its colour's own pixel.
  const std::optional<platform::Color> shown = color();
  if (!shown || shown->alphaComponent() < 1 || !isWhole(scale) || scale < 1)
    return QImage();
  const int s = static_cast<int>(std::lround(scale));
  const int outer = static_cast<int>(borderThickness()) * s;
  const int inner = outer + s;
  if (pixelsWide <= 2 * inner || pixelsHigh <= 2 * inner)
    return QImage();
  const bool hilited = isHilited();
  const BorderKey key{hilited, pixelsWide, pixelsHigh, scale};
  const QImage& border = BorderPictures::shared().pictureFor(key, [&] {
    return drawnPicture(pixelsWide, pixelsHigh, scale, [&] { drawBorderInRect(bounds(), hilited); });
  });
  if (border.isNull())
    return QImage();
  // A new image of the border's size, rows as long: its pixels are the
  // border's in one copy.
  QImage picture(border.size(), border.format());
  if (picture.isNull() || picture.bytesPerLine() != border.bytesPerLine())
    return QImage();
  std::memcpy(picture.bits(), border.constBits(), static_cast<std::size_t>(border.sizeInBytes()));
  picture.setDevicePixelRatio(scale);
  const std::uint32_t fill = platform::PixelBufferContext::opaquePixel(shown->toRGBA());
  const std::uint32_t edge = platform::PixelBufferContext::opaquePixel(interiorEdgeColor(*shown).toRGBA());
  // The rows are reached from the first: each scanLine() would ask whether
  // the copy is shared. The edge's rows are alike, as are the interior's:
  // one of each is filled and copied to the others.
  uchar* const first = picture.bits();
  const auto wordsPerRow = static_cast<std::size_t>(picture.bytesPerLine()) / 4;
  const auto rowAt = [&](int row) {
    return reinterpret_cast<std::uint32_t*>(first) + static_cast<std::size_t>(row) * wordsPerRow;
  };
  const std::size_t runBytes = static_cast<std::size_t>(pixelsWide - 2 * outer) * 4;
  std::uint32_t* const edgeRow = rowAt(outer) + outer;
  std::fill(edgeRow, edgeRow + (pixelsWide - 2 * outer), edge);
  std::uint32_t* const middleRow = rowAt(inner) + outer;
  std::fill(middleRow, middleRow + s, edge);
  std::fill(middleRow + s, middleRow + (pixelsWide - 2 * inner + s), fill);
  std::fill(middleRow + (pixelsWide - 2 * inner + s), middleRow + (pixelsWide - 2 * outer), edge);
  for (int row = outer + 1; row < pixelsHigh - outer; ++row) {
    if (row == inner)
      continue;
    const bool edgeOnly = row < inner || row >= pixelsHigh - inner;
    std::memcpy(rowAt(row) + outer, edgeOnly ? edgeRow : middleRow, runBytes);
  }
  return picture;
}

QImage PVColorWell::drawnPicture(int pixelsWide, int pixelsHigh, double scale, const std::function<void()>& draw)
{
  QImage image(pixelsWide, pixelsHigh, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull())
    return image;
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(scale);
  auto context = platform::PixelBufferContext::create(image.bits(), image.width(), image.height(),
                                                      static_cast<std::size_t>(image.bytesPerLine()), scale);
  if (!context)
    return QImage();
  const platform::Rect b = bounds();
  context->setTransform(platform::AffineTransform::translation(-b.minX(), -b.minY()));
  {
    const platform::GraphicsContext::CurrentScope current(*context);
    draw();
  }
  context->flushDrawing();
  return image;
}

bool PVColorWell::event(QEvent* event)
{
  if (event->type() != QEvent::ToolTip || !toolTipRect_)
    return PVSetableBorderColorWell::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  // Qt's position runs down from the top; the well's y runs up.
  const platform::Point p{double(help->pos().x()), bounds().height() - help->pos().y()};
  const std::optional<std::string> text = platform::pointInRect(p, *toolTipRect_) ? stringForToolTip(p) : std::nullopt;
  if (text)
    QToolTip::showText(help->globalPos(), QString::fromStdString(*text), this);
  else
    QToolTip::hideText();
  return true;
}
