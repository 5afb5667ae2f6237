#pragma once
// What the export benchmarks draw: the document benchmarks' scene in a
// design shown by a canvas in no window at magnification 1, and a scratch
// folder of the process's own for the files they write.

#include "BenchCanvasDocument.h"
#include "BenchScene.h"
#include "BenchWindows.h"

#include "canvas/view/PVGraphicView.h"

#include "model/PVDesign.h"

#include "platform/system/TemporaryFolder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ExportCanvasScene {
  explicit ExportCanvasScene(int graphics)
      : design(std::make_unique<PVDesign>(nullptr)), document(design.get(), nullptr, nullptr, undo, nullptr)
  {
    benchApplication();
    bench_scene::fillDesign(*design, graphics);
    canvas = std::make_unique<PVGraphicView>(platform::Rect(0, 0, 1200, 900));
    canvas->setupWithOwningDocument(&document);
    canvas->setColorwayManager(design->colorwayManager());
    canvas->setBoundsByOrigin({0, 0}, 1);
  }

  std::unique_ptr<PVDesign> design;
  std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
  BenchCanvasDocument document;
  std::unique_ptr<PVGraphicView> canvas;
};

// A new folder named after `prefix`, removed when the process ends; "/tmp"
// when none can be made.
inline std::string makeBenchScratchFolder(const char* prefix)
{
  static std::vector<platform::TemporaryFolder> made;
  std::optional<platform::TemporaryFolder> folder = platform::TemporaryFolder::create(prefix);
  if (!folder)
    return "/tmp";
  made.push_back(std::move(*folder));
  return made.back().path();
}
