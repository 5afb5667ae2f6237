#pragma once
// A tool's option panel: a list of rows (controls views) stacked into a
// container from its bottom up, the first row lowest, and the dictionary of
// options the tool reads. One instance per class lives for the process;
// the tool control palette attaches one set at a time and calls, in this
// order: on a tool switch deactivateColorWells, endToolSetWithNextToolType
// (old set) and beginToolSet (new set); at every layout setToolContext
// (nullptr) and detachFromSuperview on the set shown so far, then
// setToolContext and attachToSuperview on the current one, then
// installToolInfo, and validate while the palette is visible. A set picks
// its list at every attach, so every row must survive being taken off and
// put back.

#include "model/PVToolInfo.h"
#include "platform/values/Geometry.h"

#include <QPointer>

#include <cstdint>
#include <vector>

class PVToolContext;
class PVToolControlsView;

namespace platform::gui {
class View;
}

class PVToolControlSet {
public:
  using ViewList = std::vector<PVToolControlsView*>;

  PVToolControlSet();
  virtual ~PVToolControlSet();
  PVToolControlSet(const PVToolControlSet&) = delete;
  PVToolControlSet& operator=(const PVToolControlSet&) = delete;

  // The one instance of T.
  template <class T>
  static T& sharedControlSet()
  {
    static T* instance = new T;  // lives as long as the process
    return *instance;
  }

  // Stores the context (not retained) and hands it to every listed row.
  virtual void setToolContext(PVToolContext* context);
  PVToolContext* toolContext() const { return toolContext_; }
  // Stacks the rows into the container, adds it to `superview` at `point`
  // and answers the panel's size: the widest row by the sum of the heights.
  virtual platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point);
  // Takes the rows off, and their context with them.
  virtual void detachFromSuperview();
  // Installs the tool info, then validates every row in list order.
  virtual void validate();
  virtual void deactivateColorWells();
  virtual void beginToolSet() {}
  virtual void endToolSetWithNextToolType(std::int64_t /*type*/) {}
  // Makes the panel's dictionary (the set's own, else the first a listed
  // row owns) the context's tool info, so that the tool finds its options
  // whether or not the palette is on screen. A set without one leaves the
  // context's dictionary alone.
  virtual void installToolInfo();

  const ViewList& toolControlsViews() const { return toolControlsViews_; }
  platform::gui::View& controlSetView();

protected:
  void setToolControlsViews(ViewList views) { toolControlsViews_ = std::move(views); }
  // The set's own dictionary (not owned; the set keeps it for the process).
  void setOwnToolInfo(PVToolInfo* info) { ownToolInfo_ = info; }
  PVToolInfo* ownToolInfo() const { return ownToolInfo_; }

private:
  QPointer<platform::gui::View> controlSetView_;
  PVToolContext* toolContext_ = nullptr;
  ViewList toolControlsViews_;
  PVToolInfo* ownToolInfo_ = nullptr;
};
