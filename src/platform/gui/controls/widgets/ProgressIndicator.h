#pragma once
// A progress bar. Determinate, it shows how far a value has come between a
// minimum and a maximum, and a change repaints it on the screen at once,
// because long work runs on the main thread while it shows; to keep that
// cheap, only a change that moves the bar's end by a device pixel repaints.
// Indeterminate, it is a busy bar whose stripes move only while the run loop
// runs (between startAnimation and stopAnimation).

#include "platform/gui/windows/View.h"
#include "platform/runtime/RunLoop.h"

namespace platform::gui {

class ProgressIndicator : public View {
public:
  explicit ProgressIndicator(const Rect& frame = Rect(), QWidget* parent = nullptr);
  ~ProgressIndicator() override;

  double minValue() const { return min_; }
  double maxValue() const { return max_; }
  void setMinValue(double value);
  void setMaxValue(double value);
  double doubleValue() const { return value_; }
  // Kept between the minimum and the maximum.
  void setDoubleValue(double value);
  void incrementBy(double delta) { setDoubleValue(value_ + delta); }

  bool isIndeterminate() const { return indeterminate_; }
  void setIndeterminate(bool flag);
  void startAnimation();
  void stopAnimation();
  bool isAnimating() const { return static_cast<bool>(timer_); }

  // How many device pixels of the bar are filled.
  int filledDevicePixels() const;

  void drawRect(const Rect& dirtyRect) override;

private:
  void showChange();
  void advanceStripes();

  double min_ = 0;
  double max_ = 100;
  double value_ = 0;
  bool indeterminate_ = false;
  int shownPixels_ = 0;
  double stripePhase_ = 0;
  PerformId timer_;
};

}  // namespace platform::gui
