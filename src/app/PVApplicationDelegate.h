#pragma once
// The application's half of the settings hub: what depends on the canvas the
// user works in (made active and resigned through the canvas notifications),
// the tablet-and-trackball menu command, the file types the importers offer
// and the paths of the application's own resources.
//
// Made once at start-up with the main screen's backing scale; it installs
// itself as the shared hub for its lifetime, before any document exists.

#include "app/PVPaletteCommands.h"
#include "canvas/PVCanvasReference.h"
#include "graphics/services/PVSettingsHub.h"
#include "platform/runtime/NotificationCenter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>


namespace platform::gui {
class MenuItem;
}

// Posted (object: the delegate) whenever the tablet-and-trackball command
// ran; the tool engine re-reads the mode.
inline constexpr const char* kPVTabletAndTrackballFlagChanged = "PVTabletAndTrackballFlagChanged";

class PVApplicationDelegate : public PVSettingsHub {
public:
  // Shows an informational alert and waits for it to be dismissed.
  using AlertPresenter = std::function<void(const std::string& message, const std::string& informativeText)>;

  PVApplicationDelegate(platform::UserDefaults& userDefaults, double backingScaleFactor,
                        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());
  ~PVApplicationDelegate() override;

  // The installed hub when it is the application's delegate.
  static PVApplicationDelegate* shared();
  // The canvas the user works in, if any (none without a delegate).
  static const PVActiveCanvas* activeCanvas();

  // The main screen's device pixels per point; 1 without a display.
  static double mainScreenBackingScaleFactor();

  // --- The active canvas -----------------------------------------------------
  // The canvas becomes active: new graphics are numbered in its registry and
  // coloured in its colour table.
  void newMainView(const PVActiveCanvas* canvas);
  // Whichever canvas resigned, there is no active canvas until the next one.
  void mainViewResigned();
  // Nothing once that canvas is gone, even without a resign notice.
  const PVActiveCanvas* currentMainView() const { return currentMainView_.get(); }
  double currentMainViewPixelWidth() const override;
  double scaledHiliteDashLength() const override;

  // --- Palettes ---------------------------------------------------------------
  // The 17 palettes by menu tag, those this build has filled in.
  PVPaletteCommands& palettes() { return palettes_; }
  // Makes the view palette and the tool button bar, the bars documents
  // dock (dockableToolBars()), in that order; a start-up step.
  static void makeDockableToolBars();

  // --- Tablet and trackball --------------------------------------------------
  using PVSettingsHub::setTabletAndTrackball;
  // The menu command: switching off always works; switching on needs an
  // attached tablet, else an alert says so and the mode stays off.
  void setTabletAndTrackball(platform::gui::MenuItem& item);
  // Where USB devices are listed (tests point it at a folder of their own).
  void setUSBDevicesFolder(std::string folder) { usbDevicesFolder_ = std::move(folder); }
  void setAlertPresenter(AlertPresenter presenter) { alertPresenter_ = std::move(presenter); }

  // --- Importable file types -------------------------------------------------
  static const std::vector<std::string>& importablePDFFileExtensions();
  static const std::vector<std::string>& importablePostScriptFileExtensions();
  // The image decoders' extensions in lower and upper case, plus the PDF and
  // PostScript ones.
  static std::vector<std::string> allImportableImageFileExtensions();
  // The image extensions without the PDF and PostScript ones; made once.
  const std::vector<std::string>& importableBitmapImageFileExtensions();

  // --- Resources and probes --------------------------------------------------
  // The read-only brush library shipped with the program; nothing when the
  // resource folder cannot be found.
  static std::optional<std::string> systemBrushLibraryPath();
  // Whether CMYK JPEG data must be inverted before it is written, so that
  // readers show it right; found by the start-up probe.
  bool invertCMYKJpegsBeforeWriting() const { return invertCMYKJpegsBeforeWriting_; }
  void setInvertCMYKJpegsBeforeWriting(bool invert) { invertCMYKJpegsBeforeWriting_ = invert; }

private:
  void showAlert(const std::string& message, const std::string& informativeText) const;

  platform::NotificationCenter& center_;
  PVCanvasReference currentMainView_;
  platform::ObserverToken becameActiveObserver_;
  platform::ObserverToken resignedActiveObserver_;
  PVPaletteCommands palettes_;
  std::string usbDevicesFolder_ = "/sys/bus/usb/devices";
  AlertPresenter alertPresenter_;
  std::optional<std::vector<std::string>> importableBitmapImageFileExtensions_;
  bool invertCMYKJpegsBeforeWriting_ = false;
};
