/*
 * Runs a font row in both directions: the controls' actions write the tool context, and validate
 * reads the context's font back into them. While the row is made, each font gets one menu item,
 * its sample is read or drawn through the cache, and the family menu takes these items into its
 * submenus. A sample item has one owner at a time, a submenu or the pool of free items, so a
 * rebuild first takes them back. The family classes that order the menu are gathered with the
 * samples, which therefore come first.
 */
#include "options/views/text/PVFontControlsView.h"

#include "canvas/window/PVProgressPanel.h"
#include "model/PVToolContext.h"
#include "options/views/text/PVFontSavedFontInfo.h"
#include "options/views/common/PVTypedNumber.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/controls/widgets/PopUpButton.h"
#include "platform/runtime/Localization.h"
#include "platform/system/FileManagerAdditions.h"
#include "platform/system/UserDefaults.h"
#include "platform/text/Font.h"
#include "platform/text/FontSample.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

using platform::FontFamilyMember;
using platform::FontManager;
using platform::gui::Control;
using platform::gui::Menu;
using platform::gui::MenuItem;

namespace {

constexpr double kFontImagesProgressShare = 0.9;

// The pointer form of any_cast gives null instead of throwing when the item holds no string, which
// is how callers tell sample items from others. The result points into the item and lasts no
// longer than it.
const std::string* postScriptNameOf(const MenuItem& item)
{
  return std::any_cast<std::string>(&item.representedObject());
}

int classOfFamily(const std::map<std::string, int>& classes, const std::string& family)
{
  auto found = classes.find(family);
  return found == classes.end() ? 0 : found->second;
}

}  // namespace

// Tries the member's own face name first, then cuts the family off the display name, and tidies
// the result last. For "Alpha Bold" in the family "Alpha" with no matching member, the text from
// position 5 + 1 on is "Bold".
std::string fontFaceName(std::string_view displayName, std::string_view familyName, std::string_view postScriptName,
                         const std::vector<FontFamilyMember>& members)
{
  std::string face;
  if (displayName.size() > familyName.size()) {
    auto member = std::find_if(members.begin(), members.end(),
                               [&](const FontFamilyMember& m) { return m.postScriptName == postScriptName; });
    face = member != members.end() ? member->faceName : std::string(displayName.substr(familyName.size() + 1));
  } else {
    // A display name no longer than the family's but different from it is taken whole as the face.
    face = displayName == familyName ? "Regular" : std::string(displayName);
  }
  // Without a colon, find gives npos and the whole name stays. The cut comes before the test
  // below, so "Roman:1" also ends as "Regular", as does a name that starts with the colon.
  face = face.substr(0, face.find(':'));
  if (face == "Roman" || face.empty())
    face = "Regular";
  return face;
}

// The row relies on "All Fonts" being entry 0, and availableMembersOfFontFamily compares the shown
// text with the same localized string, so both must change together.
std::vector<std::string> fixedUpCollectionNames()
{
  return {platform::localized("All Fonts")};
}

// With "Symbols" in class 1 and "Zebra" in none, "Zebra" comes first. Names that differ only in
// case are equal here, and the stable sort of the menu then leaves them in their incoming order.
bool compareFontFamilyEntries(const std::string& a, const std::string& b, const std::map<std::string, int>& classes)
{
  const int classA = classOfFamily(classes, a);
  const int classB = classOfFamily(classes, b);
  if (classA != classB)
    return classA < classB;
  return QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive) < 0;
}

