/*
 * Carries out the program's start-up and quit work, acts as its settings hub, answers menu actions
 * and tracks the active canvas. The constructor installs the hooks through which canvases,
 * documents and palettes reach the application's objects, and the destructor withdraws them.
 * Launching runs one table of steps in three phases, set around the splash and the JPEG probe;
 * delayed calls on the run loop then hide the splash and post the update notice. At quit the
 * document controller calls back, and palette frames and visibility are stored before the settings
 * are written out.
 */
#include "app/launch/PVApplicationDelegate.h"

#include "canvas/window/PVGraphicsDocumentController.h"

#include "app/launch/PVAboutPanel.h"
#include "app/panels/PVLineStylePanelsController.h"
#include "app/panels/PVPreferencesController.h"
#include "app/panels/PVRasterizeSelectionController.h"
#include "app/palettes/brushes/PVBrushLibraryFolders.h"
#include "app/palettes/brushes/PVBrushManager.h"
#include "app/palettes/brushes/PVBrushSamplePalette.h"
#include "app/palettes/brushes/PVSaveNewBrushController.h"
#include "app/palettes/color/PVColorPicker.h"
#include "app/palettes/arrange/PVCursorReadoutController.h"
#include "app/palettes/color/PVGradientColorPanelController.h"
#include "app/palettes/framework/PVPaletteList.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVCursorReadoutVisibility.h"
#include "canvas/interfaces/PVDragMagnifier.h"
#include "canvas/window/PVDockingHost.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "commands/PVGraphicViewCommandMaker.h"
#include "io/PVClipboardIOServices.h"
#include "io/PVDocumentIOActions.h"
#include "io/color/PVColorManagementController.h"
#include "io/pdf/PVPDFReader.h"
#include "options/sets/PVToolControlSets.h"
#include "options/views/text/PVFontControlsView.h"
#include "graphics/brushes/PVMultiPathBrushShader.h"
#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/text/PVFileReadTextSystem.h"
#include "platform/gui/panels/Alert.h"
#include "platform/gui/panels/ColorPanel.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/gui/documents/DocumentController.h"
#include "platform/gui/controls/common/RulerUnits.h"
#include "platform/gui/windows/Window.h"
#include "tools/BrushTools.h"
#include "tools/CopyTools.h"
#include "tools/CreationTools.h"
#include "tools/GradientTools.h"
#include "tools/PathTools.h"
#include "tools/PVPlaybackStrokeImageGenerator.h"
#include "tools/PVTextObjectTextView.h"
#include "tools/ShearTools.h"
#include "tools/TextTools.h"
// MenuItem.h needs QAction complete where it is used.
#include <QAction>

#include "platform/gui/menus/MenuItem.h"
#include "platform/images/ImageDecoder.h"
#include "platform/images/JPEGEncoder.h"
#include "platform/runtime/DebugLog.h"
#include "platform/runtime/Localization.h"
#include "platform/system/FileBytes.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TabletDevices.h"
#include "platform/system/TemporaryFolder.h"
#include "platform/system/UserDefaults.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace {

std::string upperCase(std::string text)
{
  // The parameter is unsigned char because std::toupper is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
  // An exact comparison, case included, which is why the extension lists below spell out both
  // "pdf" and "PDF".
  return std::find(list.begin(), list.end(), item) != list.end();
}

// --- Launch steps --------------------------------------------------------------

void registerTools(PVApplicationDelegate&)
{
  registerCreationTools();
  registerPathTools();
  registerCopyTools();
  registerGradientTools();
  registerShearTools();
  registerBrushTools();
  registerTextTools();
}

// The brush box follows the active document from now on, brushes draw
// their sample strokes through the one generator, and the brush panel's
// sample switch finds its palette.
void makeBrushManager(PVApplicationDelegate& delegate)
{
  // The generator is installed by address, so it has to outlive this function.
  static PVPlaybackStrokeImageGenerator generator;  // serves until quit
  PVStrokeImageGenerator::install(&generator);
  // A brush manager that was set before this step is kept.
  if (!delegate.brushManager())
    delegate.setBrushManager(std::make_shared<PVBrushManager>());
  PVBrushSamplePalette::sharedPalette();
}

void registerOptionPanels(PVApplicationDelegate&)
{
  registerToolControlSets();
}

