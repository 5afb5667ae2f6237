// Turning a PDF page into graphics: a generated page of 10,000 and of
// 100,000 operators (paths, fills, strokes, clips, colour changes, q/Q)
// converted by the reader, beside qpdf's content parser scanning the same
// page with callbacks that do nothing. The conversion should cost at most
// 5 times the bare scan, and the larger page about 10 times the smaller.
#include "io/pdf/PVPDFReader.h"

#include "graphics/kinds/PVGroupGraphic.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <benchmark/benchmark.h>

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

std::vector<std::uint8_t> pagePDF(int operators)
{
  const std::string content = pageContent(operators);
  std::vector<std::string> bodies{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 5\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return {out.begin(), out.end()};
}

class NoCallbacks : public QPDFObjectHandle::ParserCallbacks {
public:
  void handleObject(QPDFObjectHandle) override {}
  void handleEOF() override {}
};

void BM_ConvertPage(benchmark::State& state)
{
  const std::vector<std::uint8_t> pdf = pagePDF(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    PVPDFReader reader(platform::ColorSpace::genericRGB(), nullptr);
    benchmark::DoNotOptimize(reader.parsePDFToPellmark(pdf));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConvertPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BareQpdfScan(benchmark::State& state)
{
  const std::vector<std::uint8_t> pdf = pagePDF(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processMemoryFile("bench", reinterpret_cast<const char*>(pdf.data()), pdf.size());
    NoCallbacks callbacks;
    QPDFPageDocumentHelper(document).getAllPages().front().parseContents(&callbacks);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareQpdfScan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
