// The option panels' colour wells in a shown window, driven by scripted
// events and drags: borders and the split under translucent colours, the
// gradient-capable wells' drags, drops and notifications, the chip wells'
// tooltips and stamped pictures, and the small well's colour drag.

#include "canvas/interfaces/PVGradientPboardType.h"
#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"
#include "options/wells/PVAllowsGradientColorWell.h"
#include "options/wells/PVColorWell.h"
#include "options/wells/PVGradientOnlyColorWell.h"
#include "options/wells/PVGradientWellPalette.h"
#include "options/wells/PVOpaqueOnlyColorWell.h"
#include "options/wells/PVSetableBorderColorWell.h"
#include "options/wells/PVSmallAreaColorWell.h"
#include "platform/gui/panels/ColorPanel.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/runtime/NotificationCenter.h"
#include "support/DecimalCommaLocale.h"
#include "support/gui/GuiTestApplication.h"
#include "support/gui/ScriptedDrag.h"
#include "support/gui/WindowDriver.h"

#include <gtest/gtest.h>

#include <QDrag>
#include <QMimeData>

#include <functional>
#include <memory>

namespace pellmark::testing {
namespace {

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::gui::ColorWell;

class WellActionCount : public platform::gui::Responder {
public:
  int count = 0;
  const platform::gui::ActionTable& actionTable() const override
  {
    static const platform::gui::ActionTable table(
        &Responder::actionTable(), {{"wellAction:", platform::gui::ActionTable::member(&WellActionCount::take)}});
    return table;
  }
  void take(platform::gui::ActionSender*) { ++count; }
};

// What the gradient palette heard.
class FakeGradientPalette : public PVGradientWellPalette {
public:
  int frontCount = 0;
  PVAllowsGradientColorWell* active = nullptr;
  void orderFront() override { ++frontCount; }
  void setActiveColorWell(PVAllowsGradientColorWell& well) override
  {
    if (active && active != &well)
      active->deactivateForGradient();
    active = &well;
  }
  void deactivateColorWell(PVAllowsGradientColorWell& well) override
  {
    if (active == &well)
      active = nullptr;
  }
};

std::shared_ptr<PVGradientFill> redToBlue(double endAlpha = 1)
{
  return std::make_shared<PVGradientFill>(Color::calibratedRGB(1, 0, 0), Color::calibratedRGB(0, 0, 1, endAlpha),
                                          Point{0, 0}, Point{0, 72}, PVGradientFill::kAxial,
                                          platform::ColorSpace::genericRGB(), true);
}

// A shown 300 × 200 window; wells go at window (20, 20) and (120, 20),
// 40 × 30 each, as an interface file would make them.
class ColorWellsTest : public ::testing::Test {
protected:
  static inline const Rect kFirstFrame{20, 20, 40, 30};
  static inline const Rect kSecondFrame{120, 20, 40, 30};
  static inline const Point kInFirst{40, 35};
  static inline const Point kInSecond{140, 35};

  void SetUp() override
  {
    guiTestApplication();
    window = std::make_unique<platform::gui::Window>(Rect(100, 100, 300, 200), platform::gui::WindowKind::Document);
    window->setContentView(new platform::gui::View(Rect(0, 0, 300, 200)));
    WindowDriver::showAndWait(*window);
    driver = std::make_unique<WindowDriver>(*window);
    PVGradientWellPalette::install(&palette);
  }
  void TearDown() override
  {
    PVGradientWellPalette::install(nullptr);
    driver.reset();
    window.reset();
  }

  template <class Well>
  Well& add(const Rect& frame)
  {
    auto* well = new Well(frame);
    well->awakeFromNib();
    well->setAction("wellAction:");
    well->setTarget(&actions);
    window->contentView()->addSubview(well);
    return *well;
  }

  // A drag of the window's own: press at `from`, move along `path`, let go.
  void dragThrough(Point from, const std::vector<Point>& path)
  {
    ScriptedDrag script(*window, path);
    driver->press(from);
    for (const Point& p : path)
      driver->drag(p);
    driver->release(path.back());
  }

