// The repeat palette over a canvas's design: the type changes and what they
// do to the cell, the offset and the ordering; the offset's fractions and
// direction; lengths typed in the user's unit and refused when they are no
// size; stored settings the controls cannot show as they are.

#include "app/PaletteFakes.h"
#include "app/palettes/arrange/PVSimpleRepeatController.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVDesignChanged.h"
#include "model/PVSimpleRepeat.h"
#include "platform/gui/controls/widgets/Matrix.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace pellmark::testing {
namespace {

using RepeatPalette = PVSimpleRepeatController;

// Shows the palette over the design's first repeat, which starts as type 0 with a cell of 100 by
// 360 points and no offset. The unit setting is shared by the whole process, so it is saved and
// put back around each test.
class RepeatPaletteTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    savedUnits = platform::UserDefaults::standardUserDefaults().integerForKey("Units");
    // Has to be stored before the palette is made, so that its first texts are in points, the unit
    // of setting 2.
    platform::UserDefaults::standardUserDefaults().setInteger("Units", 2);
    repeat = canvas.design.repeat(0);
    ASSERT_NE(repeat, nullptr);
    setRepeat(0, 100, 360, 0, 0);
    canvas.becomeActive();
    palette = std::make_unique<RepeatPalette>();
    ASSERT_NE(palette->palettePanel(), nullptr);
    palette->orderFront();
    // Subscribes last, so that nothing posted during the setup is counted. Only changes of type 4
    // on this design add to the counter.
    changes = platform::NotificationCenter::defaultCenter().addObserver(PVDesignChanged, &canvas.design,
                                                                          [this](const platform::Notification& n) {
                                                                            if (designChangeType(n) == 4)
                                                                              ++posts;
                                                                          });
  }
  void TearDown() override
  {
    // Takes things down in reverse: the palette goes while the canvas it was built on is still
    // active.
    palette.reset();
    canvas.resignActive();
    platform::UserDefaults::standardUserDefaults().setInteger("Units", savedUnits);
    PaletteTest::TearDown();
  }

  // Writes to the repeat directly and not through the controls. The tests call validate()
  // afterwards, or post a unit change, before they read the palette.
  void setRepeat(std::uint64_t type, double width, double height, double offset, std::uint64_t offsetType)
  {
    repeat->setRepeatType(type);
    repeat->setWidth(width);
    repeat->setHeight(height);
    repeat->setDropSlide(offset);
    repeat->setDropSlideType(offsetType);
    repeat->setOrdering(0);
  }
  static void setUnits(std::int64_t units)
  {
    platform::UserDefaults::standardUserDefaults().setInteger("Units", units);
    // The stored value alone doesn't reach a palette that is already open; this post makes it
    // rewrite its fields.
    platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
  }
  static void click(platform::gui::Matrix* matrix, int tag)
  {
    ASSERT_NE(matrix, nullptr);
    QTest::mouseClick(matrix->cellWithTag(tag), Qt::LeftButton);
  }
  static void type(QLineEdit* field, const QString& text)
  {
    ASSERT_NE(field, nullptr);
    field->setText(text);
    // setText clears the modified flag, so the flag has to be set after it for Return to look like
    // the end of real typing.
    field->setModified(true);
    QTest::keyClick(field, Qt::Key_Return);
  }
  void chooseFraction(int item)
  {
    QComboBox* box = palette->dropSlideTypeComboBox();
    box->setCurrentIndex(item);
    // Changing the index from code doesn't emit activated, so the signal of a user's choice is
    // sent by hand.
    Q_EMIT box->activated(item);
  }
  std::string title(int tag) const
  {
    return palette->dropSlideDirectionButtons()->cellWithTag(tag)->text().toStdString();
  }
  // Collects every cell that is on, so a second one left on by mistake would show, which a single
  // selected tag could hide.
  std::vector<int> orderingCellsOn() const
  {
    std::vector<int> on;
    for (int tag = 0; tag < RepeatPalette::kOrderingCount; ++tag)
      if (palette->overlapButtons()->stateOfCellWithTag(tag) == 1)
        on.push_back(tag);
    return on;
  }

  std::int64_t savedUnits = 0;
  FakeCanvas canvas;
  std::shared_ptr<PVSimpleRepeat> repeat;
  // Declared after the canvas and the repeat, so it is also destroyed before them if SetUp stops
  // half way.
  std::unique_ptr<RepeatPalette> palette;
  platform::ObserverToken changes;
  int posts = 0;
};

TEST_F(RepeatPaletteTest, TypeChangesResizeTheCellAndStartAHalfOffsetEachPostingOnce)
{
  struct Step {
    int type;
    double width, height, offset;
    bool offsetControls;
    const char* label;
    const char* up;
    const char* down;
  };
  // Each step starts from the cell the one before left. Type 1 doubles the width, 100 to 200, and
  // takes half the height as its offset, 360 / 2 = 180. Type 2 halves the width again, doubles the
  // height to 720 and takes half the width, 50. Type 0 brings back 100 by 360 without an offset.
  const Step steps[] = {
      {1, 200, 360, 180, true, "Drop", "Drop Up", "Drop Down"},
      {2, 100, 720, 50, true, "Slide", "Slide Left", "Slide Right"},
      {0, 100, 360, 0, false, nullptr, nullptr, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.type);
    posts = 0;
    click(palette->repeatTypeButtons(), s.type);
    EXPECT_EQ(repeat->repeatType(), static_cast<std::uint64_t>(s.type));
    EXPECT_DOUBLE_EQ(repeat->width(), s.width);
    EXPECT_DOUBLE_EQ(repeat->height(), s.height);
    EXPECT_DOUBLE_EQ(repeat->dropSlide(), s.offset);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(palette->offsetControlsShown(), s.offsetControls);
    EXPECT_EQ(palette->dropSlideTextField()->isVisible(), s.offsetControls);
    // The plain repeat has no offset, so there is no fraction, label or direction to check.
    if (!s.label)
      continue;
    EXPECT_EQ(repeat->dropSlideType(), 2u) << "a half drop or slide";
    EXPECT_EQ(palette->dropSlideLabelTextField()->text().toStdString(), s.label);
    EXPECT_EQ(title(0), s.up);
    EXPECT_EQ(title(1), s.down);
    EXPECT_EQ(palette->dropSlideDirectionButtons()->selectedTag(), 1) << "downwards or to the right";
  }
}

