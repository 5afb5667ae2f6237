/*
 * Checks the hub that holds the current registry and colour table and reads the user's
 * preferences. The first tests treat the two current objects as stacks, where a push covers the
 * value below and a pop uncovers it. The others separate preferences fixed when a hub is built
 * from those read again at each call. They do so by changing the store under a living hub and
 * then, for the fixed ones, building a second hub as the next launch. A drawing scope sits between
 * the two: it freezes live values until it ends.
 */
#include "graphics/services/PVSettingsHub.h"

#include "graphics/fixtures/HubFixtures.h"
#include "geometry/KeyedArchiving.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"
#include "platform/system/UserDefaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Colour tables are only passed around here, never looked into.
std::shared_ptr<PVColorwayManager> makeColorwayManager()
{
  auto owner = std::make_shared<int>(0);
  // Shares ownership with the int but exposes its address under the colour table type. Such a
  // pointer can be passed and compared, not dereferenced.
  return {owner, static_cast<PVColorwayManager*>(static_cast<void*>(owner.get()))};
}

// Bundles the hub calls for one kind of current object, so that a single test body can run against
// both stacks.
template <typename T>
struct Stack {
  std::function<void(PVSettingsHub&, std::shared_ptr<T>)> set, push;
  std::function<void(PVSettingsHub&)> pop;
  std::function<std::shared_ptr<T>(const PVSettingsHub&)> current;
  std::function<std::shared_ptr<T>()> make;
};

template <typename T>
void expectNestedPushAndPop(const Stack<T>& s)
{
  platform::UserDefaults defaults("");
  PVSettingsHub hub(defaults);
  // Three separate objects, so a pointer comparison tells which level is current.
  auto outer = s.make(), document = s.make(), brush = s.make();
  // Sets the base level without a push; the last matching pop must come back to it.
  s.set(hub, outer);

  s.push(hub, document);
  s.push(hub, brush);  // a brush read while a document is read
  EXPECT_EQ(s.current(hub), brush);
  s.pop(hub);
  EXPECT_EQ(s.current(hub), document);
  s.pop(hub);
  EXPECT_EQ(s.current(hub), outer);

  s.pop(hub);  // without a push
  // One pop too many empties the current value instead of leaving the outer object in place.
  EXPECT_EQ(s.current(hub), nullptr);
  s.push(hub, nullptr);  // decoding with no registry: graphics get number 0
  EXPECT_EQ(s.current(hub), nullptr);
  s.pop(hub);
  EXPECT_EQ(s.current(hub), nullptr);
}

TEST(PVSettingsHub, PushesNestAndEachPopRestoresItsLevel)
{
  expectNestedPushAndPop(Stack<PVObjectSerialNumRegistry>{
      [](PVSettingsHub& h, auto r) { h.setCurrentSerialNumRegistry(r); },
      [](PVSettingsHub& h, auto r) { h.pushSerialNumRegistry(r); },
      [](PVSettingsHub& h) { h.popSerialNumRegistry(); },
      [](const PVSettingsHub& h) { return h.currentSerialNumRegistry(); },
      [] { return std::make_shared<PVObjectSerialNumRegistry>(); },
  });
  expectNestedPushAndPop(Stack<PVColorwayManager>{
      [](PVSettingsHub& h, auto m) { h.setCurrentColorwayManager(m); },
      [](PVSettingsHub& h, auto m) { h.pushColorwayManager(m); },
      [](PVSettingsHub& h) { h.popColorwayManager(); },
      [](const PVSettingsHub& h) { return h.currentColorwayManager(); },
      makeColorwayManager,
  });
}

TEST(PVSettingsHub, ScopedPushesGoThroughTheInstalledHub)
{
  InstalledHub installed;
  auto outer = std::make_shared<PVObjectSerialNumRegistry>();
  auto inner = std::make_shared<PVObjectSerialNumRegistry>();
  installed.hub().setCurrentSerialNumRegistry(outer);
  {
    // The scope is given no hub and works on the shared one, which is why the test installs its
    // own. Leaving the block pops the inner registry.
    ScopedSerialNumRegistry scope(inner);
    EXPECT_EQ(PVSettingsHub::shared().currentSerialNumRegistry(), inner);
  }
  EXPECT_EQ(PVSettingsHub::shared().currentSerialNumRegistry(), outer);
}