  // Device pixels (rows from the top) of a window point.
  QColor pixelAt(Point p) const
  {
    const double scale = window->backingScaleFactor();
    return driver->pixel(int(p.x * scale), int((200 - p.y) * scale));
  }

  std::unique_ptr<platform::gui::Window> window;
  std::unique_ptr<WindowDriver> driver;
  WellActionCount actions;
  FakeGradientPalette palette;
};

struct WellKind {
  const char* name;
  std::function<PVSetableBorderColorWell&()> make;
  bool showsColors;
};

class ColorWellKindsTest : public ColorWellsTest {
protected:
  std::vector<WellKind> kinds()
  {
    return {
        {"setable border", [this]() -> PVSetableBorderColorWell& { return add<PVSetableBorderColorWell>(kFirstFrame); },
         true},
        {"allows gradient", [this]() -> PVSetableBorderColorWell& { return add<PVAllowsGradientColorWell>(kFirstFrame); },
         true},
        {"gradient only", [this]() -> PVSetableBorderColorWell& { return add<PVGradientOnlyColorWell>(kFirstFrame); },
         false},
        {"chip", [this]() -> PVSetableBorderColorWell& { return add<PVColorWell>(kFirstFrame); }, true},
        {"small area", [this]() -> PVSetableBorderColorWell& { return add<PVSmallAreaColorWell>(kFirstFrame); }, true},
        {"opaque only", [this]() -> PVSetableBorderColorWell& { return add<PVOpaqueOnlyColorWell>(kFirstFrame); }, true},
    };
  }
};

TEST_F(ColorWellKindsTest, BordersTranslucentColoursAndWhatEachKindTakes)
{
  for (const WellKind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    PVSetableBorderColorWell& well = kind.make();
    EXPECT_EQ(well.borderThickness(), 3);
    for (std::int64_t thin : {0, -2}) {
      well.setBorderThickness(thin);
      EXPECT_EQ(well.borderThickness(), 1);
    }
    well.setBorderThickness(3);

    well.setColor(Color::calibratedRGB(1, 0, 0, 0.5));
    window->displayIfNeeded();
    // The interior runs from window (23.5, 23.5) to (56.5, 46.5).
    const QColor upperLeft = pixelAt({26, 45});
    const QColor lowerRight = pixelAt({54, 25});
    const bool opaqueOnly = std::string(kind.name) == "opaque only";
    if (!kind.showsColors) {
      EXPECT_FALSE(well.color());
    } else if (opaqueOnly) {
      EXPECT_EQ(well.color()->alphaComponent(), 1);
      EXPECT_EQ(upperLeft.green(), lowerRight.green()) << "no split under an opaque colour";
    } else {
      EXPECT_LT(upperLeft.green(), 40) << "black under the colour";
      EXPECT_GT(lowerRight.green(), 100) << "white under the colour";
      EXPECT_GT(upperLeft.red(), 100);
    }
    delete &well;
  }
}

TEST_F(ColorWellsTest, AnOpaqueOnlyWellStoresAlphaOne)
{
  auto& well = add<PVOpaqueOnlyColorWell>(kFirstFrame);
  well.setColor(Color::calibratedRGB(0.1, 0.2, 0.3, 0.3));
  EXPECT_EQ(well.color(), Color::calibratedRGB(0.1, 0.2, 0.3, 1));
}

TEST_F(ColorWellsTest, AGradientOnlyWellIgnoresColoursAndNeverActivates)
{
  auto& well = add<PVGradientOnlyColorWell>(kFirstFrame);
  well.setColor(Color::calibratedRGB(1, 0, 0));
  EXPECT_FALSE(well.color());

  auto written = platform::gui::Pasteboard::forDrag();
  written->declareTypes({platform::gui::kColorPboardType});
  written->setColor(Color::calibratedRGB(0, 1, 0));
  QMimeData colorData;
  for (const QString& format : written->mimeData()->formats())
    colorData.setData(format, written->mimeData()->data(format));
  EXPECT_EQ(ScriptedDrag::deliver(*window, {kInFirst}, colorData, Qt::CopyAction), Qt::IgnoreAction);
  EXPECT_FALSE(well.color());

  well.setGradientFill(redToBlue());
  driver->click(kInFirst);
  EXPECT_FALSE(well.isActive());
  EXPECT_FALSE(well.isActiveForGradient());
  EXPECT_EQ(actions.count, 0);
}

TEST_F(ColorWellsTest, AGradientDraggedToAnotherWellArrivesAsACopy)
{
  auto& source = add<PVAllowsGradientColorWell>(kFirstFrame);
  auto& target = add<PVAllowsGradientColorWell>(kSecondFrame);
  std::weak_ptr<PVGradientFill> held = source.gradientFill();
  source.setGradientFill(redToBlue());
  dragThrough(kInFirst, {Point{43, 35}, Point{100, 35}, kInSecond});

  ASSERT_TRUE(target.gradientFill());
  EXPECT_NE(target.gradientFill(), source.gradientFill());
  EXPECT_TRUE(target.gradientFill()->hasSameValuesAs(*source.gradientFill()));
  EXPECT_EQ(actions.count, 1) << "the drop sends the target's action";
  target.gradientFill()->setStartColor(Color::calibratedRGB(0, 1, 0));
  EXPECT_EQ(source.gradientFill()->startColor(), Color::calibratedRGB(1, 0, 0).colorUsingColorSpace(
                                                      platform::ColorSpace::genericRGB()));
  EXPECT_FALSE(source.isActiveForGradient()) << "a drag is no click";
}

TEST_F(ColorWellsTest, AGradientDragStartsAtThreePixels)
{
  auto& well = add<PVAllowsGradientColorWell>(kFirstFrame);
  well.setGradientFill(redToBlue(0.5));
  int drags = 0;
  QImage image;
  platform::gui::DragSession::setDragLoop([&](QDrag& drag, Qt::DropActions) {
    ++drags;
    image = drag.pixmap().toImage();
    return Qt::IgnoreAction;
  });
  driver->press(kInFirst);
  driver->drag({42, 33});
  EXPECT_EQ(drags, 0);
  driver->drag({40, 32});
  driver->release({40, 32});
  platform::gui::DragSession::setDragLoop({});
  EXPECT_EQ(drags, 1);
  const double scale = window->backingScaleFactor();
  EXPECT_EQ(image.width(), int(22 * scale));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)) << "the frame";
  EXPECT_FALSE(well.isActiveForGradient());
}