// One pass over the members notes which styles the family has, then the font's own traits pick the
// case.
PVFontTraitButtons enabledFontTraitButtons(unsigned traits, const std::vector<FontFamilyMember>& members)
{
  bool hasBold = false, hasItalic = false, hasPlain = false, hasBoldItalic = false;
  for (const FontFamilyMember& member : members) {
    const bool bold = member.traits & platform::BoldFontMask;
    const bool italic = member.traits & platform::ItalicFontMask;
    hasBold |= bold;
    hasItalic |= italic;
    // Plain means neither bold nor italic; other traits a member may have do not count. A bold
    // italic member sets three of the flags, but not this one.
    hasPlain |= !bold && !italic;
    hasBoldItalic |= bold && italic;
  }
  const bool bold = traits & platform::BoldFontMask;
  const bool italic = traits & platform::ItalicFontMask;
  if (bold && italic)
    return {.bold = hasItalic, .italic = hasBold};
  // Taking bold off needs a plain face, and adding italic needs a bold italic one. In a family of
  // Regular and Bold, the bold font leaves the bold button enabled and the italic one disabled.
  if (bold)
    return {.bold = hasPlain, .italic = hasBoldItalic};
  if (italic)
    return {.bold = hasBoldItalic, .italic = hasPlain};
  return {.bold = hasBold, .italic = hasItalic};
}

// --- Making -------------------------------------------------------------------------------

PVFontControlsView::Services& PVFontControlsView::sharedRowServices()
{
  // Made at the first call and kept until the program ends. The shared row takes a copy when it is
  // constructed, so changes must be made before that; later ones do not reach it.
  static Services services;
  return services;
}

// Only the shared row is made this way.
PVFontControlsView::PVFontControlsView() : PVFontControlsView(sharedRowServices())
{
  sharedRow_ = this;
}

// The substitute item is made once and then moves between this row and the family menu.
// substitutedItem_ keeps its address, which stays valid whichever of the two owns it.
PVFontControlsView::PVFontControlsView(Services services)
    : PVToolControlsView("PVFontControlsView"), services_(std::move(services)),
      substitutedFontMenuItem_(std::make_unique<MenuItem>(std::string(), std::string()))
{
  currentFaces_.reserve(6);
  currentFacesNames_.reserve(6);
  substitutedFontMenuItem_->setTag(kSubstitutedFontItemTag);
  substitutedItem_ = substitutedFontMenuItem_.get();
}

// Submenus name this row as their delegate and sample items name it as their target, so they leave
// the menu while the row still exists.
PVFontControlsView::~PVFontControlsView()
{
  // The family menu goes before the sample items it holds are forgotten.
  if (fontFamilyPopup_)
    fontFamilyPopup_->menu().removeAllItems();
}

// Does not set sharedRow_, so sharedControlsViewIfMade does not report a row made here.
std::unique_ptr<PVFontControlsView> PVFontControlsView::makeWithServices(Services services)
{
  auto view = std::make_unique<PVFontControlsView>(std::move(services));
  view->loadControls();
  return view;
}

// The table is static and serves all rows of this class, so its setters capture nothing and
// receive the row as an argument. A control of another type than expected fails the cast and
// leaves its pointer null.
const platform::gui::InterfaceOwner::OutletTable& PVFontControlsView::outletTable() const
{
  using Self = PVFontControlsView;
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"boldFontButton",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).boldFontButton_ = qobject_cast<QAbstractButton*>(o); }},
       {"italicFontButton",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).italicFontButton_ = qobject_cast<QAbstractButton*>(o);
        }},
       {"fontSizeSlider",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).fontSizeSlider_ = qobject_cast<QAbstractSlider*>(o); }},
       {"fontSizeComboBox",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).fontSizeComboBox_ = qobject_cast<QComboBox*>(o); }},
       {"fontFamilyPopup",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).fontFamilyPopup_ = dynamic_cast<platform::gui::PopUpButton*>(o);
        }},
       {"fontFacePopup",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).fontFacePopup_ = qobject_cast<QComboBox*>(o); }},
       {"fontCollectionPopup",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).fontCollectionPopup_ = qobject_cast<QComboBox*>(o); }},
       {"textAlignmentMatrix", [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).textAlignmentMatrix_ = dynamic_cast<platform::gui::Matrix*>(o);
        }}});
  return table;
}

