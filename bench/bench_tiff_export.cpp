// TIFF export of a 10 × 10 inch area at 600 dpi (6,000 × 6,000 pixels, 36
// bands) of the 10,000-graphic scene, LZW, through PVTIFFWriter in RGB and in
// CMYK (four channel passes a band), beside plain cairo drawing the same
// bands into RGB images that libtiff writes directly (the yardstick; goals:
// RGB at most 1.3× its time, CMYK at most 3×). Each export's peak memory is
// measured in a child process (PeakRSS_MB, what it added to the resident
// size; the goal is at most 64 MB).
#include "BenchExportScene.h"
#include "BenchScene.h"
#include "BenchWindows.h"
#include "ChildPeakMemory.h"
#include "PlainCairo.h"

#include "io/export/PVTIFFWriter.h"

#include "canvas/view/PVGraphicView.h"

#include "model/PVDesign.h"

#include "platform/system/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <tiffio.h>


#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using TIFFScene = ExportCanvasScene;

constexpr int kGraphics = 10000;
constexpr int kResolution = 600;
const platform::Rect kArea{0, 0, 720, 720};
constexpr int kPixels = 6000;
constexpr int kBandRows = 168;

TIFFScene& tiffScene()
{
  static TIFFScene made{kGraphics};
  return made;
}

const std::string& tiffFolder()
{
  static const std::string path = makeBenchScratchFolder("bench-tiff");
  return path;
}

void exportTIFF(const platform::ColorSpacePtr& space, const std::string& path)
{
  PVTIFFWriter writer(*tiffScene().canvas, kArea, kResolution, true, true, true, false, path, space);
  if (!writer.writeTIFF())
    std::abort();
}

// --- plain cairo and libtiff ----------------------------------------------------

void plainGraphic(cairo_t* cr, const bench_scene::SceneGraphic& g)
{
  cairoPath(cr, g.path());
  if (g.hasFill()) {
    cairoSource(cr, bench_scene::deviceColor(g.fill));
    if (g.hasStroke())
      cairo_fill_preserve(cr);
    else
      cairo_fill(cr);
  }
  if (g.hasStroke()) {
    cairoSource(cr, bench_scene::deviceColor(g.stroke));
    cairo_set_line_width(cr, g.lineWidth);
    cairo_stroke(cr);
  }
}

void plainBands(const std::string& path)
{
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kPixels);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kPixels);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kBandRows);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(kPixels) * 3 * kBandRows);
  const double scale = kResolution / 72.0;
  for (int top = 0, strip = 0; top < kPixels; top += kBandRows, ++strip) {
    const int rows = std::min(kBandRows, kPixels - top);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPixels, rows);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // y up in points; the band's top row is `top` pixels below the area's top.
    cairo_translate(cr, 0, kPixels - top);
    cairo_scale(cr, scale, -scale);
    bench_scene::walkScene(kGraphics, [&](int, int, const bench_scene::SceneGraphic& g) { plainGraphic(cr, g); });
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < rows; ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      std::uint8_t* out = packed.data() + static_cast<std::size_t>(y) * kPixels * 3;
      for (int x = 0; x < kPixels; ++x, out += 3) {
        out[0] = static_cast<std::uint8_t>(in[x] >> 16);
        out[1] = static_cast<std::uint8_t>(in[x] >> 8);
        out[2] = static_cast<std::uint8_t>(in[x]);
      }
    }
    cairo_surface_destroy(surface);
    TIFFWriteEncodedStrip(tiff, static_cast<std::uint32_t>(strip), packed.data(),
                          static_cast<tmsize_t>(rows) * kPixels * 3);
  }
  TIFFClose(tiff);
}

// --- benchmarks -------------------------------------------------------------------

void BM_ExportTIFF_RGB(benchmark::State& state)
{
  tiffScene();
  const std::string path = tiffFolder() + "/rgb.tif";
  for (auto _ : state)
    exportTIFF(platform::ColorSpace::genericRGB(), path);
  state.counters["PeakRSS_MB"] = peakMegabytesOf([&] { exportTIFF(platform::ColorSpace::genericRGB(), path); });
}
BENCHMARK(BM_ExportTIFF_RGB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportTIFF_CMYK(benchmark::State& state)
{
  tiffScene();
  const std::string path = tiffFolder() + "/cmyk.tif";
  for (auto _ : state)
    exportTIFF(platform::ColorSpace::genericCMYK(), path);
  state.counters["PeakRSS_MB"] = peakMegabytesOf([&] { exportTIFF(platform::ColorSpace::genericCMYK(), path); });
}
BENCHMARK(BM_ExportTIFF_CMYK)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlainCairoBandsToLibtiff(benchmark::State& state)
{
  tiffScene();  // the same process state as the exports'
  const std::string path = tiffFolder() + "/plain.tif";
  for (auto _ : state)
    plainBands(path);
  state.counters["PeakRSS_MB"] = peakMegabytesOf([&] { plainBands(path); });
}
BENCHMARK(BM_PlainCairoBandsToLibtiff)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
