#pragma once
// The small label beside the pointer that shows a live value while a tool
// drags (a distance, an angle). It is a see-through surface inside the
// document window, above the canvas and its overlay, so that it moves with
// the window and never takes a click; the window system need not place a
// window of its own for it. Hiding fades it out over 0.15 s on the run
// loop's clock; showing it again during the fade stops the fade.

#include "canvas/view/PVOneShotEffectTimer.h"

#include "platform/gui/windows/Window.h"

#include <memory>
#include <string>

class PVReadoutSpriteView;

class PVReadoutSprite : public platform::gui::Window, private PVOneShotEffectDelegate {
public:
  static constexpr double kShownAlpha = 0.9;

  // Inside `documentWindow`, hidden. Fades run on `loop`. A sprite that
  // outlives its document window does nothing.
  explicit PVReadoutSprite(platform::gui::Window& documentWindow, platform::RunLoop& loop = platform::RunLoop::main());
  ~PVReadoutSprite() override;

  PVReadoutSpriteView* spriteView() const;
  // Added to the pointer's position in the window to place the lower-left
  // corner; (8, 8).
  platform::Size offset() const { return offset_; }

  void setSpriteBackgroundColor(const platform::Color& color);
  // In black or white, whichever shows on the background; the sprite takes
  // the text's size, keeps its lower-left corner and redraws at once.
  void setSpriteText(const std::string& text);
  // `point` in `view`'s coordinates; `view` lies in the document window.
  void setLocationBeforeOffset(platform::Point point, const platform::gui::View& view);
  // The sprite's rectangle in the document window's coordinates.
  platform::Rect frameInWindow() const { return frame_; }

  void show();
  // Fades out when shown; nothing otherwise.
  void hide();
  bool isShown() const { return shown_; }
  bool isFading() const { return fade_ && fade_->isRunning(); }
  double alphaValue() const { return alpha_; }

  bool canBecomeKeyWindow() const override { return false; }
  bool canBecomeMainWindow() const override { return false; }

protected:
  bool isOpaque() const override { return false; }
  void paintSurface(QWidget& surface, const QRect& dirty) override;

private:
  void oneShotHasReached(double fraction) override;
  void oneShotComplete() override;
  void setAlphaValue(double alpha);
  void placeSurface();
  void stopFade();

  platform::RunLoop& loop_;
  platform::Size offset_{8, 8};
  platform::Rect frame_;
  double alpha_ = kShownAlpha;
  bool shown_ = false;
  std::shared_ptr<PVOneShotEffectTimer> fade_;
};
