// What reading a picture file costs: each decoder on a 1024 × 1024 picture
// made in memory (the sizes are checked before any pixel is taken, so this
// is the honest path), and opening and drawing a placed PDF page, whose
// drawing is tried under limits in a child process before it is first drawn.
#include "support/ImageFixtures.h"

#include "platform/drawing/ImageContext.h"
#include "platform/images/ImageDecoder.h"
#include "platform/pdf/PDFDocument.h"

#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using imagefixtures::Bytes;

constexpr int kSide = 1024;

// A pattern that compresses like a photograph would not, but is not flat.
Bytes samples(int width, int height, int components)
{
  Bytes out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(components));
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < out.size(); ++i) {
    state = state * 1103515245u + 12345u;
    out[i] = static_cast<std::uint8_t>((i / static_cast<std::size_t>(components)) % 251 + (state >> 28));
  }
  return out;
}

void decode(benchmark::State& state, const Bytes& file)
{
  for (auto _ : state) {
    platform::ImageDecodeResult result = platform::decodeImageData(file);
    if (!result)
      state.SkipWithError(result.error().c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_DecodePNG(benchmark::State& state)
{
  const bool alpha = state.range(0) != 0;
  imagefixtures::PNGDescription png{kSide, kSide, alpha ? 6 : 2, 8, samples(kSide, kSide, alpha ? 4 : 3)};
  decode(state, imagefixtures::writePNG(png));
}
BENCHMARK(BM_DecodePNG)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeJPEG(benchmark::State& state)
{
  const int components = static_cast<int>(state.range(0));
  decode(state, imagefixtures::writeJPEG({kSide, kSide, components, samples(kSide, kSide, components)}));
}
BENCHMARK(BM_DecodeJPEG)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_DecodeTIFF(benchmark::State& state)
{
  imagefixtures::TIFFLayout tiff;
  tiff.width = tiff.height = kSide;
  tiff.separatePlanes = state.range(0) != 0;
  tiff.samples = samples(kSide, kSide, 3);
  decode(state, imagefixtures::writeTIFF(tiff));
}
BENCHMARK(BM_DecodeTIFF)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeGIF(benchmark::State& state)
{
  imagefixtures::GIFSpec gif;
  gif.screenWidth = gif.width = kSide;
  gif.screenHeight = gif.height = kSide;
  gif.palette = samples(256, 1, 3);
  gif.indexes = samples(kSide, kSide, 1);
  decode(state, imagefixtures::writeGIF(gif));
}
BENCHMARK(BM_DecodeGIF)->Unit(benchmark::kMillisecond);

void BM_DecodeBMP(benchmark::State& state)
{
  decode(state, imagefixtures::writeBMP(kSide, kSide, samples(kSide, kSide, 3), 2835));
}
BENCHMARK(BM_DecodeBMP)->Unit(benchmark::kMillisecond);

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length)
{
  auto* out = static_cast<Bytes*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A page of a few hundred filled and stroked shapes and some text.
Bytes honestPDF()
{
  Bytes out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &out, 400, 300);
  cairo_t* cr = cairo_create(surface);
  for (int i = 0; i < 300; ++i) {
    cairo_set_source_rgb(cr, (i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0);
    cairo_arc(cr, (i * 37) % 400, (i * 53) % 300, 5 + i % 20, 0, 6.28);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, 20, 150);
  cairo_set_font_size(cr, 24);
  cairo_show_text(cr, "A placed page of honest drawing");
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return out;
}

// Opening a placed page and drawing it once, as a document read does.
void BM_OpenAndDrawPlacedPDF(benchmark::State& state)
{
  const Bytes pdf = honestPDF();
  std::unique_ptr<platform::ImageContext> image = platform::ImageContext::create({400, 300}, 1);
  for (auto _ : state) {
    platform::PDFDocumentRef document = platform::PDFDocument::fromData(pdf).valueOr(nullptr);
    image->drawPDFPage(*document, 0, platform::Rect(0, 0, 400, 300));
  }
}
BENCHMARK(BM_OpenAndDrawPlacedPDF)->Unit(benchmark::kMillisecond);

// Opening and drawing a placed page never seen before: each turn the data
// differs by a comment after its end, so no answer of an earlier trial of
// its drawing is reused.
void BM_OpenAndDrawNewPlacedPDF(benchmark::State& state)
{
  const Bytes pdf = honestPDF();
  std::unique_ptr<platform::ImageContext> image = platform::ImageContext::create({400, 300}, 1);
  std::uint64_t turn = 0;
  for (auto _ : state) {
    Bytes data = pdf;
    std::string comment(1, '%');
    comment += std::to_string(++turn);
    comment += '\n';
    data.insert(data.end(), comment.begin(), comment.end());
    platform::PDFDocumentRef document = platform::PDFDocument::fromData(std::move(data)).valueOr(nullptr);
    image->drawPDFPage(*document, 0, platform::Rect(0, 0, 400, 300));
  }
}
BENCHMARK(BM_OpenAndDrawNewPlacedPDF)->Unit(benchmark::kMillisecond);

// Drawing a page that is already open, as every redraw does.
void BM_RedrawPlacedPDF(benchmark::State& state)
{
  const platform::PDFDocumentRef document = platform::PDFDocument::fromData(honestPDF()).valueOr(nullptr);
  std::unique_ptr<platform::ImageContext> image = platform::ImageContext::create({400, 300}, 1);
  for (auto _ : state)
    image->drawPDFPage(*document, 0, platform::Rect(0, 0, 400, 300));
}
BENCHMARK(BM_RedrawPlacedPDF)->Unit(benchmark::kMillisecond);

}  // namespace
