#pragma once
// The frame that shows rulers around the canvas: a horizontal ruler along
// the top, a vertical one along the left and a content view holding the
// canvas. It does not scroll: the canvas always fills the content view, and
// zoom and scroll stay in the canvas's bounds. The rulers' zero follows the
// model origin as the canvas's bounds move (kPVGraphicViewBoundsChanged from
// the canvas), and their units follow the user's unit setting
// (PVUnitsChanged).
//
// It exists from the first time rulers are shown. While rulers are hidden the
// canvas sits directly in the document's image-area view and this view is
// detached, out of every superview. Attached, it holds the canvas as a Qt
// child: detach before either goes away.

#include "canvas/view/PVRulerScrollClient.h"
#include "canvas/view/PVRulerView.h"
#include "platform/runtime/NotificationCenter.h"

#include <QPointer>

#include <optional>
#include <string>

class PVGraphicScrollView : public platform::gui::View {
public:
  explicit PVGraphicScrollView(const platform::Rect& frame);
  ~PVGraphicScrollView() override;

  // The name the rulers measure in for a "Units" setting (0 inches, 1
  // centimetres, 2 points, 3 millimetres); nothing for any other value.
  static std::optional<std::string> unitNameForSetting(std::int64_t units);

  // Moves the canvas out of its superview (the image-area view) into the
  // content view, puts this view where the canvas was, and sets the rulers
  // to follow the canvas.
  void attachGraphicView(PVRulerScrollClient& canvas);
  // Puts the canvas back into the image-area view, filling it, and takes
  // this view out. Nothing without an attached canvas.
  void detachGraphicView();
  PVRulerScrollClient* graphicView() const { return graphicView_; }

  void windowResized();
  // Keeps the rulers' zero at the model origin.
  void resetRulerOrigin();
  // Both rulers to the unit of the current "Units" setting.
  void setUnits();

  double verticalRuleThickness() const { return verticalRuleThickness_; }
  double horizontalRuleThickness() const { return horizontalRuleThickness_; }
  PVRulerView* horizontalRulerView() const { return horizontalRuler_; }
  PVRulerView* verticalRulerView() const { return verticalRuler_; }
  // Where the canvas lies; its size is the canvas's frame size.
  platform::gui::View* contentView() const { return clipView_; }
  platform::Size contentSize() const;

  // Places the rulers and the content view in the current frame; runs on
  // every resize.
  void tile();
  void drawRect(const platform::Rect& dirtyRect) override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  platform::gui::View* attachedCanvasView() const;
  void makeCanvasFirstResponder();

  double verticalRuleThickness_ = 0;
  double horizontalRuleThickness_ = 0;
  PVRulerScrollClient* graphicView_ = nullptr;
  PVRulerView* horizontalRuler_ = nullptr;
  PVRulerView* verticalRuler_ = nullptr;
  platform::gui::View* clipView_ = nullptr;
  platform::ObserverToken boundsObserver_;
  platform::ObserverToken unitsObserver_;
};
