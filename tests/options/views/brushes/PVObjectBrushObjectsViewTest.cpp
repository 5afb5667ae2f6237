// The object brush's motif row in the brush panel: getting objects makes
// copies of the selection the motif and chooses the one-colour well or the
// mixed-colours note by the motif's colours, the preview frames the motif
// and recolours a one-colour motif, the well recolours it, and nothing is
// editable without a context or, for getting objects, in apply-brush-to-
// path mode.

#include "options/OptionsFixture.h"

#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVObjectBrushGraphic.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "options/sets/PVBrushToolControlSet.h"
#include "options/views/brushes/PVBrushWidthControlsView.h"
#include "options/views/brushes/PVObjectBrushObjectsControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

#include <functional>

namespace pellmark::testing {
namespace {

// Sets a path and a fill and no stroke colour, so a motif built of these rectangles can be told
// one-coloured or mixed by its fills alone; the first case below counts on that to reach
// PVListColorsFillOnly.
std::shared_ptr<PVGraphic> motifRect(const platform::Rect& r, const platform::Color& fill)
{
  PVPathGraphic::Attributes attributes;
  attributes.path = platform::BezierPath::withRect(r);
  attributes.fillColor = fill;
  attributes.isClosed = true;
  return PVPathGraphic::make(attributes);
}

// Converts both colours to calibrated RGB first, so the same colour kept in two spaces still
// matches; one that cannot be converted is compared as it stands. Alpha is left out, and a
// component may differ by 1e-6 to absorb rounding in the conversion.
bool sameRGB(const platform::Color& a, const platform::Color& b)
{
  const platform::Color x = a.colorUsingColorSpace(platform::ColorSpace::calibratedRGB()).value_or(a);
  const platform::Color y = b.colorUsingColorSpace(platform::ColorSpace::calibratedRGB()).value_or(b);
  for (std::size_t i = 0; i < 3; ++i)
    if (std::abs(x.components()[i] - y.components()[i]) > 1e-6)
      return false;
  return true;
}

class ObjectBrushRowTest : public OptionsTest {
protected:
  void SetUp() override
  {
    OptionsTest::SetUp();
    brush->setBrushType(PVBrush::kObject);
    brush->setMaxBrushWidth(20);
    brush->setMinBrushWidth(10);
    // Gives the test an empty list of its own, so the list's count tells whether objects were
    // taken.
    brush->setGraphicsList(std::make_shared<PVDisplayList>());
    brush->setColorsInListType(3);
    brush->setBrushColor(green);
    context().setCurrentBrush(brush);
  }
  // The control set is shared and outlives the test, so it has to let go of this fixture's context
  // before the base class tears down. The mode is reset here rather than in the test that turns it
  // on, because a failed ASSERT would leave that test early.
  void TearDown() override
  {
    set().detachFromSuperview();
    set().setToolContext(nullptr);
    context().setApplyBrushToPathMode(false);
    OptionsTest::TearDown();
  }

  static PVBrushToolControlSet& set() { return PVToolControlSet::sharedControlSet<PVBrushToolControlSet>(); }
  static PVObjectBrushObjectsControlsView& row() { return PVObjectBrushObjectsControlsView::sharedControlsView(); }
  PVToolContext& context() { return *canvas.context; }
  // Lays the panel out again, as the palette does on a layout request.
  void showPanel()
  {
    set().detachFromSuperview();
    attach(set(), &context());
    set().validate();
  }
  // Calls the button's handler directly instead of clicking, so a disabled button does not stop
  // the call and the handler's own check of the mode can be tested. The ASSERT leaves just this
  // helper; the calling test goes on.
  void getObjects()
  {
    platform::gui::SegmentedControl* button = row().getObjectsSegmentedControl();
    ASSERT_NE(button, nullptr);
    row().handleGetObjectsSegmentedControl(button);
  }
  static bool onPanel(const platform::gui::View* view) { return view && view->superview() != nullptr; }

