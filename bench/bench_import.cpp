// Importing images. Twenty PNG files of 2000 × 2000 pixels with an sRGB
// profile read into a CMYK document with matching on "always" (each file
// decoded and converted into the document's space), beside decoding the
// same files with the platform decoders and converting their pixels with an
// lcms2 transform directly in the same run (the goal is at most 1.3× that).
// Also placing the twenty graphics in the document at once, as one undo
// step (the goal is at most 20 ms).
#include "BenchWindows.h"

#include "support/ImageFixtures.h"

#include "io/PVDocumentIOActions.h"
#include "io/import/PVImportActions.h"

#include "canvas/window/PVGraphicsDocumentController.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVUndoer.h"

#include "platform/gui/windows/Window.h"
#include "platform/images/Bitmap.h"
#include "platform/images/ConvertedPixelsCache.h"
#include "platform/images/ImageDecoder.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"
#include "platform/system/UserDefaults.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 20;
constexpr int kSide = 2000;

std::vector<std::uint8_t> srgbProfileData()
{
  cmsHPROFILE h = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(h, nullptr, &size);
  std::vector<std::uint8_t> out(size);
  cmsSaveProfileToMem(h, out.data(), &size);
  cmsCloseProfile(h);
  return out;
}

// The files: smooth sweeps through the colour cube, each a little apart.
const std::vector<std::string>& photoFiles()
{
  static std::optional<platform::TemporaryFolder> folder = platform::TemporaryFolder::create("bench-import");
  static const std::vector<std::string> paths = [] {
    if (!folder)
      std::abort();
    std::vector<std::string> made;
    for (int i = 0; i < kFiles; ++i) {
      imagefixtures::PNGDescription png;
      png.width = kSide;
      png.height = kSide;
      png.colorType = 2;  // RGB
      png.iccProfile = srgbProfileData();
      png.rows.resize(static_cast<std::size_t>(kSide) * kSide * 3);
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          std::uint8_t* pixel = &png.rows[(static_cast<std::size_t>(y) * kSide + x) * 3];
          pixel[0] = static_cast<std::uint8_t>(x * 255 / kSide);
          pixel[1] = static_cast<std::uint8_t>(y * 255 / kSide);
          pixel[2] = static_cast<std::uint8_t>((x + y + 13 * i) & 0xff);
        }
      const std::vector<std::uint8_t> bytes = imagefixtures::writePNG(png);
      made.push_back(folder->path() + "/photo" + std::to_string(i) + ".png");
      std::ofstream(made.back(), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return made;
  }();
  return paths;
}

// A CMYK document in its shown window (which brings the canvas, the engine
// and the undoer), matching imported images always.
struct ImportScene {
  ImportScene()
  {
    benchApplication();
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    platform::UserDefaults::standardUserDefaults().setInteger("ShouldMatchImages", 3);
    platform::UserDefaults::standardUserDefaults().setBool("Open Images Under Cursor", false);
    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    if (!document->window() || !document->undoer())
      std::abort();
    // After the window controllers: a new document takes the default colour
    // space as they are made.
    document->graphicsDocument().setDocumentColorSpace(platform::ColorSpace::genericCMYK());
    if (document->graphicsDocument().documentColorSpace()->model() != platform::ColorSpaceModel::CMYK)
      std::abort();
    // Shown and main: its canvas is active and its engine has a tool.
    document->window()->makeKeyAndOrderFront();
    waitUntilExposed(*document->window()->surface());
    actions = std::make_unique<PVDocumentIOActions>(*document);
  }
  ~ImportScene()
  {
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("ShouldMatchImages");
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("Open Images Under Cursor");
  }

  std::vector<std::shared_ptr<PVGraphic>> importAll() { return actions->importActions().imageGraphicsOfFiles(photoFiles()); }

  std::unique_ptr<PVGraphicsDocumentController> document;
  std::unique_ptr<PVDocumentIOActions> actions;
};

ImportScene& importScene()
{
  static ImportScene made;
  return made;
}

void BM_ImportTwentyPhotosMatchedToCMYK(benchmark::State& state)
{
  ImportScene& scene = importScene();
  photoFiles();
  for (auto _ : state) {
    const std::vector<std::shared_ptr<PVGraphic>> graphics = scene.importAll();
    if (graphics.size() != kFiles)
      std::abort();
    benchmark::DoNotOptimize(graphics.data());
  }
  state.counters["Files"] = kFiles;
}
BENCHMARK(BM_ImportTwentyPhotosMatchedToCMYK)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same work without the program: the platform decoders, then one lcms2
// transform from each file's profile into the document's.
void BM_DirectDecodeAndLcmsTransform(benchmark::State& state)
{
  ImportScene& scene = importScene();
  const auto& cmykBytes = scene.document->graphicsDocument().documentColorSpace()->iccProfileData();
  cmsHPROFILE cmyk = cmsOpenProfileFromMem(cmykBytes.data(), static_cast<cmsUInt32Number>(cmykBytes.size()));
  // The profile each file embeds, as a reader of the file finds it.
  const std::vector<std::uint8_t> embedded = srgbProfileData();
  std::vector<std::uint8_t> inks(static_cast<std::size_t>(kSide) * kSide * 4);
  for (auto _ : state) {
    for (const std::string& path : photoFiles()) {
      platform::ImageDecodeResult image = platform::decodeImageFile(path);
      if (!image)
        std::abort();
      const platform::Bitmap& bitmap = *image->firstBitmap();
      // The files are 8-bit RGB without alpha: the transform's input format.
      if (bitmap.bitsPerSample() != 8 || bitmap.samplesPerPixel() != 3)
        std::abort();
      cmsHPROFILE rgb = cmsOpenProfileFromMem(embedded.data(), static_cast<cmsUInt32Number>(embedded.size()));
      // At the intent the import matches at: none is set, so the default.
      cmsHTRANSFORM transform =
          cmsCreateTransform(rgb, TYPE_RGB_8, cmyk, TYPE_CMYK_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
      if (!transform)
        std::abort();
      for (int y = 0; y < kSide; ++y)
        cmsDoTransform(transform, bitmap.data().data() + static_cast<std::size_t>(y) * bitmap.bytesPerRow(),
                       inks.data() + static_cast<std::size_t>(y) * kSide * 4, kSide);
      cmsDeleteTransform(transform);
      cmsCloseProfile(rgb);
      benchmark::DoNotOptimize(inks.data());
    }
  }
  cmsCloseProfile(cmyk);
  state.counters["Files"] = kFiles;
}
BENCHMARK(BM_DirectDecodeAndLcmsTransform)->Unit(benchmark::kMillisecond)->Iterations(3);

// Placing the imported graphics centred in the canvas, one undo step; the
// undo between rounds is not measured.
void BM_PlaceTwentyImportedImages(benchmark::State& state)
{
  ImportScene& scene = importScene();
  std::vector<platform::Image> images;
  for (const auto& graphic : scene.importAll())
    images.push_back(std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(graphic)->image());
  platform::UndoManager& history = scene.document->undoer()->undoManager();
  const std::size_t conversionsBefore = platform::ConvertedPixelsCache::shared().conversionCount();
  const std::size_t resamplingsBefore = platform::ConvertedPixelsCache::shared().resamplingCount();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::shared_ptr<PVGraphic>> graphics;
    for (const platform::Image& image : images)
      graphics.push_back(PVFullColorBitmapGraphic::withImage(image));
    state.ResumeTiming();
    scene.actions->importActions().placeImportedImages(graphics);
    state.PauseTiming();
    if (scene.document->graphicsDocument().design().creationLayer()->getGraphics().size() != kFiles ||
        !history.undo())
      std::abort();
    state.ResumeTiming();
  }
  // Pictures converted whole for drawing, undo's redrawing included: none,
  // since the canvas draws from device tiles, each resampled once from the
  // part of the picture it shows. The topmost picture hides the rest
  // wherever the canvas shows them, so only its tiles are made.
  state.counters["Conversions"] =
      static_cast<double>(platform::ConvertedPixelsCache::shared().conversionCount() - conversionsBefore);
  state.counters["Tiles"] =
      static_cast<double>(platform::ConvertedPixelsCache::shared().resamplingCount() - resamplingsBefore);
}
BENCHMARK(BM_PlaceTwentyImportedImages)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
