/*
 * Runs a row of checkable tool buttons as one control, with the selection kept in segments_ rather
 * than in the buttons. Clicks arrive in clicked(), which applies the tracking mode to the selected
 * flags, pushes them to the buttons through showSelection() and then reports with userChanged().
 * Calls from code change the same flags but send no report. Methods taking a segment number check
 * it first, so an index outside the row changes nothing and reads back as a neutral value.
 */
#include "platform/gui/controls/widgets/SegmentedControl.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <cmath>

namespace platform::gui {

namespace {

// A segment keeps a picture of itself as the style last drew it and copies
// that while nothing the style draws from has changed. A window that
// changes size has Qt repaint every widget in it (a panel following its
// rows does at each row shown or hidden), and laying out and drawing a
// segment's label costs many times what copying its pixels does.
class SegmentButton final : public QToolButton {
public:
  using QToolButton::QToolButton;

protected:
  // Draws from the cached picture when it still matches, and otherwise has the style draw a new
  // one first. The option is filled in afresh at each paint, so a changed label, state or palette
  // is noticed here without any setter having to drop the picture.
  void paintEvent(QPaintEvent* event) override
  {
    const qreal ratio = devicePixelRatio();
    // At a fractional scale a picture would not fall on the same device
    // pixels as drawing in place.
    if (ratio != std::floor(ratio)) {
      QToolButton::paintEvent(event);
      return;
    }
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (picture_.isNull() || !drawnFrom(option, ratio)) {
      // The picture is sized in device pixels: a 100 by 24 segment at ratio 2 gets 200 by 48.
      // Setting the ratio on it makes the painter, and the copy below, work in widget units again.
      picture_ = QPixmap(option.rect.size() * static_cast<int>(ratio));
      picture_.setDevicePixelRatio(ratio);
      // A new pixmap's contents are undefined, so it is cleared before the style draws on it;
      // parts the style leaves alone stay see-through.
      picture_.fill(Qt::transparent);
      QPainter painter(&picture_);
      style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
      painter.end();
      // Recorded after drawing, as the state that drawnFrom() compares with at the next paint.
      drawnFrom_ = option;
      drawnStyle_ = style();
    }
    QPainter(this).drawPixmap(0, 0, picture_);
  }

private:
  // Whether the picture shows what `option` asks for.
  bool drawnFrom(const QStyleOptionToolButton& option, qreal ratio) const
  {
    const QStyleOptionToolButton& was = drawnFrom_;
    // The size is compared but not the position within the option's rectangle. The icon is
    // compared by its cache key, which changes when another icon is set.
    return picture_.devicePixelRatio() == ratio && drawnStyle_ == style() && was.rect.size() == option.rect.size() &&
           was.state == option.state && was.direction == option.direction &&
           was.palette == option.palette &&
           was.font == option.font && was.text == option.text && was.icon.cacheKey() == option.icon.cacheKey() &&
           was.iconSize == option.iconSize && was.toolButtonStyle == option.toolButtonStyle &&
           was.arrowType == option.arrowType && was.features == option.features &&
           was.subControls == option.subControls && was.activeSubControls == option.activeSubControls &&
           was.pos == option.pos;
  }

  QPixmap picture_;
  QStyleOptionToolButton drawnFrom_;
  const QStyle* drawnStyle_ = nullptr;
};

}  // namespace

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent)
{
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
}

SegmentedControl::~SegmentedControl() = default;

// Segments are added and removed at the end, so those that remain keep their index, label, tag and
// selection. A negative count is treated as zero.
void SegmentedControl::setSegmentCount(int count)
{
  count = std::max(0, count);
  while (segmentCount() > count) {
    // Deleting the button also takes it out of the layout and ends its click connection.
    delete segments_.back().button;
    segments_.pop_back();
  }
  while (segmentCount() < count) {
    const int index = segmentCount();
    auto* button = new SegmentButton(this);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout()->addWidget(button);
    // The index can be captured by value because a segment's place in the row stays the same for
    // as long as its button exists.
    QObject::connect(button, &QToolButton::clicked, this, [this, index] { clicked(index); });
    segments_.push_back({button, 0, false});
  }
  // A last click on a segment that is now gone must not be reported by selectedSegment().
  if (!valid(lastClicked_))
    lastClicked_ = -1;
}

