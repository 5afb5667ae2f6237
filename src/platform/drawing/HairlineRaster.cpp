#include "platform/drawing/HairlineRaster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// cairo keeps coordinates in 24.8 fixed point, rounded to nearest even.
constexpr int kOne = 256;
constexpr std::int64_t kFullCover = kOne * kOne;
// Starts farther out than this many pixels are dropped: their 1/256ths
// would not fit the arithmetic, and no device is near that size.
constexpr double kFarthestStart = 1e12;

std::int64_t toFixed(double v)
{
  return std::llrint(v * kOne);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The row's height covered by the shares added so far, as 256 bits.
class RowHeight {
public:
  int add(int lo, int hi)
  {
    for (int word = lo / 64; word <= (hi - 1) / 64; ++word) {
      const int from = std::max(lo, word * 64) - word * 64;
      const int to = std::min(hi, word * 64 + 64) - word * 64;
      const std::uint64_t run = to - from == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (to - from)) - 1) << from;
      bits_[static_cast<std::size_t>(word)] |= run;
    }
    int count = 0;
    for (std::uint64_t b : bits_)
      count += std::popcount(b);
    return count;
  }

private:
  std::uint64_t bits_[4] = {0, 0, 0, 0};
};

}  // namespace

HairlineRaster::HairlineRaster(std::span<const double> dash, const Box& clip)
    : dash_(dash.begin(), dash.end()), clip_(clip)
{
  // An odd pattern repeats with on and off swapped, as if written twice.
  if (dash_.size() % 2 == 1)
    dash_.insert(dash_.end(), dash.begin(), dash.end());
  for (double d : dash_)
    period_ += d;
}

bool HairlineRaster::canDraw(std::span<const double> dash)
{
  double round = 0;
  for (double d : dash) {
    if (!std::isfinite(d) || d < 0)
      return false;
    round += d;
  }
  return dash.empty() || round * (dash.size() % 2 == 1 ? 2 : 1) >= 1.0 / 64;
}

std::vector<HairlineRaster::Mask> HairlineRaster::masks(std::span<const Line> lines) const
{
  std::vector<Mask> out;
  if (clip_.x1 <= clip_.x0 || clip_.y1 <= clip_.y0)
    return out;
  std::vector<Share> shares;
  for (bool horizontal : {true, false}) {
    addShares(horizontal, lines, shares);
    sweepRows(horizontal, shares, out);
  }
  return out;
}

void HairlineRaster::addShares(bool horizontal, std::span<const Line> lines, std::vector<Share>& shares) const
{
  const int acrossLo = horizontal ? clip_.y0 : clip_.x0;
  const int acrossHi = horizontal ? clip_.y1 : clip_.x1;
  const double alongLo = horizontal ? clip_.x0 : clip_.y0;
  const double alongHi = horizontal ? clip_.x1 : clip_.y1;
  struct Placed {
    std::int64_t start;
    int way;
    std::int64_t length;
    std::int64_t center;
  };
  std::vector<Placed> placed;
  for (const Line& line : lines) {
    if (line.horizontal != horizontal || !std::isfinite(line.across) || !std::isfinite(line.from) ||
        !std::isfinite(line.to) || std::abs(line.from) > kFarthestStart)
      continue;
    if (line.across + 0.5 <= acrossLo || line.across - 0.5 >= acrossHi ||
        std::max(line.from, line.to) <= alongLo || std::min(line.from, line.to) >= alongHi)
      continue;
    // Where a line ends past the clip does not move its dashes; only the
    // start does.
    const double to = line.to > line.from ? std::min(line.to, alongHi + 1) : std::max(line.to, alongLo - 1);
    const std::int64_t start = toFixed(line.from);
    const std::int64_t end = toFixed(to);
    if (start != end)
      placed.push_back({start, end > start ? 1 : -1, std::abs(end - start), toFixed(line.across)});
  }
  // Ordered once by start, way and falling length, then dealt out to the
  // rows in that order, so each row's shares come grouped and ordered.
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    if (a.start != b.start)
      return a.start < b.start;
    if (a.way != b.way)
      return a.way < b.way;
    return a.length > b.length;
  });
  auto eachRow = [&](const Placed& p, auto&& take) {
    const std::int64_t top = p.center - kOne / 2;
    const std::int64_t bottom = p.center + kOne / 2;
    for (std::int64_t row = std::max<std::int64_t>(floorDiv(top, kOne), acrossLo);
         row <= std::min<std::int64_t>(floorDiv(bottom - 1, kOne), acrossHi - 1); ++row)
      take(row, static_cast<int>(std::max(top, row * kOne) - row * kOne),
           static_cast<int>(std::min(bottom, row * kOne + kOne) - row * kOne));
  };
  std::vector<std::size_t> next(static_cast<std::size_t>(acrossHi - acrossLo) + 1, 0);
  for (const Placed& p : placed)
    eachRow(p, [&](std::int64_t row, int, int) { ++next[static_cast<std::size_t>(row - acrossLo) + 1]; });
  for (std::size_t r = 1; r < next.size(); ++r)
    next[r] += next[r - 1];
  shares.resize(next.back());
  for (const Placed& p : placed)
    eachRow(p, [&](std::int64_t row, int lo, int hi) {
      shares[next[static_cast<std::size_t>(row - acrossLo)]++] = {row, p.start, p.way, p.length, lo, hi};
    });
}

