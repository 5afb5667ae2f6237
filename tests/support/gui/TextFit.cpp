/*
 * Measures whether controls show their text and themselves in full, reporting each problem as a
 * readable string. clippedText compares the width a widget's text needs in its own font with the
 * room its type leaves for it. controlsNotShownWhole applies that to a view's direct children
 * after checking that they lie within the view and the window and do not overlap.
 */
#include "support/gui/TextFit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace pellmark::testing {

// An empty answer means that the text fits, or that there is none to measure: the widget is of
// another type, shows no text, or is measured through its parent.
std::string clippedText(const QWidget& w)
{
  const QFontMetrics metrics = w.fontMetrics();
  // A segment of a segmented control has no name of its own: its control's
  // names it.
  const std::string name = !w.objectName().isEmpty() || !w.parentWidget()
                               ? w.objectName().toStdString()
                               : w.parentWidget()->objectName().toStdString() + "'s segment";
  // Needing exactly the room there is counts as fitting; 52 px in a room of 50 is reported.
  const auto describe = [&](const QString& text, int needed, int room) {
    return needed <= room ? std::string()
                          : name + " \"" + text.toStdString() + "\" needs " + std::to_string(needed) + " px, has " +
                                std::to_string(room);
  };
  if (const auto* label = qobject_cast<const QLabel*>(&w)) {
    // Wrapped or rich text cannot be measured as the width of one plain line.
    if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
      return {};
    // Qt uses a negative indent for "choose one", which must not add room: 100 px with a margin of
    // 2 and an indent of -1 leaves 96.
    const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
    return describe(label->text(), metrics.horizontalAdvance(label->text()), room);
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
    QString shown = button->text();
    if (shown.isEmpty())
      return {};
    // Doubled ampersands stand for a literal one, so they are removed from a copy first and any &
    // left over is a mnemonic: "Cut && Paste" passes this check, "Cut & Paste" is reported.
    if (QString(shown).remove(QLatin1String("&&")).contains(QLatin1Char('&')))
      return name + " \"" + shown.toStdString() + "\" shows an & as a mnemonic";
    // Measured as drawn, with one & for each pair.
    shown.replace(QLatin1String("&&"), QLatin1String("&"));
    int needed = metrics.horizontalAdvance(shown) + 6;
    const auto* tool = qobject_cast<const QToolButton*>(button);
    // A disclosure button's arrow takes the place of an icon.
    const bool pictured = !button->icon().isNull() || (tool && tool->arrowType() != Qt::NoArrow);
    // Buttons other than tool buttons are measured as text beside the icon. A tool button may
    // leave the choice to the style, which is then asked, since the layout decides whether the
    // icon takes width from the text.
    Qt::ToolButtonStyle layout = tool ? tool->toolButtonStyle() : Qt::ToolButtonTextBesideIcon;
    if (layout == Qt::ToolButtonFollowStyle)
      layout = static_cast<Qt::ToolButtonStyle>(w.style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, &w));
    // A tool button that shows its picture alone leaves its text unshown.
    if (pictured && layout == Qt::ToolButtonIconOnly)
      return {};
    // Text 40 px wide beside a 16 px icon needs 40 + 6 + 16 + 4 = 66. In other layouts the icon
    // adds no width.
    if (pictured && layout == Qt::ToolButtonTextBesideIcon)
      needed += button->iconSize().width() + 4;
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
      needed += w.style()->pixelMetric(QStyle::PM_IndicatorWidth) + w.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    return describe(shown, needed, button->width());
  }
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&w)) {
    // A stepper shows its arrows alone; a spin box that shows its number
    // shows all of it.
    const QLineEdit* edit = spin->findChild<QLineEdit*>();
    // isVisibleTo asks about the field relative to the spin box, so a window not yet shown does
    // not make the field count as hidden.
    if (!edit || !edit->isVisibleTo(spin) || spin->text().isEmpty())
      return {};
    return describe(spin->text(), metrics.horizontalAdvance(spin->text()), edit->width() - 2);
  }
  if (const auto* field = qobject_cast<const QLineEdit*>(&w)) {
    // The fields of spin boxes and pop-ups are measured with their control.
    if (field->text().isEmpty() || field->echoMode() != QLineEdit::Normal ||
        qobject_cast<const QAbstractSpinBox*>(w.parentWidget()) || qobject_cast<const QComboBox*>(w.parentWidget()))
      return {};
    QStyleOptionFrame option;
    option.initFrom(field);
    // initFrom fills in the general widget state but not the frame width, which the style needs to
    // work out the contents rectangle.
    option.lineWidth = field->hasFrame() ? w.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QMargins margins = field->textMargins();
    // A field keeps two pixels either side of its text.
    const int room = w.style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width() - margins.left() -
                     margins.right() - 4;
    return describe(field->text(), metrics.horizontalAdvance(field->text()), room);
  }
  if (const auto* combo = qobject_cast<const QComboBox*>(&w)) {
    if (combo->currentText().isEmpty())
      return {};
    // The style places the edit field according to these options, so they must match the combo box
    // before the rectangle is asked for.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QRect field = w.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int needed = metrics.horizontalAdvance(combo->currentText());
    // The current item's icon shares the field with the text.
    if (!combo->itemIcon(combo->currentIndex()).isNull())
      needed += combo->iconSize().width() + 4;
    return describe(combo->currentText(), needed, field.width());
  }
  return {};
}

// `window` must be an ancestor of `view`, as mapTo requires. Controls nested deeper than the
// view's direct children are not looked at.
std::vector<std::string> controlsNotShownWhole(const QWidget& view, const QWidget& window)
{
  std::vector<std::string> problems;
  const QRect inWindow = window.rect();
  const QRect viewArea(view.mapTo(&window, QPoint(0, 0)), view.size());
  const QList<QWidget*> controls = view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (const QWidget* control : controls) {
    const std::string name = control->objectName().toStdString();
    const QRect at(control->mapTo(&window, QPoint(0, 0)), control->size());
    // Both rectangles are in window coordinates, so a control cut off by either the view or the
    // window is found. It is reported once and its own overlap and text checks are skipped.
    if (!control->isVisible() || at.isEmpty() || !inWindow.contains(at) || !viewArea.contains(at)) {
      problems.push_back(name + " cannot be seen whole");
      continue;
    }
    // Siblings share their parent's coordinates, so their geometries compare directly. Two
    // controls that overlap and are both seen whole are reported twice, once from either side.
    for (const QWidget* other : controls)
      if (other != control && other->isVisible() && other->geometry().intersects(control->geometry()))
        problems.push_back(name + " lies over " + other->objectName().toStdString());
    // An overlapping control still has its text measured, so one control can add several problems.
    if (std::string cut = clippedText(*control); !cut.empty())
      problems.push_back(cut);
  }
  return problems;
}

}  // namespace pellmark::testing
