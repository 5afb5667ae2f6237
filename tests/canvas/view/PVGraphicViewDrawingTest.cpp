// What the canvas draws when the design changes: repairs that leave the
// same pixels as a full redraw, the new-graphic fast path and when it may
// be taken, and the changes it must leave alone.

#include "canvas/CanvasFixtures.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"
#include "model/PVUndoer.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"

#include "support/TestFonts.h"

#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"

#include "platform/images/Image.h"
#include "platform/values/AffineTransform.h"

#include <random>

namespace pellmark::testing {
namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

using PVGraphicViewDrawingTest = CanvasTest;

// Paths in every decoration: shadows, soft edges, arrowheads, dashes.
std::shared_ptr<PVGraphic> decoratedPath(std::mt19937& random)
{
  std::uniform_real_distribution<double> x(-10, 200);
  std::uniform_real_distribution<double> y(-10, 130);
  std::uniform_real_distribution<double> side(4, 40);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> kind(0, 3);
  const Rect box(x(random), y(random), side(random), side(random));
  PVPathGraphic::Attributes a;
  switch (kind(random)) {
  case 0:
    a = filledRect(box, rgb(unit(random), unit(random), unit(random), 0.6 + unit(random) * 0.4));
    a.shadow = platform::Shadow{{2, -2}, 2, rgb(0, 0, 0, 0.5)};
    break;
  case 1:
    a = strokedLine({box.origin, {box.maxX(), box.midY()}, {box.midX(), box.maxY()}}, rgb(0, 0, unit(random)), 2);
    a.startArrowName = "Square";
    a.endArrowName = "Triangle";
    break;
  case 2:
    a = filledRect(box, rgb(unit(random), 0.5, 0.2));
    a.path = platform::BezierPath::withOvalInRect(box);
    a.strokeColor = rgb(0.1, 0.1, 0.1);
    a.lineWidth = 3;
    a.lineDashName = "2 6 6";
    break;
  default:
    a = filledRect(box, rgb(0.2, unit(random), 0.3));
    a.softEdges = true;
    break;
  }
  a.isNonColorway = true;
  return PVPathGraphic::make(a);
}

// A text object whose glyph outlines are two filled stems.
std::shared_ptr<PVGraphic> text(Point origin)
{
  platform::TextAttributes attributes;
  attributes.font = platform::Font::named("DejaVuSans", 24);
  auto group = PVTextGroupGraphic::make(platform::AttributedString("II", attributes), {}, origin, origin, 0,
                                        {Rect{{origin.x, origin.y - 10}, {60, 30}}});
  for (double left : {2.0, 20.0}) {
    PVPathGraphic::Attributes stem = filledRect({origin.x + left, origin.y, 4, 18}, rgb(0.3, 0, 0.5));
    stem.shadow = platform::Shadow{{1, -1}, 1, rgb(0, 0, 0, 0.4)};
    group->addGraphic(PVPathGraphic::make(stem));
  }
  return group;
}

class PVGraphicViewDamageTest : public CanvasTest {
protected:
  void SetUp() override
  {
    CanvasTest::SetUp();
    undoer = std::make_unique<PVUndoer>(&design, document.undo);
    testfonts::registerTestFonts();
    for (int l = 0; l < 3; ++l) {
      for (int i = 0; i < 12; ++i)
        layer(l).addGraphic(decoratedPath(random));
      layer(l).addGraphic(text({20.0 + 60 * l, 100}));
    }
    canvas->display();
  }

  // One undo step: `change`, undone by `undo`, damaging what `box` covers
  // before and after it; then the notification the editor posts.
  // With `changed`, the area names that graphic as the only one changed.
  void recordStep(const std::function<Rect()>& box, std::function<void()> change, std::function<void()> undo,
                  PVDesignChangeType type, std::shared_ptr<PVGraphic> added = nullptr,
                  const std::shared_ptr<PVGraphic>& changed = nullptr)
  {
    auto area = PVDamageArea::damageArea();
    const auto damage = [&] {
      if (changed)
        area->addDamageRectOfGraphic(box(), changed);
      else
        area->addDamageRect(box());
    };
    // As the commands do, the selection learns that its box may have moved.
    const auto andTellSelection = [this](std::function<void()> f) {
      return [this, f = std::move(f)] {
        f();
        selection->setBboxDirty();
      };
    };
    change = andTellSelection(std::move(change));
    undoer->beginUndoGroupingWithUndoDamageArea(area);
    damage();
    undoer->recordUndo(andTellSelection(std::move(undo)), change);
    change();
    damage();
    undoer->endUndoGroupingWithRedoDamageArea(area);
    if (type == PVDesignChangeNewGraphic)
      postNewGraphic(&design, std::move(added), area);
    else
      postDesignChanged(&design, type, area);
  }

