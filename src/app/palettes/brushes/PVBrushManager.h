#pragma once
// Follows the canvas the user works in and mirrors its document's twelve
// brush slots into the brush box. While a document is active, slot i of
// the manager, of the document and of the box's button i is one brush
// object; with no active canvas all three are empty. The canvas is held
// weakly: a document that closes without resigning is never reached. It is
// the brush box the option panel sends brushes to while it lives.

#include "canvas/interfaces/PVCanvasReference.h"
#include "options/views/brushes/PVBrushShellServices.h"
#include "platform/runtime/NotificationCenter.h"

#include <array>
#include <cstddef>
#include <memory>

class PVBrush;
class PVBrushButton;
class PVBrushPaletteController;
class PVGraphicsDocument;

class PVBrushManager : public PVBrushBox {
public:
  static constexpr std::size_t kSlotCount = 12;

  // Makes the brush box (once) and hands it this manager.
  PVBrushManager();
  ~PVBrushManager() override;
  PVBrushManager(const PVBrushManager&) = delete;
  PVBrushManager& operator=(const PVBrushManager&) = delete;

  PVBrushPaletteController& brushPalette() const { return *brushPalette_; }
  // The first button without a brush, in slot order; none when all are full.
  PVBrushButton* firstEmptyBrushButton() const;
  PVBrushBoxSlot* firstEmptyBrushSlot() const override;

  // Indexes past the last slot are ignored (nothing for them).
  void setBrushAtIndex(std::size_t index, std::shared_ptr<PVBrush> brush);
  std::shared_ptr<PVBrush> getBrushAtIndex(std::size_t index) const;
  // A button took or lost a brush: the manager's and the active
  // document's slots follow.
  void setBrushFromButtonAtIndex(std::size_t index, std::shared_ptr<PVBrush> brush);

  void newMainView(const PVActiveCanvas* canvas);
  void mainViewResigned(const PVActiveCanvas* canvas);
  PVActiveCanvas* currentView() const { return currentMainView_.get(); }
  PVGraphicsDocument* activeDocument() const;

private:
  PVBrushPaletteController* brushPalette_;
  std::array<std::shared_ptr<PVBrush>, kSlotCount> brushesInPalette_;
  PVCanvasReference currentMainView_;
  platform::ObserverToken becameActive_;
  platform::ObserverToken resignedActive_;
};