TEST_F(ColorWellsTest, TheSameGradientValuesPostOnce)
{
  auto& well = add<PVAllowsGradientColorWell>(kFirstFrame);
  int posted = 0;
  const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
      PVGFColorWellGradientChanged, static_cast<const PVAllowsGradientColorWell*>(&well),
      [&](const auto&) { ++posted; });
  auto first = redToBlue();
  first->xformMe(platform::AffineTransform::translation(5, 5));
  well.setGradientFill(first);
  well.setGradientFill(redToBlue());
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(well.gradientFill(), first) << "the well holds the fill it was given";
  EXPECT_TRUE(first->xform().isIdentity());
  well.setGradientFill(nullptr);
  well.setGradientFill(nullptr);
  EXPECT_EQ(posted, 2);
}

TEST_F(ColorWellsTest, AForwardedGradientIsCopiedOnlyWhenTheWellKeepsIt)
{
  auto& well = add<PVAllowsGradientColorWell>(kFirstFrame);
  int posted = 0;
  const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
      PVGFColorWellGradientChanged, static_cast<const PVAllowsGradientColorWell*>(&well),
      [&](const auto&) { ++posted; });
  const auto held = redToBlue();
  well.setGradientFill(held);
  posted = 0;

  // The same values elsewhere: the well keeps its own, and still acts.
  auto alike = redToBlue();
  alike->xformMe(platform::AffineTransform::translation(5, 5));
  well.setGradientFillCopyAndSendAction(*alike);
  EXPECT_EQ(well.gradientFill(), held);
  EXPECT_EQ(posted, 0);
  EXPECT_EQ(actions.count, 1);

  // Other values: a copy of its own, which later edits of the source miss.
  auto other = redToBlue();
  other->addGradientColor(std::make_shared<PVGradientColor>(Color::calibratedRGB(0, 1, 0), 0.5, 0.5, true));
  well.setGradientFillCopyAndSendAction(*other);
  ASSERT_TRUE(well.gradientFill());
  EXPECT_NE(well.gradientFill(), other);
  EXPECT_TRUE(well.gradientFill()->hasSameValuesAs(*other));
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(actions.count, 2);
  other->setTValue(0.9, *other->gradientColors()[1]);
  EXPECT_DOUBLE_EQ(well.gradientFill()->gradientColors()[1]->tValue(), 0.5);
}