// A button takes "&" as the mark of a mnemonic letter; a label shows it as
// written ("Equal W & H").
void SegmentedControl::setLabel(const std::string& label, int segment)
{
  if (valid(segment))
    segments_[segment].button->setText(QString::fromStdString(label).replace(QLatin1Char('&'), QLatin1String("&&")));
}

// Turns the doubled ampersands of setLabel() back into single ones: "W & H" is stored as "W && H"
// and returned as "W & H".
std::string SegmentedControl::label(int segment) const
{
  return valid(segment) ? segments_[segment].button->text().replace(QLatin1String("&&"), QLatin1String("&")).toStdString()
                        : std::string();
}

void SegmentedControl::setImage(const QImage& image, int segment)
{
  if (valid(segment))
    segments_[segment].button->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

void SegmentedControl::setToolTip(const std::string& toolTip, int segment)
{
  if (valid(segment))
    segments_[segment].button->setToolTip(QString::fromStdString(toolTip));
}

std::string SegmentedControl::toolTip(int segment) const
{
  return valid(segment) ? segments_[segment].button->toolTip().toStdString() : std::string();
}

void SegmentedControl::setTag(int tag, int segment)
{
  if (valid(segment))
    segments_[segment].tag = tag;
}

int SegmentedControl::tagOfSegment(int segment) const
{
  return valid(segment) ? segments_[segment].tag : -1;
}

void SegmentedControl::setEnabled(bool enabled, int segment)
{
  if (valid(segment))
    segments_[segment].button->setEnabled(enabled);
}

bool SegmentedControl::isEnabled(int segment) const
{
  return valid(segment) && segments_[segment].button->isEnabled();
}

// Deselecting touches this segment alone, so in select-one the row can end up with none selected.
void SegmentedControl::setSelected(bool selected, int segment)
{
  if (!valid(segment))
    return;
  if (selected && mode_ != Tracking::SelectAny)
    for (Segment& s : segments_)
      s.selected = false;
  segments_[segment].selected = selected;
  showSelection();
}

bool SegmentedControl::isSelected(int segment) const
{
  return valid(segment) && segments_[segment].selected;
}

// Outside select-any, or before a first click there, the lowest selected index is the answer.
int SegmentedControl::selectedSegment() const
{
  if (mode_ == Tracking::SelectAny && valid(lastClicked_))
    return lastClicked_;
  for (int i = 0; i < segmentCount(); ++i)
    if (segments_[i].selected)
      return i;
  return -1;
}

// An index outside the row, such as -1, clears the whole selection. A valid one goes through
// setSelected(), so in select-any it adds to what is already selected.
void SegmentedControl::setSelectedSegment(int segment)
{
  if (!valid(segment)) {
    for (Segment& s : segments_)
      s.selected = false;
    showSelection();
    return;
  }
  setSelected(true, segment);
}

int SegmentedControl::selectedTag() const
{
  const int segment = selectedSegment();
  return valid(segment) ? segments_[segment].tag : -1;
}

// If several segments share a tag, the first one is selected. When none has it, the selection
// stays as it was.
bool SegmentedControl::selectItemWithTag(int tag)
{
  for (int i = 0; i < segmentCount(); ++i)
    if (segments_[i].tag == tag) {
      setSelected(true, i);
      return true;
    }
  return false;
}

void SegmentedControl::clicked(int segment)
{
  if (!valid(segment))
    return;
  lastClicked_ = segment;
  switch (mode_) {
  case Tracking::SelectOne:
  case Tracking::Momentary:
    for (Segment& s : segments_)
      s.selected = false;
    segments_[segment].selected = true;
    break;
  case Tracking::SelectAny:
    segments_[segment].selected = !segments_[segment].selected;
    break;
  }
  // The buttons are updated before the report, so the action sees the new selection both in the
  // flags and on the screen. A momentary segment is let go after the action returns.
  showSelection();
  userChanged();
  if (mode_ == Tracking::Momentary) {
    segments_[segment].selected = false;
    showSelection();
  }
}

// A checkable button flips its own check mark when clicked. Writing the flags back restores it
// where the mode disagrees, as when the selected segment of a select-one row is clicked again.
// setChecked() does not emit clicked, so this cannot lead back into clicked().
void SegmentedControl::showSelection()
{
  for (Segment& s : segments_)
    s.button->setChecked(s.selected);
}

}  // namespace platform::gui