  std::shared_ptr<PVGraphic> anyGraphic(int& layerIndex)
  {
    for (int tries = 0; tries < 10; ++tries) {
      layerIndex = std::uniform_int_distribution<int>(0, 2)(random);
      const auto& graphics = layer(layerIndex).graphics();
      if (!graphics.empty())
        return graphics[std::uniform_int_distribution<std::size_t>(0, graphics.size() - 1)(random)];
    }
    return nullptr;
  }

  void edit(int kind)
  {
    int index = 0;
    switch (kind) {
    case 0: {  // add, as a tool adds: to the creation layer, then type 0
      auto graphic = decoratedPath(random);
      auto creation = design.creationLayer();
      recordStep([graphic] { return graphic->totalBbox(); },
                 [this, graphic] { canvas->acceptNewGraphic(graphic); },
                 [creation, graphic] { creation->removeGraphic(*graphic); }, PVDesignChangeNewGraphic, graphic);
      return;
    }
    case 1:
    case 2: {  // move or scale
      auto graphic = anyGraphic(index);
      if (!graphic)
        return;
      const Point centre{graphic->bbox().midX(), graphic->bbox().midY()};
      platform::AffineTransform t = platform::AffineTransform::translation(15, -7);
      if (kind == 2) {
        t = platform::AffineTransform::translation(centre.x, centre.y);
        t.scaleBy(1.3, 0.8);
        t.translateBy(-centre.x, -centre.y);
      }
      platform::AffineTransform back = t;
      back.invert();
      recordStep([graphic] { return graphic->totalBbox(); },
                 [graphic, t] { graphic->xformMe(t, kXformScale); },
                 [graphic, back] { graphic->xformMe(back, kXformScale); }, PVDesignChangeGraphicsChanged);
      return;
    }
    case 3: {  // recolour
      auto graphic = anyGraphic(index);
      if (!graphic)
        return;
      const Color colour = rgb(0.9, 0.1, std::uniform_real_distribution<double>(0, 1)(random));
      const std::optional<Color> old = graphic->fillColor();
      recordStep([graphic] { return graphic->totalBbox(); }, [graphic, colour] { graphic->setFill(colour); },
                 [graphic, old] { graphic->setFill(old); }, PVDesignChangeGraphicsChanged);
      return;
    }
    case 4: {  // delete
      auto graphic = anyGraphic(index);
      if (!graphic)
        return;
      auto owner = design.graphicsLayer(index);
      const auto position = owner->positionOfGraphic(*graphic);
      recordStep([graphic] { return graphic->totalBbox(); }, [owner, graphic] { owner->removeGraphic(*graphic); },
                 [owner, graphic, position] { owner->insertGraphic(graphic, position); },
                 PVDesignChangeGraphicsChanged);
      return;
    }
    case 5:
    case 6:
    case 7: {  // a layer's opacity, blend mode or visibility
      index = std::uniform_int_distribution<int>(0, 2)(random);
      auto changed = design.graphicsLayer(index);
      const double alpha = changed->layerAlpha();
      const int mode = changed->layerBlendMode();
      const bool visible = changed->visible();
      std::function<void()> change = [changed] { changed->setLayerAlpha(changed->layerAlpha() > 0.6 ? 0.5 : 1); };
      if (kind == 6)
        change = [changed] { changed->setLayerBlendMode(changed->layerBlendMode() == 0 ? 2 : 0); };
      if (kind == 7)
        change = [changed] { changed->setVisible(!changed->visible()); };
      recordStep([changed] { return changed->totalBbox(); }, change,
                 [changed, alpha, mode, visible] {
                   changed->setLayerAlpha(alpha);
                   changed->setLayerBlendMode(mode);
                   changed->setVisible(visible);
                 },
                 PVDesignChangeGraphicsChanged);
      return;
    }
    case 8:
      document.undo->undo();
      return;
    case 9:
      document.undo->redo();
      return;
    default:  // new graphics go to another layer from now on
      design.setCreationLayer(design.graphicsLayer(std::uniform_int_distribution<int>(0, 2)(random)));
      return;
    }
  }

  std::mt19937 random{20261214};
  std::unique_ptr<PVUndoer> undoer;
};

// A filled rectangle that counts how often it is drawn.
class CountingRect : public PVGraphic {
public:
  static std::shared_ptr<CountingRect> make(const Rect& box)
  {
    auto rect = create<CountingRect>();
    rect->box_ = box;
    rect->setVisible(true);
    rect->resetBounds();
    return rect;
  }
  std::string_view className() const override { return "PVCountingRect"; }
  void resetBounds() override { setBbox(box_); }
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions&, const Rect&) override
  {
    ++draws;
    context.setFillColor(rgb(0.85, 0.9, 0.8));
    context.fillRect(box_);
  }
  int draws = 0;

protected:
  friend class PVGraphic;
  CountingRect() = default;

private:
  Rect box_;
};

