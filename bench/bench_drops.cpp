// Drops onto a shown 1200 × 900 canvas at 100 % over the 100,000 path
// graphics of BenchPathDesign.h on 5 layers, each beside its yardstick.
//   BM_ColorDragUpdate   one update of a colour drag: the pick under the
//                        pointer and the tests of what it found (target:
//                        within 1.1× of BM_PlainPick).
//   BM_PlainPick         pickAtPoint: at the same point.
//   BM_ColorDrop         the drop of a colour on the graphic found there, as
//                        one "Change Fill" step (the history is emptied
//                        outside the timing).
//   BM_FileDrop          a drop of 20 PNG files of 1000 × 1000 pixels as 20
//                        placed images (undone and forgotten outside the
//                        timing; target: within 1.2× of BM_DecodeFiles).
//                        "pageFaults" counts, per drop, the pages the system
//                        supplied on their first write: a drop whose 60 MB of
//                        pixels the process does not hold yet (the first one,
//                        or any while earlier pictures stay) takes about
//                        15,000, and on a virtual machine they can cost twice
//                        the decoding; a drop after an undo reuses the memory.
//   BM_DecodeFiles       decoding the same 20 files alone.
//   BM_FileDropIntoNewMemory / BM_DecodeFilesIntoNewMemory
//                        the same drop, and the same decoding with all 20
//                        pictures held as a drop holds them, each after the
//                        process has given its free memory back: both pay
//                        for 60 MB of new pages, as a process's first drop
//                        does (target: the drop within 1.2× of the decoding).
#include "BenchCanvasScene.h"

#include "io/PVClipboardIOServices.h"

#include "commands/PVGraphicViewDragAndDropHandler.h"

#include "canvas/engine/PVGraphicPicker.h"

#include "model/PVDesignLayer.h"

#include "platform/gui/transfer/Pasteboard.h"
#include "platform/runtime/ReadBudget.h"
#include "platform/system/TemporaryFolder.h"

#include <malloc.h>
#include <sys/resource.h>

#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 20;
constexpr int kFileSide = 1000;

// The scene with a drop handler of its own on its canvas, and a point over
// a graphic near the middle of the window.
struct DropScene {
  DropScene() : handler(*scene.canvas)
  {
    PVClipboardServices::install(&PVClipboardIOServices::shared());
    scene.canvas->setColorwayManager(scene.design.colorwayManager());
    PVGraphicPicker picker(*scene.canvas);
    PVGraphicPickerPick pick;
    for (double x = 600; x < 1200 && pick.numAllPickedObjects() == 0; x += 7) {
      overGraphic = {x, 450};
      picker.pickAtPoint(overGraphic, pick);
    }
  }

  platform::gui::DraggingInfo infoFor(const QMimeData& data) const
  {
    platform::gui::DraggingInfo info;
    info.draggingPasteboard = platform::gui::Pasteboard::forDropData(&data);
    info.draggingLocation = scene.canvas->convertPointToView(overGraphic, nullptr);
    info.draggedImageLocation = info.draggingLocation;
    return info;
  }

  BenchCanvasScene scene{5};
  PVGraphicViewDragAndDropHandler handler;
  platform::Point overGraphic;
};

DropScene& dropScene()
{
  static DropScene* made = new DropScene();  // kept to the end of the process
  return *made;
}

// 20 PNG files with a different pattern in each, written once.
const std::vector<std::string>& pngFiles()
{
  static const platform::TemporaryFolder folder = *platform::TemporaryFolder::create("bench-drops");
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> made;
    for (int i = 0; i < kFiles; ++i) {
      QImage image(kFileSide, kFileSide, QImage::Format_RGB32);
      for (int y = 0; y < kFileSide; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kFileSide; ++x)
          row[x] = qRgb((x + i * 13) & 255, (y * 3) & 255, (x ^ y) & 255);
      }
      made.push_back(folder.path() + "/image-" + std::to_string(i) + ".png");
      image.save(QString::fromStdString(made.back()), "PNG");
    }
    return made;
  }();
  return paths;
}

