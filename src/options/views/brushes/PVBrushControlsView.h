#pragma once
// What the rows of the brush tools' panel share: they edit the context's
// current brush, and after every change tell the canvas the panel serves
// (PVBrushUISettingsChanged), which re-brushes the selection while apply-
// brush-to-path mode is on.

#include "options/framework/PVToolControlsView.h"

#include <memory>
#include <string>

class PVBrush;

namespace platform {
class Color;
}

class PVBrushControlsView : public PVToolControlsView {
protected:
  explicit PVBrushControlsView(std::string interfaceName) : PVToolControlsView(std::move(interfaceName)) {}

  // The context's current brush; none without a context or brush.
  std::shared_ptr<PVBrush> currentBrush() const;
  void postBrushSettingsChanged() const;
  // A colour chosen in a brush well: the current brush takes it in the
  // document's colour space, the context's fill colour as chosen.
  void takeBrushColor(const platform::Color& chosen) const;
  // A one-value edit: the panel validates again, then the canvas hears of
  // the brush change.
  void postSingleParameterChanged() const;
};
