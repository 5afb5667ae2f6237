/*
 * Turns one page of a PDF into a form XObject and copies it, with the objects it refers to, into
 * another PDF through a sink. qpdfPageForm has qpdf build the form, sets its box and group, and
 * works out the area it covers once its matrix is applied. ObjectCopier then writes the form as
 * text and raw stream data, giving each indirect object it meets a new number and queueing it,
 * until the queue is empty. Exceeding a limit throws, which qpdfPageForm turns into an empty
 * result.
 */
#include "platform/pdf/QpdfPageForm.h"

// Use qpdf's interface without its old PointerHolder type.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

// Copies the objects a form reaches, each once, renumbered in the sink.
class ObjectCopier {
public:
  ObjectCopier(QpdfObjectSink& sink, const QpdfCopyLimits& limits) : sink_(sink), limits_(limits) {}

  // The sink's number for an indirect object, queued to be written.
  int numberOf(QPDFObjectHandle object)
  {
    const QPDFObjGen key = object.getObjGen();
    // Looked up before a number is made, so an object reached twice is written once, and objects
    // that refer to each other in a circle do not loop.
    auto found = numbers_.find(key);
    if (found != numbers_.end())
      return found->second;
    if (numbers_.size() >= limits_.maxObjects)
      throw std::length_error("too many objects");
    const int number = sink_.newObject();
    numbers_.emplace(key, number);
    waiting_.push_back({object, number});
    return number;
  }

  // Writes every object queued, and those they reach.
  void writeWaiting()
  {
    // A list instead of recursion, so a long chain of references does not deepen the call stack;
    // write() may add to it while it is worked off.
    while (!waiting_.empty()) {
      auto [object, number] = waiting_.back();
      waiting_.pop_back();
      write(object, number);
    }
  }

  void write(QPDFObjectHandle object, int number)
  {
    if (object.isStream()) {
      // The bytes are taken as stored, and /Filter is copied with the dictionary, so a reader can
      // still decode them.
      std::shared_ptr<Buffer> raw = object.getRawStreamData();
      const std::size_t length = raw ? raw->getSize() : 0;
      charge(length);
      std::string entries;
      QPDFObjectHandle dict = object.getDict();
      for (const std::string& key : dict.getKeys()) {
        if (key != "/Length")
          entries += QPDFObjectHandle::newName(key).unparse() + " " + direct(dict.getKey(key), 0);
      }
      const std::string data = raw ? std::string(reinterpret_cast<const char*>(raw->getBuffer()), length) : "";
      sink_.writeStream(number, entries, data);
      return;
    }
    const std::string body = direct(object, 0, true);
    charge(body.size());
    sink_.writeObject(number, body);
  }

  // An object's text with references renumbered; `top` writes an indirect
  // object's own value rather than a reference to it.
  std::string direct(QPDFObjectHandle object, int depth, bool top = false)
  {
    // Only direct nesting counts, since a reference stops at its number; the bound keeps a deeply
    // nested value from exhausting the stack.
    if (depth > 64)
      throw std::length_error("objects nested too deeply");
    // An object the sink numbered 5 comes out as "5 0 R", whatever its number and generation in
    // the source.
    if (object.isIndirect() && !top)
      return std::to_string(numberOf(object)) + " 0 R";
    if (object.isArray()) {
      std::string out = "[";
      for (int i = 0, n = object.getArrayNItems(); i < n; ++i)
        out += (i ? " " : "") + direct(object.getArrayItem(i), depth + 1);
      return out + "]";
    }
    if (object.isDictionary()) {
      std::string out = "<<";
      for (const std::string& key : object.getKeys())
        out += QPDFObjectHandle::newName(key).unparse() + " " + direct(object.getKey(key), depth + 1);
      return out + ">>";
    }
    // A stream is always indirect; anything else is a plain value.
    return object.unparse();
  }

private:
  void charge(std::size_t bytes)
  {
    bytes_ += bytes;
    if (bytes_ > limits_.maxBytes)
      throw std::length_error("too many bytes");
  }

  QpdfObjectSink& sink_;
  QpdfCopyLimits limits_;
  std::map<QPDFObjGen, int> numbers_;
  std::vector<std::pair<QPDFObjectHandle, int>> waiting_;
  std::size_t bytes_ = 0;
};

int minorVersionOf(const std::string& version)
{
  // 1.4 gives 4. A version outside 1.x, such as 2.0, or one that cannot be read gives 7, the last
  // minor version of PDF 1.
  const std::size_t dot = version.find('.');
  if (dot == std::string::npos || version.compare(0, dot, "1") != 0)
    return 7;
  try {
    return std::stoi(version.substr(dot + 1));
  } catch (const std::exception&) {
    return 7;
  }
}

}  // namespace

std::optional<QpdfPageForm> qpdfPageForm(const std::uint8_t* data, std::size_t size, int pageIndex,
                                         QpdfObjectSink& sink, const QpdfCopyLimits& limits)
{
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("placed PDF", reinterpret_cast<const char*>(data), size);
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pageIndex < 0 || static_cast<std::size_t>(pageIndex) >= pages.size())
      return std::nullopt;
    QPDFPageObjectHelper& page = pages[static_cast<std::size_t>(pageIndex)];
    QPDFObjectHandle crop = page.getCropBox();
    if (!crop.isRectangle())
      return std::nullopt;
    const QPDFObjectHandle::Rectangle box = crop.getArrayAsRectangle();
    // The true argument makes qpdf express the page's /Rotate and /UserUnit as the form's /Matrix.
    QPDFObjectHandle form = page.getFormXObjectForPage(true);
    // What the form shows is the crop box, as a viewer shows the page; it
    // is composited as one image, as a placed page is on screen.
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::newArray(box));
    if (!form.getDict().hasKey("/Group"))
      form.getDict().replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency /I true >>"));
    QPDFMatrix matrix;
    QPDFObjectHandle placing = form.getDict().getKey("/Matrix");
    if (placing.isMatrix())
      matrix = QPDFMatrix(placing.getArrayAsMatrix());
    QpdfPageForm result;
    bool first = true;
    // All four corners are needed, because a turn changes which of them are the extremes. With a
    // box of 0 0 612 792 and the matrix [0 -1 1 0 0 612], they land on (0, 612), (0, 0), (792,
    // 612) and (792, 0), so `shown` becomes 0, 0, 792, 612.
    for (const auto& [x, y] : {std::pair{box.llx, box.lly}, std::pair{box.urx, box.lly}, std::pair{box.llx, box.ury},
                               std::pair{box.urx, box.ury}}) {
      double tx = 0, ty = 0;
      matrix.transform(x, y, tx, ty);
      result.shown[0] = first ? tx : std::min(result.shown[0], tx);
      result.shown[1] = first ? ty : std::min(result.shown[1], ty);
      result.shown[2] = first ? tx : std::max(result.shown[2], tx);
      result.shown[3] = first ? ty : std::max(result.shown[3], ty);
      first = false;
    }
    ObjectCopier copier(sink, limits);
    // The form takes its number straight from the sink and is written at once, not queued; writing
    // it fills the queue that writeWaiting then empties, so the order matters.
    result.object = sink.newObject();
    copier.write(form, result.object);
    copier.writeWaiting();
    result.minorVersion = minorVersionOf(pdf.getPDFVersion());
    return result;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace platform
