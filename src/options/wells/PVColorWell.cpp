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

// Everything the picture of a chip's border depends on.
struct BorderKey {
  bool hilited = false;
  int pixelsWide = 0;
  int pixelsHigh = 0;
  double scale = 0;
  friend bool operator==(const BorderKey&, const BorderKey&) = default;
};

// A border's picture, and whether its rows between the frame's top and
// bottom lines are alike (a chip's interior rows are then put together
// from one of them).
struct BorderPicture {
  QImage image;
  bool middleRowsAlike = false;
};

// Whether rows `from` to the `from`-th from the bottom of `image` are alike.
bool rowsAlike(const QImage& image, int from)
{
  const auto bytes = static_cast<std::size_t>(image.width()) * 4;
  for (int row = from + 1; row < image.height() - from; ++row)
    if (std::memcmp(image.constScanLine(row), image.constScanLine(from), bytes) != 0)
      return false;
  return true;
}

// The border pictures, one for each size and look the chips come in: a
// handful, so the oldest is dropped past a few.
class BorderPictures {
public:
  static BorderPictures& shared()
  {
    static BorderPictures* pictures = new BorderPictures;  // lives as long as the process
    return *pictures;
  }
  // The picture for `key`, made by `draw` when it is not kept; its frame
  // lines are `lineWidth` pixels wide.
  template <class Draw>
  const BorderPicture& pictureFor(const BorderKey& key, int lineWidth, const Draw& draw)
  {
    for (const auto& [kept, picture] : kept_)
      if (kept == key)
        return picture;
    if (kept_.size() >= kLimit)
      kept_.erase(kept_.begin());
    QImage image = draw();
    const bool alike = !image.isNull() && rowsAlike(image, lineWidth);
    kept_.emplace_back(key, BorderPicture{std::move(image), alike});
    return kept_.back().second;
  }

private:
  static constexpr std::size_t kLimit = 8;
  std::vector<std::pair<BorderKey, BorderPicture>> kept_;
};

// A well's picture rows that were not put together from a border.
constexpr std::uint64_t kNothingMade = ~std::uint64_t{0};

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
  static thread_local platform::gui::PictureRows picture;
  if (!pictureRows(w, toWindow, picture))
    return false;
  const platform::TransformStruct& t = toWindow.transformStruct();
  const auto inWindow = [&](const platform::Rect& r) {
    return platform::Rect(r.minX() + t.tX, r.minY() + t.tY, r.width(), r.height());
  };
  return w.stampRows(picture.rows, picture.size, picture.scale, inWindow(bounds()), inWindow(area));
}

bool PVColorWell::pictureRows(platform::gui::Window& w, const platform::AffineTransform& toWindow,
                              platform::gui::PictureRows& into)
{
  std::optional<platform::Color> shown = color();
  const platform::TransformStruct& t = toWindow.transformStruct();
  if (!shown || t.m11 != 1 || t.m12 != 0 || t.m21 != 0 || t.m22 != 1)
    return false;
  // The picture is copied only at the image's own scale (see stampRows).
  const double scale = w.imageScale();
  const platform::Rect b = bounds();
  const std::optional<int> wide = platform::wholeIntNear(b.width() * scale);
  const std::optional<int> high = platform::wholeIntNear(b.height() * scale);
  if (!wide || !high)
    return false;
  const int pixelsWide = *wide;
  const int pixelsHigh = *high;
  into.size = QSize(pixelsWide, pixelsHigh);
  into.scale = scale;
  if (const std::optional<bool> filled = filledBorderRows(*shown, pixelsWide, pixelsHigh, scale, into))
    return *filled;
  const StampKey key{std::move(*shown), isHilited(), borderThickness(), pixelsWide, pixelsHigh, scale};
  const QImage* stamp = StampCache::shared().stampFor(key, [&] {
    return drawnPicture(pixelsWide, pixelsHigh, scale, [this] { PVSetableBorderColorWell::drawRect(bounds()); });
  });
  if (!stamp || stamp->format() != QImage::Format_ARGB32_Premultiplied || stamp->size() != into.size)
    return false;
  // Held, should the cache drop it while the rows are stamped.
  into.held = *stamp;
  into.madeFor = kNothingMade;
  into.rows.resize(static_cast<std::size_t>(pixelsHigh));
  for (int row = 0; row < pixelsHigh; ++row)
    into.rows[static_cast<std::size_t>(row)] = reinterpret_cast<const std::uint32_t*>(into.held.constScanLine(row));
  return true;
}

