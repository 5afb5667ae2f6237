#include "platform/gui/documents/WindowController.h"

#include "platform/gui/documents/Document.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/windows/Application.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/gui/windows/View.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace platform::gui {

namespace {

// How far each new document window lies right of and below the one before
// it, as the platform's windows cascade: about a title bar's height.
constexpr double kCascadeStep = 24;

// The document window a new one cascades from: the main one, else the
// last one made that shows.
const Window* documentWindowToCascadeFrom(const Window& newWindow)
{
  const Application* app = Application::shared();
  if (!app)
    return nullptr;
  // Only a document's own window: the window that carries the menus while
  // no document is open is of the same kind, and a first document window
  // cascading from it went to the screen's corner, under the palettes.
  auto counts = [&](const Window* w) {
    return w && w != &newWindow && w->kind() == WindowKind::Document && w->windowController() && w->isVisible();
  };
  if (counts(app->mainWindow()))
    return app->mainWindow();
  const std::vector<Window*>& windows = app->windows();
  const auto last = std::find_if(windows.rbegin(), windows.rend(), counts);
  return last == windows.rend() ? nullptr : *last;
}

// How far a first document window keeps from a palette it moves clear of.
constexpr double kPaletteGap = 8;

// A first document window put where a palette already floats moves right,
// past the palettes it would lie under, as long as it stays on the screen:
// the tool options palette sits at the screen's top-left corner, over the
// window's title and menu bar, and the window's menus would be out of
// reach under it.
void moveClearOfPalettes(Window& window)
{
  const Application* app = Application::shared();
  const auto screen = DisplayScreen::mainScreen();
  if (!app || !screen)
    return;
  const Rect visible = screen->visibleFrame();
  Rect frame = window.frame();
  bool moved = false;
  // Each step passes one palette; one further right may then lie in the way.
  for (std::size_t step = 0; step < app->windows().size(); ++step) {
    double left = frame.minX();
    for (const Window* w : app->windows())
      if (w != &window && w->kind() == WindowKind::UtilityPanel && w->isVisible() && intersectsRect(w->frame(), frame))
        left = std::max(left, w->frame().maxX() + kPaletteGap);
    if (left == frame.minX())
      break;
    if (left + frame.width() > visible.maxX())
      return;  // no room: it stays where it was put
    frame.origin.x = left;
    moved = true;
  }
  if (moved)
    window.setFrameTopLeftPoint({frame.minX(), frame.maxY()});
}

}  // namespace

WindowController::WindowController() = default;

WindowController::~WindowController()
{
  if (window_) {
    window_->setDelegate(nullptr);
    window_->setWindowController(nullptr);
    window_->setDocument(nullptr, nullptr);
  }
}

void WindowController::setDocument(Document* document)
{
  document_ = document;
  if (window_)
    synchronizeWithDocument();
}

Window* WindowController::window()
{
  if (!window_) {
    window_ = makeWindow();
    if (!window_)
      return nullptr;
    window_->setDelegate(this);
    window_->setWindowController(this);
    // Before the controller sets it up: a frame it restores wins.
    const bool first = window_->kind() == WindowKind::Document && !documentWindowToCascadeFrom(*window_);
    cascade(*window_);
    const Rect placed = window_->frame();
    windowDidLoad();
    // After it, which may size the window keeping its top-left corner; a
    // window it put elsewhere (a restored frame) stays there.
    const Rect loaded = window_->frame();
    if (first && loaded.minX() == placed.minX() && loaded.maxY() == placed.maxY())
      moveClearOfPalettes(*window_);
    synchronizeWithDocument();
  }
  return window_.get();
}

std::unique_ptr<Window> WindowController::makeWindow()
{
  const std::string name = windowInterfaceName();
  if (name.empty()) {
    auto plain = std::make_unique<Window>(Rect(0, 0, 600, 450), WindowKind::Document);
    plain->center();
    return plain;
  }
  if (!document_ || !InterfaceLoader::loadInterface(name, *document_))
    return nullptr;
  View* content = nullptr;
  for (const auto& object : document_->topLevelObjects()) {
    if ((content = dynamic_cast<View*>(object.get())))
      break;
  }
  if (!content)
    return nullptr;
  document_->releaseTopLevelObject(content);  // the window owns it now
  auto w = std::make_unique<Window>(Rect(Point{0, 0}, content->frame().size), WindowKind::Document);
  content->setFrameOrigin(Point{0, 0});
  w->setContentView(content);
  w->center();
  return w;
}

void WindowController::cascade(Window& window) const
{
  const Window* previous = window.kind() == WindowKind::Document ? documentWindowToCascadeFrom(window) : nullptr;
  if (!previous)
    return;  // the first window stays where it was put
  const Rect p = previous->frame();
  const Rect f = window.frame();
  Point topLeft{p.minX() + kCascadeStep, p.maxY() - kCascadeStep};
  // A window that would reach past the screen's right or bottom edge starts
  // the cascade again at its top-left corner.
  if (const auto screen = DisplayScreen::mainScreen()) {
    const Rect v = screen->visibleFrame();
    if (topLeft.x + f.width() > v.maxX() || topLeft.y - f.height() < v.minY())
      topLeft = {v.minX(), v.maxY()};
  }
  window.setFrameTopLeftPoint(topLeft);
}

void WindowController::showWindow()
{
  if (Window* w = window())
    w->makeKeyAndOrderFront();
}

void WindowController::closeWindow()
{
  if (window_ && window_->isVisible())
    window_->close();
}

void WindowController::synchronizeWithDocument()
{
  if (!window_)
    return;
  if (!document_) {
    window_->setDocument(nullptr, nullptr);
    return;
  }
  window_->setDocument(document_, &document_->undoManager());
  window_->setTitle(windowTitleForDocumentDisplayName(document_->displayName()));
  window_->setDocumentEdited(document_->isDocumentEdited());
}

Responder* WindowController::nextResponder() const
{
  if (document_)
    return document_;
  return Responder::nextResponder();
}

bool WindowController::windowShouldClose(Window& closing)
{
  if (!document_)
    return true;
  // The document may ask first (a sheet); it closes its windows itself
  // when the answer allows, and never from inside the window's own close,
  // which the window would return to after it was gone.
  Document* document = document_;
  QPointer<QWidget> surface = closing.surface();
  document->canClose([document, surface](bool mayClose) {
    if (mayClose && surface)
      QTimer::singleShot(0, surface.data(), [document] { document->close(); });
  });
  return false;
}

}  // namespace platform::gui