TEST_F(ColorWellsTest, ClicksTogglePaletteActivationAndAColourEndsIt)
{
  auto& first = add<PVAllowsGradientColorWell>(kFirstFrame);
  auto& second = add<PVAllowsGradientColorWell>(kSecondFrame);
  first.setGradientFill(redToBlue());
  second.setGradientFill(redToBlue());
  driver->click(kInFirst);
  EXPECT_TRUE(first.isActiveForGradient());
  EXPECT_EQ(palette.active, &first);
  EXPECT_EQ(palette.frontCount, 1);
  driver->pause(1000);
  driver->click(kInSecond);
  EXPECT_FALSE(first.isActiveForGradient()) << "the palette lets go of the well before";
  EXPECT_EQ(palette.active, &second);

  second.setColor(Color::calibratedRGB(0, 1, 0));
  EXPECT_FALSE(second.gradientFill());
  EXPECT_FALSE(second.isActiveForGradient());
  EXPECT_EQ(palette.active, nullptr);
}

TEST_F(ColorWellsTest, DroppingTheColourShownBeforeTheGradientStillSendsTheActionOnce)
{
  auto& well = add<PVAllowsGradientColorWell>(kFirstFrame);
  well.setColor(Color::calibratedRGB(0, 0.5, 0));
  well.setGradientFill(redToBlue());
  auto written = platform::gui::Pasteboard::forDrag();
  written->declareTypes({platform::gui::kColorPboardType});
  written->setColor(Color::calibratedRGB(0, 0.5, 0));
  ScriptedDrag::deliver(*window, {kInFirst}, *written->mimeData(), Qt::CopyAction);
  EXPECT_FALSE(well.gradientFill());
  EXPECT_EQ(well.color(), Color::calibratedRGB(0, 0.5, 0));
  EXPECT_EQ(actions.count, 1);
}

TEST_F(ColorWellsTest, RefusedGradientDrops)
{
  auto& target = add<PVAllowsGradientColorWell>(kSecondFrame);
  auto fill = redToBlue();

  // Gradient drops switched off.
  target.setAllowsGradientDrops(false);
  {
    ScriptedDrag script(*window, {kInSecond});
    auto pb = platform::gui::Pasteboard::forDrag();
    ASSERT_TRUE(PVGradientPboard::writeGradient(*pb, fill));
    platform::gui::Event down;
    down.type = platform::gui::EventType::LeftMouseDown;
    down.location = kInFirst;
    EXPECT_EQ(platform::gui::DragSession::dragImage(*window->contentView(), QImage(4, 4, QImage::Format_ARGB32),
                                                    kInFirst, down, pb, &target, true),
              platform::gui::kDragOperationNone);
  }
  EXPECT_FALSE(target.gradientFill());
  target.setAllowsGradientDrops(true);

  // The very bytes of our own drag, delivered as another program's data.
  auto pb = platform::gui::Pasteboard::forDrag();
  ASSERT_TRUE(PVGradientPboard::writeGradient(*pb, fill));
  QMimeData foreign;
  for (const QString& format : pb->mimeData()->formats())
    foreign.setData(format, pb->mimeData()->data(format));
  EXPECT_EQ(ScriptedDrag::deliver(*window, {kInSecond}, foreign, Qt::MoveAction | Qt::CopyAction), Qt::IgnoreAction);
  EXPECT_FALSE(target.gradientFill());

  // A token whose fill was freed before the drop.
  platform::gui::DragSession::setDragLoop([&](QDrag& drag, Qt::DropActions allowed) {
    fill.reset();
    return ScriptedDrag::deliver(*window, {kInSecond}, *drag.mimeData(), allowed);
  });
  auto source = std::make_shared<PVGradientFill>(*redToBlue());
  fill = source;
  source.reset();
  auto freed = platform::gui::Pasteboard::forDrag();
  ASSERT_TRUE(PVGradientPboard::writeGradient(*freed, fill));
  platform::gui::Event down;
  down.type = platform::gui::EventType::LeftMouseDown;
  down.location = kInFirst;
  EXPECT_EQ(platform::gui::DragSession::dragImage(*window->contentView(), QImage(4, 4, QImage::Format_ARGB32),
                                                  kInFirst, down, freed, &target, true),
            platform::gui::kDragOperationNone);
  platform::gui::DragSession::setDragLoop({});
  EXPECT_FALSE(target.gradientFill());
  EXPECT_EQ(actions.count, 0);
}

