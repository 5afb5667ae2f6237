// Colour management. Match Document to Profile on the document benchmarks'
// 100,000-graphic scene (its gradients, a colour table of 1,000 colours and
// one 3000 × 3000 photograph) into a CMYK printer profile, beside converting
// the same colour values and pixels with lcms2 transforms directly in the
// same run (the goal is at most 2× that), and the undo of the match (no
// slower than the match). Also reopening the Assign Profile menu with 2,000
// installed profiles (the goal is at most 50 ms: only new or changed files
// are read again).
#include "BenchScene.h"
#include "BenchWindows.h"

#include "io/PVAssignProfileMenuDelegate.h"
#include "io/PVDocumentIOActions.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/window/PVGraphicsDocumentController.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVUndoer.h"

#include "platform/color/ColorProfile.h"
#include "platform/gui/menus/Menu.h"
#include "platform/images/Bitmap.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kGraphics = 100000;
constexpr int kTableColors = 1000;
constexpr int kPhotoSide = 3000;
constexpr int kInstalledProfiles = 2000;

const std::string& scratchFolder()
{
  static const std::string path = [] {
    static std::optional<platform::TemporaryFolder> made = platform::TemporaryFolder::create("bench-color");
    return made ? made->path() : std::string("/tmp");
  }();
  return path;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The printer profile the document is matched to.
const std::string& printerProfilePath()
{
  static const std::string path = [] {
    std::string file = scratchFolder() + "/printer.icc";
    writeFile(file, platform::ColorProfile::builtInCMYKData());
    return file;
  }();
  return path;
}

// The photograph: a smooth sweep through the colour cube, in generic RGB.
std::shared_ptr<PVFullColorBitmapGraphic> makePhoto()
{
  std::optional<platform::Bitmap> bitmap =
      platform::Bitmap::create(kPhotoSide, kPhotoSide, platform::ColorSpace::genericRGB(), false);
  if (!bitmap)
    std::abort();
  for (int y = 0; y < kPhotoSide; ++y) {
    std::uint8_t* row = bitmap->mutableRow(y);
    for (int x = 0; x < kPhotoSide; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x * 255 / kPhotoSide);
      row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / kPhotoSide);
      row[3 * x + 2] = static_cast<std::uint8_t>((x + y) & 0xff);
    }
  }
  return PVFullColorBitmapGraphic::withImage(platform::Image::withBitmap(std::move(*bitmap)));
}

// The scene in a document with its window (which brings the undoer and the
// tool context), a colour table of 1,000 colours and the photograph.
struct MatchScene {
  MatchScene()
  {
    benchApplication();
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    document = std::make_unique<PVGraphicsDocumentController>();
    PVGraphicsDocument& model = document->graphicsDocument();
    model.setDocumentColorSpace(platform::ColorSpace::genericRGB());
    bench_scene::fillDesign(model.design(), kGraphics);
    const platform::ColorSpacePtr rgb = model.documentColorSpace();
    for (int i = 0; i < kTableColors; ++i) {
      const double at = i;
      tableColors.push_back(*platform::Color::fromComponents(
          rgb, {std::fmod(at * 0.618034, 1.0), std::fmod(at * 0.414214, 1.0), std::fmod(at * 0.732051, 1.0), 1}));
      model.design().colorwayManager()->pvColorForNSColor(tableColors.back());
    }
    photo = makePhoto();
    model.design().creationLayer()->addGraphic(photo);
    document->makeWindowControllers();
    if (!document->window() || !document->undoer())
      std::abort();
    actions = std::make_unique<PVDocumentIOActions>(*document);
    gradients = static_cast<int>(model.design().flatListOfGraphicsWithGradientFills().size());
  }

  void match()
  {
    if (!actions->matchDocumentToProfileAtPath(printerProfilePath()))
      std::abort();
  }
  void undo()
  {
    if (!document->undoer()->undoManager().undo())
      std::abort();
  }

  std::unique_ptr<PVGraphicsDocumentController> document;
  std::unique_ptr<PVDocumentIOActions> actions;
  std::vector<platform::Color> tableColors;
  std::shared_ptr<PVFullColorBitmapGraphic> photo;
  int gradients = 0;
};

MatchScene& matchScene()
{
  static MatchScene made;
  return made;
}

