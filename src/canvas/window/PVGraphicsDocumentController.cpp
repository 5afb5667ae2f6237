/*
 * Runs one open design: it owns the document model, builds the window around it and joins canvas,
 * tool engine, selection, undo history and bottom stripe. The model is filled first, by
 * readFromFile or initNewDocument; then makeWindow and windowDidLoad create the rest, each object
 * after those it needs. The canvas asks back through CanvasSide. Notifications from the window,
 * selection, undo managers and engine lead to layoutWindow or validateBottomStripeButtons, and
 * stripe clicks go out as actions. On the way down the tool engine ends while its canvas still
 * exists.
 */
#include "canvas/window/PVGraphicsDocumentController.h"

#include "canvas/interfaces/PVCanvasTextView.h"
#include "canvas/interfaces/PVCanvasToolEngine.h"
#include "canvas/window/PVDocumentBarDocking.h"
#include "canvas/window/PVDocumentWindow.h"
#include "canvas/window/PVFileInfoController.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVNewDocumentInfoController.h"
#include "canvas/window/PVProgressPanel.h"
#include "canvas/engine/PVTool.h"
#include "canvas/engine/PVToolEngine.h"
#include "canvas/window/PVWindowDelegate.h"
#include "model/PVGrid.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"
#include "model/PVUndoManager.h"
#include "model/PVUndoer.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/text/PVTextObjectTextSystem.h"
#include "graphics/services/PVSettingsHub.h"
#include "platform/gui/panels/Alert.h"
#include "platform/gui/windows/Application.h"
#include "platform/gui/documents/DocumentController.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/menus/Menu.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/documents/WindowController.h"
#include "platform/gui/windows/WindowMenuBar.h"
#include "platform/runtime/DebugLog.h"
#include "platform/runtime/Localization.h"
#include "platform/system/UserDefaults.h"
#include "platform/values/Geometry.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

// A stored size with one side below this is ignored as a whole: 90 by 700 gives no size at all,
// not 100 by 700.
constexpr double kSmallestWindowSide = 100;
// Far beyond any screen; a larger stored side is damage, and its retained
// image would not fit in memory.
constexpr double kLargestWindowSide = 20000;
// The stripe's height when the interface file gives none.
constexpr double kDefaultStripeThickness = 24;
constexpr char kPalettesDidHideUnhide[] = "PVPalettesDidHideUnhide";

// The values are the stripe's segment indexes and also index kStripeButtons, so both lists must
// keep the same order, and a new segment needs a row there and a higher kStripeSegmentCount.
enum StripeSegment : int {
  kPalettesSegment = 0,
  kUndoSegment,
  kRedoSegment,
  kConstrainSegment,
  kAddSelectSegment,
  kSelectAllSegment,
  kClearSelectionSegment,
  kInvertSelectionSegment,
  kDeleteSegment,
};

// The texts of one stripe segment. In the table below each row sets exactly one of menuAction and
// key, and stripeKeyName relies on that: without a key it searches the menu for menuAction.
struct StripeButton {
  const char* label;
  const char* toolTip;
  // The tip names the key of the main menu's item for this action, so that
  // it never names a key that does nothing; or, for keys no menu holds,
  // `key`.
  const char* menuAction;
  const char* key;
};

// Labels stand in for the buttons' pictures; segment 0's follows the palettes.
constexpr StripeButton kStripeButtons[PVGraphicsDocumentController::kStripeSegmentCount] = {
    {"Hide Palettes", "Hide / Unhide all palettes.", nullptr, "Tab"},
    {"Undo", "Undo last change.", "undo:", nullptr},
    {"Redo", "Redo last change.", "redo:", nullptr},
    {"Constrain", "Constrain cursor or shape.", nullptr, "Shift"},
    {"Add Select", "Add select mode.", nullptr, "Shift"},
    {"Select All", "Select all objects.", "selectAll:", nullptr},
    {"Clear", "Clear the selection.", "deselectAll:", nullptr},
    {"Invert", "Invert the selection.", "invertSelection:", nullptr},
    // The engine deletes on Delete and on Backspace.
    {"Delete", "Delete Selected Objects.", nullptr, "Delete"},
};

// A fixed key wins and is localized. Otherwise the main menu is searched for the action's item;
// with no application, no menu or no such item the result is empty, and stripeToolTip leaves the
// parentheses out.
std::string stripeKeyName(const StripeButton& button)
{
  if (button.key)
    return platform::localized(button.key);
  const platform::gui::Application* app = platform::gui::Application::shared();
  const platform::gui::Menu* menu = app ? app->mainMenu() : nullptr;
  const platform::gui::MenuItem* item = menu ? menu->findItemWithAction(button.menuAction) : nullptr;
  return item ? item->keyEquivalentName() : std::string();
}

// "Undo last change. ( Ctrl+Z )", or the tip alone when the key is none.
std::string stripeToolTip(const StripeButton& button)
{
  std::string tip = platform::localized(button.toolTip);
  if (const std::string key = stripeKeyName(button); !key.empty())
    tip += " ( " + key + " )";
  return tip;
}

// The preference, or nothing when it is missing or damaged.
std::optional<platform::Size> initialWindowSize()
{
  auto text = platform::UserDefaults::standardUserDefaults().stringForKey("Initial Window Size");
  if (!text)
    return std::nullopt;
  const platform::Size size = platform::sizeFromString(*text);
  // The finite tests catch NaN, which compares false with both limits and would otherwise pass as
  // a size. The limits themselves are allowed.
  if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < kSmallestWindowSide ||
      size.height < kSmallestWindowSide || size.width > kLargestWindowSide || size.height > kLargestWindowSide)
    return std::nullopt;
  return size;
}

void runAlert(const std::string& title, const std::string& message)
{
  platform::gui::Alert alert;
  alert.setMessageText(title);
  alert.setInformativeText(message);
  alert.runModal();
}

// OK / Cancel; answers whether the user chose OK.
bool confirm(const std::string& title, const std::string& message)
{
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Warning);
  alert.setMessageText(title);
  alert.setInformativeText(message);
  // The order of these two calls matters: the result is compared with the first button's code plus
  // one, which is Cancel as the second button. Every other answer counts as OK.
  alert.addButtonWithTitle(platform::localized("OK"));
  alert.addButtonWithTitle(platform::localized("Cancel"));
  return alert.runModal() != platform::gui::kAlertFirstButtonReturn + 1;
}

// Teaches the interface loader the two view classes the window's file can name. The static
// initializer runs once per process, however many windows are made, and makeWindow calls this
// before it loads the file.
void registerWindowClasses()
{
  static const bool registered = [] {
    platform::gui::InterfaceLoader::registerWidgetClass(
        "View", [](QWidget* parent) { return new platform::gui::View(platform::Rect(), parent); });
    platform::gui::InterfaceLoader::registerWidgetClass("PVGraphicView", [](QWidget* parent) {
      auto* canvas = new PVGraphicView(platform::Rect());
      canvas->setParent(parent);
      return canvas;
    });
    return true;
  }();
  (void)registered;
}

