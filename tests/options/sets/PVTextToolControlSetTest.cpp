/*
 * Checks what the text tool's panel does to the context it is given, which rows it lists and how
 * it draws its example letter. The panel tests go through show, which takes down the panel shown
 * before, attaches the next one and validates it. The drawing test puts nothing on screen:
 * exampleInk draws into an image, inkOf reduces that to a box of pixels, and the boxes are
 * compared across font sizes and resolutions. The resolution comes from TextExampleHub, which
 * stands in as the global settings hub for one scope.
 */
#include "model/PVToolContextChanged.h"
#include "options/OptionsFixture.h"
#include "options/framework/PVDisplayExampleControlsView.h"
#include "options/sets/PVShapeToolControlSets.h"
#include "options/sets/PVTextToolControlSet.h"
#include "options/views/effects/PVEffectsControlsView.h"
#include "options/views/text/PVFontControlsView.h"
#include "options/views/color/PVSFColorWellsAndButtonsControlsView.h"
#include "options/views/text/PVTextOptionViews.h"
#include "options/wells/PVAllowsGradientColorWell.h"
#include "platform/drawing/ImageContext.h"
#include "platform/system/UserDefaults.h"
#include "platform/text/Font.h"
#include "support/PixelTestSupport.h"
#include "support/TestFonts.h"

#include <algorithm>

using namespace pellmark::testing;

namespace {

// The ink of a drawing: its box in pixels and the darkest grey met.
struct TextExampleInk {
  // The starting values are inside out, so the first ink pixel sets all four edges. A blank
  // drawing keeps them and gets a negative size, which the test's check for a height above 10
  // catches.
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// A pixel counts as ink when its fourth component is above 128, which drops the faint rim of
// smoothed edges. Both edges are inclusive: ink in columns 3 to 7 is 5 wide.
TextExampleInk inkOf(const pixeltest::Pixels& pixels)
{
  TextExampleInk ink;
  for (int row = 0; row < pixels.height; ++row)
    for (int column = 0; column < pixels.width; ++column)
      if (pixels.at(column, row)[3] > 128) {
        ink.left = std::min(ink.left, column);
        ink.right = std::max(ink.right, column);
        ink.top = std::min(ink.top, row);
        ink.bottom = std::max(ink.bottom, row);
      }
  return ink;
}

// A hub whose screen resolution a case chooses.
class TextExampleHub {
public:
  explicit TextExampleHub(double dpi) : defaults_("")
  {
    defaults_.setDouble("Screen DPI", dpi);
    hub_ = std::make_unique<PVSettingsHub>(defaults_, 1);
    PVSettingsHub::install(hub_.get());
    installLineStyleManagers();
  }
  // Leaves no hub installed instead of bringing back an earlier one, so code after the scope that
  // needs a resolution has to create its own.
  ~TextExampleHub() { PVSettingsHub::install(nullptr); }

private:
  // Declared before the hub built on it, so it is destroyed after the hub.
  platform::UserDefaults defaults_;
  std::unique_ptr<PVSettingsHub> hub_;
};

class TextToolControlSetTest : public OptionsTest {
protected:
  void SetUp() override
  {
    OptionsTest::SetUp();
    installLineStyleManagers();
    // Comes before the font is looked up by name below, so that the lookup can find it.
    testfonts::registerTestFonts();
    // The font row reads its samples from the test process's own cache.
    platform::UserDefaults::standardUserDefaults().setBool(PVFontControlsView::kFontImagesExistKey, true);
    canvas.context->setFont(*platform::Font::named("DejaVuSans", 24));
  }
  void TearDown() override
  {
    hide();
    OptionsTest::TearDown();
  }

  PVTextToolControlSet& textSet() { return PVToolControlSet::sharedControlSet<PVTextToolControlSet>(); }
  void show(PVToolControlSet& set)
  {
    hide();
    shown_ = &set;
    attach(set, canvas.context.get());
    set.validate();
  }
  // Safe to call with nothing shown, so show and TearDown need not check. The context is taken
  // away before the canvas that owns it is torn down.
  void hide()
  {
    if (shown_) {
      shown_->setToolContext(nullptr);
      shown_->detachFromSuperview();
      shown_ = nullptr;
    }
  }
  bool listed(const PVToolControlsView& row)
  {
    const auto& views = textSet().toolControlsViews();
    return std::find(views.begin(), views.end(), &row) != views.end();
  }
  TextExampleInk exampleInk()
  {
    textSet().setToolContext(canvas.context.get());
    const platform::Size size = PVDisplayExampleControlsView::sharedControlsView().exampleViewSize();
    auto image = platform::ImageContext::create(size);
    textSet().drawExample(*image, PVDisplayExampleView::exampleDrawOptions());
    return inkOf(pixeltest::Pixels::of(*image));
  }

