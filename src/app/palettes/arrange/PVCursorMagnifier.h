#pragma once
// The cursor magnifier: the 5 × 5 screen pixels around the cursor, each
// drawn as a 15-point square in a 75-point view, with the centre pixel
// framed. The active canvas's tool engine feeds it; it is drawn and
// flushed at once, outside any paint pass.

#include "app/palettes/framework/PVPaletteController.h"
#include "canvas/interfaces/PVCursorMagnifierSink.h"
#include "canvas/interfaces/PVDragMagnifier.h"

namespace platform::gui {
class View;
}

class PVCursorMagnifier : public PVPaletteController, public PVCursorMagnifierSink, public PVDragMagnifier {
public:
  static PVCursorMagnifier& sharedPalette();
  static bool exists();

  PVCursorMagnifier();
  ~PVCursorMagnifier() override;

  // The canvas also feeds this magnifier from now on.
  void setView(const PVActiveCanvas* canvas) override;
  void newOwningView(const PVActiveCanvas* canvas) override;
  void owningViewResigned(const PVActiveCanvas* canvas) override;
  // For the length of a drag over a canvas.
  void attachToView(const PVActiveCanvas* canvas) override;
  void detachFromView() override;

  // Ignores an empty image.
  void setImage(const QImage& image) override;

  platform::gui::View* magnifiedImage() const { return magnifiedImage_; }
  const OutletTable& outletTable() const override;

protected:
  void awakeFromPalette() override;

private:
  platform::gui::View* magnifiedImage_ = nullptr;
};
