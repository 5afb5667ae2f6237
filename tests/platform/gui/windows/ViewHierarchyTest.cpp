// Which view a view lies in, and rectangles carried between views of one tree.

#include "platform/gui/GuiFixtures.h"

#include <QWidget>

#include <string>

namespace pellmark::testing {
namespace {

using platform::Rect;
using platform::gui::View;

TEST_F(WindowTest, AViewAnswersTheSuperviewItLiesInNowWhereverItMoved)
{
  auto* row = new RecordingView(Rect(0, 0, 10, 10));
  QWidget plain;
  struct Step {
    const char* name;
    std::function<void()> move;
    View* expected;
  };
  const Step steps[] = {
      {"into the content", [&] { content->addSubview(row); }, content},
      {"into the inner view", [&] { view->addSubview(row); }, view},
      {"into a plain widget", [&] { row->setParent(&plain); }, nullptr},
      {"taken off", [&] { row->setParent(nullptr); }, nullptr},
      {"back into the content", [&] { content->addSubview(row); }, content},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.move();
    EXPECT_EQ(row->superview(), s.expected);
    EXPECT_EQ(row->superview(), s.expected);  // asked again, as layouts do
  }
}

TEST_F(WindowTest, ASubviewGoingWithItsSuperviewFindsNoSuperviewLeft)
{
  // What a subview's own code sees of its superview while Qt deletes it
  // with the superview, after the superview stopped being a view.
  class Reporting : public RecordingView {
  public:
    Reporting(const Rect& frame, View** seen) : RecordingView(frame), seen_(seen) {}
    ~Reporting() override { *seen_ = superview(); }

  private:
    View** seen_;
  };
  View* seen = content;
  auto* holder = new RecordingView(Rect(0, 0, 50, 50));
  content->addSubview(holder);
  auto* inner = new Reporting(Rect(0, 0, 10, 10), &seen);
  holder->addSubview(inner);
  ASSERT_EQ(inner->superview(), holder);
  delete holder;
  EXPECT_EQ(seen, nullptr);
}

TEST_F(WindowTest, RectanglesCarriedUpToAnEnclosingViewMatchTheWayThroughTheWindow)
{
  // The inner view draws two points per point of its own; a child of it
  // sits at (10, 5) in those points.
  auto* child = new RecordingView(Rect(10, 5, 20, 10));
  view->addSubview(child);
  struct Case {
    bool flipped;
    const View* from;
    const View* to;
    Rect r;
    Rect expected;
  };
  const Case cases[] = {
      {false, view, content, Rect(10, 10, 5, 5), Rect(70, 60, 10, 10)},
      {true, view, content, Rect(10, 10, 5, 5), Rect(70, 110, 10, 10)},
      {false, child, content, Rect(0, 0, 20, 10), Rect(70, 50, 40, 20)},
      {true, child, content, Rect(0, 0, 20, 10), Rect(70, 110, 40, 20)},
      {false, child, view, Rect(0, 0, 20, 10), Rect(10, 5, 20, 10)},
      {false, content, view, Rect(70, 60, 10, 10), Rect(10, 10, 5, 5)},  // down, not up
      {false, child, nullptr, Rect(0, 0, 20, 10), Rect(70, 50, 40, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flipped ? "flipped" : "not flipped") + ", from " +
                 (c.from == child ? "child" : c.from == view ? "view" : "content"));
    view->flipped = c.flipped;
    const Rect r = c.from->convertRectToView(c.r, c.to);
    EXPECT_DOUBLE_EQ(r.minX(), c.expected.minX());
    EXPECT_DOUBLE_EQ(r.minY(), c.expected.minY());
    EXPECT_DOUBLE_EQ(r.width(), c.expected.width());
    EXPECT_DOUBLE_EQ(r.height(), c.expected.height());
  }
}

}  // namespace
}  // namespace pellmark::testing
