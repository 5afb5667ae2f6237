#pragma once
// The font row of the text tool's panel: a family pop-up whose items open
// submenus with a sample of every face of the family, a face pop-up, a
// collection pop-up ("All Fonts"), a size slider and combo box, bold and
// italic buttons and the text alignment cells. Every control writes the
// tool context's font attributes.
//
// The samples are drawn once into the font sample cache (one file per font
// in the "Font Images" folder, see PVFontSavedFontInfo) and read from it at
// later starts. The first row made while the default "PVFontImagesExist"
// is not YES draws them behind a progress panel. One sample item is made
// per font and moved between submenus when the family menu is rebuilt;
// the samples stay PNG bytes until their submenu is first shown.

#include "graphics/services/PVProgress.h"
#include "options/framework/PVToolControlsView.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/controls/widgets/PopUpButton.h"
#include "platform/gui/menus/Menu.h"
#include "platform/text/FontManager.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class UserDefaults;
}

// The font lists' collections: only "All Fonts".
std::vector<std::string> fixedUpCollectionNames();

// The face name a font shows in the face pop-up: the member's face name
// when the display name is longer than the family's (or what follows the
// family in it), "Regular" when it is the family's; the part before a ":",
// and "Regular" for "Roman" and nothing.
std::string fontFaceName(std::string_view displayName, std::string_view familyName, std::string_view postScriptName,
                         const std::vector<platform::FontFamilyMember>& members);

// Lower class first (a family without one counts as 0), then by name
// without regard to case.
bool compareFontFamilyEntries(const std::string& a, const std::string& b, const std::map<std::string, int>& classes);

// Which trait buttons are enabled for a font with `traits` among the
// family's members, so that each can reach an existing face.
struct PVFontTraitButtons {
  bool bold = false;
  bool italic = false;
  friend bool operator==(const PVFontTraitButtons&, const PVFontTraitButtons&) = default;
};
PVFontTraitButtons enabledFontTraitButtons(unsigned traits, const std::vector<platform::FontFamilyMember>& members);

class PVFontControlsView : public PVToolControlsView, public platform::gui::MenuDelegate {
public:
  static constexpr int kSubstitutedFontItemTag = 9999;
  static constexpr char kFontImagesExistKey[] = "PVFontImagesExist";
  static constexpr char kFontImagesFolderName[] = "Font Images";

  // Where a row finds its cache, its defaults and its progress panel while
  // it is made; the shared row uses the program's own unless told others.
  struct Services {
    // The cache folder (ending in "/"); the "Font Images" subfolder of the
    // application-support folder when not given.
    std::optional<std::string> cacheFolder;
    platform::UserDefaults* defaults = nullptr;
    std::function<std::unique_ptr<PVProgress>()> makeProgress;
  };