void showColorPanelOpacity(PVApplicationDelegate&)
{
  platform::gui::ColorPanel& panel = platform::gui::ColorPanel::shared();
  panel.setShowsAlpha(true);
  // The program's own page joins the panel once.
  if (!panel.pageForMode(PVColorPicker::kMode))
    panel.addPage(PVColorPicker::initWithPickerMask(panel.modeMask(), panel));
}

// The launch's colour-panel mode names none of the panel's own pages: the
// panel opens on the program's page.
void openColorPanelOnOwnPage(PVApplicationDelegate&)
{
  platform::gui::ColorPanel::shared().setMode(PVColorPicker::kMode);
}

void registerMillimetres(PVApplicationDelegate&)
{
  platform::gui::RulerUnits::registerUnit({"Millimeters", "mm", 2.835, {5.0}, {0.2}});
}

void makeFileReadTextSystem(PVApplicationDelegate& delegate)
{
  delegate.setFileReadTextSystem(std::make_shared<PVFileReadTextSystem>());
}

void installTextEditor(PVApplicationDelegate&) { PVTextObjectTextView::installAsTextViewMaker(); }

void placePalettes(PVApplicationDelegate& delegate)
{
  // Placing comes first, so the showing and moving done at launch is over before changes of
  // visibility begin to be kept.
  delegate.palettes().placePalettesAtLaunch();
  delegate.palettes().keepPaletteVisibilitySaved();
}

// Made at launch so that it follows unit changes from the start.
void makeCursorReadout(PVApplicationDelegate&)
{
  PVCursorReadoutController::sharedPalette();
}

void setUpMainMenu(PVApplicationDelegate& delegate)
{
  platform::gui::Application* app = platform::gui::Application::shared();
  // Without a shared application or a main menu this step does nothing, and the launch goes on.
  if (!app || !app->mainMenu())
    return;
  PVMainMenuCommands::setImagesForMainMenu(*app->mainMenu());
  delegate.menuCommands().setDelegatesForMainMenu(*app->mainMenu());
}

// Made at launch once the font samples have been drawn, so that the family
// menu is ready before the text tool is first used.
void makeFontControlsView(PVApplicationDelegate& delegate)
{
  // Until the samples have been recorded as drawn, the view is left to be made later.
  if (!delegate.userDefaults().boolForKey(PVFontControlsView::kFontImagesExistKey))
    return;
  // The settings are lent to the shared row services just while the view is made. The pointer is
  // cleared afterwards, so the services are not left pointing at this delegate's settings.
  PVFontControlsView::sharedRowServices().defaults = &delegate.userDefaults();
  PVFontControlsView::sharedControlsView();
  PVFontControlsView::sharedRowServices().defaults = nullptr;
}

using LaunchPhase = PVApplicationDelegate::LaunchPhase;

// The launch in its order. The launch-time settings and the snapshot of the
// colour preferences are read when the hub is made, before any of these.
const std::vector<PVApplicationDelegate::LaunchStep> kLaunchSteps = {
    {LaunchPhase::FirstWakeUp, "the colour panel shows its opacity control and the program's page",
     showColorPanelOpacity},
    {LaunchPhase::FirstWakeUp, "the millimetre ruler unit", registerMillimetres},
    {LaunchPhase::FirstWakeUp, "the tools in the tool engines' table", registerTools},
    {LaunchPhase::FirstWakeUp, "the tools' option panels by class name", registerOptionPanels},
    {LaunchPhase::FirstWakeUp, "palettes placed, or those visible at the last quit shown", placePalettes},
    {LaunchPhase::FirstWakeUp, "the brush manager", makeBrushManager},
    {LaunchPhase::FirstWakeUp, "the view-less text system for text read from files", makeFileReadTextSystem},
    {LaunchPhase::FirstWakeUp, "the in-place text editor of the documents' text stacks", installTextEditor},
    {LaunchPhase::FirstWakeUp, "menu item images and submenu delegates", setUpMainMenu},
    {LaunchPhase::FirstWakeUp, "the cursor readout palette, hidden", makeCursorReadout},
    {LaunchPhase::AfterSplash, "the colour panel opens on its own page", openColorPanelOnOwnPage},
    {LaunchPhase::AfterProbe, "the font option view builds its menus when \"PVFontImagesExist\"",
     makeFontControlsView},
};

void runSteps(LaunchPhase phase, PVApplicationDelegate& delegate)
{
  // Steps of a phase run in the order of the table, so moving a row changes the launch. A row
  // without a function is skipped.
  for (const auto& step : kLaunchSteps)
    if (step.phase == phase && step.run)
      step.run(delegate);
}

