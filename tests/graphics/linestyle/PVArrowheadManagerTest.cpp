/*
 * Loads arrowheads into PVArrowheadManager from short texts, from the real resource or from
 * property lists, then checks what the manager stores, places, archives and previews. A resource
 * text is a record count followed by records of a name, an element count and lettered elements
 * with their numbers. In "1 tri 3 m 0 0 l -3 1.5 l -3 -1.5" the tip sits at the origin and the
 * body runs towards negative x. Loaded names count as system arrowheads, while those added by name
 * belong to the user and are the ones a document stores.
 */
#include "graphics/linestyle/PVArrowheadManager.h"

#include "support/PointExpectations.h"
#include "support/TestPaths.h"
#include "graphics/fixtures/PreviewInk.h"
#include "geometry/KeyedArchiving.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"

#include <gtest/gtest.h>

using platform::BezierPath;
using platform::Point;

namespace {

// The end points of a placed shape's elements, in order.
std::vector<Point> pointsOf(const BezierPath& path)
{
  std::vector<Point> points;
  // A curve carries two control points before its end point, so its end is at index 2; a move or a
  // line has its only point at index 0.
  for (const BezierPath::Element& e : path.elements())
    points.push_back(e.kind == platform::PathElement::CurveTo ? e.points[2] : e.points[0]);
  return points;
}

void expectPoints(const BezierPath& path, const std::vector<Point>& expected, const char* what)
{
  SCOPED_TRACE(what);
  std::vector<Point> actual = pointsOf(path);
  // A wrong count leaves only this helper, before the loop can index past the shorter list; the
  // calling test goes on with its next case.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    expectNear(actual[i], expected[i], 1e-9);
}

PVArrowheadManager managerWith(std::string_view resourceText)
{
  PVArrowheadManager manager;
  manager.loadSystemArrowheadsFromText(resourceText);
  return manager;
}

// Points the resource look-up at a folder for one test.
class ResourceFolder {
public:
  // The override outlives any single manager, so the destructor clears it for the tests that
  // follow. Declare the folder before calling loadSystemArrowheads, and keep it in scope during
  // the call.
  explicit ResourceFolder(std::string folder) { platform::setResourceFolderOverride(std::move(folder)); }
  ~ResourceFolder() { platform::setResourceFolderOverride({}); }
};

// Shape points are scaled, turned to the direction and moved to the given point. With scale 2
// along +x, (-3, 1.5) becomes (-6, 3) and lands at (94, 3) for the point (100, 0). Pointing up at
// scale 1, the same point turns to (-1.5, -3) and lands at (8.5, 7) from (10, 10).
TEST(PVArrowhead, PlacementScalesTurnsAndMirrorsAtTheStart)
{
  PVArrowheadManager manager = managerWith("2 tri 3 m 0 0 l -3 1.5 l -3 -1.5\nbarb 2 m 0 0 l -2 1");
  struct Case {
    const char* what;
    const char* name;
    Point point;
    Point direction;
    double scale;
    int end;
    std::vector<Point> expected;
  };
  const Case cases[] = {
      {"end, along +x", "tri", {100, 0}, {1, 0}, 2, PVArrowhead::EndOfPath, {{100, 0}, {94, 3}, {94, -3}}},
      {"start, pointing -x", "tri", {0, 0}, {-1, 0}, 2, PVArrowhead::Start, {{0, 0}, {6, 3}, {6, -3}}},
      {"end, pointing up", "tri", {10, 10}, {0, 1}, 1, PVArrowhead::EndOfPath, {{10, 10}, {8.5, 7}, {11.5, 7}}},
      // A one-sided barb shows that the start is mirrored, not turned half
      // round: the barb stays on the same side of the path.
      {"end barb", "barb", {0, 0}, {1, 0}, 1, PVArrowhead::EndOfPath, {{0, 0}, {-2, 1}}},
      {"start barb", "barb", {0, 0}, {-1, 0}, 1, PVArrowhead::Start, {{0, 0}, {2, 1}}},
  };
  for (const Case& c : cases) {
    // Starts as true so that the false expected below proves the call wrote to it.
    bool requiresClip = true;
    std::optional<BezierPath> placed =
        manager.pathForArrowheadNamed(c.name, c.point, c.direction, c.scale, c.end, &requiresClip);
    ASSERT_TRUE(placed) << c.what;
    expectPoints(*placed, c.expected, c.what);
    EXPECT_FALSE(requiresClip) << c.what;
  }
  // The flag argument is left out here, and a name without an arrowhead yields no path.
  EXPECT_FALSE(manager.pathForArrowheadNamed("unknown", {0, 0}, {1, 0}, 1, PVArrowhead::EndOfPath));
  EXPECT_FALSE(manager.pathForArrowheadNamed("", {0, 0}, {1, 0}, 1, PVArrowhead::EndOfPath));
}

// A record may run over several lines, but a bad or missing number inside its elements costs the
// rest of that line, and reading resumes on the next. In "2\nA 2 m 0 0 l 1\nB 1 m 0 0\n" the
// missing y is not taken from B's line: A is dropped and B survives. A dropped record still counts
// towards the announced total.
TEST(PVArrowheadManager, ResourceTextSkipsDamagedRecordsOnly)
{
  // One character over the limit and exactly at it, to pin the limit as inclusive.
  const std::string longName(PVArrowheadManager::kMaxResourceNameLength + 1, 'n');
  const std::string longestName(PVArrowheadManager::kMaxResourceNameLength, 'n');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"one record", "1 tri 3 m 0 0 l -3 1.5 l -3 -1.5", {"tri"}},
      {"records across lines", "2\nA 1\n m 0 0\nB 1 m 1 1", {"A", "B"}},
      {"bad number skips its line", "3\nA 1 m 0 0\nB 2 m 0 x l 1 1\nC 1 m 2 2\n", {"A", "C"}},
      {"missing number at the line end", "2\nA 2 m 0 0 l 1\nB 1 m 0 0\n", {"B"}},
      {"not a number", "1\nA 1 m nan 0\n", {}},
      {"element that is no letter", "2\nA 1 7 0 0\nB 1 m 0 0\n", {"B"}},
      {"negative element count", "2\nA -1\nB 1 m 0 0\n", {"B"}},
      {"huge element count ends with the text", "1\nA 99999999999 m 0 0", {}},
      {"name too long", "2\n" + longName + " 1 m 0 0\nB 1 m 0 0\n", {"B"}},
      {"longest name", "1\n" + longestName + " 1 m 0 0\n", {longestName}},
      {"fewer records than announced", "3\nA 1 m 0 0\n", {"A"}},
      {"records beyond the count are ignored", "1\nA 1 m 0 0\nB 1 m 0 0\n", {"A"}},
      {"no count", "tri 1 m 0 0", {}},
      {"negative count", "-1 A 1 m 0 0", {}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    PVArrowheadManager manager = managerWith(c.text);
    EXPECT_EQ(manager.arrowheadNames(), c.names) << c.what;
    for (const std::string& name : c.names)
      EXPECT_TRUE(manager.isSystemArrowhead(name)) << c.what;
  }
}