  PVToolControlSet* shown_ = nullptr;
};

TEST_F(TextToolControlSetTest, GradientFillTurnsFlatWithoutAnnouncingIt)
{
  // Run with posting on and off, because the panel has to put the setting back as it found it;
  // simply switching it on again would fail the second round.
  for (bool posting : {true, false}) {
    canvas.context->setFillType(PVToolContext::kGradientFill);
    canvas.context->setPostsChangeNotifications(posting);
    NotificationCount changed(PVToolContextChanged);
    show(textSet());
    EXPECT_EQ(canvas.context->fillType(), PVToolContext::kFlatColorFill);
    EXPECT_EQ(changed.count, 0);
    EXPECT_EQ(canvas.context->postsChangeNotifications(), posting);
    canvas.context->setPostsChangeNotifications(true);
  }
  EXPECT_EQ(textSet().titleText(), "Draw Text");
}

TEST_F(TextToolControlSetTest, PanelRowsFollowTheStrokeAndTheWellRefusesGradientsWhileShown)
{
  canvas.context->setIsStroked(true);
  show(textSet());
  EXPECT_TRUE(listed(PVTextLineWidthControlsView::sharedControlsView()));
  EXPECT_TRUE(listed(PVFontControlsView::sharedControlsView()));
  // With a stroke the panel uses the full list. Without one it is two entries shorter, the line
  // width row being one of them.
  EXPECT_EQ(textSet().toolControlsViews().size(), textSet().listWithLineWidth().size());
  PVAllowsGradientColorWell* fill = PVSFColorWellsAndButtonsControlsView::sharedControlsView().fillColorWell();
  ASSERT_NE(fill, nullptr);
  EXPECT_FALSE(fill->allowsGradientDrops());
  PVEffectsControlsView& effects = PVEffectsControlsView::sharedControlsView();
  EXPECT_FALSE(effects.showsSoftEdges());
  EXPECT_TRUE(effects.showsShadows());
  EXPECT_TRUE(effects.showsBlendMode());

  canvas.context->setIsStroked(false);
  show(textSet());
  EXPECT_FALSE(listed(PVTextLineWidthControlsView::sharedControlsView()));
  EXPECT_EQ(textSet().toolControlsViews().size(), textSet().listWithLineWidth().size() - 2);

  // The fill well is shared between panels, so the ban on gradients must be lifted when another
  // tool's panel takes over.
  show(PVToolControlSet::sharedControlSet<PVBoxToolControlSet>());
  EXPECT_TRUE(fill->allowsGradientDrops());
}

TEST_F(TextToolControlSetTest, ExampleLetterFollowsTheFontSizeAndTheScreenResolution)
{
  canvas.context->setIsFilled(true);
  canvas.context->setFillType(PVToolContext::kFlatColorFill);
  canvas.context->setFillColor(platform::Color::deviceRGB(0, 0, 0));
  canvas.context->setIsStroked(false);
  canvas.context->setHasShadow(false);
  TextExampleInk small, large, sharp;
  {
    TextExampleHub hub(72);
    small = exampleInk();
    canvas.context->setFontSize(48);
    large = exampleInk();
  }
  {
    TextExampleHub hub(144);
    canvas.context->setFontSize(24);
    sharp = exampleInk();
  }
  ASSERT_GT(small.height(), 10);
  // Twice the font size must double the letter: 24 and 48 points at 72 dots an inch are 24 and 48
  // pixels. At 144 dots, 24 points are 48 pixels again, so the third letter should match the
  // second.
  EXPECT_NEAR(large.height(), 2 * small.height(), 2);
  EXPECT_NEAR(large.width(), 2 * small.width(), 2);
  EXPECT_NEAR(sharp.height(), large.height(), 1);
  // Centred in the example.
  const platform::Size size = PVDisplayExampleControlsView::sharedControlsView().exampleViewSize();
  EXPECT_NEAR(large.left + large.width() / 2.0, size.width / 2, 1.5);
  EXPECT_NEAR(large.top + large.height() / 2.0, size.height / 2, 1.5);

  // The stroke is the context's own width, not the other examples' 6 points.
  TextExampleHub hub(72);
  canvas.context->setIsFilled(false);
  canvas.context->setIsStroked(true);
  canvas.context->setStrokeColor(platform::Color::deviceRGB(0, 0, 0));
  canvas.context->setMaxLineWidth(10);
  const TextExampleInk stroked = exampleInk();
  // The font size is 24 again, as for the small letter. A stroke of 10 points lies half outside
  // the outline, adding 5 pixels above and 5 below; one of 6 points would add only 6 and miss the
  // tolerance.
  EXPECT_NEAR(stroked.height(), small.height() + 10, 2);
}

}  // namespace