TEST(PVSettingsHub, LaunchTimeValuesKeepTheirValueUntilTheNextLaunch)
{
  platform::UserDefaults defaults("");
  // Stored before the hub is built, so it is the one launch value here that does not come from the
  // defaults.
  defaults.setDouble("Half Pick Trap", 5.7);
  PVSettingsHub hub(defaults, 2);
  EXPECT_EQ(hub.screenDPI(), 100);
  // The factor is applied before truncation: 5.7 × 2 = 11.4 gives 11, whereas truncating first
  // would give 10.
  EXPECT_EQ(hub.pickHalfTrap(), 11);  // 5.7 × 2, truncated
  EXPECT_EQ(hub.viewingUndoLevels(), 10);
  EXPECT_EQ(hub.drawingUndoLevels(), 10);
  EXPECT_FALSE(hub.tabletAndTrackball());
  EXPECT_EQ(hub.defaults().maxLineWidth, 2.0);

  // Each new value differs from the one the hub started with, so a getter that went back to the
  // store would be caught below.
  defaults.setDouble("Screen DPI", 144);
  defaults.setDouble("Half Pick Trap", 8);
  defaults.setInteger("View Undo Levels", 3);
  defaults.setInteger("Draw Undo Levels", 4);
  defaults.setBool("Mouse And Trackball", true);
  defaults.setDouble("Max LineWidth", 9);
  EXPECT_EQ(hub.screenDPI(), 100);
  EXPECT_EQ(hub.pickHalfTrap(), 11);
  EXPECT_EQ(hub.viewingUndoLevels(), 10);
  EXPECT_EQ(hub.drawingUndoLevels(), 10);
  EXPECT_FALSE(hub.tabletAndTrackball());
  EXPECT_EQ(hub.defaults().maxLineWidth, 2.0);

  // A second hub on the same store plays the next launch. It is built without a factor, so the
  // stored trap of 8 comes back unchanged.
  PVSettingsHub next(defaults);
  EXPECT_EQ(next.screenDPI(), 144);
  EXPECT_EQ(next.pickHalfTrap(), 8);
  EXPECT_EQ(next.viewingUndoLevels(), 3);
  EXPECT_EQ(next.drawingUndoLevels(), 4);
  EXPECT_TRUE(next.tabletAndTrackball());
  EXPECT_EQ(next.defaults().maxLineWidth, 9);
}

TEST(PVSettingsHub, UnusableScreenResolutionReadsAsTheDefault)
{
  for (double stored : {0.0, -72.0}) {
    platform::UserDefaults defaults("");
    // Stored before the hub is built, because the resolution is read at that moment.
    defaults.setDouble("Screen DPI", stored);
    EXPECT_EQ(PVSettingsHub(defaults).screenDPI(), 100) << stored;
  }
}

TEST(PVSettingsHub, LiveValuesFollowTheStoredPreference)
{
  platform::UserDefaults defaults("");
  PVSettingsHub hub(defaults);
  EXPECT_FLOAT_EQ(hub.draggedObjectsOpacity(), 0.7f);
  EXPECT_EQ(hub.units(), 0);
  EXPECT_TRUE(hub.antialiasedRendering());
  EXPECT_EQ(hub.renderingIntent(), 3);
  EXPECT_EQ(hub.shouldMatchImages(), 1);

  // The same hub is kept, so these values can only appear if each getter goes back to the store.
  defaults.setDouble("Dragged Objects Opacity", 0.25);
  defaults.setInteger("Units", 3);
  defaults.setBool("Antialiased Rendering", false);
  defaults.setInteger("ColorMatchRenderingIntent", 1);
  defaults.setInteger("ShouldMatchImages", 0);
  EXPECT_FLOAT_EQ(hub.draggedObjectsOpacity(), 0.25f);
  EXPECT_EQ(hub.units(), 3);
  EXPECT_FALSE(hub.antialiasedRendering());
  EXPECT_EQ(hub.renderingIntent(), 1);
  EXPECT_EQ(hub.shouldMatchImages(), 0);
}

TEST(PVSettingsHub, ForceCodeOverridesTheAntialiasingPreference)
{
  struct Case {
    std::uint8_t code;
    bool preference;
    bool expected;
  };
  // Code 0 follows the preference, 1 turns antialiasing on over a false preference, and 2 turns it
  // off over a true one. Code 7 is tried with the preference off and reads as off.
  const Case cases[] = {
      {0, true, true}, {0, false, false}, {1, false, true}, {2, true, false}, {7, false, false},
  };
  for (const auto& c : cases) {
    platform::UserDefaults defaults("");
    defaults.setBool("Antialiased Rendering", c.preference);
    PVSettingsHub hub(defaults);
    hub.setForceAntialiasedRendering(c.code);
    EXPECT_EQ(hub.antialiasedRendering(), c.expected) << "code " << int(c.code);
  }
}

TEST(PVSettingsHub, UnitsScaleFactorConvertsPoints)
{
  // Each factor turns points into the unit: 1/72 for inches, 2.54/72 for centimetres, 1 for points
  // and 25.4/72 for millimetres. The unknown unit 9 leaves points as they are.
  const std::pair<std::int64_t, double> cases[] = {
      {0, 0.013888888888888888}, {1, 0.035277777777777776}, {2, 1.0}, {3, 0.35277777777777775}, {9, 1.0},
  };
  platform::UserDefaults defaults("");
  PVSettingsHub hub(defaults);
  for (const auto& [unit, factor] : cases) {
    // One hub serves all the cases because the unit is read anew each time.
    defaults.setInteger("Units", unit);
    EXPECT_DOUBLE_EQ(hub.unitsScaleFactor(), factor) << "unit " << unit;
  }
}

