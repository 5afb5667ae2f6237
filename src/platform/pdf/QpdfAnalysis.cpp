#include "platform/pdf/QpdfAnalysis.h"

// Use qpdf's interface without its old PointerHolder type.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <exception>
#include <set>
#include <utility>

namespace platform {

std::optional<std::string> qpdfPageTreeProblem(const std::uint8_t* data, std::size_t size, std::size_t maxPages)
{
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("placed PDF", reinterpret_cast<const char*>(data), size);
    std::vector<QPDFObjectHandle> toWalk{pdf.getRoot().getKey("/Pages")};
    std::set<std::pair<int, int>> visited;
    std::size_t pages = 0;
    const std::size_t mostWaiting = maxPages + static_cast<std::size_t>(pdf.getObjectCount());
    while (!toWalk.empty()) {
      QPDFObjectHandle node = toWalk.back();
      toWalk.pop_back();
      if (node.isIndirect() && !visited.insert({node.getObjectID(), node.getGeneration()}).second)
        return "its page tree lists a page more than once";
      QPDFObjectHandle kids = node.isDictionary() ? node.getKey("/Kids") : QPDFObjectHandle::newNull();
      if (!kids.isArray()) {
        if (++pages > maxPages)
          return "it has more than " + std::to_string(maxPages) + " pages";
        continue;
      }
      // Each kid waiting is a page or a node not met yet: more of them than
      // the pages allowed and the file's objects together cannot be sound.
      for (int i = kids.getArrayNItems(); i-- > 0;) {
        toWalk.push_back(kids.getArrayItem(i));
        if (toWalk.size() > mostWaiting)
          return "its page tree is larger than " + std::to_string(maxPages) + " pages";
      }
    }
  } catch (const std::exception&) {
    return "its page tree cannot be checked (the file is damaged)";
  }
  return std::nullopt;
}

std::vector<QpdfPageBox> qpdfMediaBoxes(const std::uint8_t* data, std::size_t size)
{
  std::vector<QpdfPageBox> boxes;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("placed PDF", reinterpret_cast<const char*>(data), size);
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      QPDFObjectHandle box = page.getMediaBox();
      if (!box.isRectangle())
        return {};
      const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
      boxes.push_back({r.llx, r.lly, r.urx, r.ury});
    }
  } catch (const std::exception&) {
    return {};
  }
  return boxes;
}

namespace {

// A side as the image dictionary gives it under either of its names; 0 when
// it is missing or no whole number.
std::uint64_t side(QPDFObjectHandle dictionary, const char* name, const char* shortName)
{
  QPDFObjectHandle value = dictionary.getKey(name);
  if (value.isNull())
    value = dictionary.getKey(shortName);
  if (value.isInteger())
    return value.getIntValue() > 0 ? static_cast<std::uint64_t>(value.getIntValue()) : 0;
  if (value.isReal()) {
    const double v = value.getNumericValue();
    return v > 0 && v < 1e15 ? static_cast<std::uint64_t>(v) : 0;
  }
  return 0;
}

void keepLarger(QpdfPictures& largest, QPDFObjectHandle dictionary)
{
  const QpdfPictureSize size{side(dictionary, "/Width", "/W"), side(dictionary, "/Height", "/H")};
  // Compared by pixel count without overflow: sides are below 2^50.
  const auto pixelsOf = [](const QpdfPictureSize& s) {
    return static_cast<long double>(s.width) * static_cast<long double>(s.height);
  };
  if (pixelsOf(size) > pixelsOf(largest.mostPixels))
    largest.mostPixels = size;
  const auto longestSide = [](const QpdfPictureSize& s) { return s.width > s.height ? s.width : s.height; };
  if (longestSide(size) > longestSide(largest.longest))
    largest.longest = size;
}

// Reads the size of every inline image of a content stream from its
// dictionary, the objects between BI and ID. An image whose data runs to the
// end of the contents without its EI counts too: poppler draws it. A
// dictionary of anything but names and their values is damaged: poppler
// reads such tokens by rules of its own ("1Z0" is 1 and a word to it, one
// word to qpdf), so its sizes are taken for unknown.
class InlineImageSizes : public QPDFObjectHandle::ParserCallbacks {
public:
  explicit InlineImageSizes(QpdfPictures& largest) : largest_(largest) {}

