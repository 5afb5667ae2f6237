/*
 * Builds the JSON line by joining strings, without a JSON library, so each helper answers a
 * complete value or a run of members that fits where it is inserted. json() picks the windows,
 * windowText() describes one of them, and the helpers below it walk that window's widgets, docked
 * bars and design. Widget places go through mapToGlobal(), while graphics are first converted from
 * the canvas's coordinates to the window's. The report is read from live widgets and changes none
 * of them.
 */
#include "app/launch/PVLayoutReport.h"

#include "canvas/engine/PVToolEngine.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVDockingHost.h"
#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVToolContext.h"
#include "graphics/kinds/PVGraphic.h"
#include "platform/gui/windows/Application.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/UndoManager.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <sstream>

namespace {

using PVLayoutReport::quoted;
using PVLayoutReport::rectText;

// The part of a widget that shows, in global coordinates.
QRect shownRect(const QWidget& widget)
{
  // The bounding box of what is uncovered: a part hidden in the middle of the widget still counts
  // as shown. With nothing uncovered, the size is 0 by 0.
  const QRect local = widget.visibleRegion().boundingRect();
  return QRect(widget.mapToGlobal(local.topLeft()), local.size());
}

QRect globalRect(const QWidget& widget)
{
  return QRect(widget.mapToGlobal(QPoint()), widget.size());
}

// The shown widgets inside `widget` that hold no shown widget themselves:
// its buttons, fields and labels.
void collectControls(const QWidget& widget, std::vector<QRect>& out)
{
  // Depth first, with the size of `out` telling whether a child added anything. A box with two
  // shown buttons adds two rectangles and none for itself; a box whose children are all hidden
  // adds its own. A hidden child is skipped with everything inside it.
  for (const QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isVisible())
      continue;
    const auto before = out.size();
    collectControls(*child, out);
    if (out.size() == before)
      out.push_back(globalRect(*child));
  }
}

std::string barsText(const platform::gui::Window& window)
{
  std::string text = "[";
  for (PVDockableBar* bar : dockableToolBars()) {
    // A docked bar's content view lives in the host window's widgets, so the window is found from
    // that view and not from the bar's own window.
    const platform::gui::View* content = bar->barWindow().contentView();
    if (!bar->isDocked() || !content || platform::gui::Window::forWidget(content) != &window)
      continue;
    std::vector<QRect> controls;
    collectControls(*content, controls);
    std::string controlsText;
    for (const QRect& r : controls)
      controlsText += (controlsText.empty() ? "" : ", ") + rectText(r);
    if (text.size() > 1)
      text += ", ";
    text += "{\"name\": " + quoted(bar->barWindow().frameAutosaveName()) + ", \"rect\": " +
            rectText(globalRect(*content)) + ", \"controls\": [" + controlsText + "]}";
  }
  return text + "]";
}

// Where the design's top-level graphics lie on the screen, front layer last.
std::string graphicsText(const PVGraphicView& canvas, const platform::gui::Window& window)
{
  const PVDesign* design = canvas.currentDesign();
  if (!design)
    return "[]";
  std::string text;
  for (const auto& layer : design->graphicsLayers()) {
    for (const auto& graphic : layer->graphics()) {
      const platform::Rect r = canvas.convertRectToView(graphic->bbox(), nullptr);
      const QPoint topLeft = window.surface()->mapToGlobal(
          QPoint(int(std::floor(r.minX())), int(std::floor(window.contentHeight() - r.maxY()))));
      text += (text.empty() ? "" : ", ") +
              rectText(QRect(topLeft, QSize(int(std::ceil(r.width())), int(std::ceil(r.height())))));
    }
  }
  return "[" + text + "]";
}

// Which of those graphics are selected, by their place in that list.
std::string selectedText(const PVGraphicView& canvas)
{
  const PVDesign* design = canvas.currentDesign();
  if (!design)
    return "[]";
  std::string text;
  int index = 0;
  // Must walk layers and graphics in the same order as graphicsText(), and count unselected
  // graphics too, or the indices would point at other rectangles. The count runs on across layers:
  // after a first layer of two graphics, the first graphic of the second layer is 2.
  for (const auto& layer : design->graphicsLayers())
    for (const auto& graphic : layer->graphics()) {
      if (graphic->isSelected())
        text += (text.empty() ? "" : ", ") + std::to_string(index);
      ++index;
    }
  return "[" + text + "]";
}

