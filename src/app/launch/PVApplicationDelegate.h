#pragma once
// The application's half of the settings hub: what depends on the canvas the
// user works in (made active and resigned through the canvas notifications),
// the tablet-and-trackball menu command, the file types the importers offer
// and the paths of the application's own resources.
//
// Made once at start-up with the main screen's backing scale; it installs
// itself as the shared hub for its lifetime, before any document exists. It
// also carries the application through its launch (first wake-up, the end
// of launching) and its quit, and is the last responder of the chain.

#include "app/menus/PVKeyEquivalents.h"
#include "app/menus/PVMainMenuCommands.h"
#include "app/palettes/framework/PVActiveCanvasSource.h"
#include "app/palettes/framework/PVPaletteCommands.h"
#include "canvas/interfaces/PVCanvasReference.h"
#include "graphics/services/PVSettingsHub.h"
#include "platform/gui/windows/Application.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PVBrushManager;
class PVPalette;

namespace platform::gui {
class DocumentController;
class MenuItem;
}

// Posted (object: the delegate) whenever the tablet-and-trackball command
// ran; the tool engine re-reads the mode.
inline constexpr const char* kPVTabletAndTrackballFlagChanged = "PVTabletAndTrackballFlagChanged";
// Posted (object: the application) 2 s after the splash closed, for an
// update checker to start its work; nothing in the program observes it.
inline constexpr const char* kPVUpdateReadyNotification = "PVUpdateReadyNotification";