constexpr const char* kProbeFileName = "JPEGCHECKTMPFILE.jpg";

// The frames the two palette panels are saved under, and the heights they
// reopen with until their controllers lay them out again.
constexpr std::pair<const char*, int> kRewrittenFrames[] = {
    {"PVToolControlPalette", 120},
    {"PVTransformsPaletteController", 110},
};

// Reads the whole text as one finite number. "120" gives 120, while "", "120pt" and " 120" give
// nothing. The isfinite test is needed because from_chars also accepts "inf" and "nan".
std::optional<double> parseNumber(const std::string& text)
{
  double value = 0;
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || last != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

// The tablet-counting callback reads usbDevicesFolder_ when it is called, not here, so it sees the
// folder in force at that moment.
PVApplicationDelegate::PVApplicationDelegate(platform::UserDefaults& userDefaults, double backingScaleFactor,
                                             platform::NotificationCenter& center, platform::RunLoop& runLoop)
    : PVSettingsHub(userDefaults, backingScaleFactor), center_(center), runLoop_(runLoop),
      palettes_(userDefaults, center, this),
      menuCommands_(palettes_, *this, [this] { return platform::countTabletUSBDevices(usbDevicesFolder_); })
{
  // The canvas posts itself as a `const PVActiveCanvas*`; nothing else posts
  // these names.
  becameActiveObserver_ = center_.addObserver(kPVViewBecameActiveView, nullptr, [this](const auto& notification) {
    newMainView(static_cast<const PVActiveCanvas*>(notification.object));
  });
  resignedActiveObserver_ =
      center_.addObserver(kPVViewResignedActiveView, nullptr, [this](const auto&) { mainViewResigned(); });
  // The documents' stripes name the palettes' state.
  PVGraphicsDocumentController::services().palettesHidden = [this] { return palettes_.palettesHidden(); };
  // From here on PVSettingsHub::shared() gives this object, before the palettes and managers
  // further down are made.
  PVSettingsHub::install(this);
  // Engines made while the readout is shown report to it from the start.
  PVCursorReadoutVisibility::install([] {
    // This looks the readout up without making it; a readout that does not exist yet counts as
    // hidden.
    const PVPalette* readout = PVPaletteList::existingPalette(PVPaletteList::kCursorReadoutTag);
    return readout && readout->isVisible();
  });
  // A drag from another program over a canvas shows in the magnifier
  // palette when it is open; while a canvas is active it already feeds it.
  PVDragMagnifier::installFinder([this]() -> PVDragMagnifier* {
    if (currentMainView())
      return nullptr;
    // The magnifier is likewise not made for a drag: if it is missing or hidden, the finder gives
    // null.
    PVPalette* palette = getCursorMagnifierIfExists();
    return palette && palette->isVisible() ? dynamic_cast<PVDragMagnifier*>(palette) : nullptr;
  });
  // Every canvas made from now on gets its command handler and commands.
  PVCanvasCommandMaker::install(&PVGraphicViewCommandMaker::shared());
  // Cut, copy, paste and drops write and read PDF, PostScript and images.
  PVClipboardServices::install(&PVClipboardIOServices::shared());
  // The stroke row's "Add New …" items and the rasterize command ask for
  // panels of the application's.
  PVLineStylePanels::install(&PVLineStylePanelsController::shared());
  PVRasterizeOptionsSheet::install(&PVRasterizeSelectionController::runSheet);
  // Convert to objects reads placed PDF graphics.
  PVPDFReader::installAsObjectsReader();
  // Each document answers page setup, print and the colour profile
  // commands through actions of its own.
  PVGraphicsDocumentController::services().makeDocumentIOActions =
      [](PVGraphicsDocumentController& document) -> std::unique_ptr<platform::gui::Responder> {
    return std::make_unique<PVDocumentIOActions>(document);
  };
  installColorPalettes();

  setMultiPathBrushShader(std::make_shared<PVMultiPathBrushShader>());
  auto arrowheads = std::make_shared<PVArrowheadManager>();
  // Loaded before the manager is handed to the hub, so nobody who asks the hub for it finds it
  // without the system arrowheads.
  arrowheads->loadSystemArrowheads();
  setArrowheadManager(std::move(arrowheads));
  setLineDashManager(std::make_shared<PVLineDashManager>());
  // The bars are made with the delegate, so that every document window can
  // dock them from its first appearance.
  ::dockableToolBars().clear();
  for (int tag : {PVPaletteList::kViewPaletteTag, PVPaletteList::kToolButtonBarTag})
    if (PVPalette* bar = PVPaletteList::sharedPalette(tag)) {
      // The member list takes the bar itself, even one without a dockable window. The global
      // ::dockableToolBars() list takes windows, and was emptied above so that entries from an
      // earlier delegate do not stay in it.
      dockableToolBars_.push_back(bar);
      // What the document windows dock; a bar without its interface file
      // has no window to dock.
      if (auto* window = dynamic_cast<PVDockableBar*>(bar->paletteWindow()))
        ::dockableToolBars().push_back(window);
    }
}

PVApplicationDelegate::~PVApplicationDelegate()
{
  // The delayed calls of the splash and the update notice capture this object; one still waiting
  // would otherwise run after it is gone.
  runLoop_.cancelAllPerformRequests(this);
  // The controller may live longer than the delegate, and its callback captures this object too.
  if (documentController_)
    documentController_->setWillTerminate({});
  // Another hub may have been installed in the meantime; that one must stay, so the delegate
  // withdraws nobody but itself.
  if (&PVSettingsHub::shared() == this)
    PVSettingsHub::install(nullptr);
  // The palettesHidden callback and the magnifier finder capture this object and must not outlive
  // it. The other hooks the constructor installed are withdrawn together with them, so a new hook
  // there needs its counterpart here.
  PVGraphicsDocumentController::services().palettesHidden = nullptr;
  PVGraphicsDocumentController::services().makeDocumentIOActions = nullptr;
  PVCanvasCommandMaker::install(nullptr);
  PVCursorReadoutVisibility::install({});
  PVDragMagnifier::installFinder({});
  PVClipboardServices::install(nullptr);
  PVLineStylePanels::install(nullptr);
  PVRasterizeOptionsSheet::install({});
  PVPDFObjectsReader::install(nullptr);
  PVGradientWellPalette::install(nullptr);
  // Assigning a fresh value drops the three callbacks that installColorPalettes() set, and
  // whatever else the services held.
  PVDocumentIOActions::services() = {};
}

void PVApplicationDelegate::installColorPalettes()
{
  // Gradient wells reach the gradient palette, made on first use.
  PVGradientWellPalette::install(&PVGradientColorPanelController::wellPalette());
  // A document's colour space changes: the palettes that show its colours
  // follow; palettes not made yet have nothing to follow.
  PVDocumentIOActions::Services& io = PVDocumentIOActions::services();
  // The callback captures nothing and looks the palettes up at each call, so a palette made later
  // is included from then on.
  io.updatePanels = [] {
    for (int tag : {PVPaletteList::kToolControlPaletteTag, PVPaletteList::kDesignColorsTag,
                    PVPaletteList::kGradientPaletteTag})
      if (PVPalette* palette = PVPaletteList::existingPalette(tag))
        palette->validate();
  };
  // exists() is asked before sharedPalette(), so that a change of colour space does not bring up a
  // panel nobody has opened.
  io.assignGradientPanelColorSpace = [](const platform::ColorSpacePtr& space) {
    if (PVGradientColorPanelController::exists())
      PVGradientColorPanelController::sharedPalette().assignColorSpace(space);
  };
  // Matching, unlike assigning, also hands on a rendering intent and an undo recorder, the latter
  // belonging to the caller.
  io.matchGradientPanelToColorSpace = [](const platform::ColorSpacePtr& space, platform::RenderingIntent intent,
                                         PVUndoRecorder& undoer) {
    if (PVGradientColorPanelController::exists())
      PVGradientColorPanelController::sharedPalette().matchToColorSpace(space, intent, undoer);
  };
}

// --- Launch and quit -----------------------------------------------------------

void PVApplicationDelegate::setDocumentController(platform::gui::DocumentController* controller)
{
  // The previous controller loses its callback first, so two controllers cannot both start the
  // quit work. Passing null just detaches, and passing the same controller again sets the callback
  // anew.
  if (documentController_)
    documentController_->setWillTerminate({});
  documentController_ = controller;
  if (documentController_)
    documentController_->setWillTerminate([this] { applicationWillTerminate(); });
}

void PVApplicationDelegate::awakeFromNib()
{
  if (awokeFromNib_)
    return;
  // Set before the steps run, so a call made from inside a step returns at once instead of
  // starting the steps again.
  awokeFromNib_ = true;
  runSteps(LaunchPhase::FirstWakeUp, *this);
}

void PVApplicationDelegate::applicationDidFinishLaunching()
{
  PVAboutPanel::sharedPalette().orderFront();
  showsSplash_ = true;
  // The request is filed under this object, which is what lets the destructor cancel it. The steps
  // below do not wait for the 1.5 seconds: they run right after the splash is ordered to the
  // front.
  runLoop_.performAfterDelay(this, "endSplashPanel", 1.5, [this] { endSplashPanel(); });
  runSteps(LaunchPhase::AfterSplash, *this);
  // The folder is this process's own, so emptying it touches no other
  // program's files.
  if (platform::TemporaryFolder::processFolderPath())
    platform::TemporaryFolder::emptyProcessFolder();
  // The answer is stored before the AfterProbe steps run. A probe that fails answers false, so the
  // launch continues either way.
  setInvertCMYKJpegsBeforeWriting(testForInvertedCMYKJpegWrite());
  runSteps(LaunchPhase::AfterProbe, *this);
}

void PVApplicationDelegate::endSplashPanel()
{
  showsSplash_ = false;
  // The splash is the shared About panel, the same one showAboutPanel() brings up, so hiding it
  // here hides that panel wherever it was asked for.
  PVAboutPanel::sharedPalette().orderOut();
  // Chained from here rather than scheduled at launch: on the launch path the notice comes no
  // sooner than 1.5 + 2.0 = 3.5 seconds after the splash went up.
  runLoop_.performAfterDelay(this, "postUpdateReadyNotification", 2.0, [this] { postUpdateReadyNotification(); });
}

void PVApplicationDelegate::postUpdateReadyNotification()
{
  // The notification names the shared application as its object, not this delegate, so an observer
  // that filters by object has to ask for the application.
  center_.post(kPVUpdateReadyNotification, platform::gui::Application::shared());
}

// Runs from the document controller's callback at quit. The order matters: saving on change stops
// before windows close, waiting frames are stored before they are rewritten, and the settings are
// written out at the end.
void PVApplicationDelegate::applicationWillTerminate()
{
  platform::TemporaryFolder::removeProcessFolder();
  // The windows the quit closes are not palettes the user put away.
  palettes_.stopKeepingPaletteVisibilitySaved();
  // Frames still waiting for the run loop go first: the rewriting reads them.
  platform::gui::Window::saveFramesNotYetSaved();
  for (const auto& [autosaveName, height] : kRewrittenFrames)
    rewriteSavedFrame(autosaveName, height);
  // Saving on change was stopped above, so the visibility is stored explicitly here, as it stands
  // at the quit.
  palettes_.savePaletteVisibility();
  // Comes last so that the rewritten frames and the visibility are part of what is written. A
  // failure is logged and does not hold up the quit.
  if (!userDefaults().synchronize())
    platform::warningLog("the settings could not be written to " + userDefaults().settingsFile());
}

void PVApplicationDelegate::rewriteSavedFrame(const std::string& autosaveName, int newHeight)
{
  const std::string key = platform::gui::kSavedFrameKeyPrefix + autosaveName;
  const std::optional<std::string> frame = userDefaults().stringForKey(key);
  // A panel whose frame was never saved gets no entry made up for it.
  if (!frame)
    return;
  const std::string rewritten = frameStringWithHeight(*frame, newHeight);
  // Text that cannot be read as a frame comes back unchanged and so is left alone in the settings,
  // as is a frame that already has the new height.
  if (rewritten != *frame)
    userDefaults().setString(key, rewritten);
}

// Changes the height in a saved frame of the form "x y width height ..." and moves y so that y +
// height stays the same. With a new height of 120, "100 300 200 150" has its top at 450 and
// becomes "100 330 200 120". Items after the fourth are carried over untouched.
std::string PVApplicationDelegate::frameStringWithHeight(const std::string& frame, int newHeight)
{
  std::vector<std::string> items;
  std::size_t start = 0;
  // Each blank ends an item, so two blanks in a row leave an empty item between them. Among the
  // first four that makes the frame unreadable; further on, joining with single blanks restores
  // the text as it was.
  for (std::size_t blank; (blank = frame.find(' ', start)) != std::string::npos; start = blank + 1)
    items.push_back(frame.substr(start, blank - start));
  items.push_back(frame.substr(start));
  // Fewer than four items cannot be a frame, and the text goes back as it came.
  if (items.size() < 4)
    return frame;
  const std::optional<double> y = parseNumber(items[1]);
  const std::optional<double> height = parseNumber(items[3]);
  // x and width are not changed, but they must be numbers too; otherwise the text is taken for
  // something else and returned as it is.
  if (!y || !height || !parseNumber(items[0]) || !parseNumber(items[2]))
    return frame;
  // Whole points, as the frame was saved; the top edge stays where it was.
  const long long top = static_cast<long long>(*y) + static_cast<long long>(*height);
  // Both values lost their fractions before they were added: y 10.7 and height 20.6 give a top of
  // 30, not 31.
  items[1] = std::to_string(top - newHeight);
  items[3] = std::to_string(newHeight);
  std::string joined = items.front();
  for (std::size_t i = 1; i < items.size(); ++i)
    joined += " " + items[i];
  return joined;
}

// Finds out whether CMYK JPEGs come back inverted from a round trip. A small bitmap standing for
// no ink is encoded, written to a file and decoded again; a high sample in the result means
// inverted, and the answer is true. Whatever goes wrong on the way gives false, which leaves CMYK
// JPEGs as they are.
bool PVApplicationDelegate::testForInvertedCMYKJpegWrite()
{
  const std::optional<std::string> folder = tmpFileDirectory();
  if (!folder) {
    platform::warningLog("CMYK JPEG probe: no temporary folder; CMYK JPEGs are written as they are");
    return false;
  }
  auto noInk = platform::Bitmap::create(4, 4, platform::ColorSpace::deviceCMYK(), false, 8, 16);
  // Nothing has been written yet, so there is no file to remove and the fail helper is not needed.
  if (!noInk)
    return false;
  const std::string path = *folder + "/" + kProbeFileName;
  // Shared by the failures from here on: it removes the probe file, logs the reason and gives the
  // false to return. The error code form of remove() does not throw for a file system error, and a
  // file that was never written is no error.
  auto fail = [&path](const std::string& why) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    platform::warningLog("CMYK JPEG probe: " + why + "; CMYK JPEGs are written as they are");
    return false;
  };
  auto data = platform::encodeJPEG(*noInk);
  if (!data)
    return fail(data.error());
  if (auto written = platform::writeFileAtomically(path, *data); !written)
    return fail(written.error());
  auto image = platform::decodeImageFile(path);
  if (!image)
    return fail(image.error());
  const platform::Bitmap* bitmap = image->firstBitmap();
  // The size is checked because first(4) below requires at least four bytes.
  if (!bitmap || bitmap->data().size() < 4)
    return fail("the probe file came back without a bitmap");
  // The first four bytes are enough, since the whole bitmap was one colour. JPEG is lossy, so
  // samples are compared with the middle of the range and not with exact values: 3 still counts as
  // no ink, 252 as inked.
  const auto samples = bitmap->data().first(4);
  const bool inked = std::any_of(samples.begin(), samples.end(), [](std::uint8_t s) { return s >= 128; });
  std::error_code ignored;
  // The file has served its purpose on the successful path too; a failure to remove it does not
  // change the answer.
  std::filesystem::remove(path, ignored);
  return inked;
}

