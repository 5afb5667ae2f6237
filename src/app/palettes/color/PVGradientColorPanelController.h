#pragma once
// The gradient palette: edits one gradient fill at a time (its type, the
// angle of an axial one, and its stops through the stop editor) for the
// gradient well the user activated. Every change goes to that well as a
// fresh copy, and the well applies it where it belongs. The palette keeps
// the gradient it showed last in each document's tool context.
//
// Each gesture is one undo step of the active document, bracketed so that
// undo and redo also give the active well its gradient back and keep the
// colour palettes quiet while the step replays. Continuous gestures (a
// drag in the editor, a slider run, a colour-panel drag on a stop's well)
// forward every intermediate gradient without recording, and write their
// step when they end.

#include "app/palettes/color/PVEditGradientFillView.h"
#include "app/palettes/framework/PVPaletteController.h"
#include "options/wells/PVAllowsGradientColorWell.h"
#include "options/wells/PVGradientWellPalette.h"

#include "platform/color/ColorSpace.h"
#include "platform/color/RenderingIntent.h"
#include "platform/runtime/NotificationQueue.h"

#include <QPointer>

#include <memory>
#include <optional>

class PVAllowsGradientColorWell;
class PVGradientFill;
class PVUndoRecorder;
class QComboBox;
class QSlider;

namespace platform::gui {
class SegmentedControl;
}

inline constexpr char PVGradientAngleFinishedChanging[] = "PVGradientAngleFinishedChanging";

class PVGradientColorPanelController : public PVPaletteController,
                                       public PVGradientWellPalette,
                                       public PVEditGradientFillView::Owner {
public:
  static PVGradientColorPanelController& sharedPalette();
  static bool exists();
  // What the gradient wells are given at start-up: it reaches the shared
  // palette, making it on first use.
  static PVGradientWellPalette& wellPalette();

  PVGradientColorPanelController();
  ~PVGradientColorPanelController() override;

  // --- Palette ----------------------------------------------------------------------
  void orderFront() override;
  void validate() override;
  void newOwningView(const PVActiveCanvas* canvas) override;
  void owningViewResigned(const PVActiveCanvas* canvas) override;
  // The panel closing as a window (not hidden): the active well lets go.
  void windowWillClose();
  // The pointer entering the stop editor's place makes the panel key and
  // the editor first responder, so it sees mouse moves (its cursor) at
  // once; leaving clears the panel's first responder.
  void mouseEntered(platform::gui::Event& e) override;
  void mouseExited(platform::gui::Event& e) override;
  int trackingRectTag() const { return trackingRectTag_; }

  // --- The wells -----------------------------------------------------------------------
  void setActiveColorWell(PVAllowsGradientColorWell& well) override;
  void deactivateColorWell(PVAllowsGradientColorWell& well) override;
  PVAllowsGradientColorWell* activeWell() const { return activeWell_.data(); }
  void setAllowActiveWellNotifications(bool allow) { allowActiveWellNotifications_ = allow; }
  bool allowActiveWellNotifications() const { return allowActiveWellNotifications_; }

  // --- The gradient ----------------------------------------------------------------------
  const std::shared_ptr<PVGradientFill>& currentGradient() const { return currentGradient_; }
  // Clears its transform, shows it and stores it in the canvas's tool context.
  void setCurrentGradient(const std::shared_ptr<PVGradientFill>& gradient);
  void forwardChangeToActiveWell();
  // The document changes its colour space: the palette's gradient follows.
  void matchToColorSpace(const platform::ColorSpacePtr& space, platform::RenderingIntent intent,
                         PVUndoRecorder& undoer);
  void assignColorSpace(const platform::ColorSpacePtr& space);

  // --- Actions ------------------------------------------------------------------------------
  void handleGradientAngleSlider(platform::gui::ActionSender* sender);
  void handleGradientAngleComboBox(platform::gui::ActionSender* sender);
  void handleGradientTypeSegmentedControl(platform::gui::ActionSender* sender);
  void mainColorWellAction(platform::gui::ActionSender* sender);
  // Turns the gradient about its centre to `radians`, keeping its length.
  void changeGradientAngle(double radians);
  void gradientAngleFinishedChanging();

  // --- What the stop editor asks ---------------------------------------------------------------
  PVActiveCanvas* owningView() const override { return PVPaletteController::owningView(); }
  void saveCurrentStateForUndo() override;
  void beginUndo() override;
  void endUndo() override;
  PVUndoer* undoer() const override;
  void gradientChanged() override;
  void setPostsCoalescedUndos(bool on) override;

  // --- Controls ---------------------------------------------------------------------------------
  PVEditGradientFillView* editGradientView() const { return editGradientView_; }
  PVAllowsGradientColorWell* mainColorWell() const { return mainColorWell_; }
  platform::gui::SegmentedControl* gradientTypeSegmentedControl() const { return gradientTypeSegmentedControl_; }
  QSlider* gradientAngleSlider() const { return gradientAngleSlider_; }
  QComboBox* gradientAngleComboBox() const { return gradientAngleComboBox_; }

  // The angle conversions of the slider: s = 450 − a, less 360 at 360 or
  // more; the same turns a slider value into an angle.
  static double sliderValueForAngle(double degrees);

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromPalette() override;
  // Validates on the undo and redo of the manager now lent, or given back.
  void followUndoManager() override;

private:
  void loadFromNewView();
  // A run of angle changes or stop recolourings still waiting for its idle
  // notification is recorded now, in the document it belongs to, before
  // the palette serves another.
  void finishOpenGestures();
  void observeUndoOf(PVActiveCanvas* canvas);
  void enableControls(bool enabled);
  void showAngle(double degrees);
  // Whether the canvas's commands record the changes the well applies.
  static void setPostsCoalescedUndosOf(PVActiveCanvas* canvas, bool on);

  platform::Point savedEditGradientViewOrigin_;
  int trackingRectTag_ = 0;
  bool allowActiveWellNotifications_ = true;
  QPointer<PVAllowsGradientColorWell> activeWell_;
  std::shared_ptr<PVGradientFill> currentGradient_;
  std::shared_ptr<PVGradientFill> savedOldActiveWellGradient_;
  PVAllowsGradientColorWell* mainColorWell_ = nullptr;
  PVEditGradientFillView* editGradientView_ = nullptr;
  platform::gui::SegmentedControl* gradientTypeSegmentedControl_ = nullptr;
  QSlider* gradientAngleSlider_ = nullptr;
  QComboBox* gradientAngleComboBox_ = nullptr;
  platform::NotificationQueue notificationQueue_;
  PVCanvasReference angleRunCanvas_;
  std::optional<platform::Point> savedOldEndPoint_, savedNewEndPoint_, savedOldStartPoint_, savedNewStartPoint_;
  std::vector<platform::ObserverToken> observers_;
  std::vector<platform::ObserverToken> undoObservers_;
  // Undo entries hold the palette weakly: tests make and drop palettes.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};
