/*
 * Renders a brush's preview by replaying one fixed stroke through the tool for its type. The
 * constructor ties a private tool context to a playback engine and loads the events once. Each
 * request then sets the brush, readies the tool and plays the stroke; the finished graphic arrives
 * through acceptNewGraphic() in the display list, which is drawn and emptied. Context, list and
 * engine are shared by all requests, so one must finish before the next begins.
 */
#include "tools/PVPlaybackStrokeImageGenerator.h"

#include "canvas/engine/PVPlaybackToolEngine.h"
#include "canvas/engine/PVTool.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/display/PVDrawOptions.h"

#include "model/PVToolContext.h"

#include "platform/color/ColorSpace.h"

#include <array>

namespace {

// The recorded stroke, in points: x by event, y by stretch of events.
constexpr std::array<double, 40> kSampleX = {
    19.171597,  19.881655,  24.14201,   27.692307,  34.7929,    40.47337,   47.573963,  54.674553,
    63.905323,  71.715973,  80.236687,  88.757393,  96.568039,  104.378693, 111.479286, 118.57988,
    124.970413, 131.360947, 137.041412, 142.721893, 149.822479, 156.213013, 161.893478, 169.704132,
    177.514786, 184.615372, 191.715973, 198.106506, 204.49704,  210.177505, 216.568039, 223.66864,
    230.769226, 237.15976,  242.840225, 247.810638, 251.360931, 254.91124,  255.621292, 256.33136};

double sampleY(std::size_t event)
{
  // Three levels: events 0 to 27, 28 to 35 and 36 to 39, each about 0.71 above the one before.
  if (event < 28)
    return 51.83432;
  return event < 36 ? 52.544376 : 53.254436;
}

std::vector<_playbackEvent> makeSampleStroke()
{
  std::vector<_playbackEvent> events;
  events.reserve(kSampleX.size());
  for (std::size_t i = 0; i < kSampleX.size(); ++i) {
    // Index 0 presses, 1 to 38 drag and 39 releases.
    const std::uint64_t type = i == 0                     ? _playbackEvent::MouseDown
                               : i + 1 == kSampleX.size() ? _playbackEvent::MouseUp
                                                          : _playbackEvent::MouseDragged;
    events.push_back({{kSampleX[i], sampleY(i)}, 1.0, type});
  }
  return events;
}

}  // namespace

const std::vector<_playbackEvent>& PVPlaybackStrokeImageGenerator::sampleStroke()
{
  // Built on first use and kept, so the returned reference stays valid between calls.
  static const std::vector<_playbackEvent> events = makeSampleStroke();
  return events;
}

// Members are initialised in the order of their declaration, so colorInfo_ exists before the
// context is created from it.
PVPlaybackStrokeImageGenerator::PVPlaybackStrokeImageGenerator()
    : toolContext_(PVToolContext::create(colorInfo_)), displayList_(std::make_unique<PVDisplayList>()),
      engine_(std::make_unique<PVPlaybackToolEngine>(static_cast<PVToolOwner*>(this), true, true))
{
  toolContext_->setPostsChangeNotifications(false);
  toolContext_->setAlpha(1.0);
  toolContext_->setBlendMode(0);
  engine_->setToolContext(toolContext_.get());
  engine_->setRecordingOn(false);
  // Loaded only here: each later playback() relies on the engine keeping these events.
  engine_->setPlaybackEvents(sampleStroke());
}

PVPlaybackStrokeImageGenerator::~PVPlaybackStrokeImageGenerator()
{
  // The tool ends while its owner is still whole.
  engine_.reset();
}

platform::Rect PVPlaybackStrokeImageGenerator::bounds() const
{
  return {0, 0, 256, 64};
}

void PVPlaybackStrokeImageGenerator::acceptNewGraphic(std::shared_ptr<PVGraphic> graphic)
{
  if (graphic)
    displayList_->addGraphic(std::move(graphic));
}

PVToolDriver* PVPlaybackStrokeImageGenerator::toolEngine() const
{
  return engine_.get();
}

std::optional<platform::Image>
PVPlaybackStrokeImageGenerator::strokeImageForBrush(const PVBrush& brush, platform::Size size, double safetyFactor,
                                                    const std::optional<platform::Color>& backgroundColor)
{
  // Looked up before anything is changed, so the early return leaves no brush or stroke behind.
  const std::uint64_t toolType = PVTool::toolForBrushType(static_cast<std::uint64_t>(brush.brushType()));
  if (toolType == 0)
    return std::nullopt;
  // The tool paints with a copy, so that nothing it does reaches the
  // caller's brush.
  toolContext_->setCurrentBrush(brush.copyMe());
  // The order counts: the brush is already in the context when the tool is chosen and refreshed,
  // and the replay comes last, so the stroke is made with this call's brush.
  engine_->setTool(toolType);
  engine_->refreshTool();
  engine_->playback();

  std::optional<platform::Image> image;
  // The list was empty before the replay, so a graphic in it comes from this stroke. With none,
  // the image stays unset.
  if (displayList_->count() > 0) {
    PVDrawOptions options;
    options.suppressShadows = true;
    image = displayList_->imageOfListAtFixedSize(size, safetyFactor, backgroundColor, false, true, options,
                                                 std::nullopt, true, platform::ColorSpace::genericRGB());
  }
  // Done only after rendering. A stroke left in the list would show up in the next brush's image.
  toolContext_->setCurrentBrush(nullptr);
  displayList_->clearList();
  return image;
}