  static PVFontControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVFontControlsView>();
  }
  // The shared row when it has been made, else nothing.
  static PVFontControlsView* sharedControlsViewIfMade() { return sharedRow_; }
  // What the shared row is made with; the launch hands it the
  // application's defaults.
  static Services& sharedRowServices();
  // A row of its own with its interface loaded (tests and measurements).
  static std::unique_ptr<PVFontControlsView> makeWithServices(Services services);

  PVFontControlsView();
  explicit PVFontControlsView(Services services);
  ~PVFontControlsView() override;

  // Sorts `families` in place and rebuilds the family menu from them.
  void buildFontFamilyMenuFromFamilyList(std::vector<std::string>& families);
  std::vector<platform::FontFamilyMember> availableMembersOfFontFamily(const std::string& family) const;
  bool isFontInCurrentCollection(const platform::Font& font) const;
  void validate() override;

  void handleChooseFont(platform::gui::ActionSender* sender);
  void handleFontFacePopup(platform::gui::ActionSender* sender);
  void handleBoldFontButton(platform::gui::ActionSender* sender);
  void handleItalicFontButton(platform::gui::ActionSender* sender);
  void handleTextAlignmentMatrix(platform::gui::ActionSender* sender);
  void handleFontSize(platform::gui::ActionSender* sender);
  void handleFontCollectionPopup(platform::gui::ActionSender* sender);

  // Decodes the samples of a submenu about to be shown.
  void menuNeedsUpdate(platform::gui::Menu& menu) override;

  platform::gui::PopUpButton* fontFamilyPopup() const { return fontFamilyPopup_; }
  QComboBox* fontFacePopup() const { return fontFacePopup_; }
  QComboBox* fontCollectionPopup() const { return fontCollectionPopup_; }
  QComboBox* fontSizeComboBox() const { return fontSizeComboBox_; }
  QAbstractSlider* fontSizeSlider() const { return fontSizeSlider_; }
  QAbstractButton* boldFontButton() const { return boldFontButton_; }
  QAbstractButton* italicFontButton() const { return italicFontButton_; }
  platform::gui::Matrix* textAlignmentMatrix() const { return textAlignmentMatrix_; }
  const std::vector<std::string>& currentFaces() const { return currentFaces_; }
  const std::vector<std::string>& currentFacesNames() const { return currentFacesNames_; }
  const std::vector<std::string>& fontFamilyList() const { return fontFamilyList_; }
  const std::map<std::string, int>& fontEncodingConstants() const { return fontEncodingConstants_; }
  // The sample item of a font; null for a font without one.
  platform::gui::MenuItem* sampleItem(const std::string& postScriptName) const;
  // How many samples the last build or load drew (the others were read).
  std::size_t samplesDrawn() const { return samplesDrawn_; }
  // The sample bytes not yet decoded.
  std::size_t heldSampleBytes() const;

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  void buildOrLoadSamples();
  void addSampleItem(const std::string& postScriptName, std::vector<std::uint8_t> png);
  void detachSampleItems();
  std::unique_ptr<platform::gui::MenuItem> takeSampleItem(const std::string& postScriptName);
  void resetToAllFonts(const platform::Font& font);
  void showFaces(const platform::Font& font, const std::vector<platform::FontFamilyMember>& members);
  void enableTraitButtons(const platform::Font& font, const std::vector<platform::FontFamilyMember>& members);
  void showSubstitute(bool substituted, const platform::Font& font);
  void selectFamily(const std::string& family);
  void showToolTips();
  platform::UserDefaults& defaults() const;

  static inline PVFontControlsView* sharedRow_ = nullptr;
  Services services_;
  QPointer<QAbstractButton> boldFontButton_;
  QPointer<QAbstractButton> italicFontButton_;
  QPointer<QAbstractSlider> fontSizeSlider_;
  QPointer<QComboBox> fontSizeComboBox_;
  QPointer<platform::gui::PopUpButton> fontFamilyPopup_;
  QPointer<QComboBox> fontFacePopup_;
  QPointer<QComboBox> fontCollectionPopup_;
  QPointer<platform::gui::Matrix> textAlignmentMatrix_;
  std::vector<std::string> currentFaces_;
  std::vector<std::string> currentFacesNames_;
  std::vector<std::string> fontFamilyList_;
  // Every sample item by PostScript name; each is owned by the submenu it
  // is in, or by freeSampleItems_ while it is in none.
  std::map<std::string, platform::gui::MenuItem*> allFontMenuItems_;
  std::map<std::string, std::unique_ptr<platform::gui::MenuItem>> freeSampleItems_;
  // Sample PNG bytes until their item's submenu is first shown.
  std::map<std::string, std::vector<std::uint8_t>> undecodedSamples_;
  std::map<std::string, int> fontEncodingConstants_;
  std::map<std::string, std::vector<platform::FontFamilyMember>> membersOfFamilyArrays_;
  std::string previouslySelectedCollection_;
  // The substitute item while it is not in the family menu.
  std::unique_ptr<platform::gui::MenuItem> substitutedFontMenuItem_;
  platform::gui::MenuItem* substitutedItem_ = nullptr;
  std::size_t samplesDrawn_ = 0;
};