// What the stripe asks of the engine: through the plugged-in answers when
// there are some, else of the program's engine.
bool engineConstrainsDrag(const PVCanvasToolEngine& engine)
{
  const auto& plugged = PVGraphicsDocumentController::services();
  if (plugged.constrainDrag)
    return plugged.constrainDrag(engine);
  // An engine of another class with no plugged-in answer reads as not constraining;
  // setEngineConstrainsDrag likewise leaves such an engine alone.
  const auto* real = dynamic_cast<const PVToolEngine*>(&engine);
  return real && real->constrainDrag();
}

void setEngineConstrainsDrag(PVCanvasToolEngine& engine, bool on)
{
  const auto& plugged = PVGraphicsDocumentController::services();
  if (plugged.setConstrainDrag)
    plugged.setConstrainDrag(engine, on);
  else if (auto* real = dynamic_cast<PVToolEngine*>(&engine))
    real->setConstrainDrag(on);
}

bool engineEditsText(const PVCanvasToolEngine& engine)
{
  const auto& plugged = PVGraphicsDocumentController::services();
  if (plugged.editingText)
    return plugged.editingText(engine);
  // An engine with no current tool is not editing text.
  const PVTool* tool = engine.currentTool();
  return tool && tool->isEditingText();
}

// Why the file could not be opened, for a person: the reader's account
// (a parser's message, a byte offset) goes to the log. A file that could
// not be read at all keeps the system's reason.
std::string readFailureForPerson(const std::string& path, const std::string& detail)
{
  platform::warningLog("could not open \"" + path + "\": " + detail);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // The size alone does not prove the file readable, since file_size can succeed where opening is
  // refused; so the file is also opened once. Only a file that passes both gets one of the two
  // sentences below.
  if (error || !std::ifstream(path))
    return detail;
  if (size == 0)
    return platform::localized("The file is empty.");
  return platform::localized("The file is damaged or is not a Pellmark document.");
}

}  // namespace

// --- What the canvas asks of the document -------------------------------------------------

class PVGraphicsDocumentController::CanvasSide : public PVCanvasDocument {
public:
  // A plain reference is enough: the controller owns this object, and its destructor deletes the
  // canvas in its body, before its members, this one included, are destroyed.
  explicit CanvasSide(PVGraphicsDocumentController& owner) : owner_(owner) {}

  PVGraphicsDocument* graphicsDocument() const override { return owner_.document_.get(); }
  PVDesign* design() const override { return &owner_.document_->design(); }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override
  {
    return owner_.document_->objectSerialNumRegistry();
  }
  platform::UndoManager* undoManager() const override { return &owner_.undoManager(); }
  platform::gui::View* imageAreaView() const override { return owner_.imageAreaView_; }
  platform::BezierPath pageBoundsPath() const override { return owner_.pageBoundsPath(); }
  platform::BezierPath pageMarginsPath() const override { return owner_.pageMarginsPath(); }
  // Read from the owner at each call, so the answer follows the window's life: null while
  // setupWithOwningDocument runs, since makeCanvasObjects creates the context and the engine after
  // it. The engine is null again once endToolEngine has run.
  PVToolContext* toolContext() const override { return owner_.toolContext_.get(); }
  PVCanvasToolEngine* toolEngine() const override { return owner_.toolEngine_.get(); }
  void documentShowGrid(bool show) override { owner_.documentShowGrid(show); }
  void documentShowGuidelines(bool on) override { owner_.documentShowGuidelines(on); }
  PVCanvasTextView* textObjectTextView() const override { return owner_.textObjectTextView(); }
  void decrementChangeCountBy(std::int64_t n) override { owner_.decrementChangeCountBy(n); }
  void setSkipOneChangeCountIncrement() override { owner_.setSkipOneChangeCountIncrement(); }
  std::int64_t pvChangeCount() const override { return owner_.pvChangeCount(); }
  // Asking creates the panel when there is none yet, so this pointer is not null.
  PVProgress* progress() const override { return &owner_.progressPanel(); }
  void setStandInUndoManager(platform::UndoManager* standIn) override { owner_.setStandInUndoManager(standIn); }

private:
  PVGraphicsDocumentController& owner_;
};

// --- The window controller ------------------------------------------------------------------

class PVGraphicsDocumentController::DocumentWindowController : public platform::gui::WindowController {
public:
  explicit DocumentWindowController(PVGraphicsDocumentController& owner) : owner_(owner) {}

  std::string windowTitleForDocumentDisplayName(const std::string& displayName) const override
  {
    // A CMYK design named "Logo" is titled "Logo - CMYK"; every other colour model is shown as
    // RGB.
    return displayName + (owner_.document_->documentColorModel() == PVDocumentColorInfo::kCMYK ? " - CMYK" : " - RGB");
  }

protected:
  std::unique_ptr<platform::gui::Window> makeWindow() override { return owner_.makeWindow(); }
  void windowDidLoad() override
  {
    if (auto* w = dynamic_cast<PVDocumentWindow*>(window()))
      owner_.windowDidLoad(*w);
  }

private:
  PVGraphicsDocumentController& owner_;
};

// --- Creation -----------------------------------------------------------------------------------

PVGraphicsDocumentController::Services& PVGraphicsDocumentController::services()
{
  // One set for the whole program, created at first use and so independent of the order of static
  // initialization. Where an entry is empty, the engine helpers above fall back on the program's
  // own engine class.
  static Services plugged;
  return plugged;
}

PVGraphicsDocumentController::PVGraphicsDocumentController()
    : document_(std::make_unique<PVGraphicsDocument>()), canvasSide_(std::make_unique<CanvasSide>(*this))
{
  // Both calls hand over a plain pointer to this controller, through which the model shows alerts
  // and fetches the view state to save. The destructor takes them back before document_ is
  // destroyed.
  document_->setAlerts(this);
  document_->setViewStateProvider(this);
  auto undo = std::make_unique<PVUndoManager>();
  // Set before the move below, which leaves the local pointer empty.
  undo->setLevelsOfUndo(static_cast<int>(PVSettingsHub::shared().drawingUndoLevels()));
  setUndoManager(std::move(undo));
  if (services().makeDocumentIOActions) {
    ioActions_ = services().makeDocumentIOActions(*this);
    // The plugged-in actions follow this document in the responder chain, so a command it does not
    // answer can go on to them.
    setNextResponder(ioActions_.get());
  }
}

PVGraphicsDocumentController::~PVGraphicsDocumentController()
{
  // Observers go first, because their handlers hold `this`: nothing further down may set off a
  // layout or a stripe update while members are disappearing.
  observers_.clear();
  // Docking was built on the window delegate, so it goes before the delegate does.
  docking_.reset();
  windowDelegate_.reset();
  // The canvas lives in the window, which the base class closes later: it
  // must not reach this document's objects after they are gone.
  if (mainView_) {
    // The engine ends before the canvas is deleted, as its current tool still works in that
    // canvas. If the window has already taken the canvas with it, the guarded pointer is null and
    // this branch is skipped.
    endToolEngine();
    delete mainView_.data();
  }
  document_->setAlerts(nullptr);
  document_->setViewStateProvider(nullptr);
  document_->setProgressPanel(nullptr);
}

void PVGraphicsDocumentController::registerDocumentTypes(platform::gui::DocumentController& controller)
{
  // Both types are opened by the same class. writeToFile refuses the older one, so such a document
  // can be read but is saved in the current format.
  auto make = [] { return std::make_unique<PVGraphicsDocumentController>(); };
  controller.addDocumentType({kPellmarkFileType, {"pl2"}, make, true, "Pellmark documents"});
  controller.addDocumentType({kOlderPellmarkFileType, {"pl"}, make, false, "Older Pellmark documents"});
  controller.setAllTypesDescription(platform::localized("All Pellmark documents"));
}

