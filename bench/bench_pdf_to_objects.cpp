// Turning a PDF page into graphics: a generated page of 10,000 and of
// 100,000 operators (paths, fills, strokes, clips, colour changes, q/Q)
// converted by the reader, beside qpdf's content parser scanning the same
// page with callbacks that do nothing. The conversion should cost at most
// 5 times the bare scan, and the larger page about 10 times the smaller.
//
// Text and shadings: a page of 2,000 text runs read through a ToUnicode
// map, beside laying out the same strings at the same sizes with the text
// layout directly (target: at most 1.5 times; the two are also timed in
// turn in one run); a page of 5,000 "sh" of stitched functions, beside the
// bare scan of it (at most 5 times).
//
// Pages that ask for a product of limits each page keeps alone: 5,000
// fills each selecting a 187 kB ICC profile, beside the same fills with
// the space selected once (the profile is read once: about the same time);
// a clip of 10,000 elements followed by 20,000 fills, and a million names
// without an operator, each of which stops with its reason (`stopped` 1)
// well within the conversion's minute and memory.
#include "ThreadClock.h"

#include "io/pdf/PVPDFReader.h"

#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "graphics/text/PVFileReadTextSystem.h"

#include "platform/color/ColorProfile.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/LayoutManager.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One block is 23 operators.
constexpr int kOperatorsPerBlock = 23;

std::string pageContent(int operators)
{
  std::string content;
  char block[512];
  for (int i = 0; i < operators / kOperatorsPerBlock; ++i) {
    const int x = i % 180;
    const int y = (i / 180) % 180;
    std::snprintf(block, sizeof block,
                  "q 0.%d 0.2 0.4 rg 0 0 1 RG 1.5 w %d %d m %d %d l %d %d l h f\n"
                  "%d %d 10 10 re W n %d %d m %d %d %d %d %d %d c S\n"
                  "0.5 g %d %d m %d %d l B 1 0 0 1 1 1 cm %d %d 4 4 re f Q\n",
                  i % 10, x, y, x + 8, y, x + 4, y + 8, x, y, x, y, x + 2, y + 6, x + 6, y + 6, x + 8, y, x, y,
                  x + 5, y + 5, x, y);
    content += block;
  }
  return content;
}

std::vector<std::uint8_t> pagePDF(const std::string& content, const std::string& resources = "<< >>",
                                  const std::vector<std::string>& objects = {})
{
  std::vector<std::string> bodies{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources + " /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  bodies.insert(bodies.end(), objects.begin(), objects.end());
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return {out.begin(), out.end()};
}

std::vector<std::uint8_t> pagePDF(int operators) { return pagePDF(pageContent(operators)); }

// --- Text runs ---------------------------------------------------------------------

constexpr int kTextRuns = 2000;

std::string textRunString(int i) { return "Run " + std::to_string(i) + " of text"; }
double textRunSize(int i) { return 6 + i % 7; }

std::string utf16Hex(const std::string& ascii)
{
  std::string hex;
  char digits[8];
  for (char ch : ascii) {
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned char>(ch));
    hex += digits;
  }
  return hex;
}

std::vector<std::uint8_t> textPagePDF()
{
  std::string content = "BT\n";
  char line[256];
  for (int i = 0; i < kTextRuns; ++i) {
    std::snprintf(line, sizeof line, "/F1 %g Tf 1 0 0 1 %d %d Tm <%s> Tj\n", textRunSize(i), i % 150,
                  (i / 150) * 14 % 190, utf16Hex(textRunString(i)).c_str());
    content += line;
  }
  content += "ET\n";
  const std::string map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                          "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                          "1 beginbfrange <0020> <007E> <0020> endbfrange\nendcmap\n";
  return pagePDF(content, "<< /Font << /F1 5 0 R >> >>",
                 {"<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H /ToUnicode 6 0 R >>",
                  "<< /Length " + std::to_string(map.size()) + " >>\nstream\n" + map + "\nendstream"});
}

