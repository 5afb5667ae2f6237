// What placed PDF pages cost the canvas: a shown window of 1200 × 900
// points over six placements of two PDF pages (one of 1,500 shapes and
// lines of text, one of text alone), each covering a good part of the
// view. A full display on 1, 2 and 4 threads, as at a new magnification
// (the pages drawn afresh, "fresh") and as a redraw at the same one
// (their kept drawings copied, "kept"); "of_one_thread" against the same
// display on one thread measured in the same run.
#include "BenchCanvasScene.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "model/PVDesignLayer.h"

#include "platform/drawing/KeptPDFPages.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/runtime/WorkerPool.h"

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
  static_cast<Bytes*>(closure)->insert(static_cast<Bytes*>(closure)->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A page of 400 × 300 points: `shapes` random filled and stroked shapes
// under `lines` lines of text.
Bytes pdfPage(int shapes, int lines)
{
  Bytes pdf;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &pdf, 400, 300);
  cairo_t* cr = cairo_create(surface);
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < shapes; ++i) {
    cairo_set_source_rgba(cr, unit(random), unit(random), unit(random), 0.5 + unit(random) / 2);
    cairo_move_to(cr, 400 * unit(random), 300 * unit(random));
    cairo_curve_to(cr, 400 * unit(random), 300 * unit(random), 400 * unit(random), 300 * unit(random),
                   400 * unit(random), 300 * unit(random));
    cairo_close_path(cr);
    if (i % 2)
      cairo_fill(cr);
    else
      cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 9);
  for (int line = 0; line < lines; ++line) {
    cairo_move_to(cr, 10, 14 + line * 11);
    cairo_show_text(cr, "The quick brown fox jumps over the lazy dog, 0123456789 times.");
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return pdf;
}

struct Scene {
  Scene()
  {
    const Bytes pages[] = {pdfPage(1500, 8), pdfPage(0, 26)};
    PVDesignLayer& layer = *canvas.design.graphicsLayer(0);
    for (int i = 0; i < 6; ++i) {
      const platform::Result<platform::Image> image = platform::imageWithPDFData(pages[i % 2]);
      auto picture = PVFullColorBitmapGraphic::withImage(*image);
      picture->setXform(platform::AffineTransform::translation(40 + (i % 3) * 380, 60 + (i / 3) * 420));
      picture->resetBounds();
      layer.addGraphic(picture);
    }
    canvas.canvas->display();
  }

  BenchCanvasScene canvas{0};
};

Scene& scene()
{
  static Scene made;
  return made;
}

double secondsOf(const std::function<void()>& work)
{
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A full display; `fresh` drops the kept drawings first, as a new
// magnification leaves none to copy.
double displaySeconds(bool fresh)
{
  if (fresh)
    platform::KeptPDFPages::forgetAll();
  return secondsOf([] { scene().canvas.canvas->display(); });
}

void BM_PlacedPDFFullDisplay(benchmark::State& state)
{
  const bool fresh = state.range(1) != 0;
  double oneThread = std::numeric_limits<double>::infinity();
  {
    const platform::ScopedWorkerThreads pool(1);
    for (int i = 0; i < 3; ++i)
      oneThread = std::min(oneThread, displaySeconds(fresh));
  }
  const auto threads = static_cast<int>(state.range(0));
  const platform::ScopedWorkerThreads pool(threads);
  double total = 0;
  for (auto _ : state)
    total += displaySeconds(fresh);
  state.SetLabel(fresh ? "fresh" : "kept");
  state.counters["threads"] = threads;
  state.counters["of_one_thread"] = total / static_cast<double>(state.iterations()) / oneThread;
  state.counters["kept_drawings"] = static_cast<double>(platform::KeptPDFPages::keptCount());
}
BENCHMARK(BM_PlacedPDFFullDisplay)
    ->ArgsProduct({{1, 2, 4}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