void PVGraphicsDocumentController::initNewDocument()
{
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  std::int64_t model = PVDocumentColorInfo::kRGB;
  // Choices 0 and 1 fix the model and also store it under kColorModelKey; 3 asks the user. Any
  // other value, 2 for example, gives RGB and leaves the stored key as it was.
  switch (defaults.integerForKey("NewDocumentColorModelChoice")) {
  case 0:
    defaults.setInteger(PVNewDocumentInfoController::kColorModelKey, PVDocumentColorInfo::kRGB);
    break;
  case 1:
    model = PVDocumentColorInfo::kCMYK;
    defaults.setInteger(PVNewDocumentInfoController::kColorModelKey, PVDocumentColorInfo::kCMYK);
    break;
  case 3:
    // Any answer but CMYK becomes RGB, so the working-space lookup below receives one of these two
    // models.
    model = PVNewDocumentInfoController::runColorModelChoice(defaults) == PVDocumentColorInfo::kCMYK
                ? PVDocumentColorInfo::kCMYK
                : PVDocumentColorInfo::kRGB;
    break;
  default:
    break;
  }
  document_->setDocumentColorSpace(PVSettingsHub::defaultWorkingSpaceForColorModel(model));
  document_->fileTitle.clear();
  document_->fileArtist.clear();
  document_->fileCopyright.clear();
  document_->fileComments.clear();
}

// --- File -------------------------------------------------------------------------

platform::Result<void> PVGraphicsDocumentController::readFromFile(const std::string& path, const std::string& type)
{
  // Stays set for the life of the document: makeWindowControllers then keeps the model as read
  // instead of calling initNewDocument, and windowDidLoad leaves out the default background and
  // the preferred window size.
  openingFile_ = true;
  progressPanel();  // made now, the model shows it while it reads
  platform::Result<void> read = document_->readFromFile(path, type);
  if (!read)
    return platform::Failure{readFailureForPerson(path, read.error())};
  if (document_->doa())
    return platform::Failure{};  // the model's alert said why
  // Both questions wait until the model has been read without failure, the version first, then the
  // fonts. Declining either one ends the opening with a Failure that carries no text, since the
  // user made the choice and needs no explanation.
  if (type == kOlderPellmarkFileType && !olderFileVersionAccepted())
    return platform::Failure{};
  if (document_->missingFonts() && !missingFontsAccepted())
    return platform::Failure{};
  // The name without folder and last extension: "/designs/Logo.pl2" gives "Logo".
  document_->actualFilename = std::filesystem::path(path).stem().string();
  return {};
}

bool PVGraphicsDocumentController::olderFileVersionAccepted() const
{
  return confirm(platform::localized("Older File Version"),
                 platform::localized("This file was created with an older version of Pellmark. If you make changes "
                                     "to it with this version, it will be upgraded to the new .pl2 file format when "
                                     "it is saved. .pl2 files cannot be opened with versions of Pellmark prior to v "
                                     "1.3."));
}

bool PVGraphicsDocumentController::missingFontsAccepted() const
{
  // The list comes from the file: it is text, appended, never a format.
  const std::string message =
      document_->missingFontsErrorMessageString() +
      platform::localized(
          "\n\nTo include missing fonts,\nadd them to your Fonts folder,\nthen quit and reopen Pell.\n\n");
  // Cancel declines the whole file, not just the missing fonts: readFromFile then fails.
  return confirm(platform::localized("Missing Fonts"), message);
}

platform::Result<void> PVGraphicsDocumentController::writeToFile(const std::string& path, const std::string& type)
{
  // Refused before the model is asked to write, so a file of the older type is not overwritten
  // with the newer format.
  if (type != kPellmarkFileType)
    return platform::Failure{platform::localized("Designs are saved as Pellmark documents only.")};
  // Called for its side effect: it makes the panel if needed and hands it to the model, which can
  // then show progress while it writes.
  progressPanel();
  platform::Result<void> written = document_->writeToFile(path);
  // An editor ended by this save asked to skip the count of its step; the
  // file does not hold that step, so it must count.
  if (!written)
    skipOneChangeCountIncrement_ = false;
  return written;
}

void PVGraphicsDocumentController::saveDocument(Completion done)
{
  // Only a named document of the older type needs the upgrade below; everything else takes the
  // ordinary way of the base class.
  if (fileType() != kOlderPellmarkFileType || fileName().empty()) {
    Document::saveDocument(std::move(done));
    return;
  }
  // The older extension plus "2" is the current one, so "Logo.pl" is saved as "Logo.pl2" beside
  // the original, which stays as it is.
  const std::string upgraded = fileName() + "2";
  std::error_code error;
  // symlink_status looks at the link itself, so a link that points nowhere still counts as an
  // existing name. The error_code form keeps a missing file from throwing.
  if (std::filesystem::exists(std::filesystem::symlink_status(upgraded, error))) {
    saveDocumentAs(std::move(done));  // another file of that name is never overwritten
    return;
  }
  saveToFile(upgraded, kPellmarkFileType, std::move(done));
}

void PVGraphicsDocumentController::makeWindowControllers()
{
  if (!openingFile_)
    initNewDocument();
  addWindowController(std::make_unique<DocumentWindowController>(*this));
}

void PVGraphicsDocumentController::close()
{
  // An edit in place ends first, while its canvas and text stack exist, and
  // gives the document its own history back before that is cleared.
  if (standInUndoManager())
    endToolEngine();
  // Cleared while the objects the recorded steps refer to still exist; Document::close comes last.
  undoManager().removeAllActions();
  // Covers a window that is not on screen. Docking must hear of the closing before Document::close
  // takes the window away.
  if (docking_ && !(principalWindow_ && principalWindow_->isVisible()))
    docking_->windowWillClose();
  Document::close();
}

// --- Change count -----------------------------------------------------------------------

void PVGraphicsDocumentController::updateChangeCount(platform::gui::ChangeKind kind)
{
  using platform::gui::ChangeKind;
  // Keeps a signed count beside the base class's own. From 0 after a save, undoing one step gives
  // -1, which is as much a difference from the file as +1, and redoing it returns to 0.
  switch (kind) {
  case ChangeKind::Cleared:
    pvChangeCount_ = 0;
    break;
  case ChangeKind::Undone:
    --pvChangeCount_;
    break;
  case ChangeKind::Done:
    if (skipOneChangeCountIncrement_) {
      // The flag is spent on one Done. Returning here also keeps the change from the base class,
      // so the two counts stay in step.
      skipOneChangeCountIncrement_ = false;
      return;
    }
    ++pvChangeCount_;
    break;
  case ChangeKind::Redone:
    // A redone change is an edit again, as the undone one stopped being one.
    ++pvChangeCount_;
    break;
  }
  Document::updateChangeCount(kind);
}

void PVGraphicsDocumentController::incrementChangeCountBy(std::int64_t n)
{
  // One call per step, so that the base class counts each of them too. A pending skip swallows the
  // first: with n = 3 the count rises by 2. Zero or a negative n does nothing.
  for (std::int64_t i = 0; i < n; ++i)
    updateChangeCount(platform::gui::ChangeKind::Done);
}

