#pragma once
// A well that holds either a colour or a gradient fill. It takes gradients
// dragged from other wells and swatches (as its own copies) and drags its
// gradient out; clicked while it holds a gradient, it becomes the well the
// gradient palette edits, and clicked again lets go of it. A colour (set,
// taken or dropped) always replaces the gradient and lets go of the palette.
//
// Its three states: a plain colour; holding a gradient; holding a gradient
// and active for the gradient palette.

#include "options/wells/PVSetableBorderColorWell.h"

#include <memory>

class PVGradientFill;

// Posted with the well as object when the gradient it holds changed.
inline constexpr char PVGFColorWellGradientChanged[] = "PVGFColorWellGradientChanged";

class PVAllowsGradientColorWell : public PVSetableBorderColorWell {
public:
  // Pixels the pointer moves in x or y before a press drags the gradient.
  static constexpr double kGradientDragThreshold = 3;
  static constexpr int kDragImageSize = 22;

  explicit PVAllowsGradientColorWell(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
  ~PVAllowsGradientColorWell() override;

  // Gradient drops and activation on, no gradient; takes gradient and
  // colour drops. Wells made in code without it take colours only.
  void awakeFromNib() override;

  // --- The gradient ----------------------------------------------------------------
  const std::shared_ptr<PVGradientFill>& gradientFill() const { return gradientFill_; }
  // Holds `fill` itself (no copy), its transform cleared, and posts
  // PVGFColorWellGradientChanged, unless it has the values of the one held
  // (or both are none). A well active for the colour panel lets go of it.
  virtual void setGradientFill(const std::shared_ptr<PVGradientFill>& fill);
  void setGradientFillAndSendAction(const std::shared_ptr<PVGradientFill>& fill);
  // The same with a copy of `fill`, made only when the well keeps it: one
  // with the values of the gradient held leaves it as it is.
  void setGradientFillCopyAndSendAction(const PVGradientFill& fill);
  // Only while active for the gradient palette.
  void setGradientFillAndSendActionIfActive(const std::shared_ptr<PVGradientFill>& fill);
  void sendWellAction() { sendAction(); }

  // --- Gradient palette ------------------------------------------------------------
  bool isActiveForGradient() const { return isActiveForGradient_; }
  void activateForGradient();
  void deactivateForGradient();
  bool allowsActivation() const { return allowsActivation_; }
  void setAllowsActivation(bool allows) { allowsActivation_ = allows; }
  bool allowsGradientDrops() const { return allowsGradientDrops_; }
  void setAllowsGradientDrops(bool allows) { allowsGradientDrops_ = allows; }

  // --- Colour ------------------------------------------------------------------------
  void setColor(const platform::Color& color) override;
  void acceptColor(const platform::Color& color, platform::Point point) override;
  void activate(bool exclusive) override;

  // --- Drawing and events ---------------------------------------------------------------
  void drawWellInside(const platform::Rect& inside) override;
  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;
  platform::gui::DragOperation draggingEntered(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation draggingUpdated(platform::gui::DraggingInfo& info) override;
  bool performDragOperation(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;

  // The image a gradient drag shows.
  static QImage dragImageFor(PVGradientFill& fill);

protected:
  bool isHilited() const override { return isActive() || isActiveForGradient_; }
  // Lets go of the gradient without telling anyone (a colour replaces it).
  void dropGradient();
  // Holds `fill` as setGradientFill() does once it found other values.
  void holdGradientFill(const std::shared_ptr<PVGradientFill>& fill);
  // A gradient dropped from a drag this process runs.
  bool takeDroppedGradient(platform::gui::DraggingInfo& info);

private:
  bool offersGradient(const platform::gui::DraggingInfo& info) const;
  void dragGradient(const platform::gui::Event& e);

  std::shared_ptr<PVGradientFill> gradientFill_;
  bool allowsActivation_ = false;
  bool isActiveForGradient_ = false;
  bool allowsGradientDrops_ = false;
  platform::Point mouseDownPoint_;
  bool gradientDragged_ = false;
};