// Pages the system has supplied to this process on their first write.
long minorPageFaults()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void BM_ColorDragUpdate(benchmark::State& state)
{
  DropScene& s = dropScene();
  QMimeData red;
  red.setColorData(QColor(Qt::red));
  platform::gui::DraggingInfo info = s.infoFor(red);
  int accepted = 0;
  for (auto _ : state)
    accepted += s.handler.colorDraggingUpdated(info) == platform::gui::kDragOperationCopy;
  state.counters["accepted"] = static_cast<double>(accepted) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ColorDragUpdate)->Unit(benchmark::kMicrosecond);

void BM_PlainPick(benchmark::State& state)
{
  DropScene& s = dropScene();
  PVGraphicPicker picker(*s.scene.canvas);
  PVGraphicPickerPick pick;
  for (auto _ : state)
    picker.pickAtPoint(s.overGraphic, pick);
}
BENCHMARK(BM_PlainPick)->Unit(benchmark::kMicrosecond);

void BM_ColorDrop(benchmark::State& state)
{
  DropScene& s = dropScene();
  QMimeData red;
  red.setColorData(QColor(Qt::red));
  QMimeData blue;
  blue.setColorData(QColor(Qt::blue));
  platform::gui::DraggingInfo redInfo = s.infoFor(red);
  platform::gui::DraggingInfo blueInfo = s.infoFor(blue);
  s.handler.colorDraggingUpdated(redInfo);
  bool toRed = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.handler.colorPerformDragOperation(toRed ? redInfo : blueInfo));
    toRed = !toRed;
    state.PauseTiming();
    s.scene.undo->removeAllActions();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColorDrop)->Unit(benchmark::kMicrosecond);

// Gives the heap's free pages back to the system, so that the next
// pictures are written to pages it must supply anew.
void giveFreeMemoryBack() { malloc_trim(0); }

// The drop of the 20 files, undone and forgotten outside the timing, and
// then, with `intoNewMemory`, the memory it took given back.
void measureFileDrop(benchmark::State& state, bool intoNewMemory)
{
  DropScene& s = dropScene();
  QMimeData files;
  QList<QUrl> urls;
  for (const std::string& path : pngFiles())
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  files.setUrls(urls);
  platform::gui::DraggingInfo info = s.infoFor(files);
  long pageFaults = 0;
  for (auto _ : state) {
    const long faultsBefore = minorPageFaults();
    benchmark::DoNotOptimize(s.handler.fileCopyPerformDragOperation(info));
    state.PauseTiming();
    pageFaults += minorPageFaults() - faultsBefore;
    s.scene.undo->undo();
    s.scene.undo->removeAllActions();
    if (intoNewMemory)
      giveFreeMemoryBack();
    state.ResumeTiming();
  }
  state.counters["pageFaults"] = static_cast<double>(pageFaults) / static_cast<double>(state.iterations());
}

void BM_FileDrop(benchmark::State& state) { measureFileDrop(state, false); }
BENCHMARK(BM_FileDrop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeFiles(benchmark::State& state)
{
  const std::vector<std::string>& paths = pngFiles();
  platform::ReadBudget budget;
  for (auto _ : state)
    for (const std::string& path : paths)
      benchmark::DoNotOptimize(PVClipboardIOServices::shared().imageViaImageIOWithContentsOfFile(path, budget, nullptr));
}
BENCHMARK(BM_DecodeFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileDropIntoNewMemory(benchmark::State& state) { measureFileDrop(state, true); }
BENCHMARK(BM_FileDropIntoNewMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeFilesIntoNewMemory(benchmark::State& state)
{
  const std::vector<std::string>& paths = pngFiles();
  platform::ReadBudget budget;
  long pageFaults = 0;
  for (auto _ : state) {
    const long faultsBefore = minorPageFaults();
    std::vector<std::optional<platform::Image>> held;
    held.reserve(paths.size());
    for (const std::string& path : paths)
      held.push_back(PVClipboardIOServices::shared().imageViaImageIOWithContentsOfFile(path, budget, nullptr));
    benchmark::DoNotOptimize(held.data());
    state.PauseTiming();
    pageFaults += minorPageFaults() - faultsBefore;
    held.clear();
    giveFreeMemoryBack();
    state.ResumeTiming();
  }
  state.counters["pageFaults"] = static_cast<double>(pageFaults) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DecodeFilesIntoNewMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