TEST(PVArrowheadManager, UnknownLettersCountAsElementsAndReadNothing)
{
  // The announced 5 covers m, z, l, q and c, yet only m, l and c produce path elements. The
  // curve's numbers list the end point first and the control points after it, so "2 2 1 1 2 1"
  // ends at (2, 2).
  PVArrowheadManager manager = managerWith("1 t 5 m 0 0 z l 1 1 q c 2 2 1 1 2 1");
  const PVArrowhead* arrowhead = manager.arrowheadNamed("t");
  ASSERT_TRUE(arrowhead);
  const auto& elements = arrowhead->rawPath().elements();
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[1].kind, platform::PathElement::LineTo);
  EXPECT_EQ(elements[2].kind, platform::PathElement::CurveTo);
  expectNear(elements[2].points[0], {1, 1});  // first control point
  expectNear(elements[2].points[2], {2, 2});  // end point
}

TEST(PVArrowheadManager, FirstArrowheadUnderANameKeepsIt)
{
  PVArrowheadManager manager = managerWith("2\nA 1 m 0 0\nA 1 m 5 5\n");
  std::vector<std::string> heard;
  // The observer is set after loading and hears only additions that succeed: the refused "A", the
  // empty name and the second "mine" leave no entry in heard.
  manager.setAdditionObserver([&](const PVArrowhead& a) { heard.push_back(a.name()); });

  BezierPath other;
  other.moveTo({9, 9});
  EXPECT_FALSE(manager.addArrowheadWithName("A", other));
  EXPECT_FALSE(manager.addArrowheadWithName("", other));
  EXPECT_TRUE(manager.addArrowheadWithName("mine", other));
  EXPECT_FALSE(manager.addArrowheadWithName("mine", BezierPath()));

  expectNear(manager.arrowheadNamed("A")->rawPath().element(0).points[0], {0, 0});
  EXPECT_EQ(manager.arrowheadNamed("mine")->rawPath(), other);
  EXPECT_EQ(manager.arrowheadNames(), (std::vector<std::string>{"A", "mine"}));
  EXPECT_EQ(heard, std::vector<std::string>{"mine"});
  EXPECT_TRUE(manager.isSystemArrowhead("A"));
  EXPECT_FALSE(manager.isSystemArrowhead("mine"));
}