// The same edits with a selection, and edits that name the selected graphic
// they change: the canvas repairs those from what it kept below the
// selection. Each step is checked against a second canvas showing the same
// design and drawing it whole, so that what the first canvas keeps is never
// drawn afresh behind the script's back.
class PVGraphicViewBelowSelectionTest : public PVGraphicViewDamageTest {
protected:
  void SetUp() override
  {
    PVGraphicViewDamageTest::SetUp();
    layer(0).insertGraphic(background, 0);
    referenceWindow = std::make_unique<platform::gui::Window>(platform::Rect({150, 150}, {400, 300}),
                                                              platform::gui::WindowKind::Document);
    auto* view = new platform::gui::View(platform::Rect({0, 0}, {400, 300}));
    referenceWindow->setContentView(view);
    reference = new PVGraphicView(canvas->frame(), loop);
    view->addSubview(reference);
    WindowDriver::showAndWait(*referenceWindow);
    reference->setupWithOwningDocument(&document);
    reference->setSelectionList(selection);
    reference->setGrid(&grid);
    reference->setColorwayManager(hub.table);
    // It draws only when asked, whole; so the drawings counted are the
    // first canvas's.
    reference->setOnScreen(false);
    canvas->display();
  }
  void TearDown() override
  {
    referenceWindow.reset();
    PVGraphicViewDamageTest::TearDown();
  }

  QImage referenceImage()
  {
    reference->display();
    return referenceWindow->imageFromRect(reference->convertRectToView(reference->bounds(), nullptr));
  }

  // Selects one to three graphics and repairs where the selection's marks
  // were and are, as the canvas does when the selection changes.
  void reselect()
  {
    std::vector<std::shared_ptr<PVGraphic>> chosen;
    int index = 0;
    for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n)
      if (auto graphic = anyGraphic(index); graphic && graphic != background)
        chosen.push_back(graphic);
    // Most say, as the selection commands do, that only the highlights
    // changed; the others say nothing of what changed.
    changeSelection(chosen, chosen.size() != 2);
    // Now and then the whole view is drawn too (a scroll back, a zoom).
    if (std::uniform_int_distribution<int>(0, 1)(random) == 0)
      canvas->display();
  }

  // Selects `chosen` and repairs where the selection's marks were and are.
  void changeSelection(const std::vector<std::shared_ptr<PVGraphic>>& chosen, bool onlyHighlights = true)
  {
    auto area = PVDamageArea::damageArea();
    const auto damage = [&] {
      for (const auto& graphic : selection->graphics())
        if (onlyHighlights)
          area->addDamageRectOfHighlights(graphic->totalBbox());
        else
          area->addDamageRect(graphic->totalBbox());
    };
    damage();
    selection->clearListAndAddAllGraphicsInArray(chosen);
    damage();
    postDesignChanged(&design, PVDesignChangeGraphicsChanged, area);
  }

  // Every graphic of the visible layers that `keep` takes.
  std::vector<std::shared_ptr<PVGraphic>> graphicsWhere(const std::function<bool(const PVGraphic&)>& keep)
  {
    std::vector<std::shared_ptr<PVGraphic>> found;
    for (int l = 0; l < 3; ++l)
      if (layer(l).visible())
        for (const auto& graphic : layer(l).graphics())
          if (keep(*graphic))
            found.push_back(graphic);
    return found;
  }

  // Moves one selected graphic, naming it as the one changed.
  void moveSelected()
  {
    const auto& selected = selection->graphics();
    if (selected.empty())
      return;
    auto graphic = selected[std::uniform_int_distribution<std::size_t>(0, selected.size() - 1)(random)];
    const platform::AffineTransform t = platform::AffineTransform::translation(
        std::uniform_real_distribution<double>(-20, 20)(random), std::uniform_real_distribution<double>(-20, 20)(random));
    platform::AffineTransform back = t;
    back.invert();
    recordStep([graphic] { return graphic->totalBbox(); }, [graphic, t] { graphic->xformMe(t, kXformMove); },
               [graphic, back] { graphic->xformMe(back, kXformMove); }, PVDesignChangeGraphicsChanged, nullptr,
               graphic);
  }

  // Puts a graphic at another place in its layer's stacking order.
  void restack()
  {
    int index = 0;
    auto graphic = anyGraphic(index);
    if (!graphic || graphic == background)
      return;
    auto owner = design.graphicsLayer(index);
    const auto from = owner->positionOfGraphic(*graphic);
    const auto to = std::uniform_int_distribution<std::int64_t>(1, static_cast<std::int64_t>(owner->graphics().size()) - 1)(random);
    recordStep([graphic] { return graphic->totalBbox(); },
               [owner, graphic, to] {
                 owner->removeGraphic(*graphic);
                 owner->insertGraphic(graphic, to);
               },
               [owner, graphic, from] {
                 owner->removeGraphic(*graphic);
                 owner->insertGraphic(graphic, from);
               },
               PVDesignChangeGraphicsChanged);
  }

  std::shared_ptr<CountingRect> background = CountingRect::make({-10, -10, 320, 220});
  std::unique_ptr<platform::gui::Window> referenceWindow;
  PVGraphicView* reference = nullptr;
};

