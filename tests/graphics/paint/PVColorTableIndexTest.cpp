// The colour table finds colours by value and by entry through an index
// rather than by walking the table. These tests keep their own copy of the
// table's order, changed the way the table is documented to change, and
// after every edit compare each answer of the table with a walk over that
// copy: positions of entries in and out of the table, the entry at every
// position, and the first entry showing each value.
#include "graphics/paint/PVColorwayManager.h"

#include "graphics/fixtures/ColorTableFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using platform::Color;

namespace {

// A table with users counted on its colours and the expected order beside it.
struct TableAndScan {
  PVColorwayManager table;
  std::vector<std::shared_ptr<PVColor>> scan;        // the expected order
  std::vector<std::shared_ptr<PVColor>> everything;  // every colour ever made
  std::vector<std::shared_ptr<PVColor>> users;       // one entry per counted use
  std::vector<std::shared_ptr<PVColor>> released;    // left the table, newest last

  std::int64_t scannedIndex(const PVColor& color) const
  {
    auto found = std::find_if(scan.begin(), scan.end(), [&](const auto& entry) { return entry.get() == &color; });
    return found == scan.end() ? PVColorwayManager::kNotFound : found - scan.begin();
  }

  std::shared_ptr<PVColor> scannedFirstShowing(const Color& value) const
  {
    for (const std::shared_ptr<PVColor>& entry : scan) {
      if (entry->nsColor() == value)
        return entry;
    }
    return nullptr;
  }

  // A graphic taking `value`: the first colour showing it, or a new one at the end.
  void use(const Color& value)
  {
    std::shared_ptr<PVColor> expected = scannedFirstShowing(value);
    std::shared_ptr<PVColor> color = table.pvColorForNSColor(value);
    if (expected) {
      EXPECT_EQ(color, expected);
    } else {
      EXPECT_EQ(std::count(everything.begin(), everything.end(), color), 0) << "a new colour was expected";
      scan.push_back(color);
      everything.push_back(color);
    }
    color->incrementRef();
    users.push_back(color);
  }

  // A user lets go; the colour leaves the table with its last user.
  void release(std::size_t user)
  {
    std::shared_ptr<PVColor> color = users[user];
    users.erase(users.begin() + static_cast<std::ptrdiff_t>(user));
    const std::int64_t index = scannedIndex(*color);
    color->decrementRef();
    if (color->numRefs() == 0) {
      EXPECT_EQ(color->position(), index);
      scan.erase(scan.begin() + index);
      released.push_back(color);
    }
  }

  // A released colour is used again and goes back to where it was, or to
  // the end when the table has grown shorter since.
  void retake(std::size_t which)
  {
    std::shared_ptr<PVColor> color = released[which];
    released.erase(released.begin() + static_cast<std::ptrdiff_t>(which));
    color->incrementRef();
    users.push_back(color);
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(color->position()), scan.size());
    scan.insert(scan.begin() + static_cast<std::ptrdiff_t>(at), color);
  }

  // While the table's rearrangement count stands, the order last checked
  // is still the start of the table's.
  void expectOrderKeptUnlessRearranged()
  {
    if (table.rearrangementCount() == checkedRearrangements) {
      ASSERT_LE(checkedOrder.size(), scan.size());
      EXPECT_TRUE(std::equal(checkedOrder.begin(), checkedOrder.end(), scan.begin()))
          << "the order changed with the rearrangement count standing";
    }
    checkedOrder = scan;
    checkedRearrangements = table.rearrangementCount();
  }

  std::vector<std::shared_ptr<PVColor>> checkedOrder;
  std::uint64_t checkedRearrangements = 0;

  // Every answer of the table against the walk over the expected order,
  // asked both while entries have just moved and after a full enumeration.
  void expectAnswersOfTheScan()
  {
    expectOrderKeptUnlessRearranged();
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "right after the edit" : "after enumerating");
      ASSERT_EQ(table.numColorsInColorway(), static_cast<std::int64_t>(scan.size()));
      for (const std::shared_ptr<PVColor>& color : everything)
        EXPECT_EQ(table.indexForPVColor(*color), scannedIndex(*color));
      for (std::size_t i = 0; i < scan.size(); ++i)
        EXPECT_EQ(table.pvColorForIndex(static_cast<std::int64_t>(i)), scan[i]);
      EXPECT_EQ(table.pvColorForIndex(static_cast<std::int64_t>(scan.size())), nullptr);
      TableNotifications posts(&table);
      for (const std::shared_ptr<PVColor>& color : scan)
        EXPECT_EQ(table.pvColorForNSColor(color->nsColor()), scannedFirstShowing(color->nsColor()));
      EXPECT_EQ(posts.resized, 0) << "a colour in the table was not found by its value";
      EXPECT_EQ(table.getPVColorEnumerator(), scan);
    }
  }
};

