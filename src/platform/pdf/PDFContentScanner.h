#pragma once
// The objects and content streams of a PDF's first page, and a scanner that
// runs a table of operator handlers over them: what turning a placed PDF
// into editable graphics reads. qpdf parses; none of its types shows here.
// Like QpdfAnalysis, this pair includes nothing else of ours and needs only
// C++17 (clang's C++20 mode cannot read qpdf's headers).
//
// Everything read from the file is untrusted: numbers are answered only
// when finite, stream data only up to a limit the caller gives, and a
// content stream that qpdf cannot read ends its scan as unreadable.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct PDFObjectData;
struct PDFContentNode;

// One PDF object of a document that stays open while any of its objects
// exists. A default object is the null object.
class PDFObject {
public:
  PDFObject() = default;

  bool isNull() const;
  bool isNumber() const;
  bool isName() const;
  bool isArray() const;
  bool isDictionary() const;
  bool isStream() const;

  // Nothing for another type or a number that is not finite.
  std::optional<double> number() const;
  // Nothing for another type, or a real that is not a whole number.
  std::optional<long long> integer() const;
  // Without the leading slash.
  std::optional<std::string> name() const;
  std::optional<std::string> string() const;

  // Items of an array (0 for anything else), and one of them (null when
  // out of range).
  std::size_t count() const;
  PDFObject at(std::size_t index) const;
  // An entry of a dictionary or of a stream's dictionary (key without the
  // slash); null when absent.
  PDFObject get(const std::string& key) const;
  // The object number and generation of an indirect object; (0, 0) for a
  // direct one.
  std::pair<int, int> objectID() const;

  // What the bytes of streamData() still are: qpdf undoes the general
  // encodings (Flate, LZW, ASCII) and leaves JPEG and JPEG 2000 encoded.
  enum class StreamFormat { Raw, JPEG, JPEG2000 };
  struct StreamData {
    std::vector<std::uint8_t> bytes;
    StreamFormat format = StreamFormat::Raw;
  };
  // Nothing when this is no stream, its data cannot be decoded, it keeps
  // an encoding other than those two, or it decodes to more than
  // `maxBytes` (the decoding stops there).
  std::optional<StreamData> streamData(std::uint64_t maxBytes) const;

private:
  friend struct PDFObjectAccess;
  std::shared_ptr<const PDFObjectData> data_;
};

// A content stream with its resources: a page's contents (an array of
// streams read as one), or a form's with the stream that drew it as parent,
// so that a resource the form lacks is looked up in the page's.
class PDFContentStream {
public:
  // A form XObject's contents, its own /Resources first, then `parent`'s.
  static PDFContentStream forForm(const PDFObject& form, const PDFContentStream& parent);

  // The resource of that category ("XObject", "ExtGState", "ColorSpace",
  // "Pattern", "Shading", "Font") and name, along the chain of parents;
  // null when none has it.
  PDFObject resource(const std::string& category, const std::string& name) const;

private:
  friend struct PDFObjectAccess;
  std::shared_ptr<const PDFContentNode> node_;
};

// The first page of a PDF document.
struct PDFFirstPage {
  PDFContentStream contents;
  // The crop box (the media box when the page has none), lower-left and
  // upper-right corners, inherited as the page tree says.
  double cropBox[4] = {0, 0, 0, 0};
};
// Nothing when the data is no PDF qpdf can read, or it has no page 1 with
// a usable box.
std::optional<PDFFirstPage> pdfFirstPage(const std::uint8_t* data, std::size_t size);

class PDFScanner;
// A handler pops its operands from the scanner, last first.
using PDFOperatorCallback = void (*)(PDFScanner& scanner, void* info);

class PDFOperatorTable {
public:
  void setCallback(const std::string& op, PDFOperatorCallback handler) { callbacks_[op] = handler; }
  // None for an operator without a registration.
  PDFOperatorCallback callback(const std::string& op) const
  {
    const auto it = callbacks_.find(op);
    return it == callbacks_.end() ? nullptr : it->second;
  }
  std::size_t size() const { return callbacks_.size(); }

private:
  std::map<std::string, PDFOperatorCallback, std::less<>> callbacks_;
};

// What scans may spend together, every scan that shares the limits (a
// form's scan shares its page's): operators, operands, the decoded bytes of
// content streams and time. The first limit reached ends every scan that
// shares them, and stays recorded.
struct PDFScanLimits {
  std::uint64_t operatorsLeft = 5000000;
  // Operands of every operator, and the elements of array operands.
  std::uint64_t operandsLeft = 50000000;
  // Operands waiting for their operator (no operator takes more than a
  // few dozen, and each is kept until its operator comes), and the
  // elements of one array operand (a line of spaced text in "TJ").
  std::size_t maxOperandRun = 1024;
  std::size_t maxArrayElements = 100000;
  std::uint64_t maxContentBytes = std::uint64_t{256} << 20;
  std::uint64_t contentBytesRead = 0;
  // When the scans must end; none: no end.
  std::optional<std::chrono::steady_clock::time_point> deadline;

  enum class Limit { None, Operators, Operands, OperandRun, ContentBytes, Time, Handler };
  // Which limit ended the scans. A handler that cannot go on sets Handler:
  // the scan ends after its operator.
  Limit reached = Limit::None;
};

enum class PDFScanResult { Finished, OverLimit, Unreadable };

class PDFScanner {
public:
  PDFScanner(PDFContentStream stream, const PDFOperatorTable& table, void* info);
  ~PDFScanner();
  PDFScanner(const PDFScanner&) = delete;
  PDFScanner& operator=(const PDFScanner&) = delete;

  // Runs the handler of each registered operator in order; the operands
  // of every operator are dropped after it, handled or not.
  PDFScanResult scan(PDFScanLimits& limits);

  // Each pop takes the last operand; nothing when there is none or it is
  // of another type (it is taken all the same).
  std::optional<double> popNumber();
  std::optional<long long> popInteger();
  std::optional<std::string> popName();
  std::optional<std::string> popString();
  std::optional<PDFObject> popArray();
  std::optional<PDFObject> popDictionary();
  std::optional<PDFObject> popObject();

  const PDFContentStream& contentStream() const { return stream_; }

  // Numbers are kept as they are: most operands are numbers.
  struct Operand {
    bool isNumber = false;
    double number = 0;
    PDFObject object;
  };

private:
  friend struct PDFScanCallbacks;
  std::optional<Operand> pop();

  PDFContentStream stream_;
  const PDFOperatorTable& table_;
  void* info_;
  std::vector<Operand> operands_;
};

}  // namespace platform
