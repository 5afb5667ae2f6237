#pragma once
// The stop editor of the gradient palette: the palette's gradient as a
// vertical strip (t = 0 at the bottom), a stop line along the strip's
// centre with a marker per stop and a mix-point marker per band, and a
// small colour well per stop beside it.
//
// A press on the strip adds a stop there and goes on dragging it; stops
// drag along the line and leave the gradient when dragged off the strip
// sideways; mix points drag within their band; the wells recolour stops.
// The first and the last stop stay where they are. Each finished gesture
// is one undo step, recorded through the owner's undo bracket.
//
// All geometry comes from the bounds when the view wakes up.

#include "canvas/interfaces/PVCanvasReference.h"
#include "platform/color/Color.h"
#include "platform/gui/windows/Cursor.h"
#include "platform/gui/windows/View.h"
#include "platform/runtime/NotificationQueue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PVActiveCanvas;
class PVGradientColor;
class PVGradientFill;
class PVSmallAreaColorWell;
class PVUndoer;

namespace platform {
class GraphicsContext;
}

inline constexpr char PVGradientColorFinishedChanging[] = "PVGradientColorFinishedChanging";

class PVEditGradientFillView : public platform::gui::View {
public:
  // What the editor asks of the palette that owns it.
  class Owner {
  public:
    virtual ~Owner() = default;
    // The active canvas, or nothing: without one the mouse is ignored.
    virtual PVActiveCanvas* owningView() const = 0;
    virtual void saveCurrentStateForUndo() = 0;
    virtual void beginUndo() = 0;
    virtual void endUndo() = 0;
    virtual PVUndoer* undoer() const = 0;
    virtual void gradientChanged() = 0;
    // Whether the canvas's commands record undo for changes the palette
    // forwards (off while a gesture runs).
    virtual void setPostsCoalescedUndos(bool on) = 0;
  };

  enum EditState : std::int32_t { kIdle = 0, kDraggingStop = 1, kDraggingMixPoint = 2 };

  static constexpr int kInitialWells = 12;
  static constexpr double kWellHeight = 12;
  static constexpr platform::Point kParkedOrigin{1000, 1000};
  // A marker is hit within this distance of its centre in x and y.
  static constexpr double kHitDistance = 6;
  static constexpr double kMarkerSize = 7;
  // A band at least this long is interpolated; a shorter one is mixed half
  // and half, and its mix point does not move.
  static constexpr double kShortestBand = 0.0001;

  explicit PVEditGradientFillView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
  ~PVEditGradientFillView() override;

  // Takes its geometry from the bounds it has now and makes its wells.
  void awakeFromNib();
  void setOwner(Owner* owner) { owner_ = owner; }

  void setGradient(const std::shared_ptr<PVGradientFill>& gradient);
  const std::shared_ptr<PVGradientFill>& gradient() const { return currentGradient_; }

  // --- Geometry ----------------------------------------------------------------------------
  const platform::Rect& gradientRect() const { return gradientRect_; }
  double lineXCoord() const { return lineXCoord_; }
  double colorWellWidth() const { return colorWellWidth_; }
  double colorWellFrameX() const { return colorWellFrameX_; }
  double lineYCoordForTValue(double t) const { return gradientRect_.minY() + t * gradientRect_.height(); }
  // The stop's marker centre, and the mix point of the band ending at stop i.
  platform::Point stopPoint(std::size_t i) const;
  platform::Point mixPoint(std::size_t i) const;

  // --- Wells ----------------------------------------------------------------------------------
  const std::vector<PVSmallAreaColorWell*>& colorWells() const { return colorWells_; }
  void resetColorWells();
  void layoutColorWells();

  // --- Editing ------------------------------------------------------------------------------------
  // A stop at t with the colour the gradient has there, as one undo step.
  std::shared_ptr<PVGradientColor> addNewColorAtT(double t);
  void removeGradientColor(const std::shared_ptr<PVGradientColor>& stop);
  void handleColorWell(platform::gui::ActionSender* sender);
  void gradientColorFinishedChanging();

  EditState editState() const { return editState_; }
  bool drawsWarningMarker() const { return drawWarningMarker_; }
  const platform::gui::Cursor& editCursor() const { return editCursor_; }

  // --- View ---------------------------------------------------------------------------------------------
  void drawRect(const platform::Rect& dirtyRect) override;
  bool acceptsFirstMouse(const platform::gui::Event*) override { return true; }
  bool acceptsFirstResponder() const override { return true; }
  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;
  void mouseMoved(platform::gui::Event& e) override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  struct Projection {
    double t;
    double distanceSquared;
  };

  PVSmallAreaColorWell* newColorWell();
  Projection project(platform::Point p) const;
  static bool hits(platform::Point marker, platform::Point p);
  bool hasOwningView() const;
  std::size_t stopCount() const;
  const std::shared_ptr<PVGradientColor>& stopAt(std::size_t i) const;
  void dragMixPoint(const Projection& at);
  void dragStop(const Projection& at, platform::Point pointer);
  void recordStopDrag();
  void recordMixPointDrag();
  void setEditCursor(const platform::gui::Cursor& cursor);
  void drawMarkers(platform::GraphicsContext& context) const;

  platform::Rect gradientRect_;
  double lineXCoord_ = 0;
  double colorWellWidth_ = 0;
  double colorWellFrameX_ = 0;
  double bandUpperT_ = 0;
  double bandLowerT_ = 0;
  double mouseDownTValue_ = 0;
  double mouseDownEqualMixFraction_ = 0.5;
  platform::Point lineStartPoint_;
  platform::Point lineEndPoint_;
  std::shared_ptr<PVGradientFill> currentGradient_;
  std::vector<PVSmallAreaColorWell*> colorWells_;
  Owner* owner_ = nullptr;
  EditState editState_ = kIdle;
  std::shared_ptr<PVGradientColor> draggingColor_;
  platform::gui::Cursor editCursor_ = platform::gui::Cursor::arrowCursor();
  bool drawWarningMarker_ = false;
  platform::Point warningMarkerPoint_;
  platform::NotificationQueue notificationQueue_;
  platform::ObserverToken finishedChanging_;
  // The open burst of well changes: the stop's colour before it, the
  // latest colour and the stop's index. No old colour: no burst.
  PVCanvasReference burstCanvas_;
  std::optional<platform::Color> savedOldColor_;
  std::optional<platform::Color> savedNewColor_;
  std::int64_t savedColorIndex_ = 0;
};