// --- Actions ----------------------------------------------------------------------

void PVApplicationDelegate::showAboutPanel()
{
  PVAboutPanel::sharedPalette().orderFront();
}

void PVApplicationDelegate::showAboutPanelAction(platform::gui::ActionSender*)
{
  showAboutPanel();
}

const platform::gui::ActionTable& PVApplicationDelegate::actionTable() const
{
  // Built once, on the first call, and shared by later ones. The entries therefore must not
  // capture a particular delegate: they get the responder as an argument instead.
  static const platform::gui::ActionTable table(
      &platform::gui::ApplicationDelegate::actionTable(),
      {
          {"showAboutPanel:", platform::gui::ActionTable::member(&PVApplicationDelegate::showAboutPanelAction)},
          {"showPalette:", platform::gui::ActionTable::member(&PVApplicationDelegate::showPaletteAction)},
          {"showPreferencesPanel:",
           [](Responder&, platform::gui::ActionSender*) { PVPreferencesController::sharedPalette(); }},
          {"showColorManagementPanel:",
           [](Responder&, platform::gui::ActionSender*) { PVColorManagementController::sharedPalette(); }},
          {"hidePalettes:", platform::gui::ActionTable::member(&PVApplicationDelegate::hidePalettesAction)},
          {"setRenderingQualityFromMenu:",
           platform::gui::ActionTable::member(&PVApplicationDelegate::renderingQualityAction)},
          {"setDistributeTool:", platform::gui::ActionTable::member(&PVApplicationDelegate::distributeToolAction)},
          {"saveBrushToLibrary:",
           [](Responder&, platform::gui::ActionSender*) {
             // The brush is taken from the active canvas's tool context; with no active canvas the
             // command does nothing.
             if (const PVActiveCanvas* canvas = activeCanvas())
               PVSaveNewBrushController::sharedPalette().writeCurrentBrushToFileForToolContext(canvas->toolContext());
           }},
          {"setCutPathTool:",
           [](Responder& self, platform::gui::ActionSender*) {
             // The cast holds because this table is handed out by PVApplicationDelegate's own
             // actionTable(), so the responder is a delegate. An entry copied to another class's
             // table would break that.
             static_cast<PVApplicationDelegate&>(self).menuCommands().setCutPathTool();
           }},
          {"setEditControlPointsTool:",
           [](Responder& self, platform::gui::ActionSender*) {
             static_cast<PVApplicationDelegate&>(self).menuCommands().setEditControlPointsTool();
           }},
          {"setAddControlPointTool:",
           [](Responder& self, platform::gui::ActionSender*) {
             static_cast<PVApplicationDelegate&>(self).menuCommands().setAddControlPointTool();
           }},
          {"checkForPMUpdate:",
           [](Responder& self, platform::gui::ActionSender*) {
             static_cast<PVApplicationDelegate&>(self).menuCommands().checkForPMUpdate();
           }},
          {"appDelegatePerformClose:",
           [](Responder&, platform::gui::ActionSender*) {
             // The active document, even while a palette has the keyboard.
             if (const PVActiveCanvas* canvas = activeCanvas())
               const_cast<PVActiveCanvas*>(canvas)->performCloseDocument();
           }},
          {"setTabletAndTrackball:",
           platform::gui::ActionTable::member(&PVApplicationDelegate::tabletAndTrackballAction)},
      });
  return table;
}