TEST(PVSettingsHub, WorkingSpaceFollowsTheColorModel)
{
  // Model 5 is unknown and gets the same RGB space as model 0.
  const std::pair<std::int64_t, platform::ColorSpacePtr> cases[] = {
      {2, platform::ColorSpace::genericGray()},
      {1, platform::ColorSpace::genericCMYK()},
      {0, platform::ColorSpace::genericRGB()},
      {5, platform::ColorSpace::genericRGB()},
  };
  for (const auto& [model, space] : cases)
    EXPECT_TRUE(platform::sameColorSpace(PVSettingsHub::defaultWorkingSpaceForColorModel(model), space)) << model;
}

TEST(PVSettingsHub, ColorPreferencesAreReadAnewOrAtLaunchAsTheyShould)
{
  const auto blue = platform::Color::calibratedRGB(0, 0, 1);
  platform::UserDefaults defaults("");
  PVSettingsHub hub(defaults);
  EXPECT_EQ(hub.guidelineColor(), platform::Color::calibratedHSB(0.5, 1, 0.7));
  EXPECT_EQ(hub.tmpGraphicsColor(), platform::Color::calibratedHSB(0.62, 0.47, 1));
  EXPECT_EQ(hub.attentionColor(), platform::Color::calibratedHSB(0, 1, 1));
  EXPECT_EQ(*hub.defaults().color("Stroke Color"), platform::Color::calibratedHSB(0, 0, 0));
  EXPECT_EQ(*hub.defaults().color("Fill Color"), platform::Color::calibratedRGB(0.698, 0.059, 0.388));

  // Stores blue under all seven keys while the hub is alive. The three getters must follow, while
  // the values in defaults() stay as they were at launch.
  for (const char* key : {"Guideline Color", "Temp Graphics Color", "Attention Color", "Stroke Color",
                          "Fill Color", "Text Hilite Color", "Background Color"})
    defaults.setData(key, archiveColor(blue));
  EXPECT_EQ(hub.guidelineColor(), blue);
  EXPECT_EQ(hub.tmpGraphicsColor(), blue);
  EXPECT_EQ(hub.attentionColor(), blue);
  for (const char* key : {"Stroke Color", "Fill Color", "Text Hilite Color", "Background Color"})
    EXPECT_NE(*hub.defaults().color(key), blue) << key;

  PVSettingsHub next(defaults);
  // A hub built afterwards has blue for every key, including the three that also have live
  // getters.
  for (const char* key : {"Background Color", "Temp Graphics Color", "Attention Color", "Guideline Color",
                          "Text Hilite Color", "Stroke Color", "Fill Color"})
    EXPECT_EQ(next.defaults().color(key), blue) << key;
  // A key that does not name a colour gives an empty result, not a default colour.
  EXPECT_FALSE(next.defaults().color("Max LineWidth"));
}

TEST(PVSettingsHub, ADrawingOnSeveralThreadsReadsTheValuesOfItsStartUntilItEnds)
{
  const auto blue = platform::Color::calibratedRGB(0, 0, 1);
  const auto red = platform::Color::calibratedRGB(1, 0, 0);
  platform::UserDefaults defaults("");
  PVSettingsHub hub(defaults);
  // Stored after the hub is built but before the scope opens. Reading blue and 1 inside the scope
  // shows that the values are taken at its start, not at launch.
  defaults.setData("Guideline Color", archiveColor(blue));
  defaults.setInteger("ColorMatchRenderingIntent", 1);
  {
    const PVSettingsHub::DrawingValuesScope drawing(hub);
    // Changes made during the drawing must stay hidden, or parts of one drawing could use
    // different colours.
    defaults.setData("Guideline Color", archiveColor(red));
    defaults.setInteger("ColorMatchRenderingIntent", 2);
    EXPECT_EQ(hub.guidelineColor(), blue);
    EXPECT_EQ(hub.renderingIntent(), 1);
    {
      // A nested scope must keep the outer values and not take new ones, which would turn the
      // guideline red halfway through.
      const PVSettingsHub::DrawingValuesScope inner(hub);
      EXPECT_EQ(hub.guidelineColor(), blue);
    }
    // Closing the inner scope must not end the outer freeze.
    EXPECT_EQ(hub.renderingIntent(), 1);
  }
  // Once the outer scope has closed, the getters are live again and show the changes made
  // meanwhile.
  EXPECT_EQ(hub.guidelineColor(), red);
  EXPECT_EQ(hub.renderingIntent(), 2);
}

TEST(PVSettingsHub, DamagedColorPreferenceReadsAsItsDefault)
{
  platform::UserDefaults defaults("");
  // Two kinds of damage: bytes that are no archive at all, and a proper archive that holds a path
  // instead of a colour. Both must lead to the key's own default.
  defaults.setData("Guideline Color", {1, 2, 3});
  defaults.setData("Attention Color", archivePath(platform::BezierPath{}));
  PVSettingsHub hub(defaults);
  EXPECT_EQ(hub.guidelineColor(), platform::Color::calibratedHSB(0.5, 1, 0.7));
  EXPECT_EQ(hub.attentionColor(), platform::Color::calibratedHSB(0, 1, 1));
}

}  // namespace
