/*
 * Drives the text tool's font row and checks its family menu, face popup, size field, trait
 * buttons and the cache of drawn samples behind the menu. The fixture gives each case a scratch
 * folder for cache and settings, builds a row through injected services, and hands it the canvas's
 * tool context. State flows both ways: validate() brings the context's font into the controls,
 * while a handler or a typed value writes the user's choice back to the context. Tests therefore
 * change the context, validate and read the controls, or set a control, call its handler and read
 * the context. The sorting, face naming and trait rules are free functions, so they are tested on
 * plain data without a row.
 */
#include "model/PVToolContextChanged.h"
#include "options/OptionsFixture.h"
#include "options/views/text/PVFontControlsView.h"
#include "options/views/text/PVFontSavedFontInfo.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/controls/widgets/PopUpButton.h"
#include "platform/gui/menus/ImageMenuAction.h"
#include "platform/system/UserDefaults.h"
#include "platform/text/Font.h"
#include "platform/text/FontCatalog.h"
#include "platform/text/FontSample.h"
#include "support/DecimalCommaLocale.h"
#include "support/TestFonts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace pellmark::testing;
using platform::FontFamilyMember;
using platform::gui::Menu;
using platform::gui::MenuItem;
namespace fs = std::filesystem;

namespace {

// What a build showed of its progress panel.
struct FontBuildProgressLog {
  // Stays empty until a panel with increments begins, which is how a test can tell that no counted
  // build took place.
  std::vector<std::string> labels;
  int increments = 0;
  bool ended = false;
};

// The row receives this object through a unique_ptr and decides when it dies, so what it saw is
// written to a log held outside it. The log must outlive the row.
class FontBuildProgress : public PVProgress {
public:
  explicit FontBuildProgress(FontBuildProgressLog& log) : log_(log) {}
  void beginProgressPanelWithIncrement(double, const std::string& label1, const std::string& label2) override
  {
    log_.labels = {label1, label2};
  }
  // Left empty: a build that used the indeterminate panel would leave the labels empty and so fail
  // the first-build test.
  void beginIndeterminateProgressPanel(const std::string&, const std::string&) override {}
  void resetProgressPanelWithIncrement(double) override {}
  void incrementProgressPanel() override { ++log_.increments; }
  void endProgressPanel() override { log_.ended = true; }

private:
  FontBuildProgressLog& log_;
};

// The family menu as the user sees it: separators, families and the
// PostScript names of their samples.
std::vector<std::string> familyMenuOutline(const Menu& menu)
{
  std::vector<std::string> outline;
  // Gives one line per item, for example "DejaVu Sans: DejaVuSans DejaVuSans-Bold". Two outlines
  // compare equal only if families, separators, faces and their order all agree.
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    const MenuItem* item = menu.itemAt(i);
    if (item->isSeparatorItem()) {
      outline.push_back("---");
      continue;
    }
    std::string line = item->title() + ":";
    // A family without a submenu gives its title and colon alone. The cast throws if a sample item
    // represents anything but a std::string, so that string is part of what the menu promises.
    for (std::size_t j = 0; item->submenu() && j < item->submenu()->numberOfItems(); ++j)
      line += " " + std::any_cast<std::string>(item->submenu()->itemAt(j)->representedObject());
    outline.push_back(line);
  }
  return outline;
}

class FontControlsTest : public OptionsTest {
protected:
  void SetUp() override
  {
    OptionsTest::SetUp();
    testfonts::registerTestFonts();
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
    // holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "pellmark-fontrow-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The trailing slash matters, since paths below are made by plain concatenation.
    scratch_ = pattern + "/";
    cacheFolder_ = scratch_ + "Font Images/";
    fs::create_directory(cacheFolder_);
    defaults_ = std::make_unique<platform::UserDefaults>(scratch_ + "settings.ini");
  }
  void TearDown() override
  {
    // The row was given a raw pointer to the defaults, so it has to go before them, and both go
    // before their files are deleted.
    row_.reset();
    defaults_.reset();
    // With an error_code the removal reports failure instead of throwing, so the base class's
    // TearDown is still reached.
    std::error_code error;
    fs::remove_all(scratch_, error);
    OptionsTest::TearDown();
  }

