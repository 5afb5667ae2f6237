#pragma once
// A tool pushed while imported images wait to be placed: they follow the
// pointer on the overlay, each next one 18 points up and right of the one
// before, and land where the user clicks, in one undoable step. The tool
// pops itself after the click.

#include "canvas/engine/PVTool.h"

#include "platform/values/Geometry.h"

#include <memory>
#include <vector>

class PVGraphic;

class PVPlaceBitmapImageTool : public PVTool {
public:
  // Each next image lies this far from the one before.
  static constexpr double kCascadeOffset = 18;

  PVPlaceBitmapImageTool();

  void setNewImageGraphics(std::vector<std::shared_ptr<PVGraphic>> graphics);
  const std::vector<std::shared_ptr<PVGraphic>>& newImageGraphics() const { return newImageGraphics_; }

  void mouseMoved(_ToolEngineEvent& event) override { preview(event); }
  void mouseDragged(_ToolEngineEvent& event) override { preview(event); }
  void mouseUp(_ToolEngineEvent& event) override;

  // Adds the images to the design from `point` on, as the step "Import
  // Bitmap", and redraws what they cover.
  void addImageGraphics(const std::vector<std::shared_ptr<PVGraphic>>& graphics, platform::Point point);

private:
  void preview(const _ToolEngineEvent& event);
  void clearOverlay();

  platform::Point currentPoint_;
  std::vector<std::shared_ptr<PVGraphic>> newImageGraphics_;
};