class PVApplicationDelegate : public PVSettingsHub,
                              public platform::gui::ApplicationDelegate,
                              public PVActiveCanvasSource {
public:
  // Shows an informational alert and waits for it to be dismissed.
  using AlertPresenter = std::function<void(const std::string& message, const std::string& informativeText)>;

  // Where a step of the launch runs: at the first wake-up; at the end of
  // launching after the splash, before the temporary folder is emptied; or
  // after the CMYK JPEG probe.
  enum class LaunchPhase { FirstWakeUp, AfterSplash, AfterProbe };
  // One step of the launch, in the table of PVApplicationDelegate.cpp; the
  // parts of the program that a step makes fill in its function.
  struct LaunchStep {
    LaunchPhase phase;
    const char* what;
    void (*run)(PVApplicationDelegate& delegate);
  };

  // Makes the application-wide shared objects and starts following the
  // active canvas. Delays run on `runLoop` (tests use a manual clock).
  PVApplicationDelegate(platform::UserDefaults& userDefaults, double backingScaleFactor,
                        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter(),
                        platform::RunLoop& runLoop = platform::RunLoop::main());
  ~PVApplicationDelegate() override;

  // --- Launch and quit -------------------------------------------------------
  // The defaults the program was launched with, which launch steps read.
  using PVSettingsHub::userDefaults;
  // The controller of the open documents: its quit, after the user let every
  // edited document go, runs applicationWillTerminate() first.
  void setDocumentController(platform::gui::DocumentController* controller);
  platform::gui::DocumentController* documentController() const { return documentController_; }
  // Once the main menu is loaded: the first-wake-up steps (the millimetre
  // ruler unit, the view-less text system...). Later calls do nothing.
  void awakeFromNib();
  // The splash, the temporary folder emptied, the CMYK JPEG probe.
  void applicationDidFinishLaunching();
  // Closes the splash; 2 s later the update-ready notification follows.
  void endSplashPanel();
  // From launch until the splash closes.
  bool showsSplash() const { return showsSplash_; }
  void postUpdateReadyNotification();
  // No untitled document at launch or when reactivated.
  bool applicationShouldOpenUntitledFile() const { return false; }
  // Removes the temporary folder, stores the palette panels' frames at their
  // new heights and which palettes are visible, and writes the settings.
  void applicationWillTerminate();
  // A saved frame string "x y w h ..." at `newHeight`, its top edge kept;
  // a string without four leading numbers is answered unchanged.
  static std::string frameStringWithHeight(const std::string& frame, int newHeight);
  // Writes a 4 × 4 CMYK JPEG of no ink to the temporary folder and reads it
  // back: when it comes back inked, CMYK data must be inverted before it is
  // written. NO (logged) when the file cannot be written or read back.
  bool testForInvertedCMYKJpegWrite();

  // --- Actions and responder ---------------------------------------------------
  // Help > About: the About panel, in front.
  void showAboutPanel();
  bool acceptsFirstResponder() const override { return true; }
  const platform::gui::ActionTable& actionTable() const override;
  // The application's own items: palettes, rendering quality, the tools the
  // menus choose, the tablet mode, the commands that need a canvas.
  bool validateMenuItem(const platform::gui::MenuItem& item) override;
  // The keys taken before the menus: the view keys with Command, Tab and
  // the tool shortcuts without.
  bool handleCommandKeyDown(platform::gui::Event& e) override { return keys_.performCommandKeyEquivalent(e); }
  bool handleNonCommandKeyDown(platform::gui::Event& e) override { return keys_.performNonCommandKeyEquivalent(e); }
  PVMainMenuCommands& menuCommands() { return menuCommands_; }

  // The installed hub when it is the application's delegate.
  static PVApplicationDelegate* shared();
  // The canvas the user works in, if any (none without a delegate).
  static const PVActiveCanvas* activeCanvas() { return PVActiveCanvasSource::activeCanvas(); }

  // --- The active canvas -----------------------------------------------------
  // The canvas becomes active: new graphics are numbered in its registry and
  // coloured in its colour table.
  void newMainView(const PVActiveCanvas* canvas);
  // Whichever canvas resigned, there is no active canvas until the next one.
  void mainViewResigned();
  const PVActiveCanvas* currentMainView() const override { return currentMainView_.get(); }
  double currentMainViewPixelWidth() const override;
  double scaledHiliteDashLength() const override;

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
  const std::vector<std::string>& importableBitmapImageFileExtensions() const;
  // The same lists for the layers below, which reach them through the hub.
  std::vector<std::string> importableImageExtensions() const override { return allImportableImageFileExtensions(); }
  std::vector<std::string> importableBitmapExtensions() const override
  {
    return importableBitmapImageFileExtensions();
  }
  std::vector<std::string> importablePDFExtensions() const override { return importablePDFFileExtensions(); }
  std::vector<std::string> importablePostScriptExtensions() const override
  {
    return importablePostScriptFileExtensions();
  }

  // --- Resources and probes --------------------------------------------------
  // The read-only brush library shipped with the program; nothing when the
  // resource folder cannot be found.
  static std::optional<std::string> systemBrushLibraryPath();
  // The start-up probe stores its answer in the hub's
  // invertCMYKJpegsBeforeWriting(), where the JPEG export reads it.

  // --- Palettes and shared objects -------------------------------------------
  // The 17 palettes by menu tag: showing, hiding all, their items, launch
  // places and the quit save.
  PVPaletteCommands& palettes() { return palettes_; }
  // The view palette bar and the tool button bar, those that exist as classes.
  const std::vector<PVPalette*>& dockableToolBars() const { return dockableToolBars_; }
  // The cursor magnifier if it was ever made; never makes it.
  PVPalette* getCursorMagnifierIfExists() const;
  // Forwarded to the design-colours palette (made if need be).
  void freezeColorUIUpdates() override;
  void thawColorUIUpdates() override;
  // The brush slots of the active document, once the brush palette made it.
  PVBrushManager* brushManager() const { return brushManager_.get(); }
  void setBrushManager(std::shared_ptr<PVBrushManager> manager) { brushManager_ = std::move(manager); }

private:
  // The gradient palette behind the wells, and the colour palettes that
  // follow a document's colour space.
  static void installColorPalettes();
  void showAlert(const std::string& message, const std::string& informativeText) const;
  void showPaletteAction(platform::gui::ActionSender* sender);
  void hidePalettesAction(platform::gui::ActionSender* sender);
  void renderingQualityAction(platform::gui::ActionSender* sender);
  void distributeToolAction(platform::gui::ActionSender* sender);
  void tabletAndTrackballAction(platform::gui::ActionSender* sender);
  void rewriteSavedFrame(const std::string& autosaveName, int newHeight);
  void showAboutPanelAction(platform::gui::ActionSender* sender);

  platform::NotificationCenter& center_;
  platform::RunLoop& runLoop_;
  platform::gui::DocumentController* documentController_ = nullptr;
  bool awokeFromNib_ = false;
  bool showsSplash_ = false;
  std::vector<PVPalette*> dockableToolBars_;
  std::shared_ptr<PVBrushManager> brushManager_;
  PVCanvasReference currentMainView_;
  PVPaletteCommands palettes_;
  PVKeyEquivalents keys_{palettes_};
  PVMainMenuCommands menuCommands_;
  platform::ObserverToken becameActiveObserver_;
  platform::ObserverToken resignedActiveObserver_;
  std::string usbDevicesFolder_ = "/sys/bus/usb/devices";
  AlertPresenter alertPresenter_;
  mutable std::optional<std::vector<std::string>> importableBitmapImageFileExtensions_;
};
