/*
 * Wraps qpdf objects so that callers can read a PDF's first page and have a callback run for each
 * content operator, without handling qpdf types. pdfFirstPage parses the bytes and returns the
 * page's contents as a stream node; forForm chains a form's node to the content it is drawn in.
 * PDFScanner::scan decodes a node's contents to one text, and TokenScan splits that into operands,
 * stacked on the scanner, and operators, whose handlers pop them. The limits object is passed by
 * reference and drawn down, so scans given the same one share its budget.
 */
#include "platform/pdf/PDFContentScanner.h"

// Use qpdf's interface without its old PointerHolder type.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cmath>
#include <exception>

namespace platform {

struct PDFObjectData {
  std::shared_ptr<QPDF> document;  // keeps the objects readable
  QPDFObjectHandle handle;
};

// One level of content: the page, or a form whose `parent` is the content it was made under. The
// parent links let a name missing here be looked up further out.
struct PDFContentNode {
  std::shared_ptr<QPDF> document;
  QPDFObjectHandle contents;   // a stream, or an array of streams
  QPDFObjectHandle resources;  // a dictionary, or null
  std::shared_ptr<const PDFContentNode> parent;
};

struct PDFObjectAccess {
  static PDFObject make(const std::shared_ptr<QPDF>& document, QPDFObjectHandle handle)
  {
    PDFObject object;
    object.data_ = std::make_shared<const PDFObjectData>(PDFObjectData{document, std::move(handle)});
    return object;
  }
  static const PDFObjectData* data(const PDFObject& object) { return object.data_.get(); }
  static const PDFContentNode* node(const PDFContentStream& stream) { return stream.node_.get(); }
  static PDFContentStream stream(std::shared_ptr<const PDFContentNode> node)
  {
    PDFContentStream stream;
    stream.node_ = std::move(node);
    return stream;
  }
};

namespace {

// qpdf objects are handled through copies whose methods are not const.
QPDFObjectHandle handleOf(const PDFObject& object)
{
  const PDFObjectData* data = PDFObjectAccess::data(object);
  // An empty PDFObject becomes a null handle, so callers need no check of their own: isNull
  // answers true, the other type tests false, and the getters nothing.
  return data ? data->handle : QPDFObjectHandle::newNull();
}

// Collects decoded bytes up to a limit, then refuses the rest: a small
// compressed stream can stand for gigabytes.
class LimitedBuffer : public Pipeline {
public:
  explicit LimitedBuffer(std::uint64_t maxBytes) : Pipeline("limited buffer", nullptr), maxBytes_(maxBytes) {}

  void write(unsigned char const* data, size_t length) override
  {
    // Written as a subtraction because a sum could wrap; it cannot go below zero, as `bytes` never
    // grows past the limit. With a limit of 10 and 8 bytes held, a write of 2 fits and one of 3 is
    // refused whole.
    if (overLimit_ || length > maxBytes_ - bytes.size()) {
      overLimit_ = true;
      throw std::length_error("stream data over its limit");
    }
    bytes.insert(bytes.end(), data, data + length);
  }
  void finish() override {}
  bool overLimit() const { return overLimit_; }

