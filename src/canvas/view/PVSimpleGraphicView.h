#pragma once
// A light canvas with a display list of its own, for graphics drawn outside
// any document: the brush sample palette shows its sample stroke here. It
// has no design, layers, selection, undo, overlay or rulers. Its mouse
// events go to an event delegate (the palette's playback tool engine, which
// records strokes and plays them into a brush tool); the tool hands the
// finished stroke back with acceptNewGraphic(), as tools do to the document
// canvas.
//
// Like the document canvas, magnification 1 shows real size: its bounds are
// its frame scaled by 72 / the screen's dots per inch, whatever frame it is
// given.

#include "graphics/display/PVDisplayList.h"
#include "platform/color/Color.h"
#include "platform/gui/windows/Cursor.h"
#include "platform/gui/windows/View.h"

#include <cstdint>
#include <memory>

class PVColorwayManager;
class PVGraphic;

class PVSimpleGraphicView : public platform::gui::View {
public:
  explicit PVSimpleGraphicView(const platform::Rect& frame = platform::Rect());
  ~PVSimpleGraphicView() override;

  // Appends to the display list; the owner redraws.
  void acceptNewGraphic(std::shared_ptr<PVGraphic> graphic);
  void clearDisplayList();
  PVDisplayList& displayList() { return *displayList_; }

  void setBackgroundColor(const platform::Color& color) { backgroundColor_ = color; }
  const platform::Color& backgroundColor() const { return backgroundColor_; }
  double magnification() const { return 1; }

  // Stored for the owner's use.
  void setColorwayManager(std::shared_ptr<PVColorwayManager> table) { colorwayManager_ = std::move(table); }
  const std::shared_ptr<PVColorwayManager>& colorwayManager() const { return colorwayManager_; }
  void setCurrentColorway(std::int64_t colorway) { currentColorway_ = colorway; }
  std::int64_t currentColorway() const { return currentColorway_; }
  // Not owned: the playback engine the owner set up.
  void setToolEngine(platform::gui::Responder* engine) { toolEngine_ = engine; }
  platform::gui::Responder* toolEngine() const { return toolEngine_; }

  // Not owned; receives mouse-down, drag and mouse-up.
  void setEventDelegate(platform::gui::Responder* delegate) { eventDelegate_ = delegate; }
  platform::gui::Responder* eventDelegate() const { return eventDelegate_; }
  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;
  // A click that activates the palette's window also starts a stroke.
  bool acceptsFirstMouse(const platform::gui::Event* e) override;

  // Tools running on this view cannot change its cursor: always the arrow.
  const platform::gui::Cursor& currentCursor() const { return currentCursor_; }
  void setCursor(const platform::gui::Cursor&) {}
  void setCursorWithLockCheck(const platform::gui::Cursor&) {}
  void resetCursorRects() override {}

  void drawRect(const platform::Rect& dirtyRect) override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void scaleBoundsToRealSize();

  std::unique_ptr<PVDisplayList> displayList_;
  platform::Color backgroundColor_ = platform::Color::white();
  std::shared_ptr<PVColorwayManager> colorwayManager_;
  std::int64_t currentColorway_ = 0;
  platform::gui::Responder* eventDelegate_ = nullptr;
  platform::gui::Responder* toolEngine_ = nullptr;
  platform::gui::Cursor currentCursor_ = platform::gui::Cursor::arrowCursor();
};
