#pragma once
// The document a benchmark's canvas belongs to: the design, its registry,
// tool engine, undo history and tool context as the benchmark made them
// (any of them may be missing), and no window, page or image area.

#include "canvas/interfaces/PVCanvasDocument.h"

#include "platform/runtime/UndoManager.h"

#include <functional>
#include <memory>

class BenchCanvasDocument : public PVCanvasDocument {
public:
  BenchCanvasDocument(PVDesign* design, std::shared_ptr<PVObjectSerialNumRegistry> registry, PVCanvasToolEngine* engine,
                      std::shared_ptr<platform::UndoManager> undo, PVToolContext* context)
      : design_(design), registry_(std::move(registry)), engine_(engine), undo_(std::move(undo)), context_(context)
  {
  }
  PVGraphicsDocument* graphicsDocument() const override { return nullptr; }
  PVDesign* design() const override { return design_; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return registry_; }
  platform::UndoManager* undoManager() const override { return undo_.get(); }
  platform::gui::View* imageAreaView() const override { return nullptr; }
  platform::BezierPath pageBoundsPath() const override { return {}; }
  platform::BezierPath pageMarginsPath() const override { return {}; }
  PVToolContext* toolContext() const override { return context_; }
  PVCanvasToolEngine* toolEngine() const override { return engine_; }
  void documentShowGrid(bool show) override
  {
    if (showGrid)
      showGrid(show);
  }

  // What showing or hiding the grid does; nothing unless a benchmark says.
  std::function<void(bool)> showGrid;

private:
  PVDesign* design_;
  std::shared_ptr<PVObjectSerialNumRegistry> registry_;
  PVCanvasToolEngine* engine_;
  std::shared_ptr<platform::UndoManager> undo_;
  PVToolContext* context_;
};
