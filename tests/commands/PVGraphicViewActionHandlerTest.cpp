// Menu validation by tag, and the toggles of the command handler.

#include "commands/CommandFixtures.h"

#include "commands/PVPasteboardTypes.h"

#include "platform/gui/transfer/Pasteboard.h"

#include <set>

namespace pellmark::testing {
namespace {

// Puts menu validation questions straight to the canvas's action handler, without going through
// the responder chain. The chain itself is checked by the last case.
class PVGraphicViewActionHandlerTest : public CommandTest {
protected:
  platform::gui::Responder& handler() { return *canvas->actionHandler(); }
  // Each item has the same empty title and the same made-up action, so two tags can get different
  // answers only through the tag or the state of the canvas.
  bool validates(int tag)
  {
    platform::gui::MenuItem item("", "anyAction:");
    item.setTag(tag);
    return handler().validateMenuItem(item);
  }
};

TEST_F(PVGraphicViewActionHandlerTest, EveryTagIsEnabledByTheSelectionItNeeds)
{
  // Paste (1442) hangs on the pasteboard: its own case below.
  const std::vector<int> tags = {1121, 1140, 1141, 1143, 1144, 1179, 1180, 1181, 1182, 1183, 1184, 1185, 1188,
                                 1189, 1190, 1191, 1193, 1194, 1195, 1406, 1407, 1408, 1409, 1440, 1441, 2600,
                                 2601, 2950, 2951, 2960, 2961, 2962, 2963, 2970, 2975, 2976, 9999};
  const std::set<int> always = {1193, 9999};
  // The base set that most cases add to or take from. 1408 and 1409 are in no case's set, so they
  // are expected to be disabled throughout.
  const std::set<int> oneUnlocked = {1121, 1140, 1141, 1143, 1144, 1188, 1189, 1406, 1440, 1441, 2600,
                                     2601, 2960, 2961, 2962, 2963, 2970, 2975, 2976, 1193, 9999};
  // The set is taken by value, so each case changes its own copy and the shared sets stay as they
  // are.
  const auto with = [](std::set<int> tagSet, std::initializer_list<int> more) {
    tagSet.insert(more);
    return tagSet;
  };
  const auto without = [](std::set<int> tagSet, std::initializer_list<int> less) {
    for (int tag : less)
      tagSet.erase(tag);
    return tagSet;
  };
  struct Case {
    const char* name;
    std::function<void(PVGraphicViewActionHandlerTest&)> arrange;
    std::set<int> enabled;
  };
  const std::vector<Case> cases = {
      {"nothing selected", [](auto&) {}, with(always, {2976})},
      {"one unlocked",
       [](auto& t) {
         t.select({t.box(0, {0, 0, 10, 10})});
       },
       oneUnlocked},
      {"one unlocked and one locked",
       [](auto& t) {
         const GraphicPtr locked = t.box(0, {20, 0, 10, 10});
         locked->setLocked(true);
         t.select({t.box(0, {0, 0, 10, 10}), locked});
       },
       with(oneUnlocked, {1190, 1191})},
      {"three unlocked",
       [](auto& t) {
         // The third box lies on another layer, so these eleven extra tags must also hold for a
         // selection that spans layers.
         t.select({t.box(0, {0, 0, 9, 9}), t.box(0, {20, 0, 9, 9}), t.box(1, {40, 0, 9, 9})});
       },
       with(oneUnlocked, {1179, 1180, 1181, 1182, 1183, 1184, 1185, 1194, 1195, 1407, 2950})},
      {"a plain group",
       [](auto& t) {
         const auto group = PVGroupGraphic::make();
         group->addGraphics({PVPathGraphic::make(filledRect({0, 0, 9, 9}, platform::Color::black())),
                             PVPathGraphic::make(filledRect({20, 0, 9, 9}, platform::Color::black()))});
         t.layer(0).addGraphic(group);
         t.select({group});
       },
       with(oneUnlocked, {2951})},
      {"editing text with no text selected",
       [](auto& t) {
         t.select({t.box(0, {0, 0, 10, 10})});
         t.engine.editingText = true;
       },
       without(oneUnlocked, {2970, 2975, 2976})},
      {"editing text with text selected",
       [](auto& t) {
         t.select({t.box(0, {0, 0, 10, 10})});
         t.engine.editingText = true;
         t.document.textView.selectedLength = 3;
       },
       without(oneUnlocked, {2976})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases run in one fixture, so graphics, selection, text state and the picking flag are
    // put back before each arrangement. Otherwise a locked box from one case could change the
    // answers in the next.
    for (int i = 0; i < 3; ++i)
      while (layer(i).count() > 0)
        layer(i).removeGraphic(*layer(i).lastObject());
    select({});
    engine.editingText = false;
    document.textView.selectedLength = 0;
    context().setAllowPickingLockedObjects(true);
    c.arrange(*this);
    // Checks both directions: a tag missing from the case's set must be disabled, not merely left
    // unmentioned.
    for (int tag : tags)
      EXPECT_EQ(validates(tag), c.enabled.contains(tag)) << "tag " << tag;
  }
}

TEST_F(PVGraphicViewActionHandlerTest, UnlockAllLooksForLockedGraphicsOnVisibleLayersOnly)
{
  const GraphicPtr locked = box(1, {0, 0, 10, 10});
  locked->setLocked(true);
  EXPECT_TRUE(validates(kPVUnlockAllTag));
  // The graphic stays locked, so only the layer's visibility can turn the answer around.
  layer(1).setVisible(false);
  EXPECT_FALSE(validates(kPVUnlockAllTag));
}

TEST_F(PVGraphicViewActionHandlerTest, PasteNeedsGraphicsOnThePasteboardAndAWriteableCreationLayer)
{
  platform::gui::Pasteboard& pasteboard = platform::gui::Pasteboard::general();
  pasteboard.declareTypes({PVGraphicObjectsPboardType});
  // An empty dictionary is enough for Paste to be enabled, so validation does not depend on what
  // the data holds.
  ASSERT_TRUE(pasteboard.setPropertyList(platform::PlistDictionary{}, PVGraphicObjectsPboardType));
  design.setCreationLayer(design.graphicsLayer(0));
  EXPECT_TRUE(validates(kPVPasteTag));
  layer(0).setVisible(false);
  EXPECT_FALSE(validates(kPVPasteTag)) << "hidden";
  // Shown again before locking, so that the next refusal comes from the lock alone.
  layer(0).setVisible(true);
  layer(0).setLocked(true);
  EXPECT_FALSE(validates(kPVPasteTag)) << "locked";
  // The general pasteboard outlives this test, so the declared type is withdrawn.
  pasteboard.declareTypes({});
}

TEST_F(PVGraphicViewActionHandlerTest, AllowSelectingLockedShowsAndFlipsTheFlag)
{
  platform::gui::MenuItem item("Allow Selecting Locked Objects", "allowSelectingLockedObjects:");
  item.setTag(kPVAllowSelectingLockedTag);
  // Each value is the flag after the action, while the item's state is read before it. Expecting
  // true therefore goes with Off, and the flag must start as false.
  for (bool expected : {true, false, true}) {
    ASSERT_TRUE(enabled(item));
    EXPECT_EQ(item.state(), expected ? platform::gui::MenuItemState::Off : platform::gui::MenuItemState::On);
    ASSERT_TRUE(targetFor(item.action())->performAction(item.action(), &item));
    EXPECT_EQ(context().allowPickingLockedObjects(), expected);
  }
}

TEST_F(PVGraphicViewActionHandlerTest, TheCommandsAreReachedThroughTheCanvasChainAfterTheEngine)
{
  EXPECT_EQ(canvas->nextResponder(), &engine);
  EXPECT_EQ(engine.nextResponder(), canvas->actionHandler());
  // Ending at the handler means that neither the canvas nor the engine, which come earlier in the
  // chain, takes these actions.
  EXPECT_EQ(targetFor("groupObjects:"), canvas->actionHandler());
  EXPECT_EQ(targetFor("rasterizeSelection:"), canvas->actionHandler());
}

}  // namespace
}  // namespace pellmark::testing