// --- Shadings ----------------------------------------------------------------------

constexpr int kShadings = 5000;

std::vector<std::uint8_t> shadingPagePDF()
{
  std::string content;
  for (int i = 0; i < kShadings; ++i)
    content += "q " + std::to_string(i % 180) + " 0 10 10 re W n /Sh0 sh Q\n";
  return pagePDF(content, "<< /Shading << /Sh0 5 0 R >> >>",
                 {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Function << /FunctionType 3"
                  " /Domain [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1 >>"
                  " << /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 1 0] /N 2 >>] /Bounds [0.4]"
                  " /Encode [0 1 1 0] >> >>"});
}

class NoCallbacks : public QPDFObjectHandle::ParserCallbacks {
public:
  void handleObject(QPDFObjectHandle) override {}
  void handleEOF() override {}
};

void convertPage(benchmark::State& state, const std::vector<std::uint8_t>& pdf)
{
  // Untimed: the first conversion builds the font catalogue, which the
  // laying-out yardstick finds built.
  PVPDFReader(platform::ColorSpace::genericRGB(), nullptr).parsePDFToPellmark(pdf);
  for (auto _ : state) {
    PVPDFReader reader(platform::ColorSpace::genericRGB(), nullptr);
    benchmark::DoNotOptimize(reader.parsePDFToPellmark(pdf));
  }
}

