#pragma once
// The creation tools' shown document window with a 1200 × 900 canvas at
// 100 %, the hair brush tools in the engine's table, a brush in the tool
// context and the shared jitter generator seeded. Strokes are lists of
// (canvas point, raw pressure) sent through the tool engine: the first is
// the press, the last the release.

#include "tools/creation/CreationToolFixtures.h"

#include "tools/BrushTools.h"
#include "tools/creation/PVHairBrushTool.h"

#include "canvas/engine/PVPlaybackToolEngine.h"
#include "canvas/interfaces/PVWindowlessToolOwner.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVJitterGenerator.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"

#include <QGuiApplication>

#include <vector>

namespace pellmark::testing {

struct BrushSample {
  platform::Point at;
  double pressure = 1;
};

// What a brush preview or the applicator would drive a playback engine
// with: no window, no undoer; it keeps the graphics handed to it and
// notes whether a cursor was pushed over the commit.
class BrushPlaybackOwner : public PVWindowlessToolOwner {
public:
  platform::Rect bounds() const override { return {0, 0, 1200, 900}; }
  void acceptNewGraphic(std::shared_ptr<PVGraphic> graphic) override
  {
    cursorPushedAtCommit = QGuiApplication::overrideCursor() != nullptr;
    accepted.push_back(std::move(graphic));
  }
  PVToolDriver* toolEngine() const override { return engine; }

  PVToolDriver* engine = nullptr;
  std::vector<std::shared_ptr<PVGraphic>> accepted;
  bool cursorPushedAtCommit = false;
};

class BrushToolTest : public CreationToolTest {
protected:
  BrushToolTest()
  {
    windowSize = {1240, 940};
    canvasFrame = {20, 20, 1200, 900};
  }

  void SetUp() override
  {
    CreationToolTest::SetUp();
    for (auto& [type, factory] : brushToolFactories())
      registrations.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));
    brush->setBrushType(PVBrush::kSmooth);
    brush->setMaxBrushWidth(20);
    brush->setMinBrushWidth(10);
    brush->setBrushColor(platform::Color::deviceRGB(0, 0, 1));
    context().setCurrentBrush(brush);
    PVJitterGenerator::shared().seed(7);
  }

  PVHairBrushTool& hairTool() const { return dynamic_cast<PVHairBrushTool&>(*tool()); }

  void press(BrushSample s) { send(platform::gui::EventType::LeftMouseDown, s); }
  void drag(BrushSample s) { send(platform::gui::EventType::LeftMouseDragged, s); }
  void release(BrushSample s) { send(platform::gui::EventType::LeftMouseUp, s); }
  void send(platform::gui::EventType type, BrushSample s)
  {
    auto e = event(type, s.at);
    e.pressure = s.pressure;
    if (type == platform::gui::EventType::LeftMouseDown)
      engine->mouseDown(e);
    else if (type == platform::gui::EventType::LeftMouseDragged)
      engine->mouseDragged(e);
    else
      engine->mouseUp(e);
  }
  // Press, drags, and with `released` the release at the last sample.
  void stroke(const std::vector<BrushSample>& samples, bool released = true)
  {
    press(samples.front());
    for (std::size_t i = 1; i + 1 < samples.size(); ++i)
      drag(samples[i]);
    if (samples.size() > 1) {
      if (released)
        release(samples.back());
      else
        drag(samples.back());
    } else if (released) {
      release(samples.front());
    }
  }
  // A straight stroke to the right from (100, 400): `count` drags `step`
  // apart after the press, released where the last one was.
  static std::vector<BrushSample> straight(int count, double step, double pressure = 1)
  {
    std::vector<BrushSample> samples{{{100, 400}, pressure}};
    for (int i = 1; i <= count; ++i)
      samples.push_back({{100 + i * step, 400}, pressure});
    samples.push_back(samples.back());
    return samples;
  }

  std::shared_ptr<PVMultiPathBrushGraphic> lastStroke() const
  {
    return created().empty() ? nullptr : std::dynamic_pointer_cast<PVMultiPathBrushGraphic>(created().back());
  }

  // The same samples as playback events: press, drags, release.
  static std::vector<_playbackEvent> playbackEventsFor(const std::vector<BrushSample>& samples)
  {
    std::vector<_playbackEvent> events;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const std::uint64_t type = i == 0                    ? _playbackEvent::MouseDown
                                 : i + 1 == samples.size() ? _playbackEvent::MouseUp
                                                           : _playbackEvent::MouseDragged;
      events.push_back({samples[i].at, samples[i].pressure, type});
    }
    return events;
  }

  std::shared_ptr<PVBrush> brush = std::make_shared<PVBrush>();
};

// Point by point within `tolerance`: strokes drawn live pass through the
// window's coordinates, replays do not.
inline void expectSamePath(const platform::BezierPath& a, const platform::BezierPath& b, double tolerance = 1e-6)
{
  ASSERT_EQ(a.elementCount(), b.elementCount());
  const auto& pa = a.elements().allPoints();
  const auto& pb = b.elements().allPoints();
  ASSERT_EQ(pa.size(), pb.size());
  for (std::size_t i = 0; i < pa.size(); ++i) {
    EXPECT_NEAR(pa[i].x, pb[i].x, tolerance) << "point " << i;
    EXPECT_NEAR(pa[i].y, pb[i].y, tolerance) << "point " << i;
  }
}

}  // namespace pellmark::testing