  // Whether a dictionary read so far was damaged.
  bool damaged() const { return damaged_; }

  void handleObject(QPDFObjectHandle object) override
  {
    if (object.isOperator()) {
      const std::string name = object.getOperatorValue();
      if (name == "BI")
        start();
      else if (name == "ID" && reading_)
        finish();
      else if (reading_)
        damaged_ = true;
      return;
    }
    if (!reading_)
      return;
    if (key_.empty()) {
      if (object.isName())
        key_ = object.getName();
      else
        damaged_ = true;
      return;
    }
    dictionary_.replaceKey(key_, object);
    key_.clear();
  }

  void handleEOF() override
  {
    if (reading_)
      finish();
  }

private:
  void start()
  {
    reading_ = true;
    dictionary_ = QPDFObjectHandle::newDictionary();
    key_.clear();
  }

  void finish()
  {
    keepLarger(largest_, dictionary_);
    reading_ = false;
  }

  QpdfPictures& largest_;
  bool reading_ = false;
  bool damaged_ = false;
  QPDFObjectHandle dictionary_;
  std::string key_;
};

// The streams in `object`, or in the arrays and dictionaries it holds down
// to `depth` levels.
void addStreams(QPDFObjectHandle object, std::set<QPDFObjGen>& streams, int depth)
{
  if (object.isStream()) {
    streams.insert(object.getObjGen());
    return;
  }
  if (depth <= 0)
    return;
  if (object.isArray()) {
    for (QPDFObjectHandle& item : object.getArrayAsVector())
      addStreams(item, streams, depth - 1);
  } else if (object.isDictionary()) {
    for (auto& entry : object.getDictAsMap())
      addStreams(entry.second, streams, depth - 1);
  }
}

// The streams poppler may draw as contents for the page: its own, and
// anywhere in the file the appearances of annotations (a state may hold one
// of several), forms, tiling patterns and the glyphs of Type 3 fonts. The
// annotations are not taken from the page: poppler may find a list in a
// damaged page dictionary where qpdf finds none.
std::set<QPDFObjGen> contentStreams(QPDF& pdf, QPDFObjectHandle page)
{
  std::set<QPDFObjGen> streams;
  addStreams(page.getKey("/Contents"), streams, 1);
  for (QPDFObjectHandle& object : pdf.getAllObjects()) {
    if (object.isDictionary() && object.getKey("/Subtype").isNameAndEquals("/Type3"))
      addStreams(object.getKey("/CharProcs"), streams, 1);
    if (object.isDictionary())
      addStreams(object.getKey("/AP"), streams, 2);
    if (!object.isStream())
      continue;
    QPDFObjectHandle dictionary = object.getDict();
    if (dictionary.getKey("/Subtype").isNameAndEquals("/Form") || dictionary.getKey("/PatternType").isInteger())
      streams.insert(object.getObjGen());
  }
  return streams;
}

}  // namespace

std::optional<QpdfPictures> qpdfLargestPictures(const std::uint8_t* data, std::size_t size, int pageIndex)
{
  QpdfPictures largest;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("placed PDF", reinterpret_cast<const char*>(data), size);
    for (QPDFObjectHandle& object : pdf.getAllObjects()) {
      if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Image"))
        keepLarger(largest, object.getDict());
    }
    // A damaged page tree may hold the page for poppler and not for qpdf:
    // what it draws is then unknown.
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pageIndex < 0 || static_cast<std::size_t>(pageIndex) >= pages.size())
      return std::nullopt;
    InlineImageSizes inlineImages(largest);
    for (const QPDFObjGen& stream : contentStreams(pdf, pages[static_cast<std::size_t>(pageIndex)].getObjectHandle()))
      pdf.getObjectByObjGen(stream).parseAsContents(&inlineImages);
    if (inlineImages.damaged())
      return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return largest;
}

std::optional<QpdfPictureSize> qpdfLargestPicture(const std::uint8_t* data, std::size_t size, int pageIndex)
{
  const std::optional<QpdfPictures> pictures = qpdfLargestPictures(data, size, pageIndex);
  return pictures ? std::optional<QpdfPictureSize>(pictures->mostPixels) : std::nullopt;
}

}  // namespace platform
