// The tool base: what a tool that overrides nothing does, its cursor stack,
// the refresh of its owner information, and the brush tools by brush type.

#include "canvas/engine/PVGraphicPickerPick.h"
#include "canvas/engine/PVTool.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVWindowlessToolOwner.h"

#include "platform/gui/windows/Cursor.h"
#include "platform/gui/transfer/DraggingInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::gui::Cursor;

// An owner that shows cursors by recording them.
class CursorOwner : public PVWindowlessToolOwner {
public:
  // Keeps the shapes in the order shown, so a test sees each change and also that none took place.
  void setCursor(const Cursor& cursor) override { shown.push_back(cursor.shape()); }
  void acceptNewGraphic(std::shared_ptr<PVGraphic>) override {}
  // The const method has to hand out a mutable pointer. It points at this owner's own member, so
  // its address tells which owner a tool is working for.
  PVToolDriver* toolEngine() const override { return const_cast<PVToolDriver*>(&engine); }

  PVToolDriver engine;
  std::vector<Qt::CursorShape> shown;
};

// Overrides nothing, so what the tests see is the base class's own behaviour.
class BareTool : public PVTool {};

// Records the ends and begins a refresh makes.
class LoggingTool : public PVTool {
public:
  // The base class runs first because it stores the owner, data and selector that the refresh test
  // reads back.
  void beginToolWithToolContext(PVToolContext* context, const PVToolOwnerInfo& info, PVToolDataPtr data,
                                PVToolSelector selector) override
  {
    PVTool::beginToolWithToolContext(context, info, std::move(data), std::move(selector));
    calls.push_back("begin");
  }
  void endTool() override { calls.push_back("end"); }
  std::vector<std::string> calls;
};

TEST(PVToolTest, ABareToolShowsTheArrowIgnoresEventsAndAnswersNoButToMidDragConstraintChanges)
{
  BareTool tool;
  CursorOwner owner;
  tool.beginToolWithToolContext(nullptr, PVToolOwnerInfo{&owner}, nullptr, {});
  EXPECT_EQ(tool.toolCursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(tool.toolType(), 0u);
  EXPECT_EQ(tool.toolEngine(), &owner.engine);

  _ToolEngineEvent e;
  e.point = {5, 5};
  // A copy to compare with after the calls, since the handlers could change the event they are
  // given.
  const _ToolEngineEvent before = e;
  tool.mouseDown(e);
  tool.mouseDragged(e);
  tool.mouseUp(e);
  tool.mouseMoved(e);
  tool.keyDown(e);
  tool.keyUp(e);
  tool.flagsChanged(e);
  EXPECT_EQ(e.point, before.point);
  EXPECT_TRUE(owner.shown.empty());

  platform::gui::DraggingInfo info;
  // Each query is phrased so that false is the plain answer: the drag operations are compared with
  // none, and the list of pasteboard types counts as true only when it has entries. The name
  // beside each answer tells which one failed.
  const std::vector<std::pair<const char*, bool>> answers = {
      {"isBrushTool", tool.isBrushTool()},
      {"isPathTool", tool.isPathTool()},
      {"isCreationTool", tool.isCreationTool()},
      {"isEditingText", tool.isEditingText()},
      {"wantsToIgnoreDragConstrain", tool.wantsToIgnoreDragConstrain()},
      {"toolIsDragDestination", tool.toolIsDragDestination()},
      {"toolPerformDragOperation", tool.toolPerformDragOperation(info)},
      {"toolDraggingEntered", tool.toolDraggingEntered(info) != platform::gui::kDragOperationNone},
      {"toolDraggingUpdated", tool.toolDraggingUpdated(info) != platform::gui::kDragOperationNone},
      {"pboardTypesForTool", !tool.pboardTypesForTool().empty()},
  };
  for (const auto& [query, answer] : answers)
    EXPECT_FALSE(answer) << query;
  EXPECT_TRUE(tool.allowsConstrainDragChangeMidDrag());
}

TEST(PVToolTest, APopAfterTwoPushesRestoresTheCursorFromBeforeTheFirstAndAPopWithoutPushChangesNothing)
{
  BareTool tool;
  CursorOwner owner;
  tool.beginToolWithToolContext(nullptr, PVToolOwnerInfo{&owner}, nullptr, {});

  // A pop with nothing pushed must neither change the cursor nor show one to the owner.
  tool.popToolCursor();
  EXPECT_EQ(tool.toolCursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(owner.shown.empty());

  tool.pushToolCursor(Cursor(Qt::CrossCursor));
  // The second push replaces the cursor but not the one saved by the first. A single pop therefore
  // goes straight from the I-beam to the arrow and does not stop at the cross.
  tool.pushToolCursor(Cursor(Qt::IBeamCursor));
  EXPECT_EQ(tool.toolCursor().shape(), Qt::IBeamCursor);
  tool.popToolCursor();
  EXPECT_EQ(tool.toolCursor().shape(), Qt::ArrowCursor);
  // Three entries: one for each push and one for the pop that restored the arrow. The first pop
  // left no trace.
  EXPECT_EQ(owner.shown, (std::vector<Qt::CursorShape>{Qt::CrossCursor, Qt::IBeamCursor, Qt::ArrowCursor}));
}

TEST(PVToolTest, RefreshingTheOwnerInformationEndsAndBeginsWithTheSameDataAndCallback)
{
  LoggingTool tool;
  CursorOwner first;
  CursorOwner second;
  auto data = std::make_shared<PVToolData>();
  int called = 0;
  tool.beginToolWithToolContext(nullptr, PVToolOwnerInfo{&first}, data,
                                [&called](const PVToolData&, const PVGraphicPickerPick&) { ++called; });
  // Drops the "begin" of the setup, so that only the refresh is compared.
  tool.calls.clear();

  tool.refreshOwnerInfo(PVToolOwnerInfo{&second});

  // The tool must end under the old owner before it begins under the new one.
  EXPECT_EQ(tool.calls, (std::vector<std::string>{"end", "begin"}));
  EXPECT_EQ(tool.owner(), &second);
  EXPECT_EQ(tool.toolEngine(), &second.engine);
  // Compares pointers: the tool must keep the very same data object, not an equal copy.
  EXPECT_EQ(tool.data(), data);
  ASSERT_TRUE(tool.selector());
  // Calling the stored selector and seeing the counter rise proves that it is the callback given
  // at the first begin, still connected after the refresh.
  tool.selector()(*data, PVGraphicPickerPick{});
  EXPECT_EQ(called, 1);
}

TEST(PVToolTest, EachBrushTypeHasItsBrushToolAndOtherTypesNone)
{
  // Brush types 1 and 6 share tool 9. A result of 0 means no brush tool, as for 0 and 5, for 7
  // just past the last known type, and for 1000.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> cases = {
      {0, 0}, {1, 9}, {2, 24}, {3, 25}, {4, 26}, {5, 0}, {6, 9}, {7, 0}, {1000, 0},
  };
  for (const auto& [brushType, toolType] : cases)
    EXPECT_EQ(PVTool::toolForBrushType(brushType), toolType) << "brush type " << brushType;
}

}  // namespace
