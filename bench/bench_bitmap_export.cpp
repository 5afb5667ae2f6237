// One-bitmap export of the 10,000-graphic scene through PVBitmapWriter,
// each beside its yardstick in the same run:
// - PNG of an A4 area at 300 dpi (2,480 × 3,508 pixels) beside plain cairo
//   drawing the same scene into an image surface and writing it with
//   cairo_surface_write_to_png (goal: at most 1.3× its time);
// - a CMYK JPEG of the same area beside the RGB JPEG (goal: at most 3×, the
//   four channel passes);
// - a GIF of a 2,000 × 2,000 render beside plain cairo drawing the same
//   pixels that libimagequant and giflib then write alone (goal: at most 1.2×).
#include "BenchExportScene.h"
#include "BenchScene.h"
#include "BenchWindows.h"
#include "PlainCairoScene.h"

#include "io/export/PVBitmapWriter.h"

#include "canvas/view/PVGraphicView.h"

#include "model/PVDesign.h"

#include "platform/system/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <gif_lib.h>
#include <libimagequant.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using BitmapScene = ExportCanvasScene;

// Both sides of each comparison draw this many graphics: the canvas scene and the plain cairo walk
// share the constant, so their times stay comparable when it changes.
constexpr int kGraphics = 10000;
constexpr int kA4Resolution = 300;
const platform::Rect kA4Area{0, 0, 595, 842};
constexpr int kGIFResolution = 300;
// 480 points × 300 / 72 gives exactly 2,000 pixels, so nothing is rounded here, unlike the A4
// width of 595 points, which gives 2,479.17.
const platform::Rect kGIFArea{0, 0, 480, 480};  // 2,000 pixels a side at 300 dpi

// Built on the first call and shared by every benchmark in the file. Each benchmark calls this
// before its timing loop, so building the scene is never part of a measured time.
BitmapScene& bitmapScene()
{
  static BitmapScene made{kGraphics};
  return made;
}

const std::string& bitmapFolder()
{
  static const std::string path = makeBenchScratchFolder("bench-bitmap");
  return path;
}

// Aborts when the writer reports failure, so that a failed export can't pass for a fast one.
void exportBitmap(std::uint64_t type, const platform::Rect& area, int resolution,
                  const platform::ColorSpacePtr& space, const std::string& path)
{
  PVBitmapWriter writer(*bitmapScene().canvas, type, area, resolution, 0.75, false, false, true, true, false, path,
                        space);
  if (!writer.writeBitmap())
    std::abort();
}

// --- plain cairo, libimagequant and giflib -----------------------------------------

// The scene drawn over white into an RGB image of the area at the resolution.
cairo_surface_t* plainRender(const platform::Rect& area, int resolution)
{
  const double scale = resolution / 72.0;
  // Adding 0.5 before the cast rounds to the nearest pixel: in plainRender an A4 height of 842
  // points gives 3,508.33 and becomes 3,508.
  const int width = static_cast<int>(area.width() * scale + 0.5);
  const int height = static_cast<int>(area.height() * scale + 0.5);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  // A new image surface starts out zeroed, which is black in this format, so the white has to be
  // painted before the scene.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Cairo applies the latest transform to coordinates first, so points are scaled and flipped,
  // then moved down by the pixel height. For the GIF area y = 0 lands at 2,000, the bottom edge,
  // and y = 480 at 0, the top.
  cairo_translate(cr, 0, height);  // y up in points
  cairo_scale(cr, scale, -scale);
  bench_scene::walkScene(kGraphics, [&](int, int, const bench_scene::SceneGraphic& g) { cairoSceneGraphic(cr, g); });
  cairo_destroy(cr);
  // Finishes pending drawing before plainGIF reads the pixel memory directly. The caller owns the
  // returned surface and must destroy it.
  cairo_surface_flush(surface);
  return surface;
}

