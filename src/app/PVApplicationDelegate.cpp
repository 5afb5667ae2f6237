/*
 * Ties the application-wide settings hub to whichever canvas is active. Two notifications feed
 * newMainView, which keeps a reference to the canvas and hands its registry and colorway manager
 * to the hub; the pixel width and dash length overrides read that reference and fall back to the
 * hub's own values when it is empty. The rest serves menus and importers: the tablet switch, the
 * palette classes and the extension lists, which are built from one another. shared() and
 * activeCanvas() find a delegate only while it is the installed hub.
 */
#include "app/PVApplicationDelegate.h"

#include "app/PVAlignmentController.h"
#include "app/PVCursorMagnifier.h"
#include "app/PVCursorReadoutController.h"
#include "app/PVToolButtonBar.h"
#include "app/PVToolControlPalette.h"
#include "app/PVViewPalette.h"
#include "canvas/PVActiveCanvas.h"
#include "platform/gui/Alert.h"
#include "platform/gui/DisplayScreen.h"
// MenuItem.h needs QAction complete where it is used.
#include <QAction>

#include "platform/gui/MenuItem.h"
#include "platform/images/ImageDecoder.h"
#include "platform/runtime/Localization.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TabletDevices.h"

#include <algorithm>
#include <cctype>

namespace {

std::string upperCase(std::string text)
{
  // The unsigned char parameter matters: toupper is undefined for negative values, which a plain
  // char can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

PVApplicationDelegate::PVApplicationDelegate(platform::UserDefaults& userDefaults, double backingScaleFactor,
                                             platform::NotificationCenter& center)
    : PVSettingsHub(userDefaults, backingScaleFactor), center_(center), palettes_(userDefaults, center, this)
{
  // Registering a class makes no palette; each entry only holds calls that reach the shared one
  // later.
  palettes_.setPaletteClass(0, PVPaletteClass::of<PVViewPalette>());
  palettes_.setPaletteClass(4, PVPaletteClass::of<PVCursorMagnifier>());
  palettes_.setPaletteClass(6, PVPaletteClass::of<PVToolControlPalette>());
  palettes_.setPaletteClass(7, PVPaletteClass::of<PVToolButtonBar>());
  palettes_.setPaletteClass(11, PVPaletteClass::of<PVCursorReadoutController>());
  palettes_.setPaletteClass(14, PVPaletteClass::of<PVAlignmentController>());
  // The canvas posts itself as a `const PVActiveCanvas*`; nothing else posts
  // these names.
  becameActiveObserver_ = center_.addObserver(kPVViewBecameActiveView, nullptr, [this](const auto& notification) {
    newMainView(static_cast<const PVActiveCanvas*>(notification.object));
  });
  resignedActiveObserver_ =
      center_.addObserver(kPVViewResignedActiveView, nullptr, [this](const auto&) { mainViewResigned(); });
  PVSettingsHub::install(this);
}

PVApplicationDelegate::~PVApplicationDelegate()
{
  // Another hub may have been installed since, and that one must stay.
  if (&PVSettingsHub::shared() == this)
    PVSettingsHub::install(nullptr);
}

void PVApplicationDelegate::makeDockableToolBars()
{
  std::vector<PVDockableBar*>& bars = dockableToolBars();
  // Emptied first, so a second call does not list the bars twice.
  bars.clear();
  // A bar without its interface file has no window to dock.
  for (PVDockableBorderlessKeyWindow* bar :
       {PVViewPalette::sharedPalette().paletteBarPanel(), PVToolButtonBar::sharedPalette().paletteBarPanel()})
    if (bar)
      bars.push_back(bar);
}

PVApplicationDelegate* PVApplicationDelegate::shared()
{
  // Null when the shared hub is of some other kind.
  return dynamic_cast<PVApplicationDelegate*>(&PVSettingsHub::shared());
}

const PVActiveCanvas* PVApplicationDelegate::activeCanvas()
{
  PVApplicationDelegate* delegate = shared();
  return delegate ? delegate->currentMainView() : nullptr;
}

double PVApplicationDelegate::mainScreenBackingScaleFactor()
{
  auto screen = platform::gui::DisplayScreen::mainScreen();
  return screen ? screen->backingScaleFactor() : 1;
}

void PVApplicationDelegate::newMainView(const PVActiveCanvas* canvas)
{
  // All three are replaced together, so a null canvas also clears the previous canvas's registry
  // and colorway manager from the hub.
  currentMainView_ = PVCanvasReference(canvas);
  setCurrentSerialNumRegistry(canvas ? canvas->objectSerialNumRegistry() : nullptr);
  setCurrentColorwayManager(canvas ? canvas->colorwayManager() : nullptr);
}

void PVApplicationDelegate::mainViewResigned()
{
  // The resigning canvas is not compared with the current one, so its notice has to arrive before
  // the next canvas's active notice.
  newMainView(nullptr);
}

double PVApplicationDelegate::currentMainViewPixelWidth() const
{
  const PVActiveCanvas* canvas = currentMainView();
  return canvas ? canvas->oneScreenPixel() : PVSettingsHub::currentMainViewPixelWidth();
}

double PVApplicationDelegate::scaledHiliteDashLength() const
{
  // A canvas reporting no magnification keeps the unscaled length rather
  // than an infinite one.
  const PVActiveCanvas* canvas = currentMainView();
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // values.
  if (!canvas || !(canvas->magnification() > 0))
    return PVSettingsHub::scaledHiliteDashLength();
  // Dividing cancels the zoom, so a dash stays 10 units long on screen: 2.5 at magnification 4, 20
  // at 0.5.
  return 10 / canvas->magnification();
}

void PVApplicationDelegate::setTabletAndTrackball(platform::gui::MenuItem& item)
{
  // The item's check mark decides the direction, not the stored mode, so both are changed together
  // in each branch.
  if (item.state() == platform::gui::MenuItemState::On) {
    setTabletAndTrackball(false);
    item.setState(platform::gui::MenuItemState::Off);
  } else if (platform::countTabletUSBDevices(usbDevicesFolder_) < 1) {
    showAlert(platform::localized("No Tablet Detected!"),
              platform::localized("Tablet and Trackball requires a Wacom tablet."));
  } else {
    setTabletAndTrackball(true);
    item.setState(platform::gui::MenuItemState::On);
  }
  // Sent after a refused switch too, when the mode has not changed; observers must read the mode
  // rather than assume a flip.
  center_.post(kPVTabletAndTrackballFlagChanged, this);
}

void PVApplicationDelegate::showAlert(const std::string& message, const std::string& informativeText) const
{
  if (alertPresenter_) {
    alertPresenter_(message, informativeText);
    return;
  }
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Informational);
  alert.setMessageText(message);
  alert.setInformativeText(informativeText);
  alert.runModal();
}

const std::vector<std::string>& PVApplicationDelegate::importablePDFFileExtensions()
{
  static const std::vector<std::string> extensions = {"'PDF '", "PDF", "pdf"};
  return extensions;
}

const std::vector<std::string>& PVApplicationDelegate::importablePostScriptFileExtensions()
{
  // Matching is exact and case-sensitive, hence both spellings of each extension; the quoted entry
  // is a type code and keeps its quotes.
  static const std::vector<std::string> extensions = {"'EPSF'", "PS",  "ps",  "EPSI", "epsi", "EPSF",
                                                      "epsf",   "EPI", "epi", "EPS",  "eps"};
  return extensions;
}

std::vector<std::string> PVApplicationDelegate::allImportableImageFileExtensions()
{
  std::vector<std::string> extensions;
  for (const auto& extension : platform::readableImageFileExtensions()) {
    extensions.push_back(extension);
    extensions.push_back(upperCase(extension));
  }
  // Skips what the decoders already gave: if they list pdf, the loop above has added pdf and PDF,
  // and only the quoted entry is still appended.
  for (const auto* list : {&importablePDFFileExtensions(), &importablePostScriptFileExtensions()})
    for (const auto& extension : *list)
      if (!contains(extensions, extension))
        extensions.push_back(extension);
  return extensions;
}

const std::vector<std::string>& PVApplicationDelegate::importableBitmapImageFileExtensions()
{
  // The optional tells "not built yet" from an empty result. Once built the list is never
  // replaced, so the returned reference holds for the delegate's lifetime.
  if (!importableBitmapImageFileExtensions_) {
    std::vector<std::string> bitmaps;
    for (const auto& extension : allImportableImageFileExtensions())
      if (!contains(importablePDFFileExtensions(), extension) &&
          !contains(importablePostScriptFileExtensions(), extension))
        bitmaps.push_back(extension);
    importableBitmapImageFileExtensions_ = std::move(bitmaps);
  }
  return *importableBitmapImageFileExtensions_;
}

std::optional<std::string> PVApplicationDelegate::systemBrushLibraryPath()
{
  auto folder = platform::resourceFolder();
  if (!folder)
    return std::nullopt;
  // The path is only joined here; whether the brush folder exists is left to the caller.
  return *folder + "/Pell Brushes";
}
