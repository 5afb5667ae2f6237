/*
 * Turns resource text or a document's property list into named arrowhead shapes, and places,
 * archives or previews them by name. Both ways of loading end in addArrowheadWithName, which keeps
 * the table, the menu order and the observer in step. For resource text, a scanner hands out words
 * and numbers, readRecord builds one path from them, and the loading loop decides where to go on
 * after a damaged record. Names read from the resource also enter a set of their own, which later
 * keeps them out of what a document stores.
 */
#include "graphics/linestyle/PVArrowheadManager.h"

#include "geometry/KeyedArchiving.h"
#include "graphics/display/PreviewImages.h"
#include "platform/values/CNumbers.h"
#include "platform/runtime/DebugLog.h"
#include "platform/system/FileBytes.h"
#include "platform/system/ResourceLocator.h"

#include <cctype>
#include <cmath>

namespace {

// The resource is a few kilobytes; anything near this size is not ours.
constexpr std::size_t kMaxResourceBytes = 4 * 1024 * 1024;

bool isSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Words of the resource text, with a way back to the start of the next line
// after a damaged record.
class ResourceScanner {
public:
  explicit ResourceScanner(std::string_view text) : text_(text) {}

  // The word is a view into the scanned text, not a copy, so that text must outlive it. Nothing
  // comes back only when white space or the end of the text is all that is left.
  std::optional<std::string_view> nextWord()
  {
    while (pos_ < text_.size() && isSpace(text_[pos_]))
      ++pos_;
    if (pos_ >= text_.size())
      return std::nullopt;
    std::size_t start = pos_;
    while (pos_ < text_.size() && !isSpace(text_[pos_]))
      ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Position of the next word (after white space), for resuming later.
  std::size_t nextWordStart()
  {
    // Only white space is consumed, so the next nextWord() answers the same word it would have
    // answered without this call. When no word is left, the result is the size of the text, which
    // the loader takes as the end.
    while (pos_ < text_.size() && isSpace(text_[pos_]))
      ++pos_;
    return pos_;
  }

  // Continues at the line after the one holding `position`.
  void resumeAfterLineOf(std::size_t position)
  {
    // This can move backwards. A record that lacks a number may have taken words from the
    // following line before it failed; searching from the record's start gives that line back, so
    // the record on it is still read whole.
    std::size_t newline = text_.find('\n', position);
    pos_ = newline == std::string_view::npos ? text_.size() : newline + 1;
  }

  std::optional<long long> nextInteger()
  {
    std::optional<std::string_view> word = nextWord();
    if (!word)
      return std::nullopt;
    std::size_t used = 0;
    std::optional<long long> value = platform::parseInteger(*word, &used);
    // The number must fill the whole word: "12x" is refused instead of being read as 12. The word
    // is used up even when it is refused.
    if (!value || used != word->size())
      return std::nullopt;
    return value;
  }

  std::optional<double> nextNumber()
  {
    std::optional<std::string_view> word = nextWord();
    if (!word)
      return std::nullopt;
    std::size_t used = 0;
    std::optional<double> value = platform::parseDouble(*word, &used);
    // A spelled-out infinity or NaN counts as damage here, so no such coordinate reaches a path.
    if (!value || used != word->size() || !std::isfinite(*value))
      return std::nullopt;
    return value;
  }

  bool readPoints(platform::Point* points, int count)
  {
    for (int i = 0; i < count; ++i) {
      std::optional<double> x = nextNumber();
      // y is read only after a good x, so the single test of y below covers a failure of either.
      // Points stored before a failure stay in the array; readRecord then drops the whole record.
      std::optional<double> y = x ? nextNumber() : std::nullopt;
      if (!y)
        return false;
      points[i] = {*x, *y};
    }
    return true;
  }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

struct ResourceRecord {
  std::string name;
  platform::BezierPath path;
};

// One record; the reason in `error` when it is damaged.
std::optional<ResourceRecord> readRecord(ResourceScanner& scanner, const char*& error)
{
  std::optional<std::string_view> name = scanner.nextWord();
  if (!name) {
    error = "missing name";
    return std::nullopt;
  }
  // The limit is inclusive: 111 characters pass, 112 do not. The test comes before the name is
  // copied into the record.
  if (name->size() > PVArrowheadManager::kMaxResourceNameLength) {
    error = "name too long";
    return std::nullopt;
  }
  std::optional<long long> count = scanner.nextInteger();
  if (!count || *count < 0) {
    error = "bad element count";
    return std::nullopt;
  }
  ResourceRecord record{std::string(*name), {}};
  // Every element reads at least one word, so a huge count ends at the end
  // of the text, never in a long loop over nothing.
  for (long long i = 0; i < *count; ++i) {
    std::optional<std::string_view> letter = scanner.nextWord();
    // The cast matters because isalpha is undefined for negative values, which bytes outside ASCII
    // have where char is signed. Numbers after an unknown letter also end up here: in "q 5", q is
    // counted as an element and 5 is then taken as the next letter and refused, if the count asks
    // for another element.
    if (!letter || letter->size() != 1 || !std::isalpha(static_cast<unsigned char>((*letter)[0]))) {
      error = "bad element";
      return std::nullopt;
    }
    // Room for the largest element, a curve with its three points.
    platform::Point p[3];
    switch ((*letter)[0]) {
    case 'm':
      // This break leaves only the switch and so reaches the "bad number" return below it; a
      // complete element uses continue to go on with the loop instead.
      if (!scanner.readPoints(p, 1))
        break;
      record.path.moveTo(p[0]);
      continue;
    case 'l':
      if (!scanner.readPoints(p, 1))
        break;
      record.path.lineTo(p[0]);
      continue;
    case 'c':
      if (!scanner.readPoints(p, 3))
        break;
      // The points are passed in the order of the text: the end point first, then control points 1
      // and 2.
      record.path.curveTo(p[0], p[1], p[2]);
      continue;
    default:
      continue;  // an element we do not know: counted, nothing read
    }
    error = "bad number";
    return std::nullopt;
  }
  return record;
}

}  // namespace

std::optional<platform::BezierPath> PVArrowheadManager::pathForArrowheadNamed(std::string_view name,
                                                                              platform::Point point,
                                                                              platform::Point direction,
                                                                              double scale, int whichEnd,
                                                                              bool* requiresClip) const
{
  const PVArrowhead* arrowhead = arrowheadNamed(name);
  if (!arrowhead)
    return std::nullopt;
  return arrowhead->pathForEndPoint(point, direction, scale, whichEnd, requiresClip);
}

bool PVArrowheadManager::addArrowheadWithName(const std::string& name, const platform::BezierPath& path)
{
  // A second shape for a known name is turned away here, so arrowheads_ and order_ hold the same
  // names, each once.
  if (name.empty() || arrowheads_.contains(name))
    return false;
  // Map entries stay where they are when others are added, so the reference given to the observer
  // and the pointers from arrowheadNamed() outlast later additions.
  auto entry = arrowheads_.emplace(name, PVArrowhead(path, false, name)).first;
  // The order list is extended before the observer is called, so an observer that reads
  // arrowheadNames() already finds the new name there.
  order_.push_back(name);
  if (observer_)
    observer_(entry->second);
  return true;
}

int PVArrowheadManager::loadSystemArrowheads()
{
  std::optional<std::string> path = platform::resourcePath("PVArrowheads");
  if (!path)
    return 0;
  // A file that is there but cannot be read is logged, while a missing resource above returns 0
  // silently.
  platform::Result<std::vector<std::uint8_t>> bytes = platform::readFileBytes(*path, kMaxResourceBytes);
  if (!bytes) {
    platform::debugLogf("PVArrowheads: cannot read %s: %s", path->c_str(), bytes.error().c_str());
    return 0;
  }
  // The text is only a view of the bytes, which live until this call returns; names are copied
  // into strings before they are stored.
  return loadSystemArrowheadsFromText(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

int PVArrowheadManager::loadSystemArrowheadsFromText(std::string_view text)
{
  ResourceScanner scanner(text);
  std::optional<long long> count = scanner.nextInteger();
  if (!count || *count < 0) {
    platform::debugLog("PVArrowheads: the text does not start with an arrowhead count");
    return 0;
  }
  int added = 0;
  for (long long i = 0; i < *count; ++i) {
    std::size_t recordStart = scanner.nextWordStart();
    // Ends the loop when the text runs out, however large the announced count is. With 5 announced
    // and text for 3, the fourth pass has i = 3 and logs 5 announced, 3 found; skipped records are
    // included in that number.
    if (recordStart >= text.size()) {
      platform::debugLogf("PVArrowheads: %lld arrowheads announced, %lld found", *count, i);
      break;
    }
    const char* error = "";
    std::optional<ResourceRecord> record = readRecord(scanner, error);
    if (!record) {
      platform::debugLogf("PVArrowheads: record %lld skipped (%s)", i + 1, error);
      // A damaged record still uses up one of the announced count, as i advances on continue.
      scanner.resumeAfterLineOf(recordStart);
      continue;
    }
    if (addArrowheadWithName(record->name, record->path))
      ++added;
    // Done even when the name was already in the table and nothing was added, so loading the same
    // text twice answers 0 the second time and leaves the set as it was.
    systemArrowNames_.insert(record->name);
  }
  return added;
}

const PVArrowhead* PVArrowheadManager::arrowheadNamed(std::string_view name) const
{
  // The transparent comparison of the map lets a string_view be looked up without building a
  // string.
  auto found = arrowheads_.find(name);
  return found == arrowheads_.end() ? nullptr : &found->second;
}

platform::PlistDictionary
PVArrowheadManager::propertyListForNonSystemArrowHeadsIn(std::set<std::string, std::less<>>& names) const
{
  // This has to come first, as the loop below archives whatever is left in the set. With A a
  // system name, B a user arrowhead and C unknown, the set {A, B, C} becomes {B, C} and the result
  // holds B alone.
  for (const std::string& systemName : systemArrowNames_)
    names.erase(systemName);
  platform::PlistDictionary result;
  for (const std::string& name : names) {
    // A name whose arrowhead never arrived (a document read without it)
    // has no shape to store.
    if (const PVArrowhead* arrowhead = arrowheadNamed(name))
      result.emplace(name, archivePath(arrowhead->rawPath()));
  }
  return result;
}

int PVArrowheadManager::addArrowheadsFromPropertyList(const platform::PlistDictionary& arrowheads,
                                                      platform::ProblemReport* skipped)
{
  int added = 0;
  for (const auto& [name, value] : arrowheads) {
    const platform::PlistData* data = value.asData();
    // A value that is not data and data that does not decode both leave the path empty, and so
    // share one report.
    std::optional<platform::BezierPath> path = data ? unarchivePath(*data) : std::nullopt;
    if (!path) {
      if (skipped)
        skipped->report("The arrowhead \"" + name + "\" stored in the file is damaged; the default was used.");
      continue;
    }
    // A name already in the table is not damage: it is neither reported nor counted.
    if (addArrowheadWithName(name, *path))
      ++added;
  }
  return added;
}

std::optional<platform::Image> PVArrowheadManager::startPreviewImage(std::string_view name,
                                                                     double backingScale) const
{
  return previewImage(name, PVArrowhead::Start, backingScale);
}

std::optional<platform::Image> PVArrowheadManager::endPreviewImage(std::string_view name, double backingScale) const
{
  return previewImage(name, PVArrowhead::EndOfPath, backingScale);
}

std::optional<platform::Image> PVArrowheadManager::previewImage(std::string_view name, int whichEnd,
                                                                double backingScale) const
{
  const PVArrowhead* arrowhead = arrowheadNamed(name);
  if (!arrowhead)
    return std::nullopt;
  // 7.5 is half the preview height of 15. The line leaves 10 points free on the left and 20 on the
  // right of the 70 point width, room for the arrowhead to reach past its end.
  const platform::Point start{10, 7.5};
  const platform::Point end{50, 7.5};
  return drawPreviewImage(kPreviewSize, backingScale, [&](platform::GraphicsContext& context) {
    platform::BezierPath line;
    line.moveTo(start);
    line.lineTo(end);
    line.setLineWidth(2);
    line.setLineCapStyle(platform::LineCap::Butt);
    context.setColor(platform::Color::black());
    context.strokePath(line);
    bool atStart = whichEnd == PVArrowhead::Start;
    // The direction points outwards, away from the line: left at the start, right at the end. The
    // scale of 2 equals the line width set above.
    context.fillPath(arrowhead->pathForEndPoint(atStart ? start : end, atStart ? platform::Point{-1, 0}
                                                                                : platform::Point{1, 0},
                                                2, whichEnd));
  });
}