void plainPNG(const std::string& path)
{
  cairo_surface_t* surface = plainRender(kA4Area, kA4Resolution);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

// Output callback for giflib, which compares the returned count with the length it asked for.
// UserData is the FILE handed to EGifOpen.
int writePlainGIFBytes(GifFileType* gif, const GifByteType* data, int length)
{
  std::fwrite(data, 1, static_cast<std::size_t>(length), static_cast<FILE*>(gif->UserData));
  return length;
}

void plainGIF(const std::string& path)
{
  cairo_surface_t* surface = plainRender(kGIFArea, kGIFResolution);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    // Rows are found by cairo's stride, which may be wider than the pixels. Each pixel is a
    // native-endian 32-bit value, so shifts pick the channels whatever the byte order: 0x336699
    // gives 51, 102, 153.
    const auto* in = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    for (int x = 0; x < width; ++x, out += 4) {
      out[0] = static_cast<std::uint8_t>(in[x] >> 16);
      out[1] = static_cast<std::uint8_t>(in[x] >> 8);
      out[2] = static_cast<std::uint8_t>(in[x]);
      // The top byte of an RGB24 pixel is undefined, so opacity is set here, not copied.
      out[3] = 255;
    }
  }
  cairo_surface_destroy(surface);

  liq_attr* attr = liq_attr_create();
  liq_set_max_colors(attr, 255);
  // The image refers to the rgba buffer without copying it, so the vector must outlive the image.
  liq_image* image = liq_image_create_rgba(attr, rgba.data(), width, height, 0);
  liq_result* result = nullptr;
  if (liq_image_quantize(image, attr, &result) != LIQ_OK)
    std::abort();
  liq_set_dithering_level(result, 1.0f);
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  liq_write_remapped_image(result, image, indexes.data(), indexes.size());
  // Read after remapping, which may still adjust the colours. The palette belongs to the result,
  // so its entries are copied before the result is destroyed.
  const liq_palette* palette = liq_get_palette(result);
  // A GIF colour table's size must be a power of two; entries past the quantized palette are
  // filled with black and no pixel refers to them.
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  for (int i = 0; i < 256; ++i) {
    const bool used = static_cast<unsigned>(i) < palette->count;
    map->Colors[i] = used ? GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b}
                          : GifColorType{0, 0, 0};
  }
  liq_result_destroy(result);
  liq_image_destroy(image);
  liq_attr_destroy(attr);

  FILE* file = std::fopen(path.c_str(), "wb");
  int error = 0;
  GifFileType* gif = EGifOpen(file, writePlainGIFBytes, &error);
  // giflib copies the map, so ours is still to be freed below. The image descriptor passes no map
  // of its own and uses this global one.
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  for (int y = 0; y < height; ++y)
    EGifPutLine(gif, indexes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width);
  // Writes the trailer through the callback, so the FILE must stay open until this returns; giflib
  // doesn't close it.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  std::fclose(file);
}

// --- benchmarks -------------------------------------------------------------------

void BM_ExportPNG_A4(benchmark::State& state)
{
  bitmapScene();
  for (auto _ : state)
    exportBitmap(PVBitmapWriter::kPNG, kA4Area, kA4Resolution, platform::ColorSpace::genericRGB(),
                 bitmapFolder() + "/a4.png");
}
BENCHMARK(BM_ExportPNG_A4)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlainCairoToPNG_A4(benchmark::State& state)
{
  bitmapScene();  // the same process state as the exports'
  for (auto _ : state)
    plainPNG(bitmapFolder() + "/plain.png");
}
BENCHMARK(BM_PlainCairoToPNG_A4)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportJPEG_RGB_A4(benchmark::State& state)
{
  bitmapScene();
  for (auto _ : state)
    exportBitmap(PVBitmapWriter::kJPEG, kA4Area, kA4Resolution, platform::ColorSpace::genericRGB(),
                 bitmapFolder() + "/rgb.jpg");
}
BENCHMARK(BM_ExportJPEG_RGB_A4)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportJPEG_CMYK_A4(benchmark::State& state)
{
  bitmapScene();
  for (auto _ : state)
    exportBitmap(PVBitmapWriter::kJPEG, kA4Area, kA4Resolution, platform::ColorSpace::genericCMYK(),
                 bitmapFolder() + "/cmyk.jpg");
}
BENCHMARK(BM_ExportJPEG_CMYK_A4)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportGIF_2000(benchmark::State& state)
{
  bitmapScene();
  for (auto _ : state)
    exportBitmap(PVBitmapWriter::kGIF, kGIFArea, kGIFResolution, platform::ColorSpace::genericRGB(),
                 bitmapFolder() + "/scene.gif");
}
BENCHMARK(BM_ExportGIF_2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each pass times the plain drawing and the channel reordering as well as the quantizing and
// writing, as the export also has to draw its scene.
void BM_PlainQuantizeToGIF_2000(benchmark::State& state)
{
  bitmapScene();
  for (auto _ : state)
    plainGIF(bitmapFolder() + "/plain.gif");
}
BENCHMARK(BM_PlainQuantizeToGIF_2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
