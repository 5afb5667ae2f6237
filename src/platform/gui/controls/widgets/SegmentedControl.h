#pragma once
// A row of segments, each with a label, an image, a tool tip, a tag and its
// own enabled and selected state. How a click selects:
// - select-one: the clicked segment becomes the only selected one;
// - select-any: the clicked segment toggles, the others stay;
// - momentary: the clicked segment is selected while its action is sent,
//   and none afterwards.
// selectedSegment() is -1 when no segment is selected, except in
// select-any, where it names the segment clicked last (also when that
// click turned it off) so that the action can tell which one changed.

#include "platform/gui/controls/common/Control.h"

#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

class QToolButton;

namespace platform::gui {

class SegmentedControl : public QWidget, public Control {
public:
  enum class Tracking { SelectOne, SelectAny, Momentary };

  explicit SegmentedControl(QWidget* parent = nullptr);
  ~SegmentedControl() override;

  QWidget* widget() const override { return const_cast<SegmentedControl*>(this); }

  void setTrackingMode(Tracking mode) { mode_ = mode; }
  Tracking trackingMode() const { return mode_; }

  int segmentCount() const { return int(segments_.size()); }
  // Adds or removes segments at the end.
  void setSegmentCount(int count);

  void setLabel(const std::string& label, int segment);
  std::string label(int segment) const;
  void setImage(const QImage& image, int segment);
  void setToolTip(const std::string& toolTip, int segment);
  std::string toolTip(int segment) const;
  void setTag(int tag, int segment);
  int tagOfSegment(int segment) const;
  void setEnabled(bool enabled, int segment);
  bool isEnabled(int segment) const;
  // Select-one: selecting one deselects the others.
  void setSelected(bool selected, int segment);
  bool isSelected(int segment) const;

  int selectedSegment() const;
  void setSelectedSegment(int segment);
  // A button for a one-segment toggle: the segment's selected state.
  int state() const override { return isSelected(0) ? 1 : 0; }
  void setState(int state) override { setSelected(state > 0, 0); }
  double doubleValue() const override { return selectedSegment(); }
  void setDoubleValue(double value) override { setSelectedSegment(static_cast<int>(value)); }
  int selectedTag() const override;
  bool selectItemWithTag(int tag) override;

  using Control::setTag;
  using Control::tag;
  using QWidget::isEnabled;
  using QWidget::setEnabled;
  using QWidget::setToolTip;

private:
  struct Segment {
    QToolButton* button = nullptr;
    int tag = 0;
    bool selected = false;
  };

  void clicked(int segment);
  void showSelection();
  bool valid(int segment) const { return segment >= 0 && segment < segmentCount(); }

  Tracking mode_ = Tracking::SelectOne;
  std::vector<Segment> segments_;
  int lastClicked_ = -1;
};

}  // namespace platform::gui