void PVGraphicsDocumentController::decrementChangeCountBy(std::int64_t n)
{
  // Undone does not look at the skip flag, so all n steps are taken off, and the count may fall
  // below zero.
  for (std::int64_t i = 0; i < n; ++i)
    updateChangeCount(platform::gui::ChangeKind::Undone);
}

// --- Brushes ------------------------------------------------------------------------------

void PVGraphicsDocumentController::setBrushAtIndex(std::int64_t index, std::shared_ptr<PVBrush> brush)
{
  // Tested while still signed: cast to size_t, a negative index would become a huge one. An index
  // out of range is ignored here and answered with null by getBrushAtIndex.
  if (index < 0 || index >= static_cast<std::int64_t>(kNumBrushSlots))
    return;
  document_->documentBrushes()[static_cast<std::size_t>(index)] = std::move(brush);
}

std::shared_ptr<PVBrush> PVGraphicsDocumentController::getBrushAtIndex(std::int64_t index) const
{
  if (index < 0 || index >= static_cast<std::int64_t>(kNumBrushSlots))
    return nullptr;
  return document_->documentBrushes()[static_cast<std::size_t>(index)];
}

// --- The window's objects -------------------------------------------------------------------

PVGraphicView* PVGraphicsDocumentController::mainView() const
{
  return mainView_;
}

platform::gui::SegmentedControl* PVGraphicsDocumentController::bottomStripeSegmentedControl() const
{
  return bottomStripe_;
}

platform::gui::View* PVGraphicsDocumentController::imageAreaView() const
{
  return imageAreaView_;
}

// --- Panels and page ------------------------------------------------------------------------

PVProgressPanel& PVGraphicsDocumentController::progressPanel()
{
  // Made on first request and given to the model at the same moment, so the two cannot disagree
  // about which panel is in use. The model holds a plain pointer, which the destructor clears.
  if (!progressPanel_) {
    progressPanel_ = std::make_unique<PVProgressPanel>();
    document_->setProgressPanel(progressPanel_.get());
  }
  return *progressPanel_;
}

platform::BezierPath PVGraphicsDocumentController::pageBoundsPath() const
{
  return document_->pageBoundsPath();
}

platform::BezierPath PVGraphicsDocumentController::pageMarginsPath() const
{
  return document_->pageMarginsPath();
}

// --- Building the window --------------------------------------------------------------------

const platform::gui::InterfaceOwner::OutletTable& PVGraphicsDocumentController::outletTable() const
{
  // One table serves all documents, so each entry receives the instance and casts it down. The
  // dynamic_cast leaves null when the file connects an object of another class, and makeWindow
  // treats that like a missing one.
  static const OutletTable table(&Document::outletTable(),
                                 {{"windowContent",
                                   [](InterfaceOwner& self, QObject* object) {
                                     static_cast<PVGraphicsDocumentController&>(self).windowContent_ =
                                         dynamic_cast<platform::gui::View*>(object);
                                   }},
                                  {"mainView",
                                   [](InterfaceOwner& self, QObject* object) {
                                     static_cast<PVGraphicsDocumentController&>(self).mainView_ =
                                         dynamic_cast<PVGraphicView*>(object);
                                   }},
                                  {"bottomStripeSegmentedControl", [](InterfaceOwner& self, QObject* object) {
                                     static_cast<PVGraphicsDocumentController&>(self).bottomStripe_ =
                                         dynamic_cast<platform::gui::SegmentedControl*>(object);
                                   }}});
  return table;
}

std::unique_ptr<PVDocumentWindow> PVGraphicsDocumentController::makeWindow()
{
  // Must come before the load, or the loader would not know the class names the file uses.
  registerWindowClasses();
  platform::gui::InterfaceLoader::loadInterface("PVGraphicsDocument", *this);
  platform::gui::View* content = windowContent_;
  if (content)
    releaseTopLevelObject(content);
  // One missing part discards everything loaded, so the three views in use come from a single
  // source. The content was released from the loader above, which is why it is deleted here.
  if (!content || !mainView_ || !bottomStripe_) {
    // Without the interface file, the same window made here.
    delete content;
    // The built-in layout is 968 by 700: the stripe's 24 lie at the bottom and the canvas takes
    // the remaining 676 above. windowDidLoad later reads the stripe's height from that gap.
    content = new platform::gui::View(platform::Rect(0, 0, 968, 700));
    mainView_ = new PVGraphicView(platform::Rect(0, kDefaultStripeThickness, 968, 700 - kDefaultStripeThickness));
    content->addSubview(mainView_);
    bottomStripe_ = new platform::gui::SegmentedControl(content);
  }
  windowContent_ = content;
  // Views the interface file makes start at no size: their bounds follow
  // the frames the file gave them.
  content->setBounds(platform::Rect(platform::Point(), content->frame().size));
  auto window = std::make_unique<PVDocumentWindow>(platform::Rect(platform::Point(), content->frame().size));
  // The content fills the window from its corner, whatever position the interface file gave it.
  content->setFrameOrigin(platform::Point());
  window->setContentView(content);
  window->center();
  // Without an application or a main menu, as when no menu has been set up, the window simply gets
  // no menu bar.
  if (auto* app = platform::gui::Application::shared(); app && app->mainMenu())
    platform::gui::WindowMenuBar::attach(*window, *app->mainMenu());
  return window;
}

void PVGraphicsDocumentController::windowDidLoad(PVDocumentWindow& window)
{
  PVSettingsHub::shared().incrementNumVisibleDocuments();
  // Set early, because the layout, the canvas setup and the observers below all reach the window
  // through this member.
  principalWindow_ = &window;
  window.setXformOnlyInView(mainView_);
  setUpStripe();
  // The delegate comes before docking, which is built on it and later reads through it; the
  // destructor releases them in the opposite order.
  windowDelegate_ = std::make_unique<PVWindowDelegate>(window);
  docking_ = std::make_unique<PVDocumentBarDocking>(window, *windowDelegate_);
  docking_->setWillCloseHandler([this] { endTool(); });
  selectionList_ = std::make_shared<PVSelectionList>();
  selectionList_->setOwningDesign(&document_->design());
  // An aliasing shared_ptr with an empty owner: it points at the undo manager but never deletes
  // it. The manager belongs to the document, which must therefore outlive undoer_.
  undoer_ = std::make_unique<PVUndoer>(&document_->design(),
                                       std::shared_ptr<platform::UndoManager>(std::shared_ptr<void>(), &undoManager()));
  // Read now, because moveCanvasIntoImageArea sets the canvas's origin to zero. The space below
  // the canvas is the stripe's height: 24 in the built-in layout.
  bottomStripeThickness_ = mainView_->frame().minY();
  mainView_->setPrintArguments(&document_->printArguments());
  // Before makeCanvasObjects, since the canvas can ask for the image area through CanvasSide as
  // soon as it is set up.
  moveCanvasIntoImageArea();
  makeCanvasObjects();
  // Defaults for a new design only. An opened file brings its own background, and its view state
  // may bring a window frame.
  if (!openingFile_) {
    if (auto background = PVSettingsHub::shared().defaults().color("Background Color"))
      document_->design().setBackgroundColor(*background);
    applyInitialWindowSize();
  }
  // Waits for makeCanvasObjects, because observers are tied to the addresses of the selection
  // list, tool context and engine, and a null address would stand for any sender.
  observeWindow();
  if (document_->savedViewState())
    applySavedViewState();
  else
    mainView_->setOnScreen(true);
  // Last, when the window has its final size, so that the first layout and the first stripe update
  // see the complete state.
  layoutWindow();
  validateBottomStripeButtons();
}