// The item arrives as const, but validation updates its state or title, so the const is cast away
// for the menu commands.
bool PVApplicationDelegate::validateMenuItem(const platform::gui::MenuItem& item)
{
  // The palette items show their state, the hide item its title.
  return menuCommands_.validateMenuItem(const_cast<platform::gui::MenuItem&>(item));
}

void PVApplicationDelegate::showPaletteAction(platform::gui::ActionSender* sender)
{
  // The menu item is what tells which palette is meant; a sender of another kind, or none, is
  // ignored. The canvas passed along is null when none is active.
  if (const auto* item = dynamic_cast<const platform::gui::MenuItem*>(sender))
    palettes_.showPalette(*item, currentMainView());
}

void PVApplicationDelegate::hidePalettesAction(platform::gui::ActionSender*)
{
  palettes_.hidePalettes();
}

void PVApplicationDelegate::renderingQualityAction(platform::gui::ActionSender* sender)
{
  menuCommands_.setRenderingQualityFromMenu(sender);
}

void PVApplicationDelegate::distributeToolAction(platform::gui::ActionSender* sender)
{
  menuCommands_.setDistributeTool(sender);
}

void PVApplicationDelegate::tabletAndTrackballAction(platform::gui::ActionSender* sender)
{
  // As in showPaletteAction(), a sender that is not a menu item is ignored, because the check mark
  // on the item is what the toggle works from.
  if (auto* item = dynamic_cast<platform::gui::MenuItem*>(sender))
    setTabletAndTrackball(*item);
}

