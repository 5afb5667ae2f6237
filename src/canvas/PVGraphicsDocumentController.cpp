/*
 * Connects a design document to the application: it reads and writes through the model, opens the
 * window that draws the design, and shows the model's alerts. It is also the active canvas, and
 * posts a notification as its window becomes or stops being the main one. makeWindowControllers
 * adds the window controller first, since followMainWindow needs a window to observe. The active_
 * flag keeps the two notifications alternating.
 */
#include "canvas/PVGraphicsDocumentController.h"

#include "canvas/PVDocumentWindow.h"
#include "graphics/display/PVDrawingContext.h"
#include "graphics/paint/PVColor.h"
#include "graphics/services/PVSettingsHub.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/Alert.h"
#include "platform/gui/Application.h"
#include "platform/gui/DocumentController.h"
#include "platform/gui/View.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowController.h"
#include "platform/gui/WindowMenuBar.h"
#include "platform/runtime/Localization.h"
#include "platform/system/UserDefaults.h"
#include "platform/values/Geometry.h"

#include <cmath>
#include <filesystem>

namespace {

constexpr double kSmallestWindowSide = 100;

// The design at magnification 1, its origin at the window's bottom left.
class DesignView : public platform::gui::View {
public:
  DesignView(const platform::Rect& frame, PVGraphicsDocument& document) : View(frame), document_(document) {}

  void drawRect(const platform::Rect& dirtyRect) override
  {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context)
      return;
    PVDesign& design = document_.design();
    const std::shared_ptr<PVColor>& background = design.backgroundColor();
    // A design without a background colour is drawn on white. The background goes down first and
    // the layers follow in list order, so later layers cover earlier ones.
    context->setFillColor(background ? background->nsColor() : platform::Color::white());
    context->fillRect(dirtyRect);
    const PVDrawOptions options = PVDrawingContext::currentOptions();
    for (const auto& layer : design.graphicsLayers())
      if (layer->visible())
        layer->drawMe(*context, options, dirtyRect);
  }

private:
  PVGraphicsDocument& document_;
};

class DesignWindowController : public platform::gui::WindowController {
public:
  explicit DesignWindowController(PVGraphicsDocument& document) : document_(document) {}

protected:
  std::unique_ptr<platform::gui::Window> makeWindow() override
  {
    const platform::Size size = initialWindowSize();
    auto window = std::make_unique<PVDocumentWindow>(platform::Rect(platform::Point{}, size));
    window->setContentView(new DesignView(platform::Rect(platform::Point{}, size), document_));
    // Without an application or a main menu the window simply gets no menu bar.
    if (auto* app = platform::gui::Application::shared(); app && app->mainMenu())
      platform::gui::WindowMenuBar::attach(*window, *app->mainMenu());
    window->center();
    return window;
  }

private:
  // The preference, kept to a usable size whatever was stored.
  static platform::Size initialWindowSize()
  {
    platform::Size size{968, 700};
    if (auto text = platform::UserDefaults::standardUserDefaults().stringForKey("Initial Window Size"))
      size = platform::sizeFromString(*text);
    // Each side is checked by itself, so a stored 50 by 800 becomes 968 by 800. The negated
    // comparison also catches a value that is not a number, and isfinite catches infinity.
    if (!(size.width >= kSmallestWindowSide) || !std::isfinite(size.width))
      size.width = 968;
    if (!(size.height >= kSmallestWindowSide) || !std::isfinite(size.height))
      size.height = 700;
    return size;
  }

  PVGraphicsDocument& document_;
};

void runAlert(const std::string& title, const std::string& message)
{
  platform::gui::Alert alert;
  alert.setMessageText(title);
  alert.setInformativeText(message);
  alert.runModal();
}

}  // namespace

PVGraphicsDocumentController::PVGraphicsDocumentController() : document_(std::make_unique<PVGraphicsDocument>())
{
  // The model reports its problems through this controller, which shows them in the show functions
  // at the end.
  document_->setAlerts(this);
}

PVGraphicsDocumentController::~PVGraphicsDocumentController()
{
  // The observers go first, so no window notification reaches a controller that is being taken
  // apart.
  windowObservers_.clear();
  // The application must not keep a canvas that is gone.
  setActive(false);
  // The document is destroyed after this body, so its pointer back to this controller is cleared
  // while both still exist.
  document_->setAlerts(nullptr);
}

void PVGraphicsDocumentController::registerDocumentTypes(platform::gui::DocumentController& controller)
{
  auto make = [] { return std::make_unique<PVGraphicsDocumentController>(); };
  controller.addDocumentType({kPellmarkFileType, {"pl2"}, make, true});
  controller.addDocumentType({kOlderPellmarkFileType, {"pl"}, make, false});
}

// --- File -------------------------------------------------------------------------

