#pragma once
// What the application does with its 17 palettes, in the order of their menu tags (2800 +
// index): showing one from its menu item, hiding and unhiding them all,
// the state of their menu items, where they go at launch and which were
// visible at quit.
//
// Each entry names a palette class (PVPaletteClass); an entry not filled
// yet stands for a palette this build does not have: its item is disabled
// and nothing here makes it. Nothing here makes a palette that does not
// exist yet, except showing it from its item and the launch steps.

#include "app/palettes/framework/PVPaletteList.h"
#include "canvas/interfaces/PVToolUINotifications.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/values/Geometry.h"

#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class UserDefaults;
namespace gui {
class MenuItem;
}
}  // namespace platform

class PVActiveCanvas;

// One palette class as these commands see it: its one shared palette (made
// on the first call) and whether it has been made, which never makes it.
struct PVPaletteClass {
  std::function<bool()> exists;
  std::function<PVPalette&()> sharedPalette;

  bool isFilled() const { return exists && sharedPalette; }
};

// Posted (object: the settings hub) after the palettes were hidden or shown
// again all at once.
inline constexpr const char* kPVPalettesDidHideUnhide = "PVPalettesDidHideUnhide";

class PVPaletteCommands {
public:
  static constexpr int kCount = 17;
  static constexpr int kFirstTag = 2800;
  static constexpr int kHidePalettesTag = 2799;
  // Indexes the launch places by name.
  static constexpr int kViewPalette = 0;
  static constexpr int kToolControlPalette = 6;
  static constexpr int kToolButtonBar = 7;

  // The classes of the application's palette list; `hub` is the object of
  // the notifications posted here.
  PVPaletteCommands(platform::UserDefaults& defaults, platform::NotificationCenter& center, const void* hub);
  ~PVPaletteCommands();
  PVPaletteCommands(const PVPaletteCommands&) = delete;
  PVPaletteCommands& operator=(const PVPaletteCommands&) = delete;

  // Another class for an entry (tests stand in palettes of their own).
  void setPaletteClass(int index, PVPaletteClass paletteClass);
  const PVPaletteClass& paletteClass(int index) const { return classes_.at(static_cast<std::size_t>(index)); }

  // The user default that keeps whether the palette of a tag was visible.
  static std::string visibilityKey(int tag);

  // --- Menu commands ------------------------------------------------------------
  // The item tagged 2800 + index: its palette comes front while the item is
  // off, goes out while it is on.
  void showPalette(const platform::gui::MenuItem& item, const PVActiveCanvas* activeCanvas);
  // Hides the visible palettes, remembering them, or shows the remembered
  // ones again.
  void hidePalettes();
  bool palettesHidden() const { return palettesHidden_; }
  // For the items tagged 2799 to 2816: sets the state or title and answers
  // whether the item is enabled; nothing for other tags.
  std::optional<bool> validateMenuItem(platform::gui::MenuItem& item) const;

  // --- Launch and quit ----------------------------------------------------------
  // On a first launch the option palette and the two bars are placed along
  // the top of `visibleFrame` and shown; later launches show the palettes
  // stored visible, the bars that dock at their places along the top.
  void placePalettesAtLaunch(const platform::Rect& visibleFrame);
  // The main screen's visible frame, when there is a screen.
  void placePalettesAtLaunch();
  // Stores, for each palette, whether it exists and is visible (a palette
  // hidden only while another application is active counts as visible).
  void savePaletteVisibility();
  // From now on the visibility is stored again whenever a palette's window
  // is shown or ordered out, so that a launch after the process ended
  // without quitting (killed, crashed, the session gone) shows the palettes
  // last seen. Stopped for the quit, which closes windows.
  void keepPaletteVisibilitySaved();
  void stopKeepingPaletteVisibilitySaved();

private:
  bool exists(int index) const;
  PVPalette* existingPalette(int index) const;

  platform::UserDefaults& defaults_;
  platform::NotificationCenter& center_;
  const void* hub_;
  std::array<PVPaletteClass, kCount> classes_;
  std::array<bool, kCount> paletteWasVisible_{};
  bool palettesHidden_ = false;
  std::vector<platform::ObserverToken> visibilityObservers_;
  platform::PerformId pendingVisibilitySave_;
};
