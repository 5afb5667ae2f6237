// What the pen repaints after what it drew last: nothing, rows of the canvas
// about what changed, or everything.

#include "tools/pen/PVPenDrawingRecord.h"

#include <gtest/gtest.h>

#include <functional>

namespace pellmark::testing {
namespace {

using platform::Point;
using Record = PVPenDrawingRecord;
using Change = Record::Change;

constexpr double kReach = 2;
constexpr int kMove = 0;
constexpr int kLine = 1;
constexpr int kCurve = 2;

// Each piece reaches 2 units past its points: the first curve has y from 100 to 140 and so covers
// rows 98 to 142.
Record::Piece segment(int kind, std::initializer_list<Point> points)
{
  return Record::piece(kind, points, kReach);
}

// A path of two curves and two lines, which go on in one direction.
Record::Drawing drawing()
{
  Record::Drawing d;
  d.style.visible = platform::Rect(0, 0, 500, 500);
  d.segments = {
      segment(kMove, {{10, 100}}),
      segment(kCurve, {{10, 100}, {30, 140}, {60, 140}, {80, 100}}),
      segment(kCurve, {{80, 100}, {100, 60}, {130, 60}, {150, 100}}),
      segment(kLine, {{150, 100}, {150, 200}}),
      segment(kLine, {{150, 200}, {150, 300}}),
  };
  // Two empty marks stand where no handle is pending. An empty one adds no rows, so showing a
  // handle repaints that handle's rows alone.
  d.marks = {Record::Piece{}, Record::Piece{}};
  return d;
}

TEST(PenDrawingRecordTest, RepaintsTheRowsOfWhatChangedOrEverythingWhenTheRowsCannotTell)
{
  struct Case {
    const char* name;
    std::function<void(Record::Drawing&)> change;
    Change expected;
    double minY = 0;
    double maxY = 0;
    bool othersDrew = false;
  };
  // Rows span the old and the new shape with the reach added. The first handle going from y 140 to
  // 150 gives 100 - 2 = 98 and 150 + 2 = 152; the pending handle, with reach 4, gives 36 and 104.
  // Lines in one direction are redrawn together, so a last line now ending at 310 repaints from
  // the line before it, 98 to 312.
  const Case cases[] = {
      {"nothing changed", [](Record::Drawing&) {}, Change::None},
      {"something else drew over the canvas", [](Record::Drawing&) {}, Change::Everything, 0, 0, true},
      {"the first curve's handle: that curve's rows",
       [](Record::Drawing& d) { d.segments[1].points[1] = {30, 150}; }, Change::Rows, 98, 152},
      {"a pending handle shown: its rows alone",
       [](Record::Drawing& d) { d.marks[1] = Record::piece(11, {{200, 40}, {150, 100}}, 4); }, Change::Rows, 36,
       104},
      {"a segment taken off: its rows",
       [](Record::Drawing& d) {
         // The two lines ran from y 100 to 300, and rows 98 to 302 must be cleared of them.
         d.segments.pop_back();
         d.segments.pop_back();
       },
       Change::Rows, 98, 302},
      {"the line width", [](Record::Drawing& d) { d.style.lineWidth = 3; }, Change::Everything},
      {"a scroll", [](Record::Drawing& d) { d.style.visible.origin.y = 10; }, Change::Everything},
      {"drawn from the whole path", [](Record::Drawing& d) { d.dependsOnWholePath = true; }, Change::Everything},
      {"the box a gradient is fitted to moved", [](Record::Drawing& d) { d.gradientBox = platform::Rect(0, 0, 9, 9); },
       Change::Everything},
      {"dashed: every segment after the change moves its dashes",
       [](Record::Drawing& d) {
         // The moved handle's old y of 60 gives 58, and the rows run on to the last line's end at
         // 300 + 2.
         d.dashed = true;
         d.segments[2].points[1] = {100, 70};
       },
       Change::Rows, 58, 302},
      {"the end of a line that goes on straight: both lines' rows",
       [](Record::Drawing& d) { d.segments[4].points[1] = {150, 310}; }, Change::Rows, 98, 312},
      {"a line that turns off the one it went on straight from: both lines' rows",
       [](Record::Drawing& d) { d.segments[4].points[1] = {250, 300}; }, Change::Rows, 98, 302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record record;
    Record::Drawing before = drawing();
    // A dashed path is compared with a dashed one.
    Record::Drawing next = drawing();
    c.change(next);
    before.dashed = next.dashed;
    record.remember(before);
    const Record::Repaint r = record.repaintFor(next, c.othersDrew);
    EXPECT_EQ(r.change, c.expected);
    // For the other kinds of change minY and maxY are left at 0 in the table and not compared.
    if (c.expected == Change::Rows) {
      EXPECT_DOUBLE_EQ(r.minY, c.minY);
      EXPECT_DOUBLE_EQ(r.maxY, c.maxY);
    }
  }
}

TEST(PenDrawingRecordTest, DrawsEverythingFirstAndWhenOnlyHorizontalAndVerticalLinesStay)
{
  Record record;
  EXPECT_EQ(record.repaintFor(drawing(), false).change, Change::Everything) << "nothing drawn yet";

  // Whether the path is painted as boxes could turn with the changed
  // curve: nothing else in the path is anything but straight across or down.
  Record::Drawing lines = drawing();
  // The closing curve is the one segment here that is neither across nor down, unlike drawing(),
  // where a second curve stays when one changes.
  lines.segments = {
      segment(kMove, {{10, 100}}),
      segment(kLine, {{10, 100}, {150, 100}}),
      segment(kLine, {{150, 100}, {150, 300}}),
      segment(kCurve, {{150, 300}, {200, 320}, {220, 340}, {260, 300}}),
  };
  record.remember(lines);
  Record::Drawing moved = lines;
  moved.segments.back().points[3] = {270, 310};
  EXPECT_EQ(record.repaintFor(moved, false).change, Change::Everything);
  // The drawing just remembered is asked for again, so nothing but forget can be the reason for a
  // repaint.
  record.forget();
  EXPECT_EQ(record.repaintFor(lines, false).change, Change::Everything) << "forgotten";
}

}  // namespace
}  // namespace pellmark::testing