// --- Palettes --------------------------------------------------------------------

PVPalette* PVApplicationDelegate::getCursorMagnifierIfExists() const
{
  // May be null: the magnifier is looked up here, not made, so callers have to check.
  return PVPaletteList::existingPalette(PVPaletteList::kCursorMagnifierTag);
}

// Pairs with thawColorUIUpdates(). No count is kept here, so callers should not rely on nested
// freezes adding up.
void PVApplicationDelegate::freezeColorUIUpdates()
{
  if (PVPalette* palette = PVPaletteList::sharedPalette(PVPaletteList::kDesignColorsTag))
    palette->setColorUIUpdatesFrozen(true);
}

void PVApplicationDelegate::thawColorUIUpdates()
{
  if (PVPalette* palette = PVPaletteList::sharedPalette(PVPaletteList::kDesignColorsTag))
    palette->setColorUIUpdatesFrozen(false);
}

PVApplicationDelegate* PVApplicationDelegate::shared()
{
  // Gives null when the installed hub is some other kind of PVSettingsHub, so callers have to
  // check.
  return dynamic_cast<PVApplicationDelegate*>(&PVSettingsHub::shared());
}


// The canvas, its serial number registry and its colorway manager change together, so that the hub
// does not offer one canvas's registry beside another canvas. Null, which also stands for no
// active canvas, clears the three of them.
void PVApplicationDelegate::newMainView(const PVActiveCanvas* canvas)
{
  currentMainView_ = PVCanvasReference(canvas);
  setCurrentSerialNumRegistry(canvas ? canvas->objectSerialNumRegistry() : nullptr);
  setCurrentColorwayManager(canvas ? canvas->colorwayManager() : nullptr);
}