// The keys are the action names that senders carry; "handleChooseFont:" must match the string
// given to the items in addSampleItem.
const platform::gui::ActionTable& PVFontControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVFontControlsView;
  static const ActionTable table(&PVToolControlsView::actionTable(),
                                 {{"handleChooseFont:", ActionTable::member(&Self::handleChooseFont)},
                                  {"handleFontFacePopup:", ActionTable::member(&Self::handleFontFacePopup)},
                                  {"handleBoldFontButton:", ActionTable::member(&Self::handleBoldFontButton)},
                                  {"handleItalicFontButton:", ActionTable::member(&Self::handleItalicFontButton)},
                                  {"handleTextAlignmentMatrix:", ActionTable::member(&Self::handleTextAlignmentMatrix)},
                                  {"handleFontSize:", ActionTable::member(&Self::handleFontSize)},
                                  {"handleFontCollectionPopup:", ActionTable::member(&Self::handleFontCollectionPopup)}});
  return table;
}

// The given defaults are not owned. Once awakeFromInterface has cleared services_, this returns
// the standard ones.
platform::UserDefaults& PVFontControlsView::defaults() const
{
  return services_.defaults ? *services_.defaults : platform::UserDefaults::standardUserDefaults();
}

// The order matters: the samples supply both the items and the classes that the family menu is
// built from, and the collection pop-up must show "All Fonts" before the build asks for a family's
// members.
void PVFontControlsView::awakeFromInterface()
{
  // Typed text goes through the slider's action too, with the combo box as sender, so that
  // handleFontSize knows to parse the text.
  onComboBoxTyped(fontSizeComboBox_, [this] { handleFontSize(Control::attach(fontSizeComboBox_.data())); });
  if (fontFamilyPopup_)
    // Enabling the families would ask every submenu for its samples.
    fontFamilyPopup_->menu().setAutoenablesItems(false);
  buildOrLoadSamples();
  if (fontCollectionPopup_) {
    fontCollectionPopup_->clear();
    for (const std::string& name : fixedUpCollectionNames())
      fontCollectionPopup_->addItem(QString::fromStdString(name));
    fontCollectionPopup_->setCurrentIndex(0);
  }
  previouslySelectedCollection_ = platform::localized("All Fonts");
  fontFamilyList_ = FontManager::availableFontFamilies();
  buildFontFamilyMenuFromFamilyList(fontFamilyList_);
  // They served the making; the defaults need not outlive the row.
  services_ = {};
}