void PVGraphicsDocumentController::setUpStripe()
{
  platform::gui::SegmentedControl& stripe = *bottomStripe_;
  // Any number of segments may stay pressed, as Constrain and Add Select need, since both can be
  // on at once. The others are commands, and validateBottomStripeButtons releases them after each
  // click.
  stripe.setTrackingMode(platform::gui::SegmentedControl::Tracking::SelectAny);
  stripe.setSegmentCount(kStripeSegmentCount);
  for (int i = 0; i < kStripeSegmentCount; ++i) {
    stripe.setLabel(platform::localized(kStripeButtons[i].label), i);
    stripe.setToolTip(stripeToolTip(kStripeButtons[i]), i);
  }
  // The name is looked up in actionTable, so the two strings must stay equal.
  stripe.setAction("handleBottomStripeSegmentedControl:");
  stripe.setTarget(this);
}

void PVGraphicsDocumentController::moveCanvasIntoImageArea()
{
  // The image area holds the canvas (or the ruler scroll view around it)
  // above the stripe and under the docked bars.
  const platform::Rect canvasFrame = mainView_->frame();
  // Takes over the canvas's frame in the content, so the canvas can sit at the origin inside it
  // and resizeImageAreaView has just one rectangle to place.
  auto* imageArea = new platform::gui::View(canvasFrame);
  mainView_->removeFromSuperview();
  mainView_->setFrameOrigin(platform::Point());
  // Made by the interface file at no size: its bounds start as its frame,
  // as a canvas's do.
  mainView_->superSetBounds(platform::Rect(platform::Point(), canvasFrame.size));
  windowContent_->addSubview(imageArea);
  imageArea->addSubview(mainView_);
  imageAreaView_ = imageArea;
}

void PVGraphicsDocumentController::makeCanvasObjects()
{
  PVGraphicView& canvas = *mainView_;
  // The canvas gets the keyboard from the start, so that keys reach it without a click.
  principalWindow_->makeFirstResponder(&canvas);
  canvas.setTrackingRectsOn(true);
  canvas.createOverlayWindowOverWindow(*principalWindow_);
  canvas.setUndoer(undoer_.get());
  // From here on the canvas can call back into this controller; the tool context and the engine do
  // not exist yet at this point.
  canvas.setupWithOwningDocument(canvasSide_.get());
  canvas.setSelectionList(selectionList_);
  // The manager goes in before the index, which selects a colorway in it; 0 is the first.
  canvas.setColorwayManager(document_->design().colorwayManager());
  canvas.setColorway(0);
  toolContext_ = PVToolContext::create(*document_);
  // A plugged-in factory may return null, so the code that uses toolEngine_ tests it first.
  toolEngine_ = services().makeToolEngine ? services().makeToolEngine() : std::make_unique<PVToolEngine>();
  grid_ = std::make_unique<PVGrid>();
  // The canvas receives a plain pointer; the grid stays owned here.
  canvas.setGrid(grid_.get());
}

void PVGraphicsDocumentController::applyInitialWindowSize()
{
  const std::optional<platform::Size> size = initialWindowSize();
  if (!size)
    return;  // the interface file's size stands
  const platform::Rect before = principalWindow_->frame();
  const platform::Size content = principalWindow_->contentSize();
  // The stored size is that of the content, so the window's edges are added, taken from the
  // present frame. With a frame of 978 by 730 around content of 968 by 700, a stored 800 by 600
  // gives 810 by 630. The y axis points up: a top edge at 900 puts the new bottom at 900 - 630 =
  // 270.
  const platform::Size frameSize{size->width + before.width() - content.width,
                                 size->height + before.height() - content.height};
  // The top-left corner stays where it was.
  principalWindow_->setFrame(
      platform::Rect(before.minX(), before.maxY() - frameSize.height, frameSize.width, frameSize.height), false);
}

void PVGraphicsDocumentController::observeWindow()
{
  auto& center = platform::NotificationCenter::defaultCenter();
  // Senders are compared as bare addresses, so the pointer is turned into its Window base before
  // it becomes void*, just as in layoutWindow's post. The address of the derived object might
  // differ from that of its base.
  const void* window = static_cast<const platform::gui::Window*>(principalWindow_);
  // Stores each observation in observers_, so clearing that vector ends them all. The handlers
  // take no argument; they read the current state instead of the notification.
  auto on = [&](const char* name, const void* object, std::function<void()> handler) {
    observers_.push_back(
        center.addObserver(name, object, [handler = std::move(handler)](const platform::Notification&) { handler(); }));
  };
  on(platform::gui::kWindowDidBecomeMainNotification, window, [this] { windowBecameMain(); });
  on(platform::gui::kWindowDidResignMainNotification, window, [this] { windowResignedMain(); });
  // The engine ends on this notification, while window and canvas still exist; after the close it
  // would be too late to finish a path in the design.
  on(platform::gui::kWindowWillCloseNotification, window, [this] {
    windowResignedMain();
    endToolEngine();
  });
  on(PVWindowNeedsLayout, window, [this] { layoutWindow(); });
  on(platform::gui::kWindowDidResizeNotification, window, [this] { layoutWindow(); });
  const auto validate = [this] { validateBottomStripeButtons(); };
  // A null sender means any sender: the palettes belong to the program, not to this window.
  on(kPalettesDidHideUnhide, nullptr, validate);
  on(PVAddSelectModeChanged, toolContext_.get(), validate);
  on(PVSelectionChanged, selectionList_.get(), validate);
  on(platform::UndoManagerWillCloseUndoGroup, nullptr, validate);
  on(platform::UndoManagerDidUndoChange, nullptr, validate);
  on(platform::UndoManagerDidRedoChange, nullptr, validate);
  if (toolEngine_) {
    // The engine posts as itself.
    const auto* real = dynamic_cast<const PVToolEngine*>(toolEngine_.get());
    // The address of the PVToolEngine object may differ from that of its PVCanvasToolEngine base,
    // so the derived address is used when the cast succeeds. An engine of another class is
    // observed under its base address.
    const void* engine = real ? static_cast<const void*>(real) : static_cast<const void*>(toolEngine_.get());
    on(PVToolEngineToolDidChange, engine, validate);
    on(PVConstrainDragChanged, engine, validate);
    on(PVEditingTextStateChanged, engine, validate);
  }
}