std::optional<bool> PVColorWell::filledBorderRows(const platform::Color& shown, int pixelsWide, int pixelsHigh,
                                                  double scale, platform::gui::PictureRows& into)
{
  // The interior is filled over the border, then edged with a line one
  // point wide centred half a point inside its edge (see drawRect). At a
  // whole scale the edge covers whole pixels from `outer` to `inner` in
  // from each side and the fill every pixel inside that; opaque, each
  // leaves its colour's own pixel.
  const std::optional<int> wholeScale = platform::wholeIntNear(scale);
  if (shown.alphaComponent() < 1 || !wholeScale || *wholeScale < 1)
    return std::nullopt;
  const int s = *wholeScale;
  const int outer = static_cast<int>(borderThickness()) * s;
  const int inner = outer + s;
  if (pixelsWide <= 2 * inner || pixelsHigh <= 2 * inner)
    return std::nullopt;
  const bool hilited = isHilited();
  const BorderKey key{hilited, pixelsWide, pixelsHigh, scale};
  const BorderPicture& border = BorderPictures::shared().pictureFor(key, s, [&] {
    return drawnPicture(pixelsWide, pixelsHigh, scale, [&] { drawBorderInRect(bounds(), hilited); });
  });
  if (border.image.isNull() || !border.middleRowsAlike ||
      border.image.format() != QImage::Format_ARGB32_Premultiplied)
    return std::nullopt;
  // Worked out once for each colour the well shows: a grid stamps its
  // chips again at each pass that reaches them.
  if (!chipPixels_ || chipPixels_->color != shown)
    chipPixels_ = ChipPixels{shown, platform::PixelBufferContext::opaquePixel(shown.toRGBA()),
                             platform::PixelBufferContext::opaquePixel(interiorEdgeColor(shown).toRGBA())};
  // The border's own rows near its edges, and two rows inside the frame
  // lines, one edged across (the edge's rows) and one edged and filled
  // (the interior's): both start as a row inside the frame lines, which
  // are alike, and only their colours change between chips. The border
  // is held, should it be dropped while the rows are stamped.
  // Scratch left by a chip of the same border and edge holds them already.
  const std::uint64_t made = (static_cast<std::uint64_t>(outer) << 32) | static_cast<std::uint32_t>(inner);
  if (into.madeFor != made || into.held.cacheKey() != border.image.cacheKey() ||
      into.made.size() != 2 * static_cast<std::size_t>(pixelsWide) ||
      into.rows.size() != static_cast<std::size_t>(pixelsHigh)) {
    into.held = border.image;
    const auto* middle = reinterpret_cast<const std::uint32_t*>(into.held.constScanLine(outer));
    into.made.assign(middle, middle + pixelsWide);
    into.made.insert(into.made.end(), middle, middle + pixelsWide);
    into.rows.resize(static_cast<std::size_t>(pixelsHigh));
    for (int row = 0; row < pixelsHigh; ++row) {
      const int fromEdge = std::min(row, pixelsHigh - 1 - row);
      into.rows[static_cast<std::size_t>(row)] =
          fromEdge < outer ? reinterpret_cast<const std::uint32_t*>(into.held.constScanLine(row))
                           : into.made.data() + (fromEdge < inner ? 0 : pixelsWide);
    }
    into.madeFor = made;
  }
  std::uint32_t* const edgeRow = into.made.data();
  std::uint32_t* const fillRow = into.made.data() + pixelsWide;
  const std::uint32_t edge = chipPixels_->edge;
  std::fill(edgeRow + outer, edgeRow + (pixelsWide - outer), edge);
  std::fill(fillRow + outer, fillRow + inner, edge);
  std::fill(fillRow + inner, fillRow + (pixelsWide - inner), chipPixels_->fill);
  std::fill(fillRow + (pixelsWide - inner), fillRow + (pixelsWide - outer), edge);
  return true;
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
