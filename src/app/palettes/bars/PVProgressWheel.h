#pragma once
// A bar's progress wheel as the indicator a tool context spins during long
// work. Harmless once the wheel is gone.

#include "model/PVBusyIndicator.h"
#include "platform/gui/controls/widgets/ProgressIndicator.h"

#include <QPointer>

class PVProgressWheel : public PVBusyIndicator {
public:
  void setWheel(platform::gui::ProgressIndicator* wheel) { wheel_ = wheel; }
  platform::gui::ProgressIndicator* wheel() const { return wheel_; }

  void startAnimation() override
  {
    if (wheel_)
      wheel_->startAnimation();
  }
  void stopAnimation() override
  {
    if (wheel_)
      wheel_->stopAnimation();
  }

private:
  QPointer<platform::gui::ProgressIndicator> wheel_;
};
