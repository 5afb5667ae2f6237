// The content-stream scanner: the operands each handler pops, for content
// read token by token and for the constructs left to qpdf's parser
// (dictionaries, general arrays, inline images), alone and mixed, and the
// operator budget.

#include "support/PDFFixtures.h"

#include "platform/pdf/PDFContentScanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A one-page PDF whose page has `content` as its only content stream.
Bytes onePagePDF(const std::string& content)
{
  // The page refers to its content as object 4, so the order of this list matters. The length
  // counts the content alone, without the line breaks around it: "1 w" gives 3.
  return pdffixtures::pdfOfObjects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  });
}

// A missing operand becomes "?" rather than 0, so a failed pop can't pass for a real zero. The %g
// format drops needless digits, which is why the expected lines show "+3." as 3 and "-.5" as -0.5.
std::string numberText(std::optional<double> n)
{
  if (!n)
    return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%g", *n);
  return text;
}

// An array's items as the handlers read them: numbers, (strings) and ? for
// anything else.
std::string arrayText(const std::optional<PDFObject>& array)
{
  if (!array)
    return "?";
  std::string text = "[";
  for (std::size_t i = 0; i < array->count(); ++i) {
    // A nested array is neither number nor string, so "[[1] 2]" is written as "[? 2]".
    const PDFObject item = array->at(i);
    if (i > 0)
      text += " ";
    if (item.isNumber())
      text += numberText(item.number());
    else if (std::optional<std::string> s = item.string())
      text += "(" + *s + ")";
    else
      text += "?";
  }
  return text + "]";
}

// Each handler pops the operands its operator takes, last first, and
// writes them in content order.
struct Trace {
  std::vector<std::string> lines;
};

// The cast is unchecked: info must be the Trace that scan() hands to the scanner.
Trace& traceOf(void* info) { return *static_cast<Trace*>(info); }

void numbers(PDFScanner& scanner, void* info, const char* op, int count)
{
  std::vector<std::string> popped;
  // Operands come off the stack last first, so each is put at the front. For "1 0 0 1 10.5 -2 cm"
  // the first pop yields -2, which the five later ones push to the end. Popping more than the
  // content gave adds "?" entries at the front.
  for (int i = 0; i < count; ++i)
    popped.insert(popped.begin(), numberText(scanner.popNumber()));
  std::string line = op;
  for (const std::string& n : popped)
    line += " " + n;
  traceOf(info).lines.push_back(line);
}

// Built on first use and shared by all scans. The handlers capture nothing and reach the current
// scan's lines through info, so one scan leaves nothing behind for the next.
const PDFOperatorTable& tracingTable()
{
  static const PDFOperatorTable table = [] {
    PDFOperatorTable t;
    t.setCallback("w", [](PDFScanner& s, void* info) { numbers(s, info, "w", 1); });
    t.setCallback("cm", [](PDFScanner& s, void* info) { numbers(s, info, "cm", 6); });
    t.setCallback("Tf", [](PDFScanner& s, void* info) {
      // The size is on top of the stack and is popped in a statement of its own. Inside the
      // expression below, C++ would not fix which of the two pops runs first.
      const std::string size = numberText(s.popNumber());
      traceOf(info).lines.push_back("Tf " + s.popName().value_or("?") + " " + size);
    });
    t.setCallback("Tj", [](PDFScanner& s, void* info) {
      traceOf(info).lines.push_back("Tj (" + s.popString().value_or("?") + ")");
    });
    t.setCallback("TJ", [](PDFScanner& s, void* info) { traceOf(info).lines.push_back("TJ " + arrayText(s.popArray())); });
    t.setCallback("d", [](PDFScanner& s, void* info) {
      // As with Tf, the last operand is popped before the line is put together: the phase first,
      // then the dash array beneath it.
      const std::string phase = numberText(s.popNumber());
      traceOf(info).lines.push_back("d " + arrayText(s.popArray()) + " " + phase);
    });
    t.setCallback("BDC", [](PDFScanner& s, void* info) {
      // The properties lie above the tag name, so they have to go first. Without a dictionary the
      // number is traced as "?".
      const std::optional<PDFObject> properties = s.popDictionary();
      const std::string mcid = properties ? numberText(properties->get("MCID").number()) : "?";
      traceOf(info).lines.push_back("BDC " + s.popName().value_or("?") + " " + mcid);
    });
    t.setCallback("EMC", [](PDFScanner&, void* info) { traceOf(info).lines.push_back("EMC"); });
    t.setCallback("BI", [](PDFScanner&, void* info) { traceOf(info).lines.push_back("BI"); });
    t.setCallback("EI", [](PDFScanner&, void* info) { traceOf(info).lines.push_back("EI"); });
    return t;
  }();
  return table;
}

struct Scanned {
  PDFScanResult result;
  std::vector<std::string> lines;
};