void HairlineRaster::sweepRows(bool horizontal, const std::vector<Share>& shares, std::vector<Mask>& out) const
{
  const int alongLo = horizontal ? clip_.x0 : clip_.y0;
  const int alongHi = horizontal ? clip_.x1 : clip_.y1;
  std::vector<std::uint32_t> cover(static_cast<std::size_t>(alongHi - alongLo), 0);

  // One row's alpha over the pixels [first, first + alpha.size()).
  struct RowAlpha {
    std::int64_t row;
    int first;
    std::vector<std::uint8_t> alpha;
  };
  std::vector<RowAlpha> rows;
  for (std::size_t i = 0; i < shares.size();) {
    const std::int64_t row = shares[i].row;
    std::size_t rowEnd = i;
    while (rowEnd < shares.size() && shares[rowEnd].row == row)
      ++rowEnd;
    for (std::size_t g = i; g < rowEnd;) {
      std::size_t groupEnd = g;
      while (groupEnd < rowEnd && shares[groupEnd].start == shares[g].start && shares[groupEnd].way == shares[g].way)
        ++groupEnd;
      coverGroup(std::span(shares).subspan(g, groupEnd - g), std::int64_t{alongLo} * kOne,
                 std::int64_t{alongHi} * kOne, cover);
      g = groupEnd;
    }
    const auto touched = [](std::uint32_t c) { return c != 0; };
    const auto firstIt = std::find_if(cover.begin(), cover.end(), touched);
    if (firstIt != cover.end()) {
      const auto lastIt = std::find_if(cover.rbegin(), cover.rend(), touched).base();
      RowAlpha r{row, alongLo + static_cast<int>(firstIt - cover.begin()), {}};
      r.alpha.reserve(static_cast<std::size_t>(lastIt - firstIt));
      for (auto it = firstIt; it != lastIt; ++it) {
        r.alpha.push_back(static_cast<std::uint8_t>(std::min<std::uint32_t>(255, *it >> 8)));
        *it = 0;
      }
      rows.push_back(std::move(r));
    }
    i = rowEnd;
  }

  for (std::size_t i = 0; i < rows.size();) {
    std::size_t runEnd = i + 1;
    while (runEnd < rows.size() && rows[runEnd].row == rows[runEnd - 1].row + 1)
      ++runEnd;
    int first = rows[i].first;
    int last = first;
    for (std::size_t r = i; r < runEnd; ++r) {
      first = std::min(first, rows[r].first);
      last = std::max(last, rows[r].first + static_cast<int>(rows[r].alpha.size()));
    }
    const int row0 = static_cast<int>(rows[i].row);
    const int row1 = static_cast<int>(rows[runEnd - 1].row) + 1;
    Mask mask;
    mask.box = horizontal ? Box{first, row0, last, row1} : Box{row0, first, row1, last};
    const int width = mask.box.x1 - mask.box.x0;
    mask.stride = static_cast<std::size_t>((width + 3) / 4 * 4);
    mask.alpha.assign(mask.stride * static_cast<std::size_t>(mask.box.y1 - mask.box.y0), 0);
    for (std::size_t r = i; r < runEnd; ++r) {
      const std::size_t across = static_cast<std::size_t>(rows[r].row - row0);
      for (std::size_t k = 0; k < rows[r].alpha.size(); ++k) {
        const std::size_t along = static_cast<std::size_t>(rows[r].first - first) + k;
        mask.alpha[horizontal ? across * mask.stride + along : along * mask.stride + across] = rows[r].alpha[k];
      }
    }
    out.push_back(std::move(mask));
    i = runEnd;
  }
}