  std::vector<std::uint8_t> bytes;

private:
  std::uint64_t maxBytes_;
  bool overLimit_ = false;
};

// The decoded data of a stream, and whether it was decoded.
struct Decoded {
  std::vector<std::uint8_t> bytes;
  bool filtered = false;
};

std::optional<Decoded> decodeStream(QPDFObjectHandle stream, std::uint64_t maxBytes, bool& overLimit)
{
  LimitedBuffer buffer(maxBytes);
  Decoded decoded;
  try {
    // Generalized decoding undoes general-purpose filters such as Flate and LZW but not image
    // encodings like JPEG, whose bytes come through as stored with `filtered` false. When qpdf
    // reports failure, the bytes gathered so far are dropped.
    if (!stream.pipeStreamData(&buffer, &decoded.filtered, 0, qpdf_dl_generalized, true, false))
      return std::nullopt;
  } catch (const std::exception&) {
    overLimit = buffer.overLimit();
    return std::nullopt;
  }
  overLimit = buffer.overLimit();
  if (overLimit)
    return std::nullopt;
  decoded.bytes = std::move(buffer.bytes);
  return decoded;
}

// The one filter a stream that qpdf left encoded still has, when that is
// an image encoding: anything else is data this program cannot read.
std::optional<PDFObject::StreamFormat> imageEncoding(QPDFObjectHandle dictionary)
{
  QPDFObjectHandle filter = dictionary.getKey("/Filter");
  // [/DCTDecode] reads the same as /DCTDecode, while [/FlateDecode /DCTDecode] stays an array and
  // gives nothing, because the bytes still carry both layers.
  if (filter.isArray() && filter.getArrayNItems() == 1)
    filter = filter.getArrayItem(0);
  if (!filter.isName())
    return std::nullopt;
  const std::string name = filter.getName();
  if (name == "/DCTDecode")
    return PDFObject::StreamFormat::JPEG;
  if (name == "/JPXDecode")
    return PDFObject::StreamFormat::JPEG2000;
  return std::nullopt;
}

}  // namespace

bool PDFObject::isNull() const { return handleOf(*this).isNull(); }
bool PDFObject::isNumber() const { return handleOf(*this).isNumber(); }
bool PDFObject::isName() const { return handleOf(*this).isName(); }
bool PDFObject::isArray() const { return handleOf(*this).isArray(); }
bool PDFObject::isDictionary() const { return handleOf(*this).isDictionary(); }
bool PDFObject::isStream() const { return handleOf(*this).isStream(); }

std::optional<double> PDFObject::number() const
{
  double value = 0;
  if (!handleOf(*this).getValueAsNumber(value) || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<long long> PDFObject::integer() const
{
  QPDFObjectHandle handle = handleOf(*this);
  long long value = 0;
  if (handle.getValueAsInt(value))
    return value;
  const std::optional<double> real = number();
  // A real with a whole value counts as an integer: 12.0 gives 12, 12.5 nothing. The bound lies
  // just under 2^53 (about 9.007e15), up to which a double holds each integer exactly, and it
  // keeps the cast in range.
  if (!real || *real != std::floor(*real) || std::fabs(*real) > 9.0e15)
    return std::nullopt;
  return static_cast<long long>(*real);
}

std::optional<std::string> PDFObject::name() const
{
  std::string value;
  if (!handleOf(*this).getValueAsName(value) || value.empty())
    return std::nullopt;
  // qpdf keeps the leading slash: /F1 is returned as F1. The empty check above keeps substr(1)
  // valid.
  return value.substr(1);
}

std::optional<std::string> PDFObject::string() const
{
  std::string value;
  if (!handleOf(*this).getValueAsString(value))
    return std::nullopt;
  return value;
}

std::size_t PDFObject::count() const
{
  QPDFObjectHandle handle = handleOf(*this);
  return handle.isArray() ? static_cast<std::size_t>(std::max(0, handle.getArrayNItems())) : 0;
}

PDFObject PDFObject::at(std::size_t index) const
{
  // count() is 0 for an empty PDFObject and for anything but an array, so `data_` is set whenever
  // this check is passed.
  if (index >= count())
    return {};
  return PDFObjectAccess::make(data_->document, handleOf(*this).getArrayItem(static_cast<int>(index)));
}

PDFObject PDFObject::get(const std::string& key) const
{
  // A stream is read through its dictionary, so either kind can be asked for a key, given without
  // its slash. A missing key and one whose value is null both come back empty.
  QPDFObjectHandle handle = handleOf(*this);
  if (handle.isStream())
    handle = handle.getDict();
  if (!handle.isDictionary())
    return {};
  QPDFObjectHandle value = handle.getKey("/" + key);
  return value.isNull() ? PDFObject() : PDFObjectAccess::make(data_->document, value);
}

std::pair<int, int> PDFObject::objectID() const
{
  QPDFObjectHandle handle = handleOf(*this);
  return handle.isIndirect() ? std::pair<int, int>(handle.getObjectID(), handle.getGeneration())
                             : std::pair<int, int>(0, 0);
}

std::optional<PDFObject::StreamData> PDFObject::streamData(std::uint64_t maxBytes) const
{
  QPDFObjectHandle handle = handleOf(*this);
  if (!handle.isStream())
    return std::nullopt;
  try {
    bool overLimit = false;
    std::optional<Decoded> decoded = decodeStream(handle, maxBytes, overLimit);
    if (!decoded)
      return std::nullopt;
    StreamData data;
    data.bytes = std::move(decoded->bytes);
    // Undecoded bytes are still plain data if no /Filter is named. With one, they are returned
    // only when it is JPEG or JPEG 2000, marked in `format`, and are left for the caller to
    // decode.
    if (!decoded->filtered && handle.getDict().hasKey("/Filter")) {
      const std::optional<StreamFormat> format = imageEncoding(handle.getDict());
      if (!format)
        return std::nullopt;
      data.format = *format;
    }
    return data;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Makes the content of a form drawn within `parent`. A form without /Resources gets a null there,
// and resource() then looks to the parent. An empty `form` leaves the node without a document,
// which scan() answers with Unreadable.
PDFContentStream PDFContentStream::forForm(const PDFObject& form, const PDFContentStream& parent)
{
  const PDFObjectData* data = PDFObjectAccess::data(form);
  auto node = std::make_shared<PDFContentNode>();
  node->parent = parent.node_;
  if (data) {
    node->document = data->document;
    node->contents = data->handle;
    QPDFObjectHandle handle = data->handle;
    if (handle.isStream())
      node->resources = handle.getDict().getKey("/Resources");
  }
  return PDFObjectAccess::stream(std::move(node));
}

PDFObject PDFContentStream::resource(const std::string& category, const std::string& name) const
{
  try {
    // Looks from the innermost content outwards. A level is passed over when it has no resources,
    // lacks the category or lacks just this name, so a form's own font F1 hides the page's F1, but
    // one the form lacks is found on the page.
    for (const PDFContentNode* node = node_.get(); node; node = node->parent.get()) {
      QPDFObjectHandle resources = node->resources;
      if (!resources.isDictionary())
        continue;
      QPDFObjectHandle entries = resources.getKey("/" + category);
      if (!entries.isDictionary())
        continue;
      QPDFObjectHandle value = entries.getKey("/" + name);
      if (!value.isNull())
        return PDFObjectAccess::make(node->document, value);
    }
  } catch (const std::exception&) {
  }
  return {};
}

std::optional<PDFFirstPage> pdfFirstPage(const std::uint8_t* data, std::size_t size)
{
  try {
    auto pdf = std::make_shared<QPDF>();
    pdf->setSuppressWarnings(true);
    // qpdf reads this memory in place and as objects are needed, so `data` must stay valid as long
    // as the returned page or an object taken from it is in use.
    pdf->processMemoryFile("PDF to objects", reinterpret_cast<const char*>(data), size);
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*pdf).getAllPages();
    if (pages.empty())
      return std::nullopt;
    QPDFPageObjectHelper& page = pages.front();
    // Falls back on the media box when the page has no crop box; the two false arguments keep qpdf
    // from copying a shared or fallback box into the page.
    QPDFObjectHandle box = page.getCropBox(false, false);
    if (!box.isRectangle())
      return std::nullopt;
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    for (double v : {r.llx, r.lly, r.urx, r.ury})
      if (!std::isfinite(v))
        return std::nullopt;
    auto node = std::make_shared<PDFContentNode>();
    node->document = pdf;
    node->contents = page.getObjectHandle().getKey("/Contents");
    node->resources = page.getAttribute("/Resources", false);
    PDFFirstPage first;
    first.contents = PDFObjectAccess::stream(std::move(node));
    // The file may give the corners in either order: [612 792 0 0] comes out as 0, 0, 612, 792.
    first.cropBox[0] = std::min(r.llx, r.urx);
    first.cropBox[1] = std::min(r.lly, r.ury);
    first.cropBox[2] = std::max(r.llx, r.urx);
    first.cropBox[3] = std::max(r.lly, r.ury);
    return first;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Hands each operator to its handler with the operands before it.
struct PDFScanCallbacks : QPDFObjectHandle::ParserCallbacks {
  PDFScanCallbacks(PDFScanner& scanner, const std::shared_ptr<QPDF>& document, PDFScanLimits& limits)
      : scanner_(scanner), document_(document), limits_(limits)
  {
  }

  // Called by qpdf's parser once TokenScan has handed over. It feeds the same operand stack and
  // limits, so operands stacked before the handover still reach their operator.
  void handleObject(QPDFObjectHandle object) override
  {
    bool goOn = true;
    if (!object.isOperator())
      goOn = object.isNumber() ? pushNumber(object.getNumericValue()) : pushObject(std::move(object));
    else
      goOn = runOperator(object.getOperatorValue());
    if (!goOn)
      terminateParsing();
  }

  void handleEOF() override {}

  // Each push and each operator answers false when a limit is reached:
  // the scan ends there.
  bool pushNumber(double number)
  {
    if (!countOperand())
      return false;
    PDFScanner::Operand operand;
    operand.isNumber = true;
    operand.number = number;
    scanner_.operands_.push_back(std::move(operand));
    return true;
  }

  bool pushObject(QPDFObjectHandle object)
  {
    if (!countOperand())
      return false;
    PDFScanner::Operand operand;
    operand.object = PDFObjectAccess::make(document_, std::move(object));
    scanner_.operands_.push_back(std::move(operand));
    return true;
  }

  // One more element of an array operand being read.
  bool countArrayElement(std::size_t elementsBefore)
  {
    // `elementsBefore` is the element's index: with a maximum of 3, indexes 0 to 2 pass and 3 is
    // refused. Elements draw on the total of operands but not on the run length, since they do not
    // sit on the stack.
    if (elementsBefore >= limits_.maxArrayElements)
      return reach(PDFScanLimits::Limit::OperandRun);
    return countOperand(false);
  }

  bool runOperator(const std::string& op)
  {
    if (limits_.reached != PDFScanLimits::Limit::None)
      return false;
    if (limits_.operatorsLeft == 0)
      return reach(PDFScanLimits::Limit::Operators);
    // A handler may take long (a form's whole content, a long text): the
    // clock is read before each.
    if (limits_.deadline && std::chrono::steady_clock::now() >= *limits_.deadline)
      return reach(PDFScanLimits::Limit::Time);
    // Taken off before the handler runs, so that a nested scan on the same limits starts from the
    // reduced count. Operators without a handler count too.
    --limits_.operatorsLeft;
    if (PDFOperatorCallback callback = scanner_.table_.callback(op))
      callback(scanner_, scanner_.info_);
    // Operands belong to one operator: those the handler left, or that had no handler to pop them,
    // must not reach the next.
    scanner_.operands_.clear();
    // Asked again because a nested scan in the handler may have reached a limit, which then ends
    // this scan too.
    return limits_.reached == PDFScanLimits::Limit::None;
  }

  bool overLimit() const { return limits_.reached != PDFScanLimits::Limit::None; }

private:
  bool reach(PDFScanLimits::Limit limit)
  {
    // The first limit reached is kept as the reason; the false result lets callers return it
    // straight away.
    if (limits_.reached == PDFScanLimits::Limit::None)
      limits_.reached = limit;
    return false;
  }

  // Counts one operand. `waits` is true for one about to be stacked, which also has to fit the
  // longest run allowed before an operator; array elements pass false.
  bool countOperand(bool waits = true)
  {
    if (limits_.reached != PDFScanLimits::Limit::None)
      return false;
    if (limits_.operandsLeft == 0)
      return reach(PDFScanLimits::Limit::Operands);
    if (waits && scanner_.operands_.size() >= limits_.maxOperandRun)
      return reach(PDFScanLimits::Limit::OperandRun);
    --limits_.operandsLeft;
    return true;
  }

private:
  PDFScanner& scanner_;
  std::shared_ptr<QPDF> document_;
  PDFScanLimits& limits_;
};

namespace {

// The operands and operators of a content stream, read straight off qpdf's
// tokenizer: most of a page is numbers, names, strings and operators, and
// reading those as tokens spares making a qpdf object of each.
//
// Everything else (dictionaries, arrays of more than numbers and strings,
// booleans, null, inline images, tokens qpdf finds bad) is left to qpdf's
// own content parser from that token on to the end, so that such content
// reads exactly as the parser reads it. The tokenizer splits the text at
// the same places the parser does, so the parser taking over at a token
// boundary sees the rest as it would have.
class TokenScan {
public:
  TokenScan(const std::string& text, QPDF* document, PDFScanCallbacks& callbacks)
      : text_(text), document_(document), callbacks_(callbacks),
        input_(std::make_shared<BufferInputSource>("content stream", text))
  {
    // Makes the end of the text a token of its own, which ends run(), instead of an error.
    tokenizer_.allowEOF();
  }

  void run()
  {
    for (;;) {
      const QPDFTokenizer::Token token = tokenizer_.readToken(input_, "content stream", true);
      // Where the token just read begins. It must be taken before plainArray reads on, so that an
      // array it gives up on is handed to the parser from its opening bracket.
      const qpdf_offset_t start = input_->getLastOffset();
      switch (token.getType()) {
      case QPDFTokenizer::tt_eof:
        return;
      case QPDFTokenizer::tt_integer:
        if (!callbacks_.pushNumber(integerValue(token)))
          return;
        break;
      case QPDFTokenizer::tt_real:
        if (!callbacks_.pushNumber(realValue(token)))
          return;
        break;
      case QPDFTokenizer::tt_name:
        if (!callbacks_.pushObject(QPDFObjectHandle::newName(token.getValue())))
          return;
        break;
      case QPDFTokenizer::tt_string:
        if (!callbacks_.pushObject(QPDFObjectHandle::newString(token.getValue())))
          return;
        break;
      case QPDFTokenizer::tt_array_open: {
        bool overLimit = false;
        std::optional<QPDFObjectHandle> array = plainArray(overLimit);
        // Asked first, as plainArray returns nothing in both cases: an array over the limit must
        // end the scan, not be read again by the parser.
        if (overLimit)
          return;
        if (!array)
          return parseRestFrom(start);
        if (!callbacks_.pushObject(std::move(*array)))
          return;
        break;
      }
      case QPDFTokenizer::tt_word:
        // Inline image data follows "ID": the parser knows where it ends.
        if (token.getValue() == "ID")
          return parseRestFrom(start);
        if (!callbacks_.runOperator(token.getValue()))
          return;
        break;
      default:
        return parseRestFrom(start);
      }
    }
  }

private:
  // As the parser makes integer objects and reads their values.
  static double integerValue(const QPDFTokenizer::Token& token)
  {
    // string_to_ll throws when the value does not fit a long long; scan() catches that and answers
    // Unreadable.
    return static_cast<double>(QUtil::string_to_ll(token.getValue().c_str()));
  }
  static double realValue(const QPDFTokenizer::Token& token)
  {
    return QPDFObjectHandle::newReal(token.getValue()).getNumericValue();
  }

  // An array of numbers, strings and names only (what "TJ" and "d" take),
  // read after its "["; nothing for any other array, which the caller
  // leaves to the parser. Its elements count as operands: `overLimit` when
  // they reach a limit, and the scan ends.
  std::optional<QPDFObjectHandle> plainArray(bool& overLimit)
  {
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    for (std::size_t elements = 0;; ++elements) {
      const QPDFTokenizer::Token token = tokenizer_.readToken(input_, "content stream", true);
      const QPDFTokenizer::token_type_e type = token.getType();
      // Counted before it is stored, so that a very long array stops at the limit and not after
      // filling memory. The end of the text passes here too, then falls to the default case, as a
      // nested array does.
      if (type != QPDFTokenizer::tt_array_close && !callbacks_.countArrayElement(elements)) {
        overLimit = true;
        return std::nullopt;
      }
      switch (type) {
      case QPDFTokenizer::tt_array_close:
        return array;
      case QPDFTokenizer::tt_name:
        array.appendItem(QPDFObjectHandle::newName(token.getValue()));
        break;
      case QPDFTokenizer::tt_integer:
        array.appendItem(QPDFObjectHandle::newInteger(QUtil::string_to_ll(token.getValue().c_str())));
        break;
      case QPDFTokenizer::tt_real:
        array.appendItem(QPDFObjectHandle::newReal(token.getValue()));
        break;
      case QPDFTokenizer::tt_string:
        array.appendItem(QPDFObjectHandle::newString(token.getValue()));
        break;
      default:
        return std::nullopt;
      }
    }
  }

  // qpdf's content parser reads the text from `offset` to the end.
  void parseRestFrom(qpdf_offset_t offset)
  {
    // The clamps keep substr from throwing on an offset outside the text. newStream adds the rest
    // to the document as a new stream object, and the parser reports to the same callbacks,
    // continuing their counts.
    const auto from = static_cast<std::size_t>(std::max<qpdf_offset_t>(0, offset));
    QPDFObjectHandle rest = QPDFObjectHandle::newStream(document_, text_.substr(std::min(from, text_.size())));
    QPDFObjectHandle::parseContentStream(rest, &callbacks_);
  }

  const std::string& text_;
  QPDF* document_;
  PDFScanCallbacks& callbacks_;
  std::shared_ptr<InputSource> input_;
  QPDFTokenizer tokenizer_;
};

}  // namespace

PDFScanner::PDFScanner(PDFContentStream stream, const PDFOperatorTable& table, void* info)
    : stream_(std::move(stream)), table_(table), info_(info)
{
}

PDFScanner::~PDFScanner() = default;

// Runs the content through the operator table. The parts are decoded before the first handler is
// called, so an undecodable one leads to no calls at all; an error while parsing can still come
// after some handlers have run.
PDFScanResult PDFScanner::scan(PDFScanLimits& limits)
{
  const PDFContentNode* node = PDFObjectAccess::node(stream_);
  if (!node || !node->document)
    return PDFScanResult::Unreadable;
  try {
    // The contents are decoded here, within the limit, and parsed as one
    // stream: qpdf would otherwise decode them whole, however large.
    std::vector<QPDFObjectHandle> parts;
    QPDFObjectHandle contents = node->contents;
    if (contents.isArray()) {
      for (int i = 0; i < contents.getArrayNItems(); ++i)
        parts.push_back(contents.getArrayItem(i));
    } else {
      parts.push_back(contents);
    }
    std::string text;
    for (QPDFObjectHandle& part : parts) {
      // Anything else is skipped, so a page without contents scans as empty text and finishes.
      if (!part.isStream())
        continue;
      bool overLimit = false;
      // What is left of the byte budget, which earlier scans on the same limits have drawn on; the
      // min stops it from wrapping. A maximum of 100 with 30 read leaves 70, and with 120 read
      // leaves 0.
      const std::uint64_t room = limits.maxContentBytes - std::min(limits.maxContentBytes, limits.contentBytesRead);
      std::optional<Decoded> decoded = decodeStream(part, room, overLimit);
      if (overLimit) {
        if (limits.reached == PDFScanLimits::Limit::None)
          limits.reached = PDFScanLimits::Limit::ContentBytes;
        return PDFScanResult::OverLimit;
      }
      if (!decoded || (!decoded->filtered && part.getDict().hasKey("/Filter")))
        return PDFScanResult::Unreadable;
      limits.contentBytesRead += decoded->bytes.size();
      text.append(decoded->bytes.begin(), decoded->bytes.end());
      // Keeps tokens of neighbouring streams apart: 10 at the end of one and 20 at the start of
      // the next would otherwise read as 1020.
      text.push_back('\n');
    }
    if (limits.reached != PDFScanLimits::Limit::None)
      return PDFScanResult::OverLimit;
    PDFScanCallbacks callbacks(*this, node->document, limits);
    TokenScan(text, node->document.get(), callbacks).run();
    operands_.clear();
    return callbacks.overLimit() ? PDFScanResult::OverLimit : PDFScanResult::Finished;
  } catch (const std::exception&) {
    operands_.clear();
    return PDFScanResult::Unreadable;
  }
}

std::optional<PDFScanner::Operand> PDFScanner::pop()
{
  // Operands come off last first: for "10 20 m", the first call gives 20 and the second 10.
  // Nothing means the operator had fewer operands than were asked for.
  if (operands_.empty())
    return std::nullopt;
  Operand operand = std::move(operands_.back());
  operands_.pop_back();
  return operand;
}

std::optional<double> PDFScanner::popNumber()
{
  // The operand is consumed even when it is of the wrong kind, here and in the other typed pops,
  // so the next call looks at the one before it.
  std::optional<Operand> operand = pop();
  if (!operand || !operand->isNumber || !std::isfinite(operand->number))
    return std::nullopt;
  return operand->number;
}

std::optional<long long> PDFScanner::popInteger()
{
  std::optional<double> value = popNumber();
  if (!value || *value != std::floor(*value) || std::fabs(*value) > 9.0e15)
    return std::nullopt;
  return static_cast<long long>(*value);
}

std::optional<std::string> PDFScanner::popName()
{
  std::optional<Operand> operand = pop();
  return operand && !operand->isNumber ? operand->object.name() : std::nullopt;
}

std::optional<std::string> PDFScanner::popString()
{
  std::optional<Operand> operand = pop();
  return operand && !operand->isNumber ? operand->object.string() : std::nullopt;
}

std::optional<PDFObject> PDFScanner::popArray()
{
  std::optional<Operand> operand = pop();
  if (!operand || operand->isNumber || !operand->object.isArray())
    return std::nullopt;
  return operand->object;
}

std::optional<PDFObject> PDFScanner::popDictionary()
{
  std::optional<Operand> operand = pop();
  if (!operand || operand->isNumber || !operand->object.isDictionary())
    return std::nullopt;
  return operand->object;
}

std::optional<PDFObject> PDFScanner::popObject()
{
  std::optional<Operand> operand = pop();
  // Numbers are stacked as plain doubles without a PDFObject, so there is nothing to return for
  // one.
  if (!operand || operand->isNumber)
    return std::nullopt;
  return operand->object;
}

}  // namespace platform