  // A row on the case's cache folder, or on the program's own (the test
  // process's private one, which rows of later cases read again).
  PVFontControlsView& makeRow(bool privateCache = true)
  {
    // Destroys the old row before the new one is built, so the two never overlap. References from
    // an earlier makeRow() dangle from here on.
    row_.reset();
    PVFontControlsView::Services services;
    if (privateCache)
      services.cacheFolder = cacheFolder_;
    services.defaults = defaults_.get();
    // The factory captures the fixture, so each progress object made for any row of this case
    // writes to the same log.
    services.makeProgress = [this] { return std::make_unique<FontBuildProgress>(progress_); };
    row_ = PVFontControlsView::makeWithServices(std::move(services));
    return *row_;
  }

  // A row that shows `font` of the canvas's context.
  PVFontControlsView& rowShowing(const char* fontName, double size = 24)
  {
    // Set before a row may be made below, so that it starts with the images marked as existing.
    defaults_->setBool(PVFontControlsView::kFontImagesExistKey, true);
    // A row already made by the case is kept, and with it its cache folder; otherwise one is built
    // on the program's own folder. Repeated calls thus show one row reacting to different fonts.
    PVFontControlsView& row = row_ ? *row_ : makeRow(false);
    // The result is dereferenced unchecked, so the name has to be that of an available font.
    canvas.context->setFont(*platform::Font::named(fontName, size));
    // Handing over the context comes first, because validate() fills the controls from it.
    row.setToolContext(canvas.context.get());
    row.validate();
    return row;
  }

  // Opens the settings file through a second object instead of asking defaults_, so the answer
  // reflects what was stored in the file.
  bool storedFontImagesExist() const
  {
    return platform::UserDefaults(scratch_ + "settings.ini").boolForKey(PVFontControlsView::kFontImagesExistKey);
  }

  std::string scratch_;
  std::string cacheFolder_;
  std::unique_ptr<platform::UserDefaults> defaults_;
  FontBuildProgressLog progress_;
  std::unique_ptr<PVFontControlsView> row_;
};

TEST_F(FontControlsTest, FirstBuildDrawsEveryFontOnceAndLaterRowsReadTheCache)
{
  const std::vector<std::string> fonts = platform::FontManager::availableFonts();
  PVFontControlsView& first = makeRow();
  // Both strings are compared exactly, so a change to the panel's wording has to be made here too.
  EXPECT_EQ(progress_.labels, (std::vector<std::string>{"Creating Font Images", "This happens only once."}));
  // One step for each font: with 20 fonts the panel advances 20 times and 20 samples are drawn.
  EXPECT_EQ(progress_.increments, int(fonts.size()));
  EXPECT_TRUE(progress_.ended);
  EXPECT_TRUE(storedFontImagesExist());
  EXPECT_EQ(first.samplesDrawn(), fonts.size());
  for (const std::string& font : fonts) {
    // A font whose name cannot become a file name has no cache entry to look for, so it is passed
    // over.
    if (std::optional<std::string> file = PVFontSavedFontInfo::cacheFileName(font)) {
      EXPECT_TRUE(fs::exists(cacheFolder_ + *file)) << font;
    }
  }
  // Spelled out by hand, because the loop gets its names from the same function as the row and
  // would not notice a changed prefix.
  EXPECT_TRUE(fs::exists(cacheFolder_ + "PellFA_DejaVuSans-Bold"));
  // Taken as a copy of strings, since the first row and its menu are gone once the second is made.
  const std::vector<std::string> built = familyMenuOutline(first.fontFamilyPopup()->menu());
  ASSERT_FALSE(built.empty());

  // The log is shared by both rows; without clearing it the first build's labels would still be
  // there.
  progress_ = {};
  PVFontControlsView& second = makeRow();
  EXPECT_TRUE(progress_.labels.empty());
  EXPECT_EQ(second.samplesDrawn(), 0u);
  EXPECT_EQ(familyMenuOutline(second.fontFamilyPopup()->menu()), built);
}