void BM_ConvertPage(benchmark::State& state)
{
  convertPage(state, pagePDF(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConvertPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void bareQpdfScan(benchmark::State& state, const std::vector<std::uint8_t>& pdf)
{
  for (auto _ : state) {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processMemoryFile("bench", reinterpret_cast<const char*>(pdf.data()), pdf.size());
    NoCallbacks callbacks;
    QPDFPageDocumentHelper(document).getAllPages().front().parseContents(&callbacks);
  }
}

void BM_BareQpdfScan(benchmark::State& state)
{
  bareQpdfScan(state, pagePDF(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareQpdfScan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ConvertTextPage(benchmark::State& state)
{
  convertPage(state, textPagePDF());
  state.SetItemsProcessed(state.iterations() * kTextRuns);
}
BENCHMARK(BM_ConvertTextPage)->Unit(benchmark::kMillisecond);

std::vector<platform::AttributedString> textRunStrings()
{
  std::vector<platform::AttributedString> strings;
  for (int i = 0; i < kTextRuns; ++i) {
    platform::TextAttributes attributes;
    attributes.font = platform::Font::named("DejaVuSans", textRunSize(i));
    attributes.kern = 0;
    strings.emplace_back(textRunString(i), attributes);
  }
  return strings;
}

void layOut(const std::vector<platform::AttributedString>& strings)
{
  PVFileReadTextSystem& system = PVTextGroupGraphic::fileReadTextSystem();
  for (const platform::AttributedString& string : strings) {
    system.textStorage().setAttributedString(string);
    benchmark::DoNotOptimize(system.layoutManager().numberOfGlyphs());
  }
}

// The yardstick: the same strings at the same sizes laid out by the text
// system that text groups use.
void BM_LayOutTextRunsDirectly(benchmark::State& state)
{
  const std::vector<platform::AttributedString> strings = textRunStrings();
  for (auto _ : state)
    layOut(strings);
  state.SetItemsProcessed(state.iterations() * kTextRuns);
}
BENCHMARK(BM_LayOutTextRunsDirectly)->Unit(benchmark::kMillisecond);

// The two in turn: each iteration converts the page and then lays out its
// strings, each on the thread's clock, so that a shared machine's load falls
// on both sides of a pair alike. `ratio` is the median of the pairs' ratios
// (the target is at most 1.5), `ratio_low` and `ratio_high` their range.
void BM_ConvertTextPageBesideLayingOut(benchmark::State& state)
{
  const std::vector<std::uint8_t> pdf = textPagePDF();
  const std::vector<platform::AttributedString> strings = textRunStrings();
  // Untimed: the font catalogue and the text system are built.
  PVPDFReader(platform::ColorSpace::genericRGB(), nullptr).parsePDFToPellmark(pdf);
  layOut(strings);
  std::vector<double> ratios;
  for (auto _ : state) {
    const double start = threadSeconds();
    {
      PVPDFReader reader(platform::ColorSpace::genericRGB(), nullptr);
      benchmark::DoNotOptimize(reader.parsePDFToPellmark(pdf));
    }
    const double converted = threadSeconds();
    layOut(strings);
    ratios.push_back((converted - start) / (threadSeconds() - converted));
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["ratio_low"] = ratios.front();
  state.counters["ratio_high"] = ratios.back();
}
BENCHMARK(BM_ConvertTextPageBesideLayingOut)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ConvertShadingPage(benchmark::State& state)
{
  convertPage(state, shadingPagePDF());
  state.SetItemsProcessed(state.iterations() * kShadings);
}
BENCHMARK(BM_ConvertShadingPage)->Unit(benchmark::kMillisecond);

void BM_BareQpdfScanOfShadingPage(benchmark::State& state)
{
  bareQpdfScan(state, shadingPagePDF());
  state.SetItemsProcessed(state.iterations() * kShadings);
}
BENCHMARK(BM_BareQpdfScanOfShadingPage)->Unit(benchmark::kMillisecond);

// --- Pages past their bounds --------------------------------------------------------

constexpr int kProfileFills = 5000;

std::vector<std::uint8_t> profileFillsPDF(bool selectEachTime)
{
  std::vector<std::uint8_t> profile = platform::ColorProfile::builtInSRGBData();
  profile.resize(187 * 1024);
  const std::string profileText(profile.begin(), profile.end());
  std::string content = selectEachTime ? "" : "/CS0 cs\n";
  for (int i = 0; i < kProfileFills; ++i)
    content +=
        std::string(selectEachTime ? "/CS0 cs " : "") + "0.2 0.4 0.6 sc " + std::to_string(i % 180) + " 10 8 8 re f\n";
  return pagePDF(
      content, "<< /ColorSpace << /CS0 [/ICCBased 5 0 R] >> >>",
      {"<< /N 3 /Length " + std::to_string(profileText.size()) + " >>\nstream\n" + profileText + "\nendstream"});
}

void BM_ConvertFillsSelectingAProfile(benchmark::State& state)
{
  convertPage(state, profileFillsPDF(state.range(0) != 0));
  state.SetItemsProcessed(state.iterations() * kProfileFills);
}
BENCHMARK(BM_ConvertFillsSelectingAProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void convertPastItsBounds(benchmark::State& state, const std::vector<std::uint8_t>& pdf)
{
  bool stopped = false;
  for (auto _ : state) {
    PVPDFReader reader(platform::ColorSpace::genericRGB(), nullptr);
    stopped = !reader.parsePDFToPellmark(pdf) && !reader.readContext().stopReasons().empty();
  }
  state.counters["stopped"] = stopped ? 1 : 0;
}

void BM_ConvertAClipCopiedIntoEveryFill(benchmark::State& state)
{
  std::string content = "10 10 m\n";
  for (int i = 1; i < 10000; ++i)
    content += std::to_string(10 + i % 90) + " " + std::to_string(10 + (i * 7) % 90) + " l\n";
  content += "W n\n";
  for (int i = 0; i < 20000; ++i)
    content += "20 20 5 5 re f\n";
  convertPastItsBounds(state, pagePDF(content));
}
BENCHMARK(BM_ConvertAClipCopiedIntoEveryFill)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConvertAMillionNamesWithoutAnOperator(benchmark::State& state)
{
  std::string content;
  for (int i = 0; i < 1000000; ++i)
    content += "/a ";
  convertPastItsBounds(state, pagePDF(content));
}
BENCHMARK(BM_ConvertAMillionNamesWithoutAnOperator)->Unit(benchmark::kMillisecond);

}  // namespace