// The set passed in is also an output: names of system arrowheads are removed from it, while user
// names and unknown names stay. An unknown name gets no entry in the returned dictionary.
TEST(PVArrowheadManager, DocumentsStoreOnlyTheUserArrowheadsTheyName)
{
  PVArrowheadManager manager = managerWith("1 tri 3 m 0 0 l -3 1.5 l -3 -1.5");
  BezierPath mine;
  mine.moveTo({0, 0});
  mine.curveTo({-4, 0}, {-1, 2}, {-3, 2});
  manager.addArrowheadWithName("mine", mine);

  std::set<std::string, std::less<>> onlySystem{"tri"};
  EXPECT_TRUE(manager.propertyListForNonSystemArrowHeadsIn(onlySystem).empty());
  EXPECT_TRUE(onlySystem.empty());

  std::set<std::string, std::less<>> used{"tri", "mine", "never loaded"};
  platform::PlistDictionary stored = manager.propertyListForNonSystemArrowHeadsIn(used);
  EXPECT_EQ(used, (std::set<std::string, std::less<>>{"mine", "never loaded"}));
  ASSERT_EQ(stored.size(), 1u) << "a name without a shape stores nothing";

  // Reading the document back into another process.
  PVArrowheadManager reader = managerWith("1 tri 1 m 7 7");
  stored["tri"] = archivePath(mine);  // a known name keeps its shape
  stored["damaged"] = platform::PlistData{1, 2, 3};
  stored["wrong kind"] = platform::PlistValue("text");
  platform::ProblemReport skipped;
  // Four entries go in and one is added. The known "tri" is passed over without a report, and the
  // two unreadable ones are reported without stopping the read.
  EXPECT_EQ(reader.addArrowheadsFromPropertyList(stored, &skipped), 1);
  ASSERT_EQ(skipped.size(), 2u) << "each damaged entry is reported once";
  EXPECT_NE(skipped[0].what.find("\"damaged\""), std::string::npos);
  EXPECT_NE(skipped[1].what.find("\"wrong kind\""), std::string::npos);
  ASSERT_TRUE(reader.arrowheadNamed("mine"));
  EXPECT_EQ(reader.arrowheadNamed("mine")->rawPath(), mine);
  expectNear(reader.arrowheadNamed("tri")->rawPath().element(0).points[0], {7, 7});
  EXPECT_FALSE(reader.arrowheadNamed("damaged"));
  EXPECT_FALSE(reader.arrowheadNamed("wrong kind"));
}

TEST(PVArrowheadManager, SystemArrowheadsHideTheLineEnd)
{
  ResourceFolder folder((sourceFolder() / "resources").string());
  PVArrowheadManager manager;
  ASSERT_GE(manager.loadSystemArrowheads(), 8);
  // The exact count catches a skipped record, so adding or removing an arrowhead in the resource
  // means changing this number.
  ASSERT_EQ(manager.arrowheadNames().size(), 10u) << "a record of the resource was skipped";
  // The line ends at the origin, half a line width either side of the axis;
  // every shape must cover that end so that no line corner shows.
  const Point lineEnd[] = {{0, 0.49}, {0, -0.49}, {-0.25, 0.49}, {-0.25, -0.49}};
  for (const std::string& name : manager.arrowheadNames()) {
    EXPECT_TRUE(manager.isSystemArrowhead(name));
    // The raw path is unscaled, in units where the line is 1 wide; the probes at 0.49 lie just
    // inside its edges at 0.5.
    const BezierPath& shape = manager.arrowheadNamed(name)->rawPath();
    for (Point p : lineEnd)
      EXPECT_TRUE(shape.containsPoint(p)) << name << " leaves (" << p.x << ", " << p.y << ") of the line visible";
  }
}

TEST(PVArrowheadManager, MissingResourceLoadsNothing)
{
  // Declared before the override and the manager, so the folder exists for as long as either uses
  // it.
  std::optional<platform::TemporaryFolder> empty = platform::TemporaryFolder::create("arrowheads");
  ASSERT_TRUE(empty);
  ResourceFolder folder(empty->path());
  PVArrowheadManager manager;
  EXPECT_EQ(manager.loadSystemArrowheads(), 0);
  EXPECT_TRUE(manager.arrowheadNames().empty());
}

TEST(PVArrowheadManager, PreviewsShowTheArrowheadAtTheirEnd)
{
  PVArrowheadManager manager = managerWith("1 tri 3 m 0 0 l -3 1.5 l -3 -1.5");
  std::optional<platform::Image> start = manager.startPreviewImage("tri");
  std::optional<platform::Image> end = manager.endPreviewImage("tri");
  ASSERT_TRUE(start && end);
  EXPECT_EQ(start->size(), PVArrowheadManager::kPreviewSize);
  // The arrowhead base (6 wide at scale 2) sits at x 16 for the start and
  // x 44 for the end; elsewhere only the line shows.
  int lineInk = inkInColumn(*end, 30);
  EXPECT_GT(lineInk, 0);
  EXPECT_GT(inkInColumn(*start, 15), lineInk);
  EXPECT_EQ(inkInColumn(*start, 44), lineInk);
  EXPECT_GT(inkInColumn(*end, 44), lineInk);
  EXPECT_EQ(inkInColumn(*end, 15), lineInk);
  EXPECT_FALSE(manager.startPreviewImage("unknown"));
}

}  // namespace