TEST_F(RepeatPaletteTest, OffsetsFollowTheFractionTheDirectionAndTheTypedSides)
{
  click(palette->repeatTypeButtons(), 1);
  EXPECT_EQ(palette->widthTextField()->text().toStdString(), "100 pt") << "half the stored width";
  // Direction 0 is upwards and turns the sign: 180 becomes -180. The fraction chosen next keeps
  // that sign, so a third of 360 is -120.
  click(palette->dropSlideDirectionButtons(), 0);
  EXPECT_DOUBLE_EQ(repeat->dropSlide(), -180);
  posts = 0;
  // The list position isn't the stored number: item 2 stores fraction 3, the third.
  chooseFraction(2);
  EXPECT_DOUBLE_EQ(repeat->dropSlide(), -120);
  EXPECT_EQ(repeat->dropSlideType(), 3u);
  EXPECT_FALSE(palette->dropSlideTextField()->isEnabled()) << "the fraction decides";
  EXPECT_EQ(posts, 1);

  type(palette->heightTextField(), "600");
  EXPECT_DOUBLE_EQ(repeat->height(), 600);
  EXPECT_DOUBLE_EQ(repeat->dropSlide(), -200) << "a third of the new height";

  setUnits(0);
  // 3 inches are 216 points, and a drop stores twice the width shown, hence 432.
  type(palette->widthTextField(), "3");
  EXPECT_DOUBLE_EQ(repeat->width(), 432) << "3 inches shown as half of 6";
  EXPECT_EQ(palette->widthTextField()->text().toStdString(), "3.00 in");
  // One post each for the fraction, the height and the width. The change of unit only rewrites the
  // texts and posts nothing.
  EXPECT_EQ(posts, 3);
}

TEST_F(RepeatPaletteTest, OrderingsMoveBetweenTheDropAndSlideHalves)
{
  click(palette->repeatTypeButtons(), 2);
  // The eight orderings form two halves of four. Slide ordering 2 has its counterpart in drop
  // ordering 6, and changing the type moves the choice by four, so going there and back ends at 2
  // again.
  click(palette->overlapButtons(), 2);
  EXPECT_EQ(repeat->ordering(), 2u);
  click(palette->repeatTypeButtons(), 1);
  EXPECT_EQ(repeat->ordering(), 6u);
  EXPECT_EQ(orderingCellsOn(), std::vector<int>{6});
  // A cell of the other half is disabled, so a drop can't be given a slide's ordering.
  EXPECT_FALSE(palette->overlapButtons()->cellWithTag(2)->isEnabled());
  click(palette->repeatTypeButtons(), 2);
  EXPECT_EQ(repeat->ordering(), 2u);
}

TEST_F(RepeatPaletteTest, SidesOfNoSizeOrNoNumberAreRefused)
{
  // A slide doubles the height, so the cell is now 100 by 720 and the width field shows the stored
  // width as it is.
  click(palette->repeatTypeButtons(), 2);
  posts = 0;
  for (const char* typed : {"0", "-1", "abc"}) {
    SCOPED_TRACE(typed);
    type(palette->widthTextField(), typed);
    EXPECT_DOUBLE_EQ(repeat->width(), 100);
    EXPECT_EQ(palette->widthTextField()->text().toStdString(), "100 pt");
    type(palette->heightTextField(), typed);
    EXPECT_DOUBLE_EQ(repeat->height(), 720);
  }
  // Nothing was posted for all six entries: a refused side writes nothing, not even the old value.
  EXPECT_EQ(posts, 0);
}

TEST_F(RepeatPaletteTest, StoredSettingsTheControlsCannotShowAsTheyAre)
{
  // A slide of a cell without width: no remainder by zero.
  setRepeat(2, 0, 360, 10, 0);
  // The offset of 10 has no width to be measured against, and validate() writes the 0 back into
  // the repeat as well as into the field.
  palette->validate();
  EXPECT_DOUBLE_EQ(repeat->dropSlide(), 0);
  EXPECT_EQ(palette->dropSlideTextField()->text().toStdString(), "0 pt");

  // An ordering outside the eight selects none; a fraction past the list
  // shows the typed choice.
  setRepeat(0, 100, 100, 0, 0);
  // Valid orderings run from 0 to 7. The setter takes 9 as given, so it is the palette that has to
  // cope with it.
  repeat->setOrdering(9);
  palette->validate();
  EXPECT_TRUE(orderingCellsOn().empty());
  setRepeat(1, 100, 100, 10, 40);
  palette->validate();
  EXPECT_EQ(palette->dropSlideTypeComboBox()->currentIndex(), 0);

  // An unknown unit shows points, as its factor does.
  setRepeat(0, 100, 360, 0, 0);
  // The factor of the unknown unit is 1: a height of 360 keeps its number and only gets the suffix
  // of points.
  setUnits(7);
  EXPECT_EQ(palette->heightTextField()->text().toStdString(), "360 pt");
}

}  // namespace
}  // namespace pellmark::testing