TEST_F(PVGraphicViewBelowSelectionTest, RepairsFromWhatLiesBelowTheSelectionLeaveWhatAFullRedrawDraws)
{
  design.setCreationLayer(design.graphicsLayer(2));
  std::uniform_int_distribution<int> kinds(0, 16);
  int repairedFromBelow = 0;
  for (int step = 0; step < 200; ++step) {
    const int kind = kinds(random);
    const int drawsBefore = background->draws;
    if (kind <= 10)
      edit(kind);
    else if (kind <= 12)
      reselect();
    else if (kind <= 15)
      moveSelected();
    else
      restack();
    loop.runUntilIdle();
    if (kind >= 13 && kind <= 15 && background->draws == drawsBefore && layer(0).visible() &&
        !selection->graphics().empty())
      ++repairedFromBelow;
    const QImage repaired = shown();
    std::string where;
    ASSERT_LE(maxChannelDifference(repaired, referenceImage(), &where), 1)
        << "step " << step << ", edit " << kind << " at " << where;
  }
  // Layers turn translucent or hidden in the script, which leaves nothing
  // to keep; some edits still find their area kept.
  EXPECT_GT(repairedFromBelow, 0) << "edits of the selection repaired from what lies below it";
}

TEST_F(PVGraphicViewBelowSelectionTest, AnEditOfTheSelectionDrawsOnlyWhatLiesAboveItsFirstGraphic)
{
  for (int l = 0; l < 3; ++l)
    layer(l).setLayerAlpha(1);
  // Two selected graphics on the middle layer; the upper one is edited.
  const auto& middle = layer(1).graphics();
  std::vector<std::shared_ptr<PVGraphic>> chosen{middle[3], middle[7]};
  selection->clearListAndAddAllGraphicsInArray(chosen);
  canvas->display();
  const auto edited = middle[7];
  const auto lower = layer(0).graphics()[5];
  const auto moveEdited = [&](double dx, double dy) {
    recordStep([edited] { return edited->totalBbox(); },
               [edited, dx, dy] { edited->xformMe(platform::AffineTransform::translation(dx, dy), kXformMove); },
               [edited, dx, dy] { edited->xformMe(platform::AffineTransform::translation(-dx, -dy), kXformMove); },
               PVDesignChangeGraphicsChanged, nullptr, edited);
  };

  struct Step {
    const char* name;
    std::function<void()> run;
    bool fromBelow;
  };
  const Step steps[] = {
      {"moving a selected graphic", [&] { moveEdited(12, 8); }, true},
      {"undoing it", [&] { document.undo->undo(); }, true},
      {"redoing it", [&] { document.undo->redo(); }, true},
      {"naming a graphic below the selection",
       [&] {
         recordStep([lower] { return lower->totalBbox(); },
                    [lower] { lower->xformMe(platform::AffineTransform::translation(5, 5), kXformMove); },
                    [lower] { lower->xformMe(platform::AffineTransform::translation(-5, -5), kXformMove); },
                    PVDesignChangeGraphicsChanged, nullptr, lower);
       },
       false},
      {"moving the selected graphic again, over what that change left", [&] { moveEdited(-20, 4); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const int drawsBefore = background->draws;
    step.run();
    loop.runUntilIdle();
    EXPECT_EQ(background->draws == drawsBefore, step.fromBelow);
    std::string where;
    ASSERT_LE(maxChannelDifference(shown(), referenceImage(), &where), 1) << where;
  }
}

// Choosing or letting go of graphics changes only their highlights: the
// canvas puts back what it kept below the highlights and draws them alone,
// and leaves the pixels a full redraw draws, whatever drew the design last.
TEST_F(PVGraphicViewBelowSelectionTest, SelectionChangesDrawOnlyTheHighlightsAndLeaveWhatAFullRedrawDraws)
{
  const auto all = [] { return [](const PVGraphic&) { return true; }; };
  const auto inLeftHalf = [](const PVGraphic& graphic) {
    return platform::containsRect(Rect(-20, -20, 170, 260), graphic.bbox());
  };
  const auto unselected = [](const PVGraphic& graphic) { return !graphic.isSelected(); };
  struct Step {
    const char* name;
    std::function<void()> run;
    std::optional<bool> drawsTheDesign;  // none: either may be right
  };
  const Step steps[] = {
      {"select all", [&] { changeSelection(graphicsWhere(all())); }, false},
      {"deselect all", [&] { changeSelection({}); }, false},
      {"a marquee over the left half", [&] { changeSelection(graphicsWhere(inLeftHalf)); }, false},
      {"invert", [&] { changeSelection(graphicsWhere(unselected)); }, false},
      {"a selected graphic moved", [&] { moveSelected(); }, std::nullopt},
      {"select all over what the move left", [&] { changeSelection(graphicsWhere(all())); }, false},
      {"a layer hidden",
       [&] {
         PVDesignLayer& hidden = layer(1);
         recordStep([&hidden] { return hidden.totalBbox(); }, [&hidden] { hidden.setVisible(false); },
                    [&hidden] { hidden.setVisible(true); }, PVDesignChangeGraphicsChanged);
       },
       std::nullopt},
      {"deselect all over the layer hidden", [&] { changeSelection({}); }, false},
      {"a graphic painted over the screen", [&] { edit(0); }, std::nullopt},
      {"select all over the graphic painted", [&] { changeSelection(graphicsWhere(all())); }, true},
      {"invert again", [&] { changeSelection(graphicsWhere(unselected)); }, false},
      {"a change that says nothing of what changed", [&] { changeSelection(graphicsWhere(all()), false); }, true},
      {"select all off screen, then deselect all shown",
       [&] {
         canvas->setOnScreen(false);
         changeSelection(graphicsWhere(all()));
         canvas->setOnScreen(true);
         changeSelection({});
       },
       false},
      {"a graphic moved off screen, then select all shown",
       [&] {
         canvas->setOnScreen(false);
         edit(1);
         canvas->setOnScreen(true);
         changeSelection(graphicsWhere(all()));
       },
       true},
  };
  design.setCreationLayer(design.graphicsLayer(2));
  for (int l = 0; l < 3; ++l) {
    layer(l).setLayerAlpha(1);
    layer(l).setVisible(true);
  }
  canvas->display();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const int drawsBefore = background->draws;
    step.run();
    loop.runUntilIdle();
    if (step.drawsTheDesign) {
      EXPECT_EQ(background->draws != drawsBefore, *step.drawsTheDesign);
    }
    std::string where;
    ASSERT_LE(maxChannelDifference(shown(), referenceImage(), &where), 1) << where;
  }
}

TEST_F(PVGraphicViewDamageTest, EveryRepairLeavesWhatAFullRedrawDraws)
{
  // New graphics go on top at first, where they are painted over the screen.
  design.setCreationLayer(design.graphicsLayer(2));
  std::uniform_int_distribution<int> kinds(0, 10);
  for (int step = 0; step < 200; ++step) {
    const int kind = kinds(random);
    edit(kind);
    loop.runUntilIdle();
    const QImage repaired = shown();
    const QImage full = fullRedraw();
    std::string where;
    ASSERT_LE(maxChannelDifference(repaired, full, &where), 1) << "step " << step << ", edit " << kind << " at " << where;
  }
}

using PVGraphicViewRepairReachTest = CanvasTest;

// A repair draws the graphics that cross its rectangle whole, a good way past
// the rectangle; graphics reaching in from farther away than that are cut
// there and must still leave the pixels a full redraw draws: a shape larger
// than the whole view on a translucent layer, a long dashed line, and a
// blurred shadow cast into the rectangle by a graphic lying far outside it.
TEST_F(PVGraphicViewRepairReachTest, GraphicsReachingInFromFarOutsideAreRepairedAsAFullRedrawDrawsThem)
{
  struct Case {
    const char* name;
    int layer;
    PVPathGraphic::Attributes graphic;
    Rect damage;
    Point inked;  // where the graphic shows inside the damage
  };
  // Shapes whose edges run almost level through the damage and on past
  // both sides of the area drawn around it.
  const Rect ovalBox(-100, -60, 400, 150);
  PVPathGraphic::Attributes oval = filledRect(ovalBox, rgb(0.2, 0.6, 0.3));
  oval.path = platform::BezierPath::withOvalInRect(ovalBox);
  oval.strokeColor = rgb(0.5, 0.1, 0.1);
  oval.lineWidth = 6;
  PVPathGraphic::Attributes line = strokedLine({{-30, 75}, {250, 85}}, rgb(0.1, 0.1, 0.8), 5);
  line.lineDashName = "2 6 6";
  PVPathGraphic::Attributes shadowed = filledRect({185, 110, 20, 20}, rgb(0.9, 0.9, 0.2));
  shadowed.shadow = platform::Shadow{{-200, -100}, 3, rgb(0, 0, 0, 0.8)};
  const Case cases[] = {
      {"a shape larger than the view on a translucent layer", 1, oval, {90, 80, 20, 20}, {100, 90}},
      {"a long dashed line", 0, line, {105, 68, 25, 25}, {117.5, 80}},
      // The offset is in the window's units: the shadow lands 104 units left.
      {"a shadow cast from far outside", 2, shadowed, {81, 58, 20, 20}, {91, 68}},
  };
  layer(1).setLayerAlpha(0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRgb without = shown({c.inked, {1, 1}}).pixel(0, 0);
    layer(c.layer).addGraphic(PVPathGraphic::make(c.graphic));
    canvas->display();
    ASSERT_NE(shown({c.inked, {1, 1}}).pixel(0, 0), without) << "the graphic must reach into the damage";
    stain(c.damage);

    auto area = PVDamageArea::damageArea();
    area->addDamageRect(c.damage);
    postDesignChanged(&design, PVDesignChangeGraphicsChanged, area);

    const QImage repaired = shown();
    std::string where;
    EXPECT_LE(maxChannelDifference(repaired, fullRedraw(), &where), 1) << where;
  }
}

// A new graphic on the creation layer is painted over the screen only where
// nothing may lie above it or blend with it; elsewhere its area is repaired.
TEST_F(PVGraphicViewDrawingTest, ANewGraphicIsPaintedOverTheScreenOnlyOnATopmostOpaqueNormalLayer)
{
  struct Case {
    const char* name;
    int creationLayer;
    double alpha;
    int blendMode;
    bool hidden;
    bool paintedOver;
  };
  const Case cases[] = {
      {"topmost, opaque, normal", 2, 1, 0, false, true},
      {"under a visible layer", 1, 1, 0, false, false},
      {"half opaque", 2, 0.5, 0, false, false},
      {"multiply", 2, 1, 2, false, false},
      {"hidden", 2, 1, 0, true, false},
  };
  // The top layer's square covers the new graphic's middle.
  layer(2).addGraphic(PVPathGraphic::make(filledRect({50, 50, 20, 20}, rgb(0, 0, 1))));
  const Rect underTheSquare(45, 45, 30, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto creation = design.graphicsLayer(c.creationLayer);
    design.setCreationLayer(creation);
    creation->setLayerAlpha(c.alpha);
    creation->setLayerBlendMode(c.blendMode);
    creation->setVisible(!c.hidden);
    canvas->display();
    // One stain far outside the damage, one inside its margin but beside
    // the new graphic: only a repair draws there.
    stain({150, 120, 4, 4});
    stain({37, 60, 1, 1});

    auto graphic = PVPathGraphic::make(filledRect({40, 40, 40, 40}, rgb(1, 0, 0)));
    canvas->acceptNewGraphic(graphic);
    auto area = PVDamageArea::damageArea();
    area->addDamageRect(graphic->totalBbox());
    postNewGraphic(&design, graphic, area);

    EXPECT_TRUE(stained({150.5, 120.5}));
    EXPECT_EQ(stained({37.2, 60.2}), c.paintedOver);
    // Either way the pixels under the new graphic are right: the upper
    // layer's square stays on top of it where it should.
    const QImage afterChange = shown(underTheSquare);
    canvas->display();
    EXPECT_LE(maxChannelDifference(afterChange, shown(underTheSquare)), 1);

    creation->removeGraphic(*graphic);
    creation->setVisible(true);
    creation->setLayerAlpha(1);
    creation->setLayerBlendMode(0);
  }
}

TEST_F(PVGraphicViewDrawingTest, ChangesWithoutAnAreaRedrawAllAndChangesNotMeantForTheCanvasDrawNothing)
{
  layer(0).addGraphic(PVPathGraphic::make(filledRect({10, 10, 30, 30}, rgb(0, 1, 0))));
  PVDesign other;
  struct Case {
    const char* name;
    const PVDesign* design;
    PVDesignChangeType type;
    std::int64_t repeatType;
    bool onScreen;
    bool redraws;
  };
  const Case cases[] = {
      {"a change without an area", &design, PVDesignChangeGraphicsChanged, 0, true, true},
      {"a new graphic without an area", &design, PVDesignChangeNewGraphic, 0, true, true},
      {"repeat settings in repeat mode", &design, PVDesignChangeRepeatSettings, 1, true, true},
      {"repeat settings outside repeat mode", &design, PVDesignChangeRepeatSettings, 0, true, false},
      {"another design's change", &other, PVDesignChangeGraphicsChanged, 0, true, false},
      {"a change while off screen", &design, PVDesignChangeGraphicsChanged, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas->setCurrentInRepeatType(c.repeatType);
    canvas->setOnScreen(c.onScreen);
    stain({150, 120, 4, 4});
    engine.calls.clear();
    postDesignChanged(c.design, c.type);
    EXPECT_EQ(stained({151, 121}), !c.redraws);
    // The engine forgets its snap points and guides after every change it
    // hears, and after none it does not.
    EXPECT_EQ(engine.count("resetInterestingPoints"), 0) << "the canvas is not the active view";
    canvas->setCurrentInRepeatType(0);
    canvas->setOnScreen(true);
  }

  canvas->setIsMaster(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas->setCurrentInRepeatType(c.repeatType);
    canvas->setOnScreen(c.onScreen);
    engine.calls.clear();
    postDesignChanged(c.design, c.type);
    const std::vector<std::string> reset{"resetInterestingPoints", "resetGuideRects"};
    EXPECT_EQ(engine.calls, c.redraws ? reset : std::vector<std::string>{});
    canvas->setCurrentInRepeatType(0);
    canvas->setOnScreen(true);
  }
}

TEST_F(PVGraphicViewDrawingTest, AGridOverTheDesignLooksTheSameAfterASmallRepair)
{
  layer(0).addGraphic(PVPathGraphic::make(filledRect({10, 10, 100, 80}, rgb(0.9, 0.9, 0.2))));
  grid.setHorizontalSpacing(3);  // closer than two pixels apart: every k-th line only
  grid.setDrawOver(true);
  const QImage before = fullRedraw();
  for (Rect damage : {Rect(37.3, 41.1, 5, 5), Rect(101, 3, 2.5, 60)}) {
    auto area = PVDamageArea::damageArea();
    area->addDamageRect(damage);
    postDesignChanged(&design, PVDesignChangeGraphicsChanged, area);
    EXPECT_LE(maxChannelDifference(shown(), before), 1);
  }
}

// A layout that gives the canvas another frame (bars, rulers or the window
// manager taking room) keeps its magnification: stretched bounds would draw
// screen pixels of another height than oneScreenPixel, and the grid's
// hairlines, placed on pixel centres by that height, would fall between rows.
TEST_F(PVGraphicViewDrawingTest, ANewFrameKeepsTheMagnificationAndEveryGridLineShows)
{
  grid.setHorizontalSpacing(7.2);  // ten pixels
  grid.setDrawOver(true);
  const double magnification = canvas->magnification();
  for (const double height : {173.0, 231.0, kCanvasHeight}) {
    SCOPED_TRACE(height);
    canvas->setFrame(Rect(20, 20, kCanvasWidth, height));
    canvas->windowResized();
    EXPECT_DOUBLE_EQ(canvas->magnification(), magnification);
    const platform::Size perUnit = canvas->convertSizeToView({1, 1}, nullptr);
    EXPECT_NEAR(perUnit.height, perUnit.width, 1e-9);

    const QImage image = fullRedraw();
    int greyRows = 0;
    for (int y = 0; y < image.height(); ++y) {
      int grey = 0;
      for (int x = 0; x < image.width(); ++x)
        grey += qRed(image.pixel(x, y)) < 200;
      greyRows += grey > image.width() / 2;
    }
    // Lines on the canvas's edges may or may not touch its pixels.
    const int insideLines = static_cast<int>(std::floor((canvas->bounds().maxY() - 1) / 7.2));
    EXPECT_GE(greyRows, insideLines);
    EXPECT_LE(greyRows, insideLines + 2);
  }
}

TEST_F(PVGraphicViewDrawingTest, AGridChangeRedrawsAllAndOnlyForItsOwnGrid)
{
  PVGrid other;
  stain({150, 120, 4, 4});
  other.setDrawOver(true);
  EXPECT_TRUE(stained({151, 121}));
  grid.setDrawUnder(true);
  EXPECT_FALSE(stained({151, 121}));
}

TEST_F(PVGraphicViewDrawingTest, WritersGetClearBackgroundsAndKeepTheirShadowScale)
{
  PVDrawingContext::setSuppressBackground(true);
  PVDrawingContext::setDrawingToBitmap(true);
  PVDrawingContext::setShadowScaleFactor(3);
  const double writersScale = PVDrawingContext::shadowScale();
  canvas->display();
  const QImage image = shown();
  PVDrawingContext::resetContext();
  EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
  EXPECT_EQ(PVDrawingContext::shadowScale(), writersScale);

  canvas->display();
  EXPECT_EQ(shown().pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_NE(PVDrawingContext::shadowScale(), writersScale);
}

}  // namespace
}  // namespace pellmark::testing

namespace pellmark::testing {
namespace {

// A graphic wholly hidden under an opaque one above it is not drawn, and the
// canvas shows what it shows without it; anything that lets it show through
// draws it.
TEST_F(PVGraphicViewDrawingTest, GraphicsHiddenUnderOpaqueOnesAreLeftOut)
{
  const Rect hiddenBox(60, 40, 30, 20);
  const Rect over(55, 35, 40, 30);
  struct Case {
    const char* name;
    int hiddenLayer;
    int coverLayer;
    double coverLayerAlpha;
    std::function<void(PVPathGraphic::Attributes&)> change;
    bool hidden;
  };
  const Case cases[] = {
      {"an opaque rectangle above", 0, 1, 1, [](auto&) {}, true},
      {"above it on the same layer", 1, 1, 1, [](auto&) {}, true},
      {"one leaving an edge of it bare", 0, 1, 1,
       [](auto& a) { a.path = platform::BezierPath::withRect({61, 35, 34, 30}); }, false},
      {"a translucent rectangle", 0, 1, 1, [](auto& a) { a.fillColor = rgb(0.2, 0.3, 0.4, 0.8); }, false},
      {"on a translucent layer", 0, 1, 0.5, [](auto&) {}, false},
      {"under it", 1, 0, 1, [](auto&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int l = 0; l < 3; ++l) {
      layer(l).clearList();
      layer(l).setLayerAlpha(1);
    }
    layer(c.coverLayer).setLayerAlpha(c.coverLayerAlpha);
    auto hidden = CountingRect::make(hiddenBox);
    PVPathGraphic::Attributes a = filledRect(over, rgb(0.2, 0.3, 0.4));
    c.change(a);
    a.isNonColorway = true;
    layer(c.hiddenLayer).addGraphic(hidden);  // first: below a cover on its layer
    layer(c.coverLayer).addGraphic(PVPathGraphic::make(a));

    const QImage withIt = fullRedraw();
    EXPECT_EQ(hidden->draws == 0, c.hidden);
    auto area = PVDamageArea::damageArea();
    area->addDamageRect(hiddenBox);
    postDesignChanged(&design, PVDesignChangeGraphicsChanged, area);
    EXPECT_EQ(maxChannelDifference(shown(), withIt), 0) << "a repair over it";
    layer(c.hiddenLayer).removeGraphic(*hidden);
    if (c.hidden) {
      EXPECT_EQ(maxChannelDifference(fullRedraw(), withIt), 0) << "it shows nowhere";
    }
  }
}

// A picture without alpha hides what lies under it as an opaque rectangle
// does, off the pixel grid and turned a quarter too; a picture that lets
// anything show through draws it.
TEST_F(PVGraphicViewDrawingTest, GraphicsHiddenUnderOpaquePicturesAreLeftOut)
{
  const Rect hiddenBox(60, 40, 30, 20);
  // 8 × 8 pixels of 6 points each over (52.3, 32.6) to (100.3, 80.6).
  const platform::TransformStruct upright{6, 0, 0, 6, 52.3, 32.6};
  const platform::TransformStruct quarterTurn{0, 6, -6, 0, 100.3, 32.6};
  const Rect pictureBox(52.3, 32.6, 48, 48);
  struct Case {
    const char* name;
    bool alphaChannel;
    platform::TransformStruct placement;
    std::function<void(PVFullColorBitmapGraphic&)> change;
    bool hidden;
  };
  const Case cases[] = {
      {"an opaque picture", false, upright, [](auto&) {}, true},
      {"turned a quarter", false, quarterTurn, [](auto&) {}, true},
      {"with an alpha channel", true, upright, [](auto&) {}, false},
      {"translucent", false, upright, [](auto& g) { g.setAlpha(0.9); }, false},
      {"clipped", false, upright,
       [&](auto& g) { g.addClip(platform::BezierPath::withRect({51.3, 31.6, 50, 50})); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer(0).clearList();
    std::optional<platform::Bitmap> pixels =
        platform::Bitmap::create(8, 8, platform::ColorSpace::genericRGB(), c.alphaChannel);
    ASSERT_TRUE(pixels);
    for (std::size_t i = 0; i < pixels->data().size(); ++i)
      pixels->mutableData()[i] = static_cast<std::uint8_t>(i * 37 % 256 | (c.alphaChannel && i % 4 == 3 ? 128 : 0));
    auto picture = PVFullColorBitmapGraphic::withImage(platform::Image::withBitmap(std::move(*pixels)));
    ASSERT_TRUE(picture);
    picture->setXform(platform::AffineTransform(c.placement));
    c.change(*picture);
    picture->resetBounds();
    if (const std::optional<Rect> inside = picture->opaqueInteriorRect(); c.hidden && inside) {
      EXPECT_NEAR(inside->minX(), pictureBox.minX(), 1e-9);
      EXPECT_NEAR(inside->minY(), pictureBox.minY(), 1e-9);
      EXPECT_NEAR(inside->maxX(), pictureBox.maxX(), 1e-9);
      EXPECT_NEAR(inside->maxY(), pictureBox.maxY(), 1e-9);
    }
    auto hidden = CountingRect::make(hiddenBox);
    layer(0).addGraphic(hidden);
    layer(0).addGraphic(picture);

    const QImage withIt = fullRedraw();
    EXPECT_EQ(hidden->draws == 0, c.hidden);
    auto area = PVDamageArea::damageArea();
    area->addDamageRect(hiddenBox);
    postDesignChanged(&design, PVDesignChangeGraphicsChanged, area);
    EXPECT_EQ(hidden->draws == 0, c.hidden) << "a repair over it";
    layer(0).removeGraphic(*hidden);
    if (c.hidden) {
      EXPECT_EQ(maxChannelDifference(fullRedraw(), withIt), 0) << "it shows nowhere";
    }
  }
}

}  // namespace
}  // namespace pellmark::testing
