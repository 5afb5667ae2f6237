#pragma once
// The path tools' shown canvas (100 dpi, 100 %: one design unit per view
// unit) with the multi-copy tools in the engine's table, the tool-info
// dictionary the case installs, the angles the tools post, and a selected
// 20 × 10 rectangle whose first point tells where a copy went and how it
// turned.

#include "tools/paths/PathToolFixtures.h"

#include "tools/CopyTools.h"
#include "tools/copies/PVMultiCopyToolInfo.h"

#include "canvas/tools/PVMeasuredAngle.h"

#include "geometry/VectorFunctions.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace pellmark::testing {

inline constexpr double kDegree = std::numbers::pi / 180;
// Where the cases put their rectangle: its first point lies (-10, -5) from
// its centre (40, 35).
inline constexpr platform::Point kRectangleCorner{30, 30};
inline constexpr platform::Point kRectangleFirstPointOffset{-10, -5};

class MultiCopyToolTest : public PathToolTest {
protected:
  void SetUp() override
  {
    PathToolTest::SetUp();
    for (auto& [type, factory] : copyToolFactories())
      registrations.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));
    angleObserver = platform::NotificationCenter::defaultCenter().addObserver(
        PVMeasuredAngleeChanged, nullptr, [this](const platform::Notification& n) {
          const double* angle = n.userInfoValue<double>(PVMeasuredAngleKey);
          angles.push_back(angle ? *angle : std::nan(""));
        });
  }
  void TearDown() override
  {
    angleObserver.reset();
    context().setToolInfo(nullptr);
    PathToolTest::TearDown();
  }

  // The dictionary the tool reads at its next press.
  void useOptions(PVToolInfo info)
  {
    options = std::move(info);
    context().setToolInfo(&options);
  }

  // A red 20 × 10 rectangle with its lower-left corner (its first point)
  // at `corner`, on the creation layer.
  std::shared_ptr<PVPathGraphic> addRectangle(platform::Point corner, bool select = true)
  {
    PVPathGraphic::Attributes a;
    a.path = pathOf({M(corner.x, corner.y), L(corner.x + 20, corner.y), L(corner.x + 20, corner.y + 10),
                     L(corner.x, corner.y + 10), Z()});
    a.fillColor = platform::Color::deviceRGB(1, 0, 0);
    a.isClosed = true;
    auto graphic = PVPathGraphic::make(a);
    design.creationLayer()->addGraphic(graphic);
    if (select)
      selection->addGraphic(graphic);
    return graphic;
  }

  // The group the last commit made; none when the top graphic is no group.
  std::shared_ptr<PVGroupGraphic> lastGroup() const
  {
    return created().empty() ? nullptr : std::dynamic_pointer_cast<PVGroupGraphic>(created().back());
  }
  static platform::Point centerOf(const std::shared_ptr<PVGraphic>& graphic)
  {
    return rectCenter(graphic->getPath()->bounds());
  }
  static platform::Point firstPointOf(const std::shared_ptr<PVGraphic>& graphic)
  {
    return graphic->getPath()->element(0).points[0];
  }
  // `v` turned counter-clockwise by `angle` radians.
  static platform::Point turned(platform::Point v, double angle)
  {
    return {v.x * std::cos(angle) - v.y * std::sin(angle), v.x * std::sin(angle) + v.y * std::cos(angle)};
  }
  // Where a copy at `angle` from straight above `center` lies.
  static platform::Point onCircle(platform::Point center, double radius, double angle)
  {
    return {center.x - radius * std::sin(angle), center.y + radius * std::cos(angle)};
  }
  static void expectNear(platform::Point actual, platform::Point expected, double tolerance = 1e-6)
  {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
  }
  // Every graphic of the creation layer, groups opened, has finite points.
  bool everyGraphicFinite() const
  {
    for (const auto& graphic : design.creationLayer()->flatList(true))
      if (const platform::BezierPath* path = graphic->getPath(); path && !allFinite(*path))
        return false;
    return true;
  }

  PVToolInfo options;
  std::vector<double> angles;
  platform::ObserverToken angleObserver;
};

}  // namespace pellmark::testing
