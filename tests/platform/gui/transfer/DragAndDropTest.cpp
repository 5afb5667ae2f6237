// Drags this process starts, scripted through a window: what destinations
// are told, what in-process references resolve to, and what the source
// hears at the end.

#include "platform/gui/GuiFixtures.h"

#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/DraggingDestination.h"
#include "platform/gui/transfer/DraggingSource.h"
#include "platform/gui/transfer/InProcessObjects.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "support/gui/ScriptedDrag.h"

#include <QMimeData>

namespace pellmark::testing {
namespace {

using platform::PlistArray;
using platform::PlistDictionary;
using platform::PlistValue;
using platform::Point;
using platform::Rect;
using namespace platform::gui;

// The one type the drags here are built on. dragShapes declares it and writes a dictionary under
// it that holds an array of integer tokens, the drop view registers for it, and
// performDragOperation reads the tokens back and asks InProcessObjects for the shapes behind them.
const std::string kDraggedObjectsType = "PVGraphicObjectsPboardType";

// Stands in for a dragged object. The tests compare shared pointers, which are equal only for the
// same object, so a copy with the same name would not pass.
struct Shape {
  std::string name;
};

// A destination that answers each callback with a preset offer and logs it by name, so a test can
// compare the whole sequence. Dropping also resolves the tokens and copies the data, which the
// forged-data test then delivers again.
class DropView : public RecordingView, public DraggingDestination {
public:
  using RecordingView::RecordingView;

  DragOperation offer = kDragOperationCopy;
  std::vector<std::string> steps;
  std::vector<std::shared_ptr<Shape>> resolved;
  // A copy from the latest entered, updated or perform callback, kept so that tests can inspect it
  // after the drag has ended. Leaving the view does not change it.
  DraggingInfo lastInfo;
  std::unique_ptr<QMimeData> copied;  // the bytes of the last drop, in a data object of our own

  DragOperation draggingEntered(DraggingInfo& info) override
  {
    steps.push_back("entered");
    lastInfo = info;
    return offer;
  }
  DragOperation draggingUpdated(DraggingInfo& info) override
  {
    steps.push_back("updated");
    lastInfo = info;
    return offer;
  }
  void draggingExited(DraggingInfo&) override { steps.push_back("exited"); }
  bool performDragOperation(DraggingInfo& info) override
  {
    steps.push_back("perform");
    lastInfo = info;
    // Cleared before anything can fail, so a drop without readable tokens leaves an empty list and
    // not the shapes of an earlier drop.
    resolved.clear();
    const Pasteboard& pb = *info.draggingPasteboard;
    copied = std::make_unique<QMimeData>();
    for (const QString& format : pb.mimeData()->formats())
      copied->setData(format, pb.mimeData()->data(format));
    // Formats alone would not make a full copy: the process key travels as a dynamic property of
    // the data object, outside the bytes of its formats.
    for (const QByteArray& name : pb.mimeData()->dynamicPropertyNames())
      copied->setProperty(name, pb.mimeData()->property(name));
    const std::optional<PlistValue> plist = pb.propertyListForType(kDraggedObjectsType);
    // Each step gives null when the one before it failed: no property list, not a dictionary, or
    // no array under the key. All three refuse the drop.
    const PlistDictionary* dict = plist ? plist->asDictionary() : nullptr;
    const PlistArray* tokens = dict ? dict->array("PVPboardGraphicObjectsArrayKey") : nullptr;
    if (!tokens)
      return false;
    // A token that resolves to nothing is skipped and the drop still succeeds. An accepted drop
    // with an empty resolved list therefore means that the tokens were read but led to no object.
    for (const PlistValue& token : *tokens)
      if (auto shape = InProcessObjects::shared().resolve<Shape>(pb, token.asInteger().value_or(0)))
        resolved.push_back(shape);
    return true;
  }
};

class Source : public DraggingSource {
public:
  DragOperation mask = kDragOperationEvery;
  // A list and not a single value, so that comparing it with one entry also shows that the source
  // was told exactly once.
  std::vector<DragOperation> ended;
  DragOperation draggingSourceOperationMaskForLocal(bool) override { return mask; }
  void draggedImageEndedAt(const QImage&, Point, DragOperation operation) override { ended.push_back(operation); }
};

class DragAndDropTest : public WindowTest {
protected:
  void SetUp() override
  {
    WindowTest::SetUp();
    // The drop view covers window points (260, 150) to (360, 250).
    target = new DropView(Rect(260, 150, 100, 100));
    content->addSubview(target);
    // The view is registered as its own destination, for the one type. Data without that type
    // passes it by.
    target->registerForDraggedTypes(*target, {kDraggedObjectsType});
  }