void PVGraphicsDocumentController::applySavedViewState()
{
  // A copy, not a reference: clearSavedViewState below destroys the original.
  const PVViewState state = *document_->savedViewState();
  PVGraphicView& canvas = *mainView_;
  canvas.setShowPageBounds(state.pageBoundsShown);
  canvas.setGuidelinesVisible(state.guidelinesShown);
  grid_->setDrawUnder(state.gridDrawnUnder);
  grid_->setSnapToGrid(state.snapToGrid);
  if (toolEngine_) {
    toolEngine_->setSnapToPoint(state.snapToPoints);
    toolEngine_->setSnapToPath(state.snapToPaths);
    toolEngine_->setAlignmentGuides(state.alignmentGuides);
  }
  // Rulers start hidden and repeat mode off, whatever was saved.
  canvas.setInRepeatOnOff(false);
  grid_->setHorizontalSpacing(state.gridSpacing);
  grid_->setSnapSubdivisions(state.gridSnapSubdivisions);
  grid_->setGridColor(state.gridColor);
  canvas.setColorway(state.colorway);
  canvas.setBoundsByOrigin(platform::Point{state.originX, state.originY}, state.magnification);
  // Turned on after the grid, colorway, origin and magnification are in place, so the canvas goes
  // on screen with its restored settings.
  canvas.setOnScreen(true);
  // A damaged frame string leaves the interface file's frame. The frame
  // counts the window manager's edges; the window places its content so.
  if (state.windowFrame)
    principalWindow_->setFrameFromString(*state.windowFrame);
  // Applied once. From now on viewStateToSave reads the live canvas, and the state from the file
  // is no longer needed.
  document_->clearSavedViewState();
}

PVViewState PVGraphicsDocumentController::viewStateToSave() const
{
  PVViewState state;
  // Without a canvas the state that came with the file is handed back, so a save before the window
  // exists keeps it. Once that has been applied and cleared, the defaults are returned.
  if (!mainView_)
    return document_->savedViewState().value_or(PVViewState{});
  const PVGraphicView& canvas = *mainView_;
  state.rulersShown = canvas.hasRulers();
  state.pageBoundsShown = canvas.showPageBounds();
  state.guidelinesShown = canvas.guidelinesVisible();
  if (grid_) {
    state.gridDrawnUnder = grid_->drawUnder();
    state.snapToGrid = grid_->snapToGrid();
    state.gridSpacing = grid_->horizontalSpacing();
    state.gridSnapSubdivisions = grid_->snapSubdivisions();
    state.gridColor = grid_->gridColor();
  }
  // After endToolEngine there is no engine, and these three keep the defaults of PVViewState.
  if (toolEngine_) {
    state.snapToPoints = toolEngine_->snapToPoint();
    state.snapToPaths = toolEngine_->snapToPath();
    state.alignmentGuides = toolEngine_->alignmentGuides();
  }
  state.onScreen = canvas.onScreen();
  state.magnification = canvas.magnification();
  // The corner of the visible part, in the canvas's own coordinates; applySavedViewState gives it
  // back to setBoundsByOrigin together with the magnification.
  state.originX = canvas.bounds().minX();
  state.originY = canvas.bounds().minY();
  state.colorway = canvas.currentColorway();
  if (principalWindow_)
    state.windowFrame = principalWindow_->stringWithSavedFrame();
  return state;
}

// --- Layout -----------------------------------------------------------------------------------

void PVGraphicsDocumentController::layoutWindow()
{
  // A resize can arrive before windowDidLoad has made the delegate; there is nothing to lay out
  // then.
  if (!principalWindow_ || !windowDelegate_ || !windowContent_)
    return;
  // The bars are placed first, since their height is read next and decides where the image area
  // ends.
  windowDelegate_->layoutDockedWindows();
  const double barsHeight = windowDelegate_->dockedBarsHeight();
  // The window's content size is the one to fill, also while the window is
  // hidden and its content view has not followed a resize yet.
  const platform::Rect content(platform::Point(), principalWindow_->contentSize());
  // The content view's bounds were set to the interface file's size; they
  // follow the window's size, or every view in it would be drawn scaled.
  if (windowContent_->frame() != content || windowContent_->bounds() != content) {
    windowContent_->setFrame(content);
    windowContent_->setBounds(content);
  }
  placeStripe();
  // The image area ends under the docked bars, which lie under the menu bar.
  const platform::Rect uncovered = principalWindow_->contentLayoutRect();
  // With an uncovered area of 968 by 700 from the origin, a stripe of 24 and bars of 30, the image
  // area starts at y = 24 and is 700 - 24 - 30 = 646 high.
  resizeImageAreaView(platform::Rect(uncovered.minX(), uncovered.minY() + bottomStripeThickness_, uncovered.width(),
                                     uncovered.height() - bottomStripeThickness_ - barsHeight));
  // The cursor rectangles belong to the old positions of the views and have to be rebuilt after
  // the move.
  principalWindow_->resetCursorRects();
  if (becameMainAtLeastOnce_) {
    // At once, together with whatever else of the window waits to be
    // drawn: a resize has most often marked the whole window already, and
    // drawing the image area alone first would draw the design twice. A
    // window still being shown is drawn once it is, after the layouts its
    // showing sets off (the bars docking).
    imageAreaView_->setNeedsDisplay(true);
    if (principalWindow_->isVisible())
      principalWindow_->displayIfNeeded();
  }
  // Set by the first completed layout, whether or not the window has become main, so it is the
  // second and later layouts that mark and draw the image area.
  becameMainAtLeastOnce_ = true;
  // Posted when all frames are final, so that observers read the new positions.
  platform::NotificationCenter::defaultCenter().post(PVWindowCompletedLayout,
                                                     static_cast<const platform::gui::Window*>(principalWindow_));
}

void PVGraphicsDocumentController::placeStripe()
{
  // The stripe is a plain widget: its geometry counts from the content's top.
  const platform::Rect content = windowContent_->frame();
  const int thickness = static_cast<int>(std::lround(bottomStripeThickness_));
  // The content's height less the thickness gives the top edge: 700 and 24 put it at 676, flush
  // with the bottom. Both values are rounded to whole units before they are subtracted, so no gap
  // opens below the stripe.
  bottomStripe_->setGeometry(0, static_cast<int>(std::lround(content.height())) - thickness,
                             static_cast<int>(std::lround(content.width())), thickness);
}

void PVGraphicsDocumentController::resizeImageAreaView(const platform::Rect& rect)
{
  if (!imageAreaView_ || !mainView_)
    return;
  // The canvas fills the image area from its origin, and it is told of the resize last, when its
  // own frame is already the new one.
  imageAreaView_->setFrame(rect);
  mainView_->setFrame(platform::Rect(platform::Point(), rect.size));
  mainView_->windowResized();
}

// --- Window events --------------------------------------------------------------------------

void PVGraphicsDocumentController::windowBecameMain()
{
  // Mouse-moved events are wanted only while the window is main; windowResignedMain turns them off
  // again. This handler runs on the window's own notification, so the window exists.
  principalWindow_->setAcceptsMouseMovedEvents(true);
  mainView_->setIsMaster(true);
  validateBottomStripeButtons();
}

void PVGraphicsDocumentController::windowResignedMain()
{
  if (principalWindow_)
    principalWindow_->setAcceptsMouseMovedEvents(false);
  if (mainView_)
    mainView_->setIsMaster(false);
}

void PVGraphicsDocumentController::endToolEngine()
{
  // The current tool ends while the canvas it works in still exists: a
  // path half built is finished into the design, not left to a tool whose
  // canvas is gone. The engine goes with it; the window does not come back.
  if (mainView_)
    mainView_->setIsMaster(false);
  toolEngine_.reset();
  // No event may still pass from the canvas to the engine just gone.
  if (mainView_)
    mainView_->resetResponders();
}