TEST_F(FontControlsTest, BuildIntoAFolderThatCannotBeWrittenStillGivesEverySample)
{
  // A plain file stands where a parent folder would be needed, so creating anything beneath it
  // fails whatever the user's permissions are. The temporary stream closes at the end of the
  // statement.
  std::ofstream(scratch_ + "plain-file") << "not a folder";
  cacheFolder_ = scratch_ + "plain-file/Font Images/";
  PVFontControlsView& row = makeRow();
  EXPECT_TRUE(progress_.ended);
  // The flag is stored even though no image could be saved; it records that the build was gone
  // through.
  EXPECT_TRUE(storedFontImagesExist());
  for (const std::string& font : platform::FontManager::availableFonts()) {
    const MenuItem* item = row.sampleItem(font);
    ASSERT_NE(item, nullptr) << font;
    // An item that belongs to a menu has been placed under some family, so a failed write must not
    // drop the face from the menu.
    EXPECT_NE(item->menu(), nullptr) << font << " is in no family's submenu";
  }
}

TEST_F(FontControlsTest, FamilyMenuListsLowerClassesFirstWithSeparatorsBetweenClasses)
{
  // Cache entries that put the two DejaVu families into other groups.
  const std::vector<std::uint8_t> png = platform::encodeFontSamplePNG(QImage(8, 4, QImage::Format_ARGB32_Premultiplied));
  for (const std::string& font : platform::FontManager::availableFonts()) {
    platform::FontRecordPtr face = platform::FontCatalog::shared().withPostScriptName(font);
    ASSERT_NE(face, nullptr) << font;
    PVFontSavedFontInfo info;
    info.setSavedFamilyName(face->family);
    // Serif gets class 6, Sans class 2 and all other families 0. These are deliberately not what
    // drawing would give, so the resulting order can only come from the cached entries.
    info.setSavedEncodingClass(face->family == testfonts::kSerif ? 6 : face->family == testfonts::kSans ? 2 : 0);
    info.setSavedSampleImage(png);
    // Dereferencing the file name relies on each available font having one.
    ASSERT_TRUE(info.writeToFile(cacheFolder_ + *PVFontSavedFontInfo::cacheFileName(font)));
  }
  defaults_->setBool(PVFontControlsView::kFontImagesExistKey, true);
  PVFontControlsView& row = makeRow();
  // Zero drawn samples show that the hand-written entries were accepted; otherwise the groups
  // below would rest on fresh data.
  EXPECT_EQ(row.samplesDrawn(), 0u);
  const std::vector<std::string> outline = familyMenuOutline(row.fontFamilyPopup()->menu());
  std::vector<std::string> families;
  int separators = 0;
  for (const std::string& line : outline) {
    if (line == "---")
      ++separators;
    else
      families.push_back(line.substr(0, line.find(':')));
  }
  // One family for each of the three classes is the least that makes the indexes below valid.
  ASSERT_GE(families.size(), 3u);
  // Separators stand between groups, not around them: classes 0, 2 and 6 make three groups and so
  // two separators, and the unused classes add none.
  EXPECT_EQ(separators, 2);
  EXPECT_EQ(families[families.size() - 2], testfonts::kSans);
  EXPECT_EQ(families.back(), testfonts::kSerif);
  // The outline ends with a separator, Sans, a separator, Serif. Counted from the end those are
  // places 4, 3, 2 and 1, which is where the offsets here and below come from.
  EXPECT_EQ(outline[outline.size() - 2], "---");
  EXPECT_EQ(outline[outline.size() - 4], "---");
  // Leaves out the last two families, which are placed by class; the rest share class 0 and have
  // to be in order of name without regard to case.
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end() - 2, [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  }));
  // Samples in the family's member order.
  std::string sansLine = outline[outline.size() - 3];
  std::string expected = std::string(testfonts::kSans) + ":";
  for (const FontFamilyMember& member : platform::FontManager::availableMembersOfFontFamily(testfonts::kSans))
    expected += " " + member.postScriptName;
  EXPECT_EQ(sansLine, expected);
}