  // A drag from the inner view carrying tokens for `shapes`, the image's
  // corner at (10, 10) of the view and the pointer at window (80, 70).
  DragOperation dragShapes(std::vector<std::shared_ptr<Shape>> shapes)
  {
    auto pb = Pasteboard::forDrag();
    PlistArray tokens;
    // Only the numbers go into the property list. A token does not own its shape, so the shape
    // must have another owner to be resolvable at the drop.
    for (const auto& shape : shapes)
      tokens.emplace_back(InProcessObjects::shared().tokenFor(shape));
    shapes.clear();  // the drag holds no object alive
    // Comes before the write, because a pasteboard refuses data for a type that has not been
    // declared.
    pb->declareTypes({kDraggedObjectsType});
    pb->setPropertyList(PlistValue(PlistDictionary{{"PVPboardGraphicObjectsArrayKey", tokens}}), kDraggedObjectsType);
    Event down;
    down.type = EventType::LeftMouseDown;
    down.location = Point{80, 70};
    QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    // Does not return until the drag is over, so whatever plays the drag must be in place before
    // this call. The result is the operation the drag ended with.
    return DragSession::dragImage(*view, image, Point{10, 10}, down, pb, &source, true);
  }

  DropView* target = nullptr;
  Source source;
};

TEST_F(DragAndDropTest, OwnDragDeliversResolvableObjectsAndTheSourceHearsTheOperationTaken)
{
  auto first = std::make_shared<Shape>(Shape{"first"});
  auto second = std::make_shared<Shape>(Shape{"second"});
  // An operation Qt has no action for: the source must still hear our number.
  target->offer = kDragOperationGeneric;
  // Must exist before dragShapes starts the drag. (200, 200) lies outside the drop view and logs
  // nothing, (300, 200) gives "entered" and "updated", (310, 190) a second "updated", and letting
  // go there gives "perform".
  ScriptedDrag script(*window, {Point{200, 200}, Point{300, 200}, Point{310, 190}});

  EXPECT_EQ(dragShapes({first, second}), kDragOperationGeneric);
  EXPECT_EQ(target->steps, (std::vector<std::string>{"entered", "updated", "updated", "perform"}));
  EXPECT_EQ(target->resolved, (std::vector<std::shared_ptr<Shape>>{first, second}));
  EXPECT_EQ(source.ended, std::vector<DragOperation>{kDragOperationGeneric});

  const DraggingInfo& info = target->lastInfo;
  EXPECT_EQ(info.draggingSource, &source);
  EXPECT_EQ(info.draggingSourceOperationMask, kDragOperationEvery);
  EXPECT_EQ(info.draggingLocation, (Point{310, 190}));
  // The image's corner was at window (70, 60): (10, 10) of a view at (50, 40)
  // drawn at two window points per view point. It keeps its place under the pointer.
  EXPECT_EQ(info.draggedImageLocation, (Point{310 - 10, 190 - 10}));
}

TEST_F(DragAndDropTest, TheSameBytesInAnotherDataObjectAreNotInProcess)
{
  auto shape = std::make_shared<Shape>(Shape{"kept"});
  // Inside our own running drag, another data object with identical bytes
  // and even the key arrives: only the drag's own data object counts.
  std::vector<std::shared_ptr<Shape>> forgedResolved;
  // Starts as true so that the test fails if the second delivery never gets as far as setting it.
  bool forgedHadSource = true;
  // Replaces the loop that would follow the mouse, so both deliveries happen while our own drag is
  // still running. The first uses the drag's own data object and must resolve one shape.
  DragSession::setDragLoop([&](QDrag& drag, Qt::DropActions actions) {
    const std::vector<Point> path{Point{300, 200}};
    ScriptedDrag::deliver(*window, path, *drag.mimeData(), actions);
    // Moved out of the view because the second drop assigns a new object to copied. Left there,
    // the forged data would be destroyed in the middle of its own delivery.
    const std::unique_ptr<QMimeData> forged = std::move(target->copied);
    EXPECT_EQ(target->resolved.size(), 1u);
    const QByteArray& key = InProcessObjects::shared().processKey();
    EXPECT_EQ(forged->property(InProcessObjects::keyPropertyName()).toByteArray(), key);
    for (const QString& format : forged->formats())
      EXPECT_FALSE(forged->data(format).contains(key)) << "the key is offered to nobody: " << format.toStdString();
    ScriptedDrag::deliver(*window, path, *forged, actions);
    forgedResolved = target->resolved;
    forgedHadSource = target->lastInfo.draggingSource != nullptr;
    return Qt::CopyAction;
  });
  dragShapes({shape});
  // Removes the replacement loop, whose captured references would dangle once this test returns.
  DragSession::setDragLoop({});

  EXPECT_EQ(target->steps.back(), "perform");
  EXPECT_TRUE(forgedResolved.empty());
  EXPECT_FALSE(forgedHadSource);
  EXPECT_EQ(target->lastInfo.draggedImageLocation, (Point{300, 200})) << "foreign drags place the image at the pointer";
}

TEST_F(DragAndDropTest, ForeignDataWithTokensResolvesToNothing)
{
  auto shape = std::make_shared<Shape>(Shape{"live"});
  // A token for a shape that stays alive through the whole test, so failing to resolve it cannot
  // be put down to a dead object.
  const std::int64_t token = InProcessObjects::shared().tokenFor(shape);
  const platform::PlistWriteResult bytes =
      platform::toBinary(PlistValue(PlistDictionary{{"PVPboardGraphicObjectsArrayKey", PlistArray{token}}}));
  QMimeData foreign;
  foreign.setData("application/x-pellmark-PVGraphicObjectsPboardType",
                  QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
  foreign.setProperty(InProcessObjects::keyPropertyName(), QByteArray("guessed key"));

  // The drop itself is accepted, since the property list is well formed and holds a token array.
  // Only the lookup comes back empty.
  EXPECT_EQ(ScriptedDrag::deliver(*window, {Point{300, 200}}, foreign, Qt::CopyAction), Qt::CopyAction);
  EXPECT_EQ(target->steps.back(), "perform");
  EXPECT_TRUE(target->resolved.empty());
  EXPECT_EQ(target->lastInfo.draggingSourceOperationMask, kDragOperationCopy);
}

TEST_F(DragAndDropTest, ADeadObjectsTokenResolvesToNothing)
{
  auto alive = std::make_shared<Shape>(Shape{"alive"});
  std::vector<std::shared_ptr<Shape>> shapes{alive, std::make_shared<Shape>(Shape{"dying"})};
  // Watches the second shape without owning it. A shared pointer here would keep it alive and
  // defeat the test.
  std::weak_ptr<Shape> dying = shapes[1];
  // Tokens are taken when the drag is written; the second object has no
  // other owner and dies before the drop.
  ScriptedDrag script(*window, {Point{300, 200}});
  // Moved, not copied. With a copy this function's vector would still own the second shape when
  // the drop happens.
  dragShapes(std::move(shapes));
  EXPECT_TRUE(dying.expired());
  EXPECT_EQ(target->steps.back(), "perform");
  EXPECT_EQ(target->resolved, std::vector<std::shared_ptr<Shape>>{alive});
}

TEST_F(DragAndDropTest, RefusedOrAbandonedDragsEndWithNoOperation)
{
  auto shape = std::make_shared<Shape>(Shape{"s"});
  // Each row ends in no operation for a different reason. The destination then hears "exited" in
  // place of "perform", even where the button is let go over it.
  struct Case {
    const char* what;
    DragOperation offer;
    DragOperation sourceMask;
    bool drop;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {"the destination offers nothing",
       kDragOperationNone,
       kDragOperationEvery,
       true,
       {"entered", "updated", "exited"}},
      {"the offer is outside the source's mask",
       kDragOperationMove,
       kDragOperationCopy,
       true,
       {"entered", "updated", "exited"}},
      {"let go over nothing after passing",
       kDragOperationCopy,
       kDragOperationEvery,
       false,
       {"entered", "updated", "exited"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Target and source are shared by all rows, so the logs of the previous row have to be emptied
    // before the next drag.
    target->steps.clear();
    target->offer = c.offer;
    source.mask = c.sourceMask;
    source.ended.clear();
    ScriptedDrag script(*window, {Point{300, 200}}, c.drop);
    EXPECT_EQ(dragShapes({shape}), kDragOperationNone);
    EXPECT_EQ(target->steps, c.steps);
    EXPECT_EQ(source.ended, std::vector<DragOperation>{kDragOperationNone});
  }
}

TEST_F(DragAndDropTest, DragsOfTypesNotRegisteredPassTheDestinationBy)
{
  QMimeData text;
  text.setText("words");
  // The point lies inside the drop view, so the empty log comes from the type and not from the
  // place.
  EXPECT_EQ(ScriptedDrag::deliver(*window, {Point{300, 200}}, text, Qt::CopyAction), Qt::IgnoreAction);
  EXPECT_TRUE(target->steps.empty());
}

}  // namespace
}  // namespace pellmark::testing
