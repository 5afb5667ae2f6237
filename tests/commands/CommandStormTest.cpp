// A run of commands on a two-layer design, undone to the start.

#include "commands/CommandFixtures.h"

namespace pellmark::testing {
namespace {

class CommandStormTest : public CommandTest {};

TEST_F(CommandStormTest, UndoingEveryStepRedrawsItsAreaOnceAndGivesTheStartBack)
{
  const GraphicPtr a = box(0, {0, 0, 10, 10});
  const GraphicPtr b = box(0, {40, 8, 20, 10});
  const GraphicPtr locking = box(0, {100, 100, 5, 5});
  const GraphicPtr c = box(1, {20, 30, 10, 10});
  const GraphicPtr d = box(1, {70, 2, 6, 6});
  const GraphicPtr line = PVPathGraphic::make(strokedLine({{0, 60}, {30, 80}}, platform::Color::black(), 2));
  layer(1).addGraphic(line);
  // Drawing a stroked path stores its width in the path it saves: compare
  // designs that have both been drawn.
  canvas->display();
  const platform::PlistDictionary start = saved();

  std::vector<std::shared_ptr<PVDamageArea>> recorded;
  const auto step = [&](std::vector<GraphicPtr> graphics, const std::function<void()>& command) {
    select(graphics);
    takeChanges();
    command();
    const std::vector<DesignChange> posted = takeChanges();
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_NE(posted[0].area, nullptr);
    recorded.push_back(posted[0].area);
  };
  step({locking}, [&] { ASSERT_TRUE(send("lockObjects:", kPVLockTag)); });
  step({a, c}, [&] { ASSERT_TRUE(send("groupObjects:", kPVGroupTag)); });
  step({b, d, line}, [&] { ASSERT_TRUE(send("alignObjects:", 1183)); });
  step({b, d, line, layer(1).graphics().front()}, [&] { ASSERT_TRUE(send("distributeObjects:", 1194)); });
  step({b, d}, [&] { ASSERT_TRUE(send("reflectObjects:", kPVReflectHorizontalAxisTag)); });
  step({line, d}, [&] { actions->scaleSelectedObjectsByX(2, 0.5, true); });
  step({b, line}, [&] { ASSERT_TRUE(send("convertToGuideline:", kPVConvertToGuidelineTag)); });
  ASSERT_EQ(recorded.size(), 7u);
  EXPECT_NE(saved(), start);

  for (std::size_t i = recorded.size(); i-- > 0;) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(undoManager().undo());
    const std::vector<DesignChange> posted = takeChanges();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, PVDesignChangeGraphicsChanged);
    EXPECT_EQ(posted[0].area, recorded[i]);
  }
  EXPECT_FALSE(undoManager().canUndo());
  // The selections made between the steps were the user's clicks, not steps.
  selection->clearList();
  EXPECT_EQ(saved(), start);
}

}  // namespace
}  // namespace pellmark::testing