TEST(FontFamilyOrderTest, ClassThenNameWithoutCase)
{
  // "Unclassed" is missing from the map on purpose: it sorts as class 0, after "Beta" and before
  // "Pi" of class 1. Comparing bytes would put "Beta" ahead of "alpha", as capitals come first in
  // ASCII.
  const std::map<std::string, int> classes = {{"alpha", 0}, {"Beta", 0}, {"Pi", 1}, {"Kanji", 3}};
  std::vector<std::string> families = {"Kanji", "Pi", "Beta", "Unclassed", "alpha"};
  std::sort(families.begin(), families.end(),
            [&](const std::string& a, const std::string& b) { return compareFontFamilyEntries(a, b, classes); });
  EXPECT_EQ(families, (std::vector<std::string>{"alpha", "Beta", "Unclassed", "Pi", "Kanji"}));
}

TEST(FontFaceNameTest, FaceNamesAsTheFacePopupShowsThem)
{
  const std::vector<FontFamilyMember> members = {
      {"DejaVuSans", "Book", 400, 0}, {"DejaVuSans-Bold", "Bold", 700, 2}, {"Times-Roman", "Roman", 400, 0}};
  struct Case {
    const char* display;
    const char* family;
    const char* postScript;
    const char* expected;
  };
  // The family name is taken off the display name, so "DejaVu Sans Bold" leaves "Bold". Nothing
  // left gives "Regular", and so does a remaining "Roman". "Semi:Bold" is cut at the colon to
  // "Semi", and "Other", which does not start with its family, is shown whole.
  const Case cases[] = {
      {"DejaVu Sans Bold", "DejaVu Sans", "DejaVuSans-Bold", "Bold"},
      {"DejaVu Sans", "DejaVu Sans", "DejaVuSans", "Regular"},
      {"Times Roman", "Times", "Times-Roman", "Regular"},
      {"Foo Semi:Bold", "Foo", "Foo-SemiBold", "Semi"},
      {"Foo ", "Foo", "Foo-", "Regular"},
      {"Other", "Longer Family", "Other", "Other"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fontFaceName(c.display, c.family, c.postScript, members), c.expected) << c.display;
}

TEST(FontTraitButtonsTest, EachButtonReachesAnExistingFace)
{
  using platform::BoldFontMask;
  using platform::ItalicFontMask;
  // The faces differ in traits alone; names such as "Face0" are fillers, and the weight is 400
  // even for bold ones, so a result can only follow from the trait bits.
  const auto members = [](std::initializer_list<unsigned> traits) {
    std::vector<FontFamilyMember> list;
    for (unsigned t : traits)
      list.push_back({"Face" + std::to_string(t), "", 400, t});
    return list;
  };
  // Has no bold italic face, which is what separates its rows below from those of the four-face
  // family.
  const std::vector<FontFamilyMember> regularItalicBold = members({0, ItalicFontMask, BoldFontMask});
  const std::vector<FontFamilyMember> fourFaces = members({0, ItalicFontMask, BoldFontMask, BoldFontMask | ItalicFontMask});
  const std::vector<FontFamilyMember> single = members({0});
  struct Case {
    const std::vector<FontFamilyMember>* members;
    unsigned current;
    PVFontTraitButtons expected;
  };
  // A button is enabled if flipping its trait leads to a face in the list. From italic in the
  // three-face family, bold would need bold italic, which is missing, so bold is off; italic leads
  // back to plain, so it is on. A single face leaves both off.
  const Case cases[] = {
      {&regularItalicBold, 0, {.bold = true, .italic = true}},
      {&regularItalicBold, ItalicFontMask, {.bold = false, .italic = true}},
      {&regularItalicBold, BoldFontMask, {.bold = true, .italic = false}},
      {&fourFaces, 0, {.bold = true, .italic = true}},
      {&fourFaces, ItalicFontMask, {.bold = true, .italic = true}},
      {&fourFaces, BoldFontMask | ItalicFontMask, {.bold = true, .italic = true}},
      {&single, 0, {.bold = false, .italic = false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(enabledFontTraitButtons(c.current, *c.members), c.expected)
        << c.members->size() << " faces, traits " << c.current;
}

TEST_F(FontControlsTest, FacePopupSelectsTheFontsFace)
{
  const std::pair<const char*, QString> cases[] = {
      {"DejaVuSans-Bold", "Bold"},
      {"DejaVuSans-BoldOblique", "Bold Oblique"},
      // The plain face's display name is the family's: "Regular", which
      // these fonts call "Book"; the font's own face is shown.
      {"DejaVuSans", "Book"},
  };
  // The same row is reused, so each round also checks that the popup leaves the previous face.
  for (const auto& [font, face] : cases) {
    PVFontControlsView& row = rowShowing(font);
    EXPECT_EQ(row.fontFacePopup()->currentText(), face) << font;
    EXPECT_EQ(row.currentFaces().size(), platform::FontManager::availableMembersOfFontFamily(testfonts::kSans).size());
    EXPECT_EQ(row.fontFacePopup()->count(), int(row.currentFaces().size()));
    EXPECT_EQ(row.fontFamilyPopup()->titleOfSelectedItem(), testfonts::kSans);
    EXPECT_EQ(row.fontFamilyPopup()->toolTip().toStdString(), testfonts::kSans);
  }
  PVFontControlsView& row = rowShowing("DejaVuSans-Oblique");
  EXPECT_TRUE(row.italicFontButton()->isChecked());
  EXPECT_FALSE(row.boldFontButton()->isChecked());
  // findText matches the whole text by default, so "Bold" does not find "Bold Oblique". The
  // handler is then called by hand, as it would be after a user's choice.
  row.fontFacePopup()->setCurrentIndex(row.fontFacePopup()->findText("Bold"));
  row.handleFontFacePopup(nullptr);
  EXPECT_EQ(canvas.context->font().fontName(), "DejaVuSans-Bold");
}

TEST_F(FontControlsTest, SubstitutedFontShowsTheSubstituteItemFirst)
{
  PVFontControlsView& row = rowShowing("DejaVuSans");
  // The flag and the missing font's name are set on the context directly, while the font itself
  // stays DejaVu Sans; validate() is what makes the row notice.
  canvas.context->setIsSubstitutedFont(true);
  canvas.context->setUnsubstitutedFontName("Missing Font");
  row.validate();
  const MenuItem* first = row.fontFamilyPopup()->menu().itemAt(0);
  EXPECT_EQ(first->title(), "Substitute for Missing Font");
  EXPECT_EQ(first->tag(), PVFontControlsView::kSubstitutedFontItemTag);
  EXPECT_EQ(row.fontFamilyPopup()->selectedItem(), first);
  EXPECT_FALSE(row.fontFacePopup()->isEnabled());
  EXPECT_FALSE(row.boldFontButton()->isEnabled());
  EXPECT_FALSE(row.italicFontButton()->isEnabled());
  // A second pass over an unchanged context must reuse the substitute item. Had it inserted
  // another, the item at index 1 would carry the substitute's tag instead of 0.
  row.validate();
  EXPECT_EQ(row.fontFamilyPopup()->menu().itemAt(1)->tag(), 0) << "shown twice";

  canvas.context->setFont(*platform::Font::named("DejaVuSerif", 24));
  canvas.context->setIsSubstitutedFont(false);
  row.validate();
  // Once the font is a real one the extra item is taken out again, and the selection returns to an
  // ordinary family.
  EXPECT_EQ(row.fontFamilyPopup()->menu().itemWithTag(PVFontControlsView::kSubstitutedFontItemTag), nullptr);
  EXPECT_EQ(row.fontFamilyPopup()->titleOfSelectedItem(), testfonts::kSerif);
  EXPECT_TRUE(row.fontFacePopup()->isEnabled());
}

TEST_F(FontControlsTest, SizeReadsAndShowsPointsInEveryLocale)
{
  PVFontControlsView& row = rowShowing("DejaVuSans", 12);
  EXPECT_EQ(row.fontSizeComboBox()->currentText(), "12.0 pts");
  {
    // The inner block limits the comma locale to these checks, so the typing below runs under the
    // usual one.
    DecimalCommaLocale comma;
    // A default-constructed QLocale copies the current default, so it has to be taken before
    // setDefault().
    const QLocale saved;
    // This locale writes 12.0 as "12,0"; the field has to keep the point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    row.validate();
    EXPECT_EQ(row.fontSizeComboBox()->currentText(), "12.0 pts");
    QLocale::setDefault(saved);
  }
  // The counters start after the row is set up, so they count only what the typing causes.
  NotificationCount sizeChanged(PVFontSizeChanged);
  NotificationCount contextChanged(PVToolContextChanged);
  // The cases run in order and build on each other: 14, 14.5 and 16 are accepted, with or without
  // the unit, while "abc" and "-2" leave the 16 set just before.
  const std::pair<QString, double> typed[] = {{"14", 14}, {"14.5", 14.5}, {"16 pts", 16}, {"abc", 16}, {"-2", 16}};
  for (const auto& [text, size] : typed) {
    QLineEdit* field = row.fontSizeComboBox()->lineEdit();
    field->setFocus();
    // Typing replaces the selected text; without this the digits would be added to "12.0 pts".
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(canvas.context->fontSize(), size) << text.toStdString();
  }
  // Three accepted entries give three notifications and the two refused ones none. A new size is
  // announced by its own notification, not by the general context change.
  EXPECT_EQ(sizeChanged.count, 3);
  EXPECT_EQ(contextChanged.count, 0);
  EXPECT_EQ(row.fontSizeComboBox()->currentText(), "16.0 pts");
  EXPECT_EQ(row.fontSizeSlider()->value(), 16);
}

TEST_F(FontControlsTest, SampleItemsChooseTheirFaceAndShowWideImagesOnceOpened)
{
  PVFontControlsView& row = rowShowing("DejaVuSans");
  MenuItem* bold = row.sampleItem("DejaVuSans-Bold");
  ASSERT_NE(bold, nullptr);
  EXPECT_TRUE(bold->image().isNull()) << "decoded before its submenu was shown";
  // Measured before the submenu opens, to compare with the amount held once the image has been
  // made.
  const std::size_t held = row.heldSampleBytes();
  Menu* faces = bold->menu();
  QMenu* shown = faces->qtMenu();
  // Emitting the signal by hand has the effect of opening the submenu without putting a popup on
  // the screen.
  Q_EMIT shown->aboutToShow();
  EXPECT_FALSE(bold->image().isNull());
  EXPECT_LT(row.heldSampleBytes(), held);
  auto* action = dynamic_cast<platform::gui::ImageMenuAction*>(bold->qtAction());
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(action->text().isEmpty());
  const QSize size = action->imageSize();
  // A face's name drawn in one line is much wider than high; a square here would mean the sample
  // had been squeezed into an icon.
  EXPECT_GT(size.width(), 4 * size.height());
  // The image is stored in pixels and shown in points, so its size is divided by the pixels per
  // point.
  EXPECT_EQ(size, (QSizeF(bold->image().size()) / platform::kFontSamplePixelsPerPoint).toSize());
  Q_EMIT shown->aboutToHide();

  action->trigger();
  // Lets calls queued by the trigger run before the font is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(canvas.context->font().fontName(), "DejaVuSans-Bold");
  // Rebuilding the menu moves the same items.
  std::vector<std::string> families = row.fontFamilyList();
  row.buildFontFamilyMenuFromFamilyList(families);
  // Compares pointers, so the item itself has to survive the rebuild, along with its place in a
  // submenu and its decoded image.
  EXPECT_EQ(row.sampleItem("DejaVuSans-Bold"), bold);
  EXPECT_NE(bold->menu(), nullptr);
  EXPECT_FALSE(bold->image().isNull());
}

TEST_F(FontControlsTest, TraitButtonsAlignmentAndEnabling)
{
  PVFontControlsView& row = rowShowing("DejaVuSans");
  // setChecked() changes the state without a click, so the handler has to be called separately.
  row.boldFontButton()->setChecked(true);
  row.handleBoldFontButton(nullptr);
  EXPECT_EQ(canvas.context->font().fontName(), "DejaVuSans-Bold");
  row.validate();
  EXPECT_TRUE(row.boldFontButton()->isChecked());
  // The cell's tag is the alignment value itself: tag 2 is stored as 2.
  ASSERT_TRUE(row.textAlignmentMatrix()->selectCellWithTag(2));
  row.handleTextAlignmentMatrix(nullptr);
  EXPECT_EQ(canvas.context->textAlignment(), 2u);

  row.setToolContext(nullptr);
  row.validate();
  // The cast picks QWidget's isEnabled(), so the widget's own state is what gets checked.
  EXPECT_FALSE(static_cast<QWidget*>(row.fontFamilyPopup())->isEnabled());
  EXPECT_FALSE(row.fontSizeSlider()->isEnabled());
}

}  // namespace