// What a user meets on the canvas next: the step Undo takes back and the
// bottom stripe's Constrain and Add Select switches.
std::string canvasStateText(const PVGraphicView& canvas)
{
  const platform::UndoManager* undo = canvas.undoManager();
  const auto* engine = dynamic_cast<const PVToolEngine*>(canvas.toolEngine());
  const PVToolContext* context = canvas.toolContext();
  const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
  // Starts with a comma because windowText() inserts these members after "graphics"; without a
  // canvas they are absent, not null. A missing engine or context, or an engine of another class,
  // reads as false.
  return ", \"selected\": " + selectedText(canvas) +
         ", \"undo\": " + (undo && undo->canUndo() ? quoted(undo->undoActionName()) : std::string("null")) +
         ", \"constrain\": " + flag(engine && engine->constrainDrag()) +
         ", \"addSelect\": " + flag(context && context->addSelectMode());
}

bool isBarWindow(const platform::gui::Window& window)
{
  for (PVDockableBar* bar : dockableToolBars())
    if (&bar->barWindow() == &window)
      return true;
  return false;
}

std::string windowText(const platform::gui::Window& window)
{
  const QWidget& surface = *window.surface();
  const QMenuBar* menuBar = surface.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  const PVGraphicView* canvas = nullptr;
  // Stops at the first shown canvas, at whatever depth it lies; the menu bar above is looked for
  // among the surface's direct children only.
  for (const QWidget* w : surface.findChildren<QWidget*>())
    if ((canvas = dynamic_cast<const PVGraphicView*>(w)) && canvas->isVisible())
      break;
  // The scale is the canvas's frame width over its bounds width: a frame 800 wide showing 400
  // drawing units gives 2.000000.
  return "{\"title\": " + quoted(window.title()) + ", \"bar\": " + (isBarWindow(window) ? "true" : "false") +
         ", \"frame\": " + rectText(surface.frameGeometry()) +
         ", \"content\": " + rectText(surface.geometry()) +
         ", \"menubar\": " + (menuBar && menuBar->isVisible() ? rectText(globalRect(*menuBar)) : "null") +
         ", \"canvas\": " + (canvas && canvas->isVisible() ? rectText(shownRect(*canvas)) : "null") +
         ", \"scale\": " + (canvas ? std::to_string(canvas->frame().width() / canvas->bounds().width()) : "null") +
         ", \"key\": " + (window.isKeyWindow() ? "true" : "false") +
         ", \"graphics\": " + (canvas ? graphicsText(*canvas, window) : std::string("[]")) +
         (canvas ? canvasStateText(*canvas) : std::string()) +
         ", \"bars\": " + barsText(window) + "}";
}

}  // namespace

std::string PVLayoutReport::quoted(const std::string& text)
{
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    // Control characters are dropped, not escaped, so a line break in a title cannot split the
    // report. The cast matters where char is signed: the bytes of non-ASCII UTF-8 letters would be
    // negative there and be lost.
    if (static_cast<unsigned char>(c) >= 0x20)
      out += c;
  }
  return out + "\"";
}

std::string PVLayoutReport::rectText(const QRect& r)
{
  std::ostringstream out;
  out << '[' << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ']';
  return out.str();
}

std::string PVLayoutReport::json(const platform::gui::Application& app)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the empty rectangle is written as [0, 0, 0, 0], so "available" is always a
  // rectangle.
  std::string text = "{\"available\": " + rectText(screen ? screen->availableGeometry() : QRect()) + ", \"windows\": [";
  bool first = true;
  for (const platform::gui::Window* window : app.windows()) {
    // A window whose surface sits inside another widget is no window of its own on the screen, so
    // it gets no entry here. `first` changes only after this test, which keeps the commas right
    // when leading windows are skipped.
    if (!window->surface() || !window->isVisible() || window->surface()->parentWidget())
      continue;
    text += (first ? "" : ", ") + windowText(*window);
    first = false;
  }
  return text + "]}";
}