void BM_MatchDocumentToProfile(benchmark::State& state)
{
  MatchScene& scene = matchScene();
  for (auto _ : state) {
    scene.match();
    state.PauseTiming();
    scene.undo();
    state.ResumeTiming();
  }
  state.counters["Gradients"] = scene.gradients;
}
BENCHMARK(BM_MatchDocumentToProfile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoMatchDocumentToProfile(benchmark::State& state)
{
  MatchScene& scene = matchScene();
  for (auto _ : state) {
    state.PauseTiming();
    scene.match();
    state.ResumeTiming();
    scene.undo();
  }
}
BENCHMARK(BM_UndoMatchDocumentToProfile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same conversions with lcms2 alone: the table's colours and the
// gradients' stops as doubles, the photograph's pixels as bytes.
void BM_DirectLcmsConversions(benchmark::State& state)
{
  MatchScene& scene = matchScene();
  const auto& rgbBytes = scene.document->graphicsDocument().documentColorSpace()->iccProfileData();
  const std::vector<std::uint8_t> cmykBytes = platform::ColorProfile::builtInCMYKData();
  cmsHPROFILE rgb = cmsOpenProfileFromMem(rgbBytes.data(), static_cast<cmsUInt32Number>(rgbBytes.size()));
  cmsHPROFILE cmyk = cmsOpenProfileFromMem(cmykBytes.data(), static_cast<cmsUInt32Number>(cmykBytes.size()));
  cmsHTRANSFORM colors = cmsCreateTransform(rgb, TYPE_RGB_DBL, cmyk, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  cmsHTRANSFORM pixels = cmsCreateTransform(rgb, TYPE_RGB_8, cmyk, TYPE_CMYK_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  if (!colors || !pixels)
    std::abort();

  std::vector<double> values;
  for (const platform::Color& color : scene.tableColors)
    values.insert(values.end(), {color.component(0), color.component(1), color.component(2)});
  for (const auto& graphic : scene.document->graphicsDocument().design().flatListOfGraphicsWithGradientFills()) {
    const auto fill = std::dynamic_pointer_cast<PVGradientFill>(graphic->specialFill());
    for (const auto& stop : fill->gradientColors())
      values.insert(values.end(), {stop->nsColor().component(0), stop->nsColor().component(1),
                                   stop->nsColor().component(2)});
  }
  const platform::Bitmap& photo = *scene.photo->image().firstBitmap();
  const std::size_t colorCount = values.size() / 3;
  std::vector<double> inks(colorCount * 4);
  const std::size_t inkBytes = static_cast<std::size_t>(kPhotoSide) * kPhotoSide * 4;

  for (auto _ : state) {
    // One colour at a time, as the document's colours are converted.
    for (std::size_t i = 0; i < colorCount; ++i)
      cmsDoTransform(colors, values.data() + 3 * i, inks.data() + 4 * i, 1);
    // Into new memory each time, as a match must write them: it keeps the
    // original for undo, so its converted photo is always a fresh image.
    const auto inkPixels = std::make_unique_for_overwrite<std::uint8_t[]>(inkBytes);
    cmsDoTransformLineStride(pixels, photo.data().data(), inkPixels.get(), kPhotoSide, kPhotoSide,
                             static_cast<cmsUInt32Number>(photo.bytesPerRow()), kPhotoSide * 4, 0, 0);
    benchmark::DoNotOptimize(inks.data());
    benchmark::DoNotOptimize(inkPixels.get());
  }
  state.counters["Colours"] = static_cast<double>(colorCount);
  cmsDeleteTransform(colors);
  cmsDeleteTransform(pixels);
  cmsCloseProfile(rgb);
  cmsCloseProfile(cmyk);
}
BENCHMARK(BM_DirectLcmsConversions)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- The Assign Profile menu -------------------------------------------------------------------

class MenuToolEngine : public PVActiveToolEngine {
public:
  std::int64_t currentToolType() const override { return 1; }
  void setTool(std::int64_t) override {}
  bool currentToolIsBrushTool() const override { return false; }
  bool currentToolIsPathTool() const override { return false; }
};

class MenuCanvas : public PVActiveCanvas {
public:
  PVGraphicsDocument* document() const override { return &doc; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return nullptr; }
  std::shared_ptr<PVColorwayManager> colorwayManager() const override { return nullptr; }
  double oneScreenPixel() const override { return 1; }
  double magnification() const override { return 1; }
  PVActiveToolEngine* activeToolEngine() const override { return &engine; }

  mutable PVGraphicsDocument doc;
  mutable MenuToolEngine engine;
};

// 2,000 RGB display profiles, each described differently, in the user's
// profile folder; the system's folders are left out.
void installProfiles()
{
  const std::string home = scratchFolder() + "/home";
  std::filesystem::create_directories(home + "/icc");
  for (int i = 0; i < kInstalledProfiles; ++i) {
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    const std::string description = "Bench Display " + std::to_string(i);
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description.c_str());
    cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    cmsSaveProfileToFile(h, (home + "/icc/display-" + std::to_string(i) + ".icc").c_str());
    cmsCloseProfile(h);
  }
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("XDG_DATA_DIRS", (home + "/none").c_str(), 1);
}

void BM_ReopenAssignProfileMenu(benchmark::State& state)
{
  benchApplication();
  installProfiles();
  MenuCanvas canvas;
  canvas.doc.setDocumentColorSpace(platform::ColorSpace::genericRGB());
  PVAssignProfileMenuDelegate assign([&canvas] { return &canvas; });
  platform::gui::Menu menu;
  // The first opening reads every file; the reopenings are measured.
  assign.menuNeedsUpdate(menu);
  for (auto _ : state)
    assign.menuNeedsUpdate(menu);
  state.counters["Items"] = static_cast<double>(menu.numberOfItems());
}
BENCHMARK(BM_ReopenAssignProfileMenu)->Unit(benchmark::kMillisecond);

}  // namespace