void HairlineRaster::coverGroup(std::span<const Share> group, std::int64_t alongFrom, std::int64_t alongTo,
                                std::vector<std::uint32_t>& cover) const
{
  const std::int64_t start = group.front().start;
  const int way = group.front().way;

  // The row's covered height as the distance from the start grows: the
  // longest line alone at its far end, each shorter one adding its share
  // nearer the start. Lengths fall along `steps`; once the whole height is
  // covered, the shorter lines change nothing.
  struct Step {
    std::int64_t length;
    int height;
  };
  std::vector<Step> steps;
  RowHeight height;
  for (const Share& s : group) {
    steps.push_back({s.length, height.add(s.lo, s.hi)});
    if (steps.back().height == kOne)
      break;
  }

  std::int64_t nearest = way > 0 ? alongFrom - start : start - alongTo;
  std::int64_t farthest = way > 0 ? alongTo - start : start - alongFrom;
  nearest = std::max<std::int64_t>(nearest, 0);
  farthest = std::min(farthest, steps.front().length);
  if (nearest >= farthest)
    return;

  const std::int64_t firstPixel = alongFrom / kOne;
  auto spread = [&](std::int64_t from, std::int64_t to, int h) {
    const std::int64_t lo = way > 0 ? start + from : start - to;
    const std::int64_t hi = way > 0 ? start + to : start - from;
    for (std::int64_t p = floorDiv(lo, kOne); p <= floorDiv(hi - 1, kOne); ++p) {
      const std::int64_t covered = std::min(hi, (p + 1) * kOne) - std::max(lo, p * kOne);
      std::uint32_t& c = cover[static_cast<std::size_t>(p - firstPixel)];
      c = static_cast<std::uint32_t>(std::min<std::int64_t>(kFullCover, c + covered * h));
    }
  };
  // A dash from `from` to `to` (distances from the start), through the
  // steps it crosses; dashes come in order, so the step only moves on.
  std::size_t step = steps.size() - 1;
  auto paint = [&](std::int64_t from, std::int64_t to) {
    from = std::max(from, nearest);
    to = std::min(to, farthest);
    while (from < to) {
      while (steps[step].length <= from)
        --step;
      const std::int64_t end = std::min(to, steps[step].length);
      spread(from, end, steps[step].height);
      from = end;
    }
  };

  if (dash_.empty() || period_ <= 0) {
    if (dash_.empty())
      paint(0, farthest);
    return;
  }
  // Dash ends as cairo places them: the start plus the distance walked,
  // each rounded to the grid on its own.
  const double startPixels = static_cast<double>(start) / kOne;
  auto distanceOf = [&](double walked) { return way * (toFixed(startPixels + way * walked) - start); };
  double walked = 0;
  // Far from the start, whole rounds are skipped at once; near it the
  // lengths are added one by one, as cairo does.
  const double skip = static_cast<double>(nearest) / kOne;
  if (skip > 64 * period_)
    walked = (std::floor(skip / period_) - 1) * period_;
  for (std::size_t k = 0;; k = (k + 1) % dash_.size()) {
    const double next = walked + dash_[k];
    const std::int64_t from = distanceOf(walked);
    if (from >= farthest)
      break;
    if (k % 2 == 0)
      paint(from, std::min(distanceOf(next), farthest));
    walked = next;
  }
}

}  // namespace platform
