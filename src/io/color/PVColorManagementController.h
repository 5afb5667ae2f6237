#pragma once
// The colour-management panel: one shared floating panel with the user's
// three colour-matching settings, each a pop-up bound to its user default:
//   "ColorMatchRenderingIntent"  the intent images and colours are matched at;
//   "ShouldMatchImages"          whether imported images are matched to the
//                                document: never (1), ask (2) or always (3);
//   "DefaultGrayProfile"         the path of the grey profile to use.
// A choice is written at once where its readers look (the settings hub for
// the first two, the process's user defaults for the grey profile), so the
// next import or match uses it; the pop-ups show the stored values again
// each time the panel is shown.
// Without its interface file the panel has no window and showing it does
// nothing.

#include "platform/color/Profile.h"
#include "platform/gui/controls/interface/InterfaceOwner.h"

#include <memory>
#include <vector>

class QComboBox;
class QWidget;

namespace platform::gui {
class Window;
}

class PVColorManagementController : public platform::gui::InterfaceOwner {
public:
  // The one panel, made on first use, ordered front on every call.
  static PVColorManagementController& sharedPalette();
  static bool exists();

  ~PVColorManagementController() override;

  void orderFront();
  // Shows the stored settings in the pop-ups.
  void showSettings();

  // What the pop-ups offer: the installed display and output profiles of
  // each space.
  std::vector<platform::ProfilePtr> RGBProfiles() const;
  std::vector<platform::ProfilePtr> GrayProfiles() const;
  std::vector<platform::ProfilePtr> CMYKProfiles() const;

  // None when the interface file was missing.
  platform::gui::Window* colorManagementPanel() const { return panel_.get(); }
  QComboBox* renderingIntentPopup() const { return renderingIntentPopup_; }
  QComboBox* matchImagesPopup() const { return matchImagesPopup_; }
  QComboBox* grayProfilePopup() const { return grayProfilePopup_; }

  const OutletTable& outletTable() const override;

private:
  PVColorManagementController();
  void awakeFromInterface() override;
  // The generic grey, the installed grey profiles, and the chosen one when
  // it is neither.
  void fillGrayProfilePopup();

  std::unique_ptr<platform::gui::Window> panel_;
  QWidget* panelContent_ = nullptr;
  QComboBox* renderingIntentPopup_ = nullptr;
  QComboBox* matchImagesPopup_ = nullptr;
  QComboBox* grayProfilePopup_ = nullptr;
};
