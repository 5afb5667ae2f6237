#pragma once
// A canvas for the option-panel benchmarks: it owns a tool context of an
// RGB document and answers for an engine whose current tool is the box
// tool; it holds no document.

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "graphics/services/PVOwningView.h"
#include "model/PVDocumentColorInfo.h"
#include "model/PVToolContext.h"

#include <memory>

namespace bench_panels {

class Engine : public PVActiveToolEngine {
public:
  std::int64_t currentToolType() const override { return 2; }
  void setTool(std::int64_t) override {}
  bool currentToolIsBrushTool() const override { return false; }
  bool currentToolIsPathTool() const override { return false; }
};

class ColorInfo : public PVDocumentColorInfo {
public:
  platform::ColorSpacePtr documentColorSpace() const override { return nullptr; }
  std::int64_t documentColorModel() const override { return kRGB; }
};

class Canvas : public PVActiveCanvas, public PVOwningView {
public:
  Canvas() { context->setOwningView(this); }
  PVGraphicsDocument* document() const override { return nullptr; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return nullptr; }
  std::shared_ptr<PVColorwayManager> colorwayManager() const override { return nullptr; }
  double oneScreenPixel() const override { return 1; }
  double magnification() const override { return 1; }
  PVActiveToolEngine* activeToolEngine() const override { return &engine; }
  PVToolContext* toolContext() const override { return context.get(); }

  mutable Engine engine;
  ColorInfo colorInfo;
  std::shared_ptr<PVToolContext> context = PVToolContext::create(colorInfo);
};

}  // namespace bench_panels
