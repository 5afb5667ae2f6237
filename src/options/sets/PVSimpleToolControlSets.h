#pragma once
// The panels of the tools that draw no shapes: one fixed list each, a
// title and at most a few label texts. The transform, shear and measuring
// panels keep their readouts up to date from every tool's measurements,
// shown or not.

#include "options/sets/PVTitledControlSet.h"

class PVSimpleToolControlSet : public PVTitledControlSet {
protected:
  PVSimpleToolControlSet(std::string title, ViewList views);
};

// Move/scale/rotate (tool type 8).
class PVCombinedTransformToolControlSet : public PVSimpleToolControlSet {
public:
  PVCombinedTransformToolControlSet();
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;

protected:
  void setLabelTexts() override;

private:
  platform::ObserverToken measuredAngle_;
};

// Shear (22).
class PVShearToolControlSet : public PVSimpleToolControlSet {
public:
  PVShearToolControlSet();

private:
  platform::ObserverToken measuredAngle_;
};

// Measure angle (17).
class PVMeasureAngleToolControlSet : public PVSimpleToolControlSet {
public:
  PVMeasureAngleToolControlSet();

private:
  platform::ObserverToken measuredAngle_;
};

// Measure distance (16).
class PVMeasureDistanceToolControlSet : public PVSimpleToolControlSet {
public:
  PVMeasureDistanceToolControlSet();

private:
  platform::ObserverToken measuredDistance_;
};

// Box zoom (3).
class PVBoxZoomToolControlSet : public PVSimpleToolControlSet {
public:
  PVBoxZoomToolControlSet();
};

// Scroll (1).
class PVDragScrollToolControlSet : public PVSimpleToolControlSet {
public:
  PVDragScrollToolControlSet();
};

// Eyedropper (15). It shows neither the effects nor the stroke row, but
// presets them to every row reading the context: the eyedropper copies
// those attributes, and the next panel that lists them without saying
// otherwise shows them whole.
class PVEyedropperToolControlSet : public PVSimpleToolControlSet {
public:
  PVEyedropperToolControlSet();
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
};

// Gradient editing (34): the edited gradient's stops, type and angle.
class PVGradientToolControlSet : public PVSimpleToolControlSet {
public:
  PVGradientToolControlSet();
};

// Pick/move (10): the attributes inspector, which edits the selection.
class PVPickMoveToolControlSet : public PVSimpleToolControlSet {
public:
  PVPickMoveToolControlSet();
};

// Duplicate (6).
class PVCopyToolControlSet : public PVSimpleToolControlSet {
public:
  PVCopyToolControlSet();
};

// Net pick (7).
class PVNetPickToolControlSet : public PVSimpleToolControlSet {
public:
  PVNetPickToolControlSet();
};