// The default budget is far above what the short test contents use, so a scan ends for another
// reason unless a test passes its own limit.
Scanned scan(const std::string& content, std::uint64_t operatorsLeft = 5000000)
{
  // The page is opened from a raw pointer into this buffer, which therefore stays in scope until
  // the scan is over.
  const Bytes pdf = onePagePDF(content);
  std::optional<PDFFirstPage> page = pdfFirstPage(pdf.data(), pdf.size());
  // An unopened page gives Unreadable with no lines. Tests that expect Unreadable also expect a
  // line from before the bad token, which tells the two apart.
  if (!page)
    return {PDFScanResult::Unreadable, {}};
  Trace trace;
  PDFScanner scanner(page->contents, tracingTable(), &trace);
  PDFScanLimits limits;
  limits.operatorsLeft = operatorsLeft;
  const PDFScanResult result = scanner.scan(limits);
  // The lines are returned whatever the result, so callers can see which handlers ran before a
  // scan stopped early.
  return {result, trace.lines};
}

using Lines = std::vector<std::string>;

TEST(PDFContentScannerTest, HandlersPopTheOperandsTheContentGave)
{
  struct Case {
    const char* what;
    std::string content;
    Lines expected;
  };
  // Several cases put a simple operator after a dictionary, array or inline image, to show that
  // reading resumes at the right place. In the image case "(x) Tj 9 w" lies between ID and EI, so
  // it must leave no Tj or w line, and the next number traced is 7.
  const Case cases[] = {
      {"numbers, names and strings",
       "1 0 0 1 10.5 -2 cm /F1 12 Tf (Hi) Tj <4142> Tj (a\\(b\\)) Tj -.5 w +3. w",
       {"cm 1 0 0 1 10.5 -2", "Tf F1 12", "Tj (Hi)", "Tj (AB)", "Tj (a(b))", "w -0.5", "w 3"}},
      {"unhandled operators drop their operands", "1 2 3 xx 4 w", {"w 4"}},
      {"an array of numbers and strings", "[(A) -250 (B) 1.5] TJ 2 w", {"TJ [(A) -250 (B) 1.5]", "w 2"}},
      {"an array with a name, then simple content", "[3 /X] 0 d 5 w [(C)] TJ", {"d [3 ?] 0", "w 5", "TJ [(C)]"}},
      {"a nested array", "[[1] 2] TJ 6 w", {"TJ [? 2]", "w 6"}},
      {"a dictionary after a name read before it", "/Span << /MCID 7 >> BDC 2 w EMC",
       {"BDC Span 7", "w 2", "EMC"}},
      {"an inline image whose data looks like content", "BI /W 2 /H 1 /BPC 8 /CS /G ID (x) Tj 9 w\nEI 7 w",
       {"BI", "EI", "w 7"}},
      {"booleans and null", "true null 4 w", {"w 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Scanned scanned = scan(c.content);
    EXPECT_EQ(scanned.result, PDFScanResult::Finished);
    EXPECT_EQ(scanned.lines, c.expected);
  }
}

TEST(PDFContentScannerTest, TheOperatorBudgetEndsTheScanWhereverTheContentIsRead)
{
  struct Case {
    const char* what;
    std::string content;
    Lines expected;
  };
  // With a budget of 2, the third operator must not reach its handler. In the second case BDC uses
  // one and "2 w" the other, so operators count the same on either side of a dictionary.
  const Case cases[] = {
      {"tokens only", "1 w 2 w 3 w", {"w 1", "w 2"}},
      {"after a dictionary", "/Span << /MCID 1 >> BDC 2 w 3 w", {"BDC Span 1", "w 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Scanned scanned = scan(c.content, 2);
    EXPECT_EQ(scanned.result, PDFScanResult::OverLimit);
    EXPECT_EQ(scanned.lines, c.expected);
  }
}

// Stray closers and words that only look like numbers are skipped as
// qpdf's parser skips them; a whole number beyond 64 bits makes the content
// unreadable.
TEST(PDFContentScannerTest, MalformedTokens)
{
  struct Case {
    const char* content;
    PDFScanResult result;
    Lines expected;
  };
  // "1e5" and "1.2.3" supply no number, so the w after them finds nothing to pop and traces "?",
  // and the scan goes on. The twenty-digit number exceeds the 64-bit maximum of about 9.2e18 and
  // ends the scan, alone or inside an array: "w 2" is kept, but neither the operator after it nor
  // "1 w" runs.
  const Case cases[] = {
      {"1e5 w 1 w", PDFScanResult::Finished, {"w ?", "w 1"}},
      {"1.2.3 w 1 w", PDFScanResult::Finished, {"w ?", "w 1"}},
      {") 1 w", PDFScanResult::Finished, {"w 1"}},
      {"] 1 w", PDFScanResult::Finished, {"w 1"}},
      {"{ 1 w", PDFScanResult::Finished, {"w 1"}},
      {"2 w 99999999999999999999 w 1 w", PDFScanResult::Unreadable, {"w 2"}},
      {"2 w [99999999999999999999] TJ 1 w", PDFScanResult::Unreadable, {"w 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const Scanned scanned = scan(c.content);
    EXPECT_EQ(scanned.result, c.result);
    EXPECT_EQ(scanned.lines, c.expected);
  }
}

}  // namespace