void PVApplicationDelegate::mainViewResigned()
{
  // Clears whichever canvas is current without looking at who resigned. When one canvas takes over
  // from another, the resignation therefore has to be posted before the new activation, or the new
  // canvas would be cleared.
  newMainView(nullptr);
}

double PVApplicationDelegate::currentMainViewPixelWidth() const
{
  const PVActiveCanvas* canvas = currentMainView();
  // With no active canvas the hub's own value stands in, so callers get a width either way.
  return canvas ? canvas->oneScreenPixel() : PVSettingsHub::currentMainViewPixelWidth();
}

double PVApplicationDelegate::scaledHiliteDashLength() const
{
  // A canvas reporting no magnification keeps the unscaled length rather
  // than an infinite one.
  const PVActiveCanvas* canvas = currentMainView();
  // Written as "not greater than zero" so that a NaN is caught together with zero and negative
  // values.
  if (!canvas || !(canvas->magnification() > 0))
    return PVSettingsHub::scaledHiliteDashLength();
  // Dividing keeps the dash the same length on screen: at magnification 2 it is 5 units long,
  // drawn as 5 * 2 = 10; at 0.5 it is 20 units, again drawn as 10.
  return 10 / canvas->magnification();
}

void PVApplicationDelegate::setTabletAndTrackball(platform::gui::MenuItem& item)
{
  // The item's check mark, not the stored flag, decides the direction. Switching off needs no
  // tablet; switching on needs at least one, and without it an alert is shown while flag and mark
  // stay as they were.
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
  // Posted on each of the three paths, so observers can also hear it after the alert, when the
  // flag has not changed; they should read the flag rather than flip a copy.
  center_.post(kPVTabletAndTrackballFlagChanged, this);
}