// Reads every font's sample from the cache, drawing those it lacks; the
// first time (the default not yet YES) behind a progress panel.
void PVFontControlsView::buildOrLoadSamples()
{
  const std::vector<std::string> fonts = FontManager::availableFonts();
  const std::optional<std::string> folder =
      services_.cacheFolder ? services_.cacheFolder : platform::pellApplicationSupportFolderSubfolder(kFontImagesFolderName);
  std::unique_ptr<PVProgress> progress;
  if (!defaults().boolForKey(kFontImagesExistKey)) {
    progress = services_.makeProgress ? services_.makeProgress() : std::make_unique<PVProgressPanel>();
    // With 99 fonts a step is 0.9 / 100 = 0.009, and the loop's 99 steps come to 0.891, short of a
    // full bar. The added 1 also keeps the divisor above zero when there are no fonts.
    progress->beginProgressPanelWithIncrement(kFontImagesProgressShare / double(fonts.size() + 1),
                                              platform::localized("Creating Font Images"),
                                              platform::localized("This happens only once."));
    // Set before the build: a build cut short is not begun again at every start.
    defaults().setBool(kFontImagesExistKey, true);
    defaults().synchronize();
  }
  samplesDrawn_ = 0;
  for (const std::string& name : fonts) {
    bool drew = false;
    PVFontSavedFontInfo info = PVFontSavedFontInfo::loadOrDraw(folder, name, &drew);
    samplesDrawn_ += drew;
    // The class is kept per family, not per font: when fonts of one family differ, the last one
    // read decides. Fonts without a saved family name add nothing.
    if (!info.savedFamilyName().empty())
      fontEncodingConstants_[info.savedFamilyName()] = info.savedEncodingClass();
    // The info gives up its image here, so the family name and class have to be read before this.
    addSampleItem(name, std::move(info).takeSampleImage());
    if (progress) {
      // User input stays queued while the panel repaints, so no click or key can reach the
      // half-built row.
      progress->incrementProgressPanel();
      // The panel paints while the build holds the main thread.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
  if (progress)
    progress->endProgressPanel();
}

// The first item for a name wins; a second one would leave the map pointing at an item that had
// been replaced. New items start in the free pool, and the map's raw pointer stays good because
// later moves change the owner, not the address.
void PVFontControlsView::addSampleItem(const std::string& postScriptName, std::vector<std::uint8_t> png)
{
  if (allFontMenuItems_.count(postScriptName))
    return;
  auto item = std::make_unique<MenuItem>(std::string(), "handleChooseFont:");
  item->setTarget(this);
  item->setRepresentedObject(postScriptName);
  item->setShowsImageAtOwnSize(true);
  item->setEnabled(true);
  allFontMenuItems_[postScriptName] = item.get();
  freeSampleItems_[postScriptName] = std::move(item);
  if (!png.empty())
    undecodedSamples_[postScriptName] = std::move(png);
}

MenuItem* PVFontControlsView::sampleItem(const std::string& postScriptName) const
{
  auto found = allFontMenuItems_.find(postScriptName);
  return found == allFontMenuItems_.end() ? nullptr : found->second;
}

// Counts capacity rather than size, which is the memory the buffers really take up.
std::size_t PVFontControlsView::heldSampleBytes() const
{
  std::size_t bytes = 0;
  for (const auto& [name, png] : undecodedSamples_)
    bytes += png.capacity();
  return bytes;
}

// Runs for a face submenu through its delegate link. Items that already have an image, carry no
// font name or have no bytes waiting are passed over, so opening a submenu again decodes nothing
// twice.
void PVFontControlsView::menuNeedsUpdate(Menu& menu)
{
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    MenuItem* item = menu.itemAt(i);
    const std::string* name = postScriptNameOf(*item);
    if (!name || !item->image().isNull())
      continue;
    auto png = undecodedSamples_.find(*name);
    if (png == undecodedSamples_.end())
      continue;
    if (std::optional<QImage> image = platform::decodeFontSamplePNG(png->second))
      item->setImage(*image);
    // The bytes go even if decoding failed: the item then stays without an image and is not tried
    // again.
    undecodedSamples_.erase(png);
  }
}

// --- The family menu -----------------------------------------------------------------------

void PVFontControlsView::detachSampleItems()
{
  if (!fontFamilyPopup_)
    return;
  Menu& families = fontFamilyPopup_->menu();
  for (std::size_t i = 0; i < families.numberOfItems(); ++i) {
    MenuItem* family = families.itemAt(i);
    if (family == substitutedItem_)
      continue;
    Menu* faces = family->submenu();
    // Taking item 0 until the submenu is empty avoids skipping entries as the rest move up.
    // Separators have no submenu, hence the null test.
    while (faces && faces->numberOfItems() > 0) {
      std::unique_ptr<MenuItem> item = faces->takeItemAt(0);
      const std::string* name = postScriptNameOf(*item);
      // Only the item registered for that name goes back to the pool; another one is destroyed at
      // the end of the pass. The name lies inside the item itself, whose address does not change
      // when its ownership moves.
      if (name && sampleItem(*name) == item.get())
        freeSampleItems_[*name] = std::move(item);
    }
  }
  // The substitute item returns to its own holder, so that emptying the menu does not destroy it
  // and substitutedItem_ stays valid.
  if (families.indexOfItem(*substitutedItem_) >= 0)
    substitutedFontMenuItem_ = families.takeItem(*substitutedItem_);
}

// Hands the item over to the caller, from the pool if it is there, else out of the menu that holds
// it. Null means the font has no item or the item is in neither place.
std::unique_ptr<MenuItem> PVFontControlsView::takeSampleItem(const std::string& postScriptName)
{
  auto free = freeSampleItems_.find(postScriptName);
  if (free != freeSampleItems_.end()) {
    std::unique_ptr<MenuItem> item = std::move(free->second);
    freeSampleItems_.erase(free);
    return item;
  }
  // A font listed by two families moves to the later one.
  MenuItem* item = sampleItem(postScriptName);
  return item && item->menu() ? item->menu()->takeItem(*item) : nullptr;
}

// The caller's list is sorted even when there is no pop-up. Otherwise the old menu is taken apart,
// with its sample items saved, and one submenu per family is filled again from the pool.
void PVFontControlsView::buildFontFamilyMenuFromFamilyList(std::vector<std::string>& families)
{
  std::stable_sort(families.begin(), families.end(), [this](const std::string& a, const std::string& b) {
    return compareFontFamilyEntries(a, b, fontEncodingConstants_);
  });
  if (!fontFamilyPopup_)
    return;
  detachSampleItems();
  // The selection is dropped first, since the item it refers to is about to be removed.
  fontFamilyPopup_->selectItem(nullptr);
  Menu& menu = fontFamilyPopup_->menu();
  menu.removeAllItems();
  int previousClass = 0;
  for (const std::string& family : families) {
    const int familyClass = classOfFamily(fontEncodingConstants_, family);
    // A separator goes in wherever the class changes: classes 0, 0, 2, 2, 5 put one before the
    // third family and one before the fifth.
    if (familyClass != previousClass)
      menu.addItem(MenuItem::separatorItem());
    previousClass = familyClass;
    auto faces = std::make_unique<Menu>(family);
    faces->setAutoenablesItems(false);
    // The delegate link is what makes menuNeedsUpdate decode these samples when the submenu is
    // about to open.
    faces->setDelegate(this);
    // Members for which no sample item exists are left out, so a submenu can be shorter than the
    // family, or empty.
    for (const FontFamilyMember& member : availableMembersOfFontFamily(family))
      if (std::unique_ptr<MenuItem> item = takeSampleItem(member.postScriptName))
        faces->addItem(std::move(item));
    MenuItem& item = menu.addItem(family, std::string());
    item.setSubmenu(std::move(faces));
  }
}

std::vector<FontFamilyMember> PVFontControlsView::availableMembersOfFontFamily(const std::string& family) const
{
  if (!fontCollectionPopup_ || fontCollectionPopup_->currentText().toStdString() == platform::localized("All Fonts"))
    return FontManager::availableMembersOfFontFamily(family);
  auto found = membersOfFamilyArrays_.find(family);
  return found == membersOfFamilyArrays_.end() ? std::vector<FontFamilyMember>{} : found->second;
}

// The family must be in the current list and the exact PostScript name among its members; a known
// family with an unlisted face counts as not found, and validate then rebuilds the list.
bool PVFontControlsView::isFontInCurrentCollection(const platform::Font& font) const
{
  if (std::find(fontFamilyList_.begin(), fontFamilyList_.end(), font.familyName()) == fontFamilyList_.end())
    return false;
  const std::vector<FontFamilyMember> members = availableMembersOfFontFamily(font.familyName());
  return std::any_of(members.begin(), members.end(),
                     [&font](const FontFamilyMember& m) { return m.postScriptName == font.fontName(); });
}

// --- Validation ------------------------------------------------------------------------------

void PVFontControlsView::validate()
{
  PVToolContext* context = toolContext();
  for (QWidget* control : std::initializer_list<QWidget*>{boldFontButton_, italicFontButton_, fontSizeSlider_,
                                                          fontSizeComboBox_, fontFamilyPopup_, fontFacePopup_,
                                                          textAlignmentMatrix_})
    if (control)
      control->setEnabled(context != nullptr);
  if (!context)
    return;
  const platform::Font& font = context->font();
  if (!isFontInCurrentCollection(font))
    resetToAllFonts(font);
  if (Control* slider = Control::attach(fontSizeSlider_.data()))
    slider->setDoubleValue(font.pointSize());
  // One decimal is shown, so 12 appears as "12.0 pts"; handleFontSize passes the same unit to the
  // parser when the text comes back.
  if (fontSizeComboBox_)
    fontSizeComboBox_->setEditText(QString::number(font.pointSize(), 'f', 1) + QStringLiteral(" pts"));
  if (textAlignmentMatrix_)
    textAlignmentMatrix_->selectCellWithTag(int(context->textAlignment()));
  const std::vector<FontFamilyMember> members = availableMembersOfFontFamily(font.familyName());
  showFaces(font, members);
  enableTraitButtons(font, members);
  showSubstitute(context->isSubstitutedFont(), font);
  showToolTips();
}

// The pop-up is set back before the build, because the members that go into the submenus depend on
// the collection it shows. The family is selected afterwards, as the rebuild dropped the
// selection.
void PVFontControlsView::resetToAllFonts(const platform::Font& font)
{
  if (fontCollectionPopup_)
    fontCollectionPopup_->setCurrentIndex(0);
  fontFamilyList_ = FontManager::availableFontFamilies();
  buildFontFamilyMenuFromFamilyList(fontFamilyList_);
  selectFamily(font.familyName());
  previouslySelectedCollection_ = platform::localized("All Fonts");
}

// Fills two parallel lists in member order, and the pop-up in the same order, so an index in the
// pop-up is also an index into currentFaces_. handleFontFacePopup relies on this.
void PVFontControlsView::showFaces(const platform::Font& font, const std::vector<FontFamilyMember>& members)
{
  currentFaces_.clear();
  currentFacesNames_.clear();
  for (const FontFamilyMember& member : members) {
    currentFaces_.push_back(member.postScriptName);
    currentFacesNames_.push_back(member.faceName);
  }
  if (!fontFacePopup_)
    return;
  // Clearing and filling a combo box changes its current index; with its signals blocked, that
  // cannot be taken for a choice by the user.
  const QSignalBlocker quiet(fontFacePopup_.data());
  fontFacePopup_->clear();
  for (const std::string& name : currentFacesNames_)
    fontFacePopup_->addItem(QString::fromStdString(name));
  int shown = fontFacePopup_->findText(
      QString::fromStdString(fontFaceName(font.displayName(), font.familyName(), font.fontName(), members)));
  // A family whose plain face has its own style name ("Book") calls it
  // "Regular" nowhere: the font's own member is shown instead of nothing.
  if (shown < 0) {
    const auto own = std::find(currentFaces_.begin(), currentFaces_.end(), font.fontName());
    if (own != currentFaces_.end())
      shown = static_cast<int>(own - currentFaces_.begin());
  }
  // If neither search found the face, this is -1 and the pop-up shows no selection.
  fontFacePopup_->setCurrentIndex(shown);
}

// The font's own traits decide whether a button is pressed, and the family's members whether it
// can be used.
void PVFontControlsView::enableTraitButtons(const platform::Font& font, const std::vector<FontFamilyMember>& members)
{
  const unsigned traits = FontManager::traitsOfFont(font);
  if (Control* button = Control::attach(boldFontButton_.data()))
    button->setState((traits & platform::BoldFontMask) != 0);
  if (Control* button = Control::attach(italicFontButton_.data()))
    button->setState((traits & platform::ItalicFontMask) != 0);
  const PVFontTraitButtons enabled = enabledFontTraitButtons(traits, members);
  if (italicFontButton_)
    italicFontButton_->setEnabled(enabled.italic);
  if (boldFontButton_)
    boldFontButton_->setEnabled(enabled.bold);
}

// Moves the row between two states: with a substituted font the extra item heads the menu and is
// selected; otherwise it is taken out and the font's family selected. Needs a tool context, which
// validate has checked before calling.
void PVFontControlsView::showSubstitute(bool substituted, const platform::Font& font)
{
  if (!fontFamilyPopup_)
    return;
  Menu& menu = fontFamilyPopup_->menu();
  const bool shown = menu.indexOfItem(*substitutedItem_) >= 0;
  if (!substituted) {
    if (shown)
      substitutedFontMenuItem_ = menu.takeItem(*substitutedItem_);
    selectFamily(font.familyName());
    return;
  }
  PVToolContext* context = toolContext();
  std::string title = platform::localized("Substitute for %@");
  title.replace(title.find("%@"), 2, context->unsubstitutedFontName());
  substitutedItem_->setTitle(title);
  // The item is moved in only while it is not in the menu, since its holder is empty after the
  // first move. Repeated calls just renew the title and selection.
  if (!shown && !menu.itemWithTag(kSubstitutedFontItemTag))
    menu.insertItem(std::move(substitutedFontMenuItem_), 0);
  fontFamilyPopup_->selectItem(substitutedItem_);
  // Style choices are closed for a substituted font. The next validate enables these controls
  // again before it looks at the font.
  for (QWidget* control : std::initializer_list<QWidget*>{boldFontButton_, italicFontButton_, fontFacePopup_})
    if (control)
      control->setEnabled(false);
}

// Works by title because the family items are added with the family name as their title.
void PVFontControlsView::selectFamily(const std::string& family)
{
  if (fontFamilyPopup_)
    fontFamilyPopup_->selectItemWithTitle(family);
}

void PVFontControlsView::showToolTips()
{
  if (fontFamilyPopup_)
    fontFamilyPopup_->setToolTip(QString::fromStdString(fontFamilyPopup_->titleOfSelectedItem()));
  for (QComboBox* popup : {fontFacePopup_.data(), fontCollectionPopup_.data()})
    if (popup)
      popup->setToolTip(popup->currentText());
}

// --- Actions ---------------------------------------------------------------------------------

void PVFontControlsView::handleChooseFont(platform::gui::ActionSender* sender)
{
  const auto* item = dynamic_cast<const MenuItem*>(sender);
  const std::string* name = item ? postScriptNameOf(*item) : nullptr;
  if (PVToolContext* context = toolContext(); context && name)
    context->setFontFace(*name);
}

void PVFontControlsView::handleFontFacePopup(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  const int index = fontFacePopup_ ? fontFacePopup_->currentIndex() : -1;
  // The index is -1 when nothing is selected or the pop-up is absent; the bounds test also covers
  // a pop-up and list that differ in length.
  if (context && index >= 0 && std::size_t(index) < currentFaces_.size())
    context->setFontFace(currentFaces_[std::size_t(index)]);
}

// The button's checked state is passed on as the wanted trait; validate later sets the button from
// the traits the font really has.
void PVFontControlsView::handleBoldFontButton(platform::gui::ActionSender*)
{
  if (PVToolContext* context = toolContext(); context && boldFontButton_)
    context->toggleBoldFontTrait(boldFontButton_->isChecked());
}

void PVFontControlsView::handleItalicFontButton(platform::gui::ActionSender*)
{
  if (PVToolContext* context = toolContext(); context && italicFontButton_)
    context->toggleItalicFontTrait(italicFontButton_->isChecked());
}

void PVFontControlsView::handleTextAlignmentMatrix(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  const int tag = textAlignmentMatrix_ ? textAlignmentMatrix_->selectedTag() : -1;
  // Negative tags are refused before the conversion, as -1 would become 18446744073709551615 in
  // the unsigned type.
  if (context && tag >= 0)
    context->setTextAlignment(std::uint64_t(tag));
}

// Serves the slider and the combo box, told apart by the sender's widget: the combo box's text is
// parsed, while any other control gives its number directly.
void PVFontControlsView::handleFontSize(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!context || !control)
    return;
  std::optional<double> size;
  if (fontSizeComboBox_ && control->widget() == fontSizeComboBox_)
    size = parseTypedNumber(fontSizeComboBox_->currentText(), QStringLiteral("pts"));
  else
    size = control->doubleValue();
  // A size that is not a positive number is refused and the row shows the
  // context's again. Return in the combo box sends both the typed text and
  // the list entry it completed to: the same size is not announced twice.
  if (size && *size > 0 && *size != context->fontSize())
    context->setFontSize(*size);
  // Runs after accepted and refused sizes alike, so the slider and the combo box end up showing
  // the same value.
  validate();
}

// Whichever entry was chosen, the full family list is rebuilt around the context's font; without a
// context nothing changes.
void PVFontControlsView::handleFontCollectionPopup(platform::gui::ActionSender*)
{
  if (PVToolContext* context = toolContext())
    resetToAllFonts(context->font());
}