  // Differs from the red and blue fills of the motifs, so a recoloured copy cannot be mistaken for
  // one that kept its fill.
  const platform::Color green = platform::Color::calibratedRGB(0, 0.8, 0);
  std::shared_ptr<PVBrush> brush = std::make_shared<PVBrush>();
};

// Each case fills the selection, shows the panel, gets the objects and then looks at four things
// in turn: the brush's list, the notifications, the copies, and the panel laid out once more with
// its width example.
TEST_F(ObjectBrushRowTest, GettingObjectsMakesCopiesOfTheSelectionTheMotifAndShowsItsColours)
{
  const platform::Color red = platform::Color::calibratedRGB(1, 0, 0);
  const platform::Color blue = platform::Color::calibratedRGB(0, 0, 1);
  struct Case {
    const char* name;
    std::function<std::vector<std::shared_ptr<PVGraphic>>()> selection;
    std::int64_t type;  // -1: not looked at
    std::size_t motifCount;
    bool oneColorRow;
  };
  const Case cases[] = {
      {"three shapes of one fill, one locked, shadowed and multiplied",
       [&] {
         // Carries a lock, a shadow and a blend mode so that the loop over the copies proves they
         // are dropped; with plain rectangles alone those checks would have nothing to catch.
         auto odd = motifRect({20, 0, 10, 10}, red);
         odd->setLocked(true);
         odd->setShadow(platform::Shadow{{2, -2}, 1, platform::Color::black()});
         odd->setBlendMode(1);
         return std::vector<std::shared_ptr<PVGraphic>>{motifRect({0, 0, 10, 10}, red), odd,
                                                        motifRect({40, 0, 10, 10}, red)};
       },
       PVListColorsFillOnly, 3, true},
      {"two fills",
       [&] {
         return std::vector<std::shared_ptr<PVGraphic>>{motifRect({0, 0, 10, 10}, red),
                                                        motifRect({20, 0, 10, 10}, blue)};
       },
       PVListColorsMixed, 2, false},
      {"an object-brush stroke, copied whole",
       [&] {
         auto stamp = motifRect({0, 0, 6, 6}, red);
         auto strokeBrush = std::make_shared<PVBrush>();
         strokeBrush->setBrushType(PVBrush::kObject);
         platform::BezierPath centre;
         centre.moveTo({0, 0});
         centre.lineTo({40, 0});
         return std::vector<std::shared_ptr<PVGraphic>>{PVObjectBrushGraphic::make(
             {stamp}, {0, 0, 20, 0, 40, 0, 0, 0, 0, 1, 1, 1}, 3, centre, std::nullopt, strokeBrush, 0, 1, true)};
       },
       -1, 1, true},  // the stroke's motif has one fill
      {"nothing", [] { return std::vector<std::shared_ptr<PVGraphic>>{}; }, PVListColorsMixed, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brush->graphicsList()->clearList();
    // An earlier case may have left another type behind. Starting at 3 makes the layout count
    // below predictable: a result of 3 is no change, another type is one.
    brush->setColorsInListType(3);
    canvas.selection.clearList();
    const std::vector<std::shared_ptr<PVGraphic>> selected = c.selection();
    for (const auto& graphic : selected)
      canvas.select(graphic);
    showPanel();
    // Counting starts after showPanel, so what laying out and validating may post is not mixed
    // with what getObjects posts.
    NotificationCount layouts(kPVToolUINeedsLayout);
    NotificationCount changes(PVBrushUISettingsChanged);

    getObjects();

    const std::shared_ptr<PVDisplayList> motif = brush->graphicsList();
    // Has to stop the test on a mismatch, since the loop below indexes the motif's graphics up to
    // motifCount.
    ASSERT_EQ(static_cast<std::size_t>(motif->count()), c.motifCount);
    EXPECT_EQ(row().objectBrushObjectsView()->displayList(), motif) << "the preview shows the brush's own list";
    if (c.type >= 0) {
      EXPECT_EQ(brush->colorsInListType(), c.type);
      EXPECT_EQ(layouts.count, c.type == 3 ? 0 : 1) << "the colour rows trade places only when the type changed";
    }
    // One announcement per press, whatever the number of objects: three shapes give one, and so
    // does an empty selection.
    EXPECT_EQ(changes.count, 1);
    for (std::size_t i = 0; i < c.motifCount; ++i) {
      const std::shared_ptr<PVGraphic>& copy = motif->graphics()[i];
      // Compares pointers, not contents: the motif must hold graphics of its own, so that
      // recolouring it leaves the drawing on the canvas alone.
      EXPECT_NE(copy, selected[i]) << "copies";
      EXPECT_FALSE(copy->isLocked());
      EXPECT_FALSE(copy->hasShadow() && copy->shadow());
      EXPECT_EQ(copy->blendMode(), 0);
      if (c.type == PVListColorsFillOnly) {
        EXPECT_TRUE(copy->fillColor() && sameRGB(*copy->fillColor(), green)) << "recoloured in the brush colour";
      }
    }
    if (c.type < 0) {
      // The stroke must arrive as a stroke. A motif holding its stamp or a plain path would also
      // have a count of 1 and pass the check above.
      EXPECT_NE(dynamic_cast<const PVObjectBrushGraphic*>(motif->graphics()[0].get()), nullptr);
    }

    // Getting objects merely asks for a layout, so the panel is laid out again by hand before the
    // rows are looked at. One of the two colour rows is then on the panel and the other has no
    // superview.
    showPanel();
    EXPECT_EQ(onPanel(row().oneColorColorControlsView()), c.oneColorRow);
    EXPECT_EQ(onPanel(row().mixedColorsWarningView()), !c.oneColorRow);

    // The width example shows the brush colour only for a one-colour motif.
    PVBrushWidthExampleView* example = PVBrushWidthControlsView::sharedControlsView().brushWidthExampleView();
    ASSERT_NE(example, nullptr);
    const QColor top = pixelAt(*example, {example->bounds().midX(), example->bounds().maxY() - 0.5});
    if (c.oneColorRow) {
      // The brush's green of 0.8 is about 204 of 255, so the limit of 150 leaves room for colour
      // conversion while still ruling out red and grey.
      EXPECT_TRUE(top.green() > 150 && top.red() < 60) << top.name().toStdString();
    } else if (c.type == PVListColorsMixed && c.motifCount > 0) {
      // A mixed motif gives a neutral middle grey: channels within 4 of one another and red
      // between 100 and 160. The case with an empty motif is not looked at here.
      EXPECT_TRUE(std::abs(top.red() - top.green()) < 4 && std::abs(top.green() - top.blue()) < 4 &&
                  top.red() > 100 && top.red() < 160)
          << "grey: " << top.name().toStdString();
    }
  }
}

// The preview's bounds are in the motif's coordinates. A motif of 40 by 20 has a longer side of
// 40; an eighth of it, 5, is added at both ends, giving a square of 50 centred on the motif at
// (20, 10).
TEST_F(ObjectBrushRowTest, ThePreviewFramesTheMotifWithAnEighthToSpareOrSaysThereIsNone)
{
  showPanel();
  PVObjectBrushObjectsView* preview = row().objectBrushObjectsView();
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->frame().width(), preview->frame().height()) << "a square preview";

  // "No objects.": dark text across the middle of the canvas's colour.
  auto darkAcrossMiddle = [&] {
    int dark = 0;
    const platform::Rect b = preview->bounds();
    // Samples 72 columns on three lines, 216 points in all, because the thin strokes of small text
    // could slip past a single line. A point counts as dark when its channels add up to less than
    // 150 of 765.
    for (int i = 0; i < 72; ++i) {
      for (double dy : {-3.0, 0.0, 3.0}) {
        const QColor c = pixelAt(*preview, {b.minX() + (i + 0.5) * b.width() / 72, b.midY() + dy});
        dark += c.red() + c.green() + c.blue() < 150;
      }
    }
    return dark;
  };
  EXPECT_GT(darkAcrossMiddle(), 5);

  // The list is filled behind the row's back, and validating without a new layout must be enough
  // for the preview to take up the motif.
  brush->graphicsList()->addGraphic(motifRect({0, 0, 40, 20}, platform::Color::calibratedRGB(1, 0, 0)));
  brush->setColorsInListType(3);
  set().validate();
  const platform::Rect b = preview->bounds();
  EXPECT_DOUBLE_EQ(b.width(), 50);
  EXPECT_DOUBLE_EQ(b.height(), 50);
  EXPECT_DOUBLE_EQ(b.midX(), 20);
  EXPECT_DOUBLE_EQ(b.midY(), 10);
  const double side = preview->frame().width();
  int red = 0;
  for (int i = 0; i < static_cast<int>(side); ++i) {
    // Takes one sample per unit of the frame's width along y = 10, the motif's middle line. The
    // motif covers 40 of 50 units, so a side of 100 would give about 80 red samples; the 1.5
    // allows for blended pixels at the two ends.
    const QColor c = pixelAt(*preview, {b.minX() + (i + 0.5) * b.width() / side, 10});
    red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
  }
  EXPECT_NEAR(red, 0.8 * side, 1.5) << "twice as wide as tall: 80 % of the width";
  // Pure red adds up to about 255, above the limit of 150, so the motif itself does not count as
  // dark and a hit could come only from leftover text.
  EXPECT_EQ(darkAcrossMiddle(), 0) << "no note over a motif";
}

TEST_F(ObjectBrushRowTest, TheOneColourWellRecoloursTheMotifAndTellsTheCanvas)
{
  brush->graphicsList()->addGraphic(motifRect({0, 0, 10, 10}, green));
  brush->setColorsInListType(PVListColorsFillOnly);
  showPanel();
  platform::gui::ColorWell* well = row().oneColorColorWell();
  ASSERT_NE(well, nullptr);
  ASSERT_TRUE(well->color());
  EXPECT_TRUE(sameRGB(*well->color(), green)) << "the well shows the brush colour";

  // Both observers write into one vector, which keeps the order between the two kinds of
  // notification. A settings notification from another sender gets its own word, so the last check
  // also proves that the canvas is the sender.
  std::vector<std::string> posted;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto brushChanged = center.addObserver(PVBrushCharacteristicsChanged, brush.get(),
                                         [&](const auto&) { posted.push_back("brush"); });
  auto settings = center.addObserver(PVBrushUISettingsChanged, nullptr, [&](const platform::Notification& n) {
    posted.push_back(n.object == static_cast<const PVActiveCanvas*>(&canvas) ? "settings" : "settings of another");
  });
  const platform::Color purple = platform::Color::calibratedRGB(0.5, 0, 0.5);
  well->takeColorFromPanel(purple);
  // One pick has to reach three places: the brush, the graphic already in the motif, and the
  // context's fill colour.
  EXPECT_TRUE(sameRGB(brush->brushColor(), purple));
  EXPECT_TRUE(sameRGB(*brush->graphicsList()->graphics()[0]->fillColor(), purple));
  EXPECT_TRUE(sameRGB(context().fillColor(), purple));
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back(), "settings");
  EXPECT_EQ(posted[posted.size() - 2], "brush");
}

TEST_F(ObjectBrushRowTest, NothingIsEditableWithoutAContextAndObjectsAreNotTakenInApplyMode)
{
  // Something must be selected, or the count of 0 below would follow from the empty selection and
  // not from the mode.
  canvas.select(motifRect({0, 0, 10, 10}, green));
  context().setApplyBrushToPathMode(true);
  showPanel();
  // Naming Control asks for the state of the control as a whole, apart from the state of its
  // single segments.
  EXPECT_FALSE(row().getObjectsSegmentedControl()->Control::isEnabled());
  EXPECT_TRUE(row().oneColorColorWell()->isEnabled());
  getObjects();
  EXPECT_EQ(brush->graphicsList()->count(), 0) << "the button is off while the mode is on";

  context().setApplyBrushToPathMode(false);
  set().validate();
  EXPECT_TRUE(row().getObjectsSegmentedControl()->Control::isEnabled());

  set().detachFromSuperview();
  set().validate();
  EXPECT_FALSE(row().getObjectsSegmentedControl()->Control::isEnabled());
  EXPECT_FALSE(row().oneColorColorWell()->isEnabled());
}

}  // namespace
}  // namespace pellmark::testing