// A few values, so that edited and switched colours often show the same one.
Color paletteColor(int n)
{
  // The same components in two spaces are two values.
  const double level = static_cast<double>(n % 12) / 11;
  return n < 12 ? Color::deviceRGB(level, 0.5, 1 - level) : Color::calibratedRGB(level, 0.5, 1 - level);
}

}  // namespace

TEST(PVColorTableIndex, AnswersWhatAWalkOverTheTableAnswersThroughScriptedEdits)
{
  TableAndScan t;
  for (int n = 0; n < 6; ++n)
    t.use(paletteColor(n));
  t.expectAnswersOfTheScan();

  t.release(1);  // out of the middle
  t.release(0);  // and from the front
  t.expectAnswersOfTheScan();
  const std::uint64_t rearrangements = t.table.rearrangementCount();
  t.use(paletteColor(7));  // appended while two are out
  EXPECT_EQ(t.table.rearrangementCount(), rearrangements) << "appending leaves every colour where it was";
  t.retake(1);  // undo of the second removal, then of the first
  t.retake(0);
  t.expectAnswersOfTheScan();

  // Colorway 1 shows colour 3's value on colour 5 too: the first in the
  // table is the one found, also after colour 3 leaves and comes back.
  t.scan[5]->changeNSColor(t.scan[3]->nsColor(), 1);
  t.expectAnswersOfTheScan();
  t.table.setCurrentColorway(1);
  t.expectAnswersOfTheScan();
  t.release(static_cast<std::size_t>(std::find(t.users.begin(), t.users.end(), t.scan[3]) - t.users.begin()));
  t.expectAnswersOfTheScan();
  t.retake(0);
  t.expectAnswersOfTheScan();

  // Returns that do not nest: the last colour remembers a position past the end.
  t.release(t.users.size() - 1);
  t.release(t.users.size() - 1);
  t.retake(0);
  t.retake(0);
  t.expectAnswersOfTheScan();

  t.table.addNewColorway();
  t.table.setCurrentColorway(3);
  t.scan[0]->changeNSColor(paletteColor(20), 3);
  t.table.setCurrentColorway(4);
  t.expectAnswersOfTheScan();
  t.table.removeLastColorway();  // colours shown in colorway 4 fall back to 3
  t.expectAnswersOfTheScan();
  t.table.setCurrentColorway(0);
  t.expectAnswersOfTheScan();

  FakeUndoRecorder undoer;
  t.table.matchToColorSpace(platform::ColorSpace::genericRGB(), undoer);
  t.expectAnswersOfTheScan();
  undoer.undoAll();
  t.expectAnswersOfTheScan();
  t.table.assignColorSpace(platform::ColorSpace::calibratedRGB());
  t.expectAnswersOfTheScan();

  // Reading replaces the table: the colours read are the new order.
  PVColorwayManager saved;
  ASSERT_TRUE(saved.loadColorwayManagerFromPropertyListRepresentation(t.table.propertyListRepresentation()));
  TableAndScan read;
  ASSERT_TRUE(read.table.loadColorwayManagerFromPropertyListRepresentation(saved.propertyListRepresentation()));
  read.scan = read.table.getPVColorEnumerator();
  read.everything = read.scan;
  read.use(paletteColor(23));
  read.expectAnswersOfTheScan();
}

// Long runs of mixed edits, drawn from a fixed seed: any disagreement shows
// up as the step at which it happened.
TEST(PVColorTableIndex, AnswersWhatAWalkOverTheTableAnswersThroughRandomEdits)
{
  std::mt19937 random(20261214);
  auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  TableAndScan t;
  for (int step = 0; step < 1500; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const std::size_t choice = below(20);
    if (choice < 6 || t.users.empty()) {
      // New colours mostly, so that the table grows to a few hundred.
      t.use(below(4) == 0 ? paletteColor(static_cast<int>(below(24))) : Color::deviceWhite(below(1000) / 1000.0));
    } else if (choice < 11) {
      t.release(below(t.users.size()));
    } else if (choice < 15 && !t.released.empty()) {
      // Mostly undo order; sometimes any order.
      t.retake(below(3) == 0 ? below(t.released.size()) : t.released.size() - 1);
    } else if (choice < 17 && !t.scan.empty()) {
      t.scan[below(t.scan.size())]->changeNSColor(paletteColor(static_cast<int>(below(24))),
                                                  static_cast<std::int64_t>(below(4)));
    } else if (choice < 19) {
      t.table.setCurrentColorway(static_cast<std::int64_t>(below(4)));
    } else if (t.table.numColorways() == 4) {
      t.table.addNewColorway();
    } else {
      t.table.removeLastColorway();
    }
    if (step % 25 == 0 || choice >= 15)
      t.expectAnswersOfTheScan();
    if (testing::Test::HasFailure())
      return;
  }
  t.expectAnswersOfTheScan();
}
