#pragma once
// A row of one segmented control that edits one option: a toggle (one
// segment, selected while the option is on) or a two-way choice (two
// segments, one selected). Subclasses say how the option is read and
// written; the control is disabled without a context (and while the
// option does not apply, for rows that depend on another), and a click
// writes the option.

#include "options/framework/PVToolControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

#include <any>
#include <string>
#include <vector>

class PVSegmentedOptionControlsView : public PVToolControlsView {
public:
  enum class Kind { Toggle, TwoWay };

  platform::gui::SegmentedControl* segmentedControl() const { return segmentedControl_; }

  void validate() override;
  void handleSegmentedControl(platform::gui::ActionSender* sender);

  // The label of a segment, as the sets choose it per panel.
  void setSegmentLabel(const std::string& label, int segment);
  void setControlToolTip(const std::string& toolTip);

  const OutletTable& outletTable() const override { return outlets_; }
  const platform::gui::ActionTable& actionTable() const override { return actions_; }
  void awakeFromInterface() override;

protected:
  PVSegmentedOptionControlsView(const std::string& className, const std::string& outletName,
                                const std::string& actionName, Kind kind, std::vector<std::string> labels);

  // The segment that shows the option (a toggle: 1 on, 0 off).
  virtual int segmentFor(const PVToolContext& context) const = 0;
  // Writes the option a click chose (a toggle: 1 on, 0 off).
  virtual void write(PVToolContext& context, int segment) = 0;
  // Whether the option applies now; while it does not the control is
  // disabled and keeps its selection.
  virtual bool applies(const PVToolContext&) const { return true; }
  // What a row does while its option does not apply, or without a context
  // (besides disabling).
  virtual void whileNotApplying() {}
  // After every click with a context, whatever it chose.
  virtual void clicked() {}

  // The tool info's entry as a whole number (any numeric kind), 0 when
  // absent; and writing one, which needs an installed tool info.
  std::int64_t entry(const char* key) const;
  void setEntry(const char* key, std::any value);

private:
  Kind kind_;
  std::vector<std::string> labels_;
  QPointer<platform::gui::SegmentedControl> segmentedControl_;
  OutletTable outlets_;
  platform::gui::ActionTable actions_;
};
