#pragma once
// The stroke images brushes show in tooltips and library tables: one fixed
// left-to-right stroke of 40 events replayed through the brush tool of the
// brush's type, without any window. The tool hands the stroke it makes to
// this generator, which keeps it in a private list just long enough to
// render it. One generator serves every image; the application installs it
// as the shared one at start-up.

#include "graphics/brushes/PVStrokeImageGenerator.h"

#include "canvas/interfaces/PVWindowlessToolOwner.h"
#include "model/PVDocumentColorInfo.h"

#include <memory>
#include <vector>

class PVDisplayList;
class PVPlaybackToolEngine;
class PVToolContext;
struct _playbackEvent;

class PVPlaybackStrokeImageGenerator : public PVStrokeImageGenerator, private PVWindowlessToolOwner {
public:
  PVPlaybackStrokeImageGenerator();
  ~PVPlaybackStrokeImageGenerator() override;
  PVPlaybackStrokeImageGenerator(const PVPlaybackStrokeImageGenerator&) = delete;
  PVPlaybackStrokeImageGenerator& operator=(const PVPlaybackStrokeImageGenerator&) = delete;

  // Nothing for a brush whose type has no tool, or whose tool made nothing
  // of the stroke.
  std::optional<platform::Image> strokeImageForBrush(const PVBrush& brush, platform::Size size, double safetyFactor,
                                                     const std::optional<platform::Color>& backgroundColor) override;

  // The recorded stroke: a press, 38 drags and a release at pressure 1.
  static const std::vector<_playbackEvent>& sampleStroke();

private:
  // Colours stay as the brush gives them: no document space.
  class PlainColorInfo : public PVDocumentColorInfo {
  public:
    platform::ColorSpacePtr documentColorSpace() const override { return nullptr; }
    std::int64_t documentColorModel() const override { return kRGB; }
  };

  // --- What the replayed tool asks of its owner ------------------------------------
  platform::Rect bounds() const override;
  void acceptNewGraphic(std::shared_ptr<PVGraphic> graphic) override;
  PVToolDriver* toolEngine() const override;

  PlainColorInfo colorInfo_;
  std::shared_ptr<PVToolContext> toolContext_;
  std::unique_ptr<PVDisplayList> displayList_;
  std::unique_ptr<PVPlaybackToolEngine> engine_;
};
