#pragma once
// The delegate of one document window: it hosts the palette bars docked
// into that window. Docked bars lie in rows of 32 points under the top of
// the window's content, laid left to right at their minimum docked widths;
// a bar that does not fit starts the next row, and the last bar of a row
// takes the rest of its width. The document shrinks its image area by the
// height of the rows (dockedBarsHeight()).
//
// A docked bar's content view is lent to this window and lies in its row,
// so it moves with the window and lies under any sheet, as the rest of the
// window does. The bar's own window is hidden meanwhile and kept over the
// row, so that a drag that undocks the bar starts where the row was.
//
// Positions are window coordinates (y up from the content's bottom-left).
//
// While a sheet is shown on the window the bars cannot dock and the docked
// ones ignore the mouse, so the sheet alone takes the user's input.

#include "canvas/window/PVDockingHost.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/NotificationCenter.h"

#include <vector>

class PVWindowDelegate : public platform::gui::WindowDelegate, public PVDockingHost {
public:
  static constexpr double kRowHeight = 32;

  // Becomes the window's delegate; the window must outlive it. The
  // delegate it replaces (the window controller, which asks the document
  // about unsaved changes) still answers whether the window may close, and
  // is the window's delegate again after this one. Bars still docked when
  // it goes get their content back.
  explicit PVWindowDelegate(platform::gui::Window& motherWindow);
  ~PVWindowDelegate() override;
  PVWindowDelegate(const PVWindowDelegate&) = delete;
  PVWindowDelegate& operator=(const PVWindowDelegate&) = delete;

  bool windowShouldClose(platform::gui::Window& window) override;

  // --- PVDockingHost ----------------------------------------------------------------
  bool dockingAllowed() const override { return !hasSheet_; }
  bool dockWindow(PVDockableBar& bar) override;
  void undockWindow(PVDockableBar& bar) override;
  platform::Point currentDockingPosition() const override { return currentDockingPosition_; }
  PVDockableBar* firstDockedWindow() const override;

  // Places the docked bars in their rows and sets dockedBarsHeight().
  void layoutDockedWindows();
  // 0 without docked bars, else 32 for each row (an empty first row counts).
  double dockedBarsHeight() const { return dockedBarsHeight_; }
  const std::vector<PVDockableBar*>& dockedWindows() const { return dockedWindows_; }
  platform::gui::Window& motherWindow() const { return motherWindow_; }

private:
  // Where the first row's bottom lies: one row under the content's top.
  platform::Point firstRowPosition() const;
  // Puts the bar's content at `frame` (window coordinates) and its hidden
  // window over it.
  void placeBar(PVDockableBar& bar, const platform::Rect& frame) const;
  // Widens `bar` to the window's right edge from the current position.
  void widenToRowEnd(PVDockableBar& bar, double windowWidth) const;
  // The hidden bar windows follow their rows when the window moves.
  void keepBarWindowsOverRows() const;
  void returnContent(PVDockableBar& bar) const;
  // Lets go of every bar whose mother window this delegate serves.
  void releaseBars();
  void windowWillBeginSheet();
  void windowDidEndSheet();
  static void setBarTakesMouse(PVDockableBar& bar, bool takesMouse);

  platform::gui::Window& motherWindow_;
  platform::gui::WindowDelegate* previousDelegate_;
  std::vector<PVDockableBar*> dockedWindows_;
  platform::Point currentDockingPosition_;
  double dockedBarsHeight_ = 0;
  bool hasSheet_ = false;
  std::vector<platform::ObserverToken> observers_;
};