TEST_F(ColorWellsTest, ChipTooltipsGiveComponentsAndTheUseCount)
{
  auto& well = add<PVColorWell>(kFirstFrame);
  auto chip = PVColor::create(Color::calibratedWhite(0.5), nullptr);
  for (int i = 0; i < 3; ++i)
    chip->incrementRef();
  well.setPVColor(chip);
  struct Case {
    Color color;
    const char* expected;
  };
  const Case cases[] = {
      {Color::calibratedWhite(0.25, 0.5), "B:  25 %\n\nA:  50 %\nNumRefs: 3"},
      {Color::calibratedRGB(1, 0.5, 0.2), "R: 255\nG: 127\nB: 51\n\nA: 100 %\nNumRefs: 3"},
      {Color::deviceCMYK(0.1, 0.2, 0.3, 0.4, 1), "C:  10 %\nM:  20 %\nY:  30 %\nK:  40 %\n\nA: 100 %\nNumRefs: 3"},
  };
  const DecimalCommaLocale german;
  for (const Case& c : cases) {
    well.setColor(c.color);
    EXPECT_EQ(well.stringForToolTip({5, 5}), std::string(c.expected));
  }
  well.setEnabled(false);
  EXPECT_FALSE(well.stringForToolTip({5, 5}));
  well.setEnabled(true);

  well.enableToolTip();
  EXPECT_EQ(well.toolTipRect(), (Rect{2, 2, 36, 26}));
}

TEST_F(ColorWellsTest, AChipWellShowsColoursInItsOwnSpace)
{
  auto& well = add<PVColorWell>(kFirstFrame);
  well.setColorSpace(platform::ColorSpace::genericGray());
  well.setColor(Color::calibratedRGB(1, 1, 1));
  ASSERT_TRUE(well.color());
  EXPECT_EQ(well.color()->colorSpaceModel(), platform::ColorSpaceModel::Gray);
}