void PVGraphicsDocumentController::endTool()
{
  // Ends the current tool through the plugged-in function but keeps the engine, unlike
  // endToolEngine. Docking's close handler calls it; without a plugged-in function nothing
  // happens.
  if (toolEngine_ && services().endTool)
    services().endTool(*toolEngine_);
}

// --- Switches and commands --------------------------------------------------------------------

PVCanvasTextView* PVGraphicsDocumentController::textObjectTextView() const
{
  // The editor is made with the window; a document without one has none.
  if (!principalWindow_)
    return nullptr;
  PVTextObjectTextSystem* system = document_->textObjectTextSystem();
  // A missing text system, or one whose view is not a canvas text view, also answers null, so
  // callers must test the result.
  return system ? dynamic_cast<PVCanvasTextView*>(system->textView()) : nullptr;
}

void PVGraphicsDocumentController::showGuidelines(platform::gui::ActionSender*)
{
  if (mainView_)
    documentShowGuidelines(!mainView_->guidelinesVisible());
}

void PVGraphicsDocumentController::documentShowGuidelines(bool show)
{
  if (!mainView_)
    return;
  if (!show && selectionList_)
    selectionList_->removeAllGuidelineGraphics();  // hidden graphics cannot stay selected
  mainView_->setGuidelinesVisible(show);
  mainView_->display();
}

void PVGraphicsDocumentController::setShowGrid(platform::gui::ActionSender*)
{
  // drawUnder serves as the grid's visible state here: validateMenuItem offers "Hide Grid" while
  // it is true.
  if (grid_)
    documentShowGrid(!grid_->drawUnder());
}

void PVGraphicsDocumentController::documentShowGrid(bool show)
{
  // Needs the grid and the canvas, which exist once windowDidLoad has run; setShowGrid tests the
  // grid before it calls this.
  grid_->setDrawUnder(show);
  // The canvas answers the grid's own notification with a redraw; a second
  // one would show nothing new.
  if (!mainView_->redrawsOnChangesOf(grid_.get()))
    mainView_->display();
}

void PVGraphicsDocumentController::newColorway(platform::gui::ActionSender*)
{
  if (!undoer_ || !mainView_)
    return;
  const std::shared_ptr<PVColorwayManager> table = document_->design().colorwayManager();
  // The count before the addition is also the new colorway's index. With two colorways n is 2: the
  // menu item reads "Colorway 3", its tag is kPVFirstColorwayTag + 2, and the canvas turns to
  // index 2.
  const std::int64_t n = table->numColorways();
  table->addNewColorway();
  undoer_->setActionName(platform::localized("Add New Colorway"));
  // Undo can remove the last colorway because steps are undone in reverse order, so the one added
  // here is last again by then. The closures share ownership of the table, which keeps it alive as
  // long as the step.
  undoer_->recordUndo([table] { table->removeLastColorway(); }, [table] { table->addNewColorway(); });

  // Without a colorway menu there is no item to add or take back.
  const Services& plugged = services();
  // Both functions are required, since an item that could be added but not removed would make the
  // step impossible to undo.
  if (plugged.addColorwayMenuItem && plugged.removeColorwayMenuItem) {
    const int tag = static_cast<int>(n) + kPVFirstColorwayTag;
    std::string title = " ";
    title.append(platform::localized("Colorway")).append(" ").append(std::to_string(n + 1));
    plugged.addColorwayMenuItem(title, tag);
    undoer_->recordUndo([tag] { services().removeColorwayMenuItem(tag); },
                        [title, tag] { services().addColorwayMenuItem(title, tag); });
  }

  // Only a canvas whose window is main turns to the new colorway; another one keeps the colorway
  // it shows.
  if (mainView_->isMaster()) {
    // The undo history may outlive the canvas, so the closures hold a guarded pointer and do
    // nothing once it is null.
    QPointer<PVGraphicView> canvas = mainView_;
    // Read before setColorway replaces it; undoing returns to this index.
    const std::int64_t previous = canvas->currentColorway();
    canvas->setColorway(n);
    undoer_->recordUndo(
        [canvas, previous] {
          if (canvas)
            canvas->setColorway(previous);
        },
        [canvas, n] {
          if (canvas)
            canvas->setColorway(n);
        });
  }
}

void PVGraphicsDocumentController::showFileInfo(platform::gui::ActionSender*)
{
  // fileInfo_ doubles as the mark of an open sheet: a second command does nothing until the
  // completion below has reset it.
  if (!principalWindow_ || fileInfo_)
    return;
  fileInfo_ = std::make_unique<PVFileInfoController>();
  // Without its interface file there is no sheet, and nothing waits for one.
  if (!fileInfo_->hasPanel()) {
    fileInfo_.reset();
    return;
  }
  fileInfo_->setTitle(document_->fileTitle);
  fileInfo_->setArtist(document_->fileArtist);
  fileInfo_->setCopyright(document_->fileCopyright);
  fileInfo_->setComments(document_->fileComments);
  if (platform::ColorSpacePtr space = document_->documentColorSpace())
    fileInfo_->setColorProfileName(space->localizedName());
  fileInfo_->beginSheet(*principalWindow_, [this](int code, const PVFileInfoController& controller) {
    fileInfoPanelDidEnd(code, controller);
    // Destroys the controller from within its own completion. That works because the entries have
    // been copied by then and the dialog itself is deleted later, from the event loop. Nothing
    // that uses the controller may follow.
    fileInfo_.reset();
  });
}

void PVGraphicsDocumentController::fileInfoPanelDidEnd(int returnCode, const PVFileInfoController& controller)
{
  if (returnCode == 0)
    return;
  PVGraphicsDocument& d = *document_;
  // Compared before the assignments below overwrite the old values. OK with unchanged entries
  // therefore leaves the document unmarked.
  const bool changed = d.fileTitle != controller.title() || d.fileArtist != controller.artist() ||
                       d.fileCopyright != controller.copyright() || d.fileComments != controller.comments();
  d.fileTitle = controller.title();
  d.fileArtist = controller.artist();
  d.fileCopyright = controller.copyright();
  d.fileComments = controller.comments();
  // Not an undo step, but an edit: closing must offer to save it.
  if (changed)
    updateChangeCount(platform::gui::ChangeKind::Done);
}

bool PVGraphicsDocumentController::validateMenuItem(const platform::gui::MenuItem& constItem)
{
  using platform::gui::MenuItemState;
  // Menus validate the items they own, which they hand over as mutable.
  auto& item = const_cast<platform::gui::MenuItem&>(constItem);
  // Sets the item's title or check mark and answers whether it is enabled, for the tags this
  // document knows. The rest go to the base class.
  switch (item.tag()) {
  case kPVRepeatModeTag:
    item.setState(mainView_ && mainView_->currentInRepeatType() != 0 ? MenuItemState::On : MenuItemState::Off);
    return true;
  case kPVColorwayViewTag:
    item.setState(MenuItemState::Off);  // there is no colorway view
    return true;
  case kPVShowGridTag:
    item.setTitle(platform::localized(grid_ && grid_->drawUnder() ? "Hide Grid" : "Show Grid"));
    return true;
  case kPVShowGuidelinesTag:
    item.setTitle(
        platform::localized(mainView_ && mainView_->guidelinesVisible() ? "Hide Guidelines" : "Show Guidelines"));
    return true;
  case kPVAddToCreationLayerTag:
  case kPVAddToCreationLayerOtherTag: {
    // With no creation layer, or one that cannot be written to, the command is disabled.
    const auto& layer = document_->design().creationLayer();
    return layer && layer->writeable();
  }
  default:
    return Document::validateMenuItem(constItem);
  }
}

