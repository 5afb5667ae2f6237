#pragma once
// The brush box ("Brush Box"): the active document's twelve brush slots as
// twelve brush buttons, and a well for the brush colour. Clicking a filled
// slot makes a copy of its brush the current brush and selects the brush
// tool of its type. The brush manager loads the buttons; the palette
// enables them only while it serves a canvas.

#include "app/palettes/framework/PVPaletteController.h"

#include "platform/color/Color.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

class PVBrush;
class PVBrushButton;
class PVBrushManager;
class PVToolContext;

namespace platform::gui {
class ColorWell;
}

class PVBrushPaletteController : public PVPaletteController {
public:
  static constexpr std::size_t kButtonCount = 12;

  static PVBrushPaletteController& sharedPalette();
  static bool exists();

  PVBrushPaletteController();

  void validate() override;
  void setView(const PVActiveCanvas* canvas) override;
  void owningViewResigned(const PVActiveCanvas* canvas) override;

  void setBrushManager(PVBrushManager* manager);
  PVBrushManager* brushManager() const { return brushManager_; }
  // The button of slot `index` shows `brush` (or the empty slot).
  void setBrushAtIndex(std::size_t index, std::shared_ptr<PVBrush> brush);
  PVBrushButton* firstEmptyBrushButton() const;
  // Stroke images are made on `color` from now on, and made anew.
  void resetButtonsWithBackgroundColor(const std::optional<platform::Color>& color);

  // --- Actions -----------------------------------------------------------------------
  void handleBrushButtons(platform::gui::ActionSender* sender);
  void handleColorWell(platform::gui::ActionSender* sender);

  // --- Controls, for those who drive the palette -------------------------------------------
  const std::array<PVBrushButton*, kButtonCount>& brushButtons() const { return brushButtons_; }
  platform::gui::ColorWell* colorWell() const { return colorWell_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromPalette() override;

private:
  static OutletTable::Setter buttonOutlet(std::size_t slot);
  PVToolContext* toolContext() const;
  void observeToolContext(const PVToolContext* context);

  std::array<PVBrushButton*, kButtonCount> brushButtons_{};
  platform::gui::ColorWell* colorWell_ = nullptr;
  PVBrushManager* brushManager_ = nullptr;
  platform::ObserverToken toolContextObserver_;
  platform::ObserverToken backgroundObserver_;
  const PVToolContext* observedContext_ = nullptr;
};