TEST_F(ColorWellsTest, AChipStampsThePixelsItsDrawingGives)
{
  // The plain well draws itself; the chip stamps a kept picture of the same
  // drawing, made at its first drawing and taken again at the second. An
  // opaque chip stamps its border's picture, kept for its size and look,
  // with the interior filled in: every colour, border and look gives the
  // pixels drawing gives, whole and in part.
  auto& drawn = add<PVSetableBorderColorWell>(kFirstFrame);
  auto& chip = add<PVColorWell>(kSecondFrame);
  const auto pixelsOf = [&](const ColorWell& well) {
    return window->imageFromRect(well.convertRectToView(well.bounds(), nullptr));
  };
  struct Case {
    const char* name;
    Color color;
    std::int64_t border;
    bool active;
    platform::Size size;
  };
  const platform::Size wide{40, 30};
  const platform::Size chipCell{34, 34};
  const Case cases[] = {
      {"opaque", Color::calibratedRGB(0.8, 0.3, 0.1), 3, false, wide},
      {"translucent, over the split", Color::calibratedRGB(0.2, 0.4, 0.9, 0.4), 3, false, wide},
      {"grey, thin border", Color::calibratedWhite(0.3), 1, false, wide},
      {"CMYK", Color::deviceCMYK(0.1, 0.6, 0.3, 0.2, 1), 3, false, wide},
      {"active", Color::calibratedRGB(0.1, 0.7, 0.4), 2, true, wide},
      {"a chip's cell", Color::calibratedRGB(0.5, 0.25, 0.75), 3, false, chipCell},
      {"a chip's cell, the same border again", Color::calibratedRGB(0.9, 0.9, 0.2), 3, false, chipCell},
      {"a chip's cell, active", Color::calibratedRGB(0.9, 0.9, 0.2), 3, true, chipCell},
      {"channels either side of a byte's edge", Color::deviceRGB(127.5 / 255, 128.49 / 255, 0.5 / 255), 3, false,
       chipCell},
      {"black", Color::black(), 3, false, chipCell},
      {"white, thick border", Color::white(), 6, false, chipCell},
      {"a border leaving no interior", Color::calibratedRGB(0.3, 0.6, 0.9), 15, false, wide},
      {"almost opaque", Color::calibratedRGB(0.3, 0.6, 0.9, 0.999), 3, false, chipCell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (PVSetableBorderColorWell* well : {&drawn, static_cast<PVSetableBorderColorWell*>(&chip)}) {
      well->setFrameSize(c.size);
      well->setColor(c.color);
      well->setBorderThickness(c.border);
      if (c.active)
        well->activate(false);
    }
    window->displayIfNeeded();
    EXPECT_EQ(pixelsOf(chip), pixelsOf(drawn));
    window->display();
    EXPECT_EQ(pixelsOf(chip), pixelsOf(drawn)) << "from the kept picture";
    // Drawn in part, as a chip half out of its scroll view is: the new
    // colour where the part reaches, the one before everywhere else.
    const platform::Rect part(0, 0, 20, 16);
    for (PVSetableBorderColorWell* well : {&drawn, static_cast<PVSetableBorderColorWell*>(&chip)}) {
      well->setColor(Color::calibratedRGB(0.35, 0.8, 0.55));
      well->displayRect(part);
    }
    EXPECT_EQ(pixelsOf(chip), pixelsOf(drawn)) << "drawn in part";
    drawn.deactivate();
    chip.deactivate();
  }
  platform::gui::ColorPanel::shared().orderOut();
}

TEST_F(ColorWellsTest, ASmallWellDragsItsColourAfterTwoPixelsAndAClickActivatesIt)
{
  auto& well = add<PVSmallAreaColorWell>(kFirstFrame);
  well.setColor(Color::calibratedRGB(0.2, 0.4, 0.6));
  std::optional<Color> dragged;
  platform::gui::DragSession::setDragLoop([&](QDrag& drag, Qt::DropActions) {
    dragged = platform::gui::Pasteboard::forDropData(drag.mimeData())->color();
    return Qt::IgnoreAction;
  });
  driver->press(kInFirst);
  driver->drag({41, 35});
  EXPECT_FALSE(dragged);
  driver->drag({42, 35});
  driver->release({42, 35});
  platform::gui::DragSession::setDragLoop({});
  EXPECT_EQ(dragged, Color::calibratedRGB(0.2, 0.4, 0.6));
  EXPECT_FALSE(well.isActive());

  driver->pause(1000);
  driver->click(kInFirst);
  EXPECT_TRUE(well.isActive());
  EXPECT_EQ(platform::gui::ColorPanel::shared().color(), Color::calibratedRGB(0.2, 0.4, 0.6));
  well.deactivate();
  platform::gui::ColorPanel::shared().orderOut();
}

}  // namespace
}  // namespace pellmark::testing