// --- The stripe -------------------------------------------------------------------------------

void PVGraphicsDocumentController::validateBottomStripeButtons()
{
  if (!bottomStripe_)
    return;
  // It runs on every selection and undo notification: only what changed
  // reaches the buttons, which relayout on every change.
  platform::gui::SegmentedControl& stripe = *bottomStripe_;
  const auto enable = [&stripe](int segment, bool on) {
    if (stripe.isEnabled(segment) != on)
      stripe.setEnabled(on, segment);
  };
  const auto select = [&stripe](int segment, bool on) {
    if (stripe.isSelected(segment) != on)
      stripe.setSelected(on, segment);
  };
  const Services& plugged = services();
  // With no plugged-in answer the palettes count as shown, and the button offers to hide them.
  const bool hidden = plugged.palettesHidden && plugged.palettesHidden();
  const std::string label = platform::localized(hidden ? "Unhide Palettes" : "Hide Palettes");
  if (stripe.label(kPalettesSegment) != label)
    stripe.setLabel(label, kPalettesSegment);

  enable(kUndoSegment, undoManager().canUndo());
  enable(kRedoSegment, undoManager().canRedo());

  const PVCanvasToolEngine* engine = toolEngine_.get();
  // The button follows the engine's state, not the last click, so a change made elsewhere, by a
  // key for instance, shows up here too.
  select(kConstrainSegment, engine && engineConstrainsDrag(*engine));

  const bool editingText = engine && engineEditsText(*engine);
  enable(kAddSelectSegment, !editingText);
  select(kAddSelectSegment, toolContext_ && toolContext_->addSelectMode());
  enable(kInvertSelectionSegment, !editingText);

  bool canClear = false;
  bool canDelete = false;
  // While text is edited, Clear and Delete apply to the text and go on together when some of it is
  // selected. Otherwise they apply to the selected graphics.
  if (editingText) {
    if (plugged.textSelectionEmpty) {
      canClear = canDelete = !plugged.textSelectionEmpty(*engine);
    } else {
      const PVCanvasTextView* text = textObjectTextView();
      canClear = canDelete = text && text->selectedRangeLength() > 0;
    }
  } else if (const PVSelectionList* selection = selectionList_.get()) {
    canClear = selection->topLevelCount() > 0;
    // One unlocked graphic is enough. With three selected and all of them locked, Clear is on and
    // Delete is off.
    canDelete = canClear && std::ranges::any_of(selection->graphics(), [](const auto& g) { return !g->isLocked(); });
  }
  enable(kClearSelectionSegment, canClear);
  enable(kDeleteSegment, canDelete);
  // Releases the seven command segments, which the tracking mode would leave pressed after a
  // click. Constrain and Add Select are left out because their pressed look shows a state.
  for (int segment : {kPalettesSegment, kUndoSegment, kRedoSegment, kSelectAllSegment, kClearSelectionSegment,
                      kInvertSelectionSegment, kDeleteSegment})
    select(segment, false);
  stripe.update();
}

void PVGraphicsDocumentController::handleBottomStripeSegmentedControl(platform::gui::ActionSender*)
{
  if (!bottomStripe_)
    return;
  platform::gui::SegmentedControl& stripe = *bottomStripe_;
  const int segment = stripe.selectedSegment();
  switch (segment) {
  case kPalettesSegment:
    // Released before the action is sent, so the button does not stay down while the palettes
    // change; the other commands are released by the validation at the end.
    stripe.setSelected(false, segment);
    sendStripeAction("hidePalettes:");
    break;
  case kUndoSegment:
    sendStripeAction("undo:");
    break;
  case kRedoSegment:
    sendStripeAction("redo:");
    break;
  case kConstrainSegment:
    // The click has already switched the segment, so its present state is the one the engine
    // should take over. Add Select works the same way with the tool context.
    if (toolEngine_)
      setEngineConstrainsDrag(*toolEngine_, stripe.isSelected(segment));
    break;
  case kAddSelectSegment:
    if (toolContext_)
      toolContext_->setAddSelectMode(stripe.isSelected(segment));
    break;
  case kSelectAllSegment:
    sendStripeAction("selectAll:");
    break;
  case kClearSelectionSegment:
    sendStripeAction("deselectAll:");
    break;
  case kInvertSelectionSegment:
    sendStripeAction("invertSelection:");
    break;
  case kDeleteSegment:
    sendStripeAction("deleteSelectedObjects:");
    break;
  default:
    break;
  }
  // Brings the stripe back to the real state after any click. With no engine, for example, a click
  // on Constrain changes nothing, and this call releases the button again.
  validateBottomStripeButtons();
}

void PVGraphicsDocumentController::sendStripeAction(const char* action)
{
  // No target is named, so the application finds the object that answers the action, as it does
  // for a menu command. The stripe goes along as the sender.
  if (auto* app = platform::gui::Application::shared())
    app->sendAction(action, nullptr, bottomStripe_.data());
}

const platform::gui::ActionTable& PVGraphicsDocumentController::actionTable() const
{
  using Self = PVGraphicsDocumentController;
  using platform::gui::ActionTable;
  // Built once, for all documents, and chained to the base class's table, so a name not listed
  // here can still be found there.
  static const ActionTable table(
      &Document::actionTable(),
      {
          {"showGuidelines:", ActionTable::member(&Self::showGuidelines)},
          {"setShowGrid:", ActionTable::member(&Self::setShowGrid)},
          {"setRepeatOnOff:", ActionTable::member(&Self::setRepeatOnOff)},
          {"setColorwaysOnOff:", ActionTable::member(&Self::setColorwaysOnOff)},
          {"newColorway:", ActionTable::member(&Self::newColorway)},
          {"showFileInfo:", ActionTable::member(&Self::showFileInfo)},
          {"handleBottomStripeSegmentedControl:", ActionTable::member(&Self::handleBottomStripeSegmentedControl)},
      });
  return table;
}

// --- Alerts ---------------------------------------------------------------------------

void PVGraphicsDocumentController::showAlert(const std::string& title, const std::string& message)
{
  // The model calls this through the pointer given to setAlerts. The alert is modal, so the model
  // continues after the user has answered.
  runAlert(title, message);
}

// The message passed in is not needed: missingFontsAccepted fetches the same kind of text from the
// document once readFromFile has the complete result.
void PVGraphicsDocumentController::showMissingFonts(const std::string& /*message*/)
{
  // Asked after reading, when the user may still decline the file.
}

void PVGraphicsDocumentController::showReadProblems(const platform::ProblemReport& problems)
{
  std::string text;
  // Each problem gets a line of its own below the alert's title.
  for (const std::string& sentence : problems.sentences())
    text += sentence + "\n";
  runAlert(platform::localized("Some parts of the document could not be read and were replaced or left out."), text);
}

void PVGraphicsDocumentController::showSaveFailed(const std::string& reason)
{
  runAlert(platform::localized("The document could not be saved."), reason);
}
