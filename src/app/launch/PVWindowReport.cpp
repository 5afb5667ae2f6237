/*
 * Turns a list of windows into one line of JSON by reading each widget tree as it stands, changing
 * nothing and keeping no state between calls. The entry point writes the screen and active window,
 * then appends one object per window. For each of these, a depth-first walk adds the reported
 * widgets to a single flat list, so nesting is lost. Small predicates decide which widgets are
 * listed, where the walk stops, and whether a sibling or parent hides part of one.
 */
#include "app/launch/PVWindowReport.h"

#include "app/launch/PVLayoutReport.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSizeGrip>
#include <QWidget>
#include <QWindow>

namespace {

using PVLayoutReport::quoted;
using PVLayoutReport::rectText;

QRect globalRect(const QWidget& widget)
{
  // Mapping the widget's own origin puts widgets with different parents into one coordinate
  // system, so their rectangles can be compared.
  return QRect(widget.mapToGlobal(QPoint()), widget.size());
}

// The window system's id of the window on the screen.
std::string idText(const QWidget* window)
{
  const QWindow* native = window ? window->windowHandle() : nullptr;
  // The missing case is the bare JSON word null, not a quoted string.
  return native ? std::to_string(native->winId()) : std::string("null");
}

// Used twice: an unnamed widget of these kinds is still reported, and the walk does not go inside
// one.
bool isControl(const QWidget& widget)
{
  return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QAbstractSlider*>(&widget) ||
         qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
         qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QLabel*>(&widget);
}

// Named by an interface file or by the program, not a toolkit's own part.
bool isReported(const QWidget& widget)
{
  const QString name = widget.objectName();
  // This comes before the control test, so a line edit with such a name is left out too.
  if (name.startsWith("qt_"))
    return false;
  return !name.isEmpty() || isControl(widget);
}

std::string textOf(const QWidget& widget)
{
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
    return button->text().toStdString();
  if (const auto* label = qobject_cast<const QLabel*>(&widget))
    return label->text().toStdString();
  // Other kinds, line edits and combo boxes among them, report an empty text.
  return {};
}

// The first shown sibling stacked above `widget` that lies over it.
const QWidget* coveringSibling(const QWidget& widget)
{
  const QWidget* parent = widget.parentWidget();
  if (!parent || !widget.isVisible())
    return nullptr;
  // Qt keeps child widgets in stacking order, topmost last, so just the siblings after this one
  // can cover it.
  bool above = false;
  for (const QObject* object : parent->children()) {
    if (object == &widget) {
      above = true;
      continue;
    }
    const auto* sibling = qobject_cast<const QWidget*>(object);
    // A size grip sits in its window's corner by design.
    if (above && sibling && !sibling->isWindow() && sibling->isVisible() && !qobject_cast<const QSizeGrip*>(sibling) &&
        !sibling->testAttribute(Qt::WA_TransparentForMouseEvents) && sibling->geometry().intersects(widget.geometry()))
      return sibling;
  }
  return nullptr;
}

// Whether a parent (below the window) shows only part of it.
bool isClipped(const QWidget& widget)
{
  const QRect own = globalRect(widget);
  // The window itself is not tested. A child 120 wide at x 0 in a 100 wide panel is clipped;
  // placed directly in the window, it is not.
  for (const QWidget* parent = widget.parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget())
    if (!globalRect(*parent).contains(own))
      return true;
  return false;
}

std::string nameOf(const QWidget& widget)
{
  return widget.objectName().isEmpty() ? widget.metaObject()->className() : widget.objectName().toStdString();
}

// The recursion shares `out`, whose being empty tells whether a comma is needed.
void collectWidgets(const QWidget& parent, std::string& out)
{
  for (const QObject* object : parent.children()) {
    const auto* widget = qobject_cast<const QWidget*>(object);
    // A dialog can be a child object of another window; it is skipped with all its contents.
    if (!widget || widget->isWindow())
      continue;
    // An unreported container is still searched, so controls inside a plain unnamed widget are
    // found.
    if (isReported(*widget)) {
      const QWidget* cover = coveringSibling(*widget);
      out += std::string(out.empty() ? "" : ", ") + "{\"name\": " + quoted(widget->objectName().toStdString()) +
             ", \"class\": " + quoted(widget->metaObject()->className()) + ", \"text\": " + quoted(textOf(*widget)) +
             ", \"rect\": " + rectText(globalRect(*widget)) + ", \"shown\": " + (widget->isVisible() ? "true" : "false") +
             ", \"clipped\": " + (widget->isVisible() && isClipped(*widget) ? "true" : "false") +
             ", \"enabled\": " + (widget->isEnabled() ? "true" : "false") +
             ", \"covered\": " + (cover ? quoted(nameOf(*cover)) : std::string("null")) + "}";
    }
    // A control's own parts (a combo box's field, a spin box's arrows) are its.
    if (!isControl(*widget))
      collectWidgets(*widget, out);
  }
}

std::string windowText(const QWidget& window)
{
  std::string widgets;
  collectWidgets(window, widgets);
  const QWindow* native = window.windowHandle();
  return "{\"id\": " + idText(&window) + ", \"title\": " + quoted(window.windowTitle().toStdString()) +
         ", \"class\": " + quoted(window.metaObject()->className()) + ", \"frame\": " +
         rectText(window.frameGeometry()) + ", \"content\": " + rectText(window.geometry()) +
         ", \"exposed\": " + (native && native->isExposed() ? "true" : "false") +
         ", \"modal\": " + (window.isModal() ? "true" : "false") + ", \"widgets\": [" + widgets + "]}";
}

}  // namespace

std::string PVWindowReport::json(const std::vector<QWidget*>& windows)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  std::string text = "{\"available\": " + rectText(screen ? screen->availableGeometry() : QRect()) +
                     ", \"active\": " + idText(QApplication::activeWindow()) + ", \"windows\": [";
  // Pointers must not be null; an empty list gives an empty array.
  for (std::size_t i = 0; i < windows.size(); ++i)
    text += (i ? ", " : "") + windowText(*windows[i]);
  return text + "]}";
}