platform::Result<void> PVGraphicsDocumentController::readFromFile(const std::string& path, const std::string& type)
{
  // A read can fail in two ways: with a failure of its own, passed on as it is, or by seeming to
  // succeed and leaving a document marked doa, which is refused without a second message.
  platform::Result<void> read = document_->readFromFile(path, type);
  if (!read)
    return read;
  if (document_->doa())
    return platform::Failure{};  // the model's alert said why
  return {};
}

platform::Result<void> PVGraphicsDocumentController::writeToFile(const std::string& path, const std::string& type)
{
  // The older type can be read but not written, which is why saveDocument changes the type before
  // it saves.
  if (type != kPellmarkFileType)
    return platform::Failure{platform::localized("Designs are saved as Pellmark documents only.")};
  return document_->writeToFile(path);
}

// A design opened from an older file is saved beside it as the current type, and the old file
// stays. Others, and those without a file name yet, take the usual path. The completion is moved
// into exactly one of the three branches.
void PVGraphicsDocumentController::saveDocument(Completion done)
{
  if (fileType() != kOlderPellmarkFileType || fileName().empty()) {
    Document::saveDocument(std::move(done));
    return;
  }
  // Adding the digit turns the old extension into the new one: plan.pl becomes plan.pl2.
  const std::string upgraded = fileName() + "2";
  std::error_code error;
  // symlink_status looks at the link itself, so even a link that leads nowhere counts as a file of
  // that name.
  if (std::filesystem::exists(std::filesystem::symlink_status(upgraded, error))) {
    saveDocumentAs(std::move(done));  // another file of that name is never overwritten
    return;
  }
  saveToFile(upgraded, kPellmarkFileType, std::move(done));
}

void PVGraphicsDocumentController::makeWindowControllers()
{
  addWindowController(std::make_unique<DesignWindowController>(*document_));
  followMainWindow();
}

// --- The canvas ------------------------------------------------------------------------

std::shared_ptr<PVObjectSerialNumRegistry> PVGraphicsDocumentController::objectSerialNumRegistry() const
{
  return document_->objectSerialNumRegistry();
}

std::shared_ptr<PVColorwayManager> PVGraphicsDocumentController::colorwayManager() const
{
  return document_->design().colorwayManager();
}

void PVGraphicsDocumentController::performCloseDocument()
{
  if (platform::gui::Window* w = window())
    w->performClose();
}

// At magnification 1 a pixel depends on the backing scale alone: a scale of 2 gives 0.5. Before
// there is a window the shared settings supply the scale, and one that is not positive counts as
// 1.
double PVGraphicsDocumentController::oneScreenPixel() const
{
  platform::gui::Window* w = window();
  const double scale = w ? w->backingScaleFactor() : PVSettingsHub::shared().backingScaleFactor();
  return scale > 0 ? 1 / scale : 1;
}

void PVGraphicsDocumentController::followMainWindow()
{
  platform::gui::Window* w = window();
  if (!w)
    return;
  auto& center = platform::NotificationCenter::defaultCenter();
  // The observers are tied to this window, so other windows becoming main do not matter here.
  // Closing counts as resigning too; if both arrive, setActive drops the second.
  windowObservers_.push_back(center.addObserver(platform::gui::kWindowDidBecomeMainNotification, w,
                                                [this](const platform::Notification&) { setActive(true); }));
  windowObservers_.push_back(center.addObserver(platform::gui::kWindowDidResignMainNotification, w,
                                                [this](const platform::Notification&) { setActive(false); }));
  windowObservers_.push_back(center.addObserver(platform::gui::kWindowWillCloseNotification, w,
                                                [this](const platform::Notification&) { setActive(false); }));
}

void PVGraphicsDocumentController::setActive(bool active)
{
  if (active == active_)
    return;
  // Set before posting, so a notification that leads back here finds the new state.
  active_ = active;
  // Observers read the object as a PVActiveCanvas pointer. That base can lie at another address
  // than the controller itself, so the cast has to come before the type is lost.
  platform::NotificationCenter::defaultCenter().post(active ? kPVViewBecameActiveView : kPVViewResignedActiveView,
                                                     static_cast<const PVActiveCanvas*>(this));
}

// --- Alerts ---------------------------------------------------------------------------

void PVGraphicsDocumentController::showAlert(const std::string& title, const std::string& message)
{
  runAlert(title, message);
}

void PVGraphicsDocumentController::showMissingFonts(const std::string& message)
{
  runAlert(platform::localized("Missing Fonts"), message);
}

void PVGraphicsDocumentController::showReadProblems(const platform::ProblemReport& problems)
{
  std::string text;
  // One sentence to a line, in the report's order.
  for (const std::string& sentence : problems.sentences())
    text += sentence + "\n";
  runAlert(platform::localized("Some parts of the document could not be read and were replaced or left out."), text);
}

void PVGraphicsDocumentController::showSaveFailed(const std::string& reason)
{
  runAlert(platform::localized("The document could not be saved."), reason);
}