void PVApplicationDelegate::showAlert(const std::string& message, const std::string& informativeText) const
{
  // A presenter that has been set takes the message over completely, and no modal alert runs.
  // Otherwise the call returns once the alert has been dismissed.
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
  // The entry in single quotes has the form of a four-character file type code; the blank before
  // the closing quote is its fourth character and must stay.
  static const std::vector<std::string> extensions = {"'PDF '", "PDF", "pdf"};
  return extensions;
}

const std::vector<std::string>& PVApplicationDelegate::importablePostScriptFileExtensions()
{
  // Spellings are matched exactly, so a mixed form such as "Eps" is not covered by this list.
  static const std::vector<std::string> extensions = {"'EPSF'", "PS",  "ps",  "EPSI", "epsi", "EPSF",
                                                      "epsf",   "EPI", "epi", "EPS",  "eps"};
  return extensions;
}

std::vector<std::string> PVApplicationDelegate::allImportableImageFileExtensions()
{
  std::vector<std::string> extensions;
  // Each readable extension goes in as given and in capitals, so "png" yields "png" and "PNG".
  for (const auto& extension : platform::readableImageFileExtensions()) {
    extensions.push_back(extension);
    extensions.push_back(upperCase(extension));
  }
  // Added after the image extensions and only where missing. If the decoder listed "pdf", both
  // "pdf" and "PDF" would be there already and just the quoted type code would be added.
  for (const auto* list : {&importablePDFFileExtensions(), &importablePostScriptFileExtensions()})
    for (const auto& extension : *list)
      if (!contains(extensions, extension))
        extensions.push_back(extension);
  return extensions;
}

const std::vector<std::string>& PVApplicationDelegate::importableBitmapImageFileExtensions() const
{
  // Worked out on the first call and kept; later calls return the same list, by a reference that
  // lasts as long as the delegate. What remains is the full list without the PDF and PostScript
  // entries, even where the image decoder names one of them itself.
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
  return PVBrushLibraryFolders::systemBrushLibraryPath();
}
