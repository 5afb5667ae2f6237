#pragma once
// The base of the floating palettes: a utility panel made from the
// interface file named after the palette's class, serving the active canvas.
// The file's top-level widget "palettePanel" is the panel's content; its
// size is the panel's, its window title the panel's title.
//
// The palette follows the canvas the user works in (the canvas
// notifications) and holds it weakly. Its close box orders it out like the
// menu does. Without its interface file the palette has no panel: it
// observes nothing and ordering it front or out does nothing.

#include "app/palettes/framework/PVPaletteList.h"
#include "canvas/interfaces/PVCanvasReference.h"
#include "platform/gui/controls/interface/InterfaceOwner.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/NotificationCenter.h"

#include <memory>
#include <string>

class QWidget;

namespace platform {
class UndoManager;
}

class PVPaletteController : public platform::gui::InterfaceOwner,
                            public platform::gui::WindowDelegate,
                            public PVPalette {
public:
  ~PVPaletteController() override;

  // --- The palette interface -------------------------------------------------
  // The active canvas becomes the owning one; the panel comes front and
  // validates.
  void orderFront() override;
  // Commits a value being typed, orders the panel out and lets the owning
  // canvas's window rebuild its cursor areas.
  void orderOut() override;
  // Caches the owning canvas's undo manager; palettes refresh their
  // controls here.
  void validate() override;
  bool isVisible() const override;
  platform::gui::Window* paletteWindow() const override { return panel_.get(); }

  void center();
  platform::gui::Window* palettePanel() const { return panel_.get(); }
  PVActiveCanvas* owningView() const { return owningView_.get(); }
  virtual void setView(const PVActiveCanvas* canvas);
  platform::UndoManager* undoManager() const { return owningView() ? undoManager_ : nullptr; }

  // A canvas became active: it becomes the owning one unless it already is.
  virtual void newOwningView(const PVActiveCanvas* canvas);
  // The owning canvas resigned: the palette serves none.
  virtual void owningViewResigned(const PVActiveCanvas* canvas);
  // The panel became key: colour wells in palettes follow the colour
  // panel while the user drags in it.
  void becameKey();

  // The close box.
  bool windowShouldClose(platform::gui::Window& window) override;
  bool acceptsFirstResponder() const override { return true; }
  const OutletTable& outletTable() const override;

protected:
  PVPaletteController() = default;
  // Loads the interface file `name` and makes the panel; each palette class
  // calls it at the end of its constructor, so its own outlets are set.
  void loadPalette(const std::string& name);
  // After the panel is made (and only then): set-up that needs the controls.
  virtual void awakeFromPalette() {}
  // The interface file's "palettePanel": the view that holds the palette's
  // controls, inside the panel's content view. Palettes that build their
  // rows or grid in code put them in it, so that nothing lies over it.
  platform::gui::View* paletteLayoutView() const;
  // Caches the owning canvas's undo manager again: a text edit lends the
  // document the editor's history for its length and gives it back after.
  virtual void followUndoManager();
  platform::NotificationCenter& notificationCenter() const { return platform::NotificationCenter::defaultCenter(); }

private:
  QWidget* paletteContent_ = nullptr;
  std::unique_ptr<platform::gui::Window> panel_;
  PVCanvasReference owningView_;
  platform::UndoManager* undoManager_ = nullptr;
  platform::ObserverToken becameActive_;
  platform::ObserverToken resignedActive_;
  platform::ObserverToken becameKey_;
  platform::ObserverToken editingTextChanged_;
};
