#pragma once
// The brush sample palette: a small scratch pad the user paints into with
// the current brush tool and options. Its playback engine records each
// stroke, and while the brush extras row keeps its sample switch on, every
// validation replays the recorded strokes with the current settings, so
// that a change of brush option shows at once. Temporary graphics of the
// tools lie in an overlay over the sample view.

#include "app/palettes/framework/PVPaletteController.h"
#include "canvas/interfaces/PVToolOwner.h"
#include "options/views/brushes/PVBrushShellServices.h"
#include "platform/gui/events/Responder.h"
#include "platform/runtime/NotificationCenter.h"

#include <memory>

class PVActiveCanvas;
class PVOverlayWindow;
class PVPlaybackToolEngine;
class PVSimpleGraphicView;
class QAbstractButton;

class PVBrushSamplePalette : public PVPaletteController, public PVBrushSample {
public:
  static PVBrushSamplePalette& sharedPalette();
  static bool exists();

  PVBrushSamplePalette();
  ~PVBrushSamplePalette() override;

  // --- The palette and the brush extras row ----------------------------------------------
  // Replays the recorded strokes into the emptied sample view with the
  // owning canvas's context and brush tool; nothing without an owning
  // canvas or while replays are off.
  void validate() override;
  void orderFront() override { PVPaletteController::orderFront(); }
  // Also tells the brush extras row, which turns its sample switch off.
  void orderOut() override;
  void setShouldValidate(bool replays) override { shouldValidate_ = replays; }
  bool shouldValidate() const { return shouldValidate_; }
  const void* orderedOutObject() const override { return palettePanel(); }

  // Empties the picture and forgets the recorded strokes.
  void handleClearButton(platform::gui::ActionSender* sender);

  PVSimpleGraphicView* brushSampleView() const { return brushSampleView_; }
  PVPlaybackToolEngine* playbackToolEngine() const { return engine_.get(); }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromPalette() override;

private:
  void redrawSample();

  // What the brush tools ask of the view they paint in: the sample view.
  class SampleOwner : public PVToolOwner {
  public:
    explicit SampleOwner(PVBrushSamplePalette& palette) : palette_(palette) {}
    PVCanvasActions* actions() const override { return nullptr; }
    double magnification() const override { return 1; }
    double recipMagnification() const override { return 1; }
    double oneScreenPixel() const override;
    platform::Rect convertRectToView(const platform::Rect& r, const platform::gui::View* view) const override;
    platform::Point convertPointFromView(platform::Point p, const platform::gui::View* view) const override;
    platform::Point convertPointToView(platform::Point p, const platform::gui::View* view) const override;
    PVUndoer* undoer() const override { return nullptr; }
    PVGrid* grid() const override { return nullptr; }
    platform::UndoManager* undoManager() const override { return nullptr; }
    platform::Rect bounds() const override;
    void setCursor(const platform::gui::Cursor&) override {}
    bool lockFocus() override { return false; }
    void unlockFocus() override {}
    void acceptNewGraphic(std::shared_ptr<PVGraphic> graphic) override;
    PVToolDriver* toolEngine() const override;
    platform::gui::Window* window() const override { return palette_.palettePanel(); }
    // owningDocument() and currentDesign() keep their none: the scratch pad
    // belongs to no document, and its strokes enter no design.

  private:
    PVBrushSamplePalette& palette_;
  };

  // Shows the brush cursor as the pointer enters the scratch pad, which it
  // makes the key window.
  class SampleTracker : public platform::gui::Responder {
  public:
    explicit SampleTracker(PVBrushSamplePalette& palette) : palette_(palette) {}
    void mouseEntered(platform::gui::Event& e) override;

  private:
    PVBrushSamplePalette& palette_;
  };

  // The owning canvas's background and colorway, which strokes are drawn in.
  void takeCanvasLook(const PVActiveCanvas& canvas);
  void colorwayChanged();

  SampleOwner owner_{*this};
  SampleTracker tracker_{*this};
  int trackingRectTag_ = 0;
  platform::ObserverToken colorwayNumberChanged_;
  platform::ObserverToken colorwayColorChanged_;
  PVSimpleGraphicView* brushSampleView_ = nullptr;
  QAbstractButton* clearButton_ = nullptr;
  std::unique_ptr<PVPlaybackToolEngine> engine_;
  std::unique_ptr<PVOverlayWindow> overlayWindow_;
  bool shouldValidate_ = false;
  platform::ObserverToken playbackCompleted_;
  platform::ObserverToken mouseUp_;
};
