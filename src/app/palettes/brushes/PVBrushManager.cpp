/*
 * Keeps the brush slots of the manager, the palette's buttons and the active document in step.
 * Canvas notifications drive newMainView() and mainViewResigned(), which load or empty the manager
 * and the buttons, while a change made in a button travels the other way through
 * setBrushFromButtonAtIndex().
 */
#include "app/palettes/brushes/PVBrushManager.h"

#include "app/palettes/brushes/PVBrushButton.h"
#include "app/palettes/brushes/PVBrushPaletteController.h"
#include "model/PVGraphicsDocument.h"

PVBrushManager::PVBrushManager() : brushPalette_(&PVBrushPaletteController::sharedPalette())
{
  auto& center = platform::NotificationCenter::defaultCenter();
  // Canvases post themselves as `const PVActiveCanvas*`.
  becameActive_ = center.addObserver(kPVViewBecameActiveView, nullptr, [this](const platform::Notification& n) {
    newMainView(static_cast<const PVActiveCanvas*>(n.object));
  });
  resignedActive_ = center.addObserver(kPVViewResignedActiveView, nullptr, [this](const platform::Notification& n) {
    mainViewResigned(static_cast<const PVActiveCanvas*>(n.object));
  });
  brushPalette_->setBrushManager(this);
  PVBrushBox::install(this);
}

PVBrushManager::~PVBrushManager()
{
  // Withdraws only what is still this manager's, so that another one installed in the meantime
  // stays in place.
  if (PVBrushBox::installed() == this)
    PVBrushBox::install(nullptr);
  if (brushPalette_->brushManager() == this)
    brushPalette_->setBrushManager(nullptr);
}

PVBrushButton* PVBrushManager::firstEmptyBrushButton() const
{
  return brushPalette_->firstEmptyBrushButton();
}

PVBrushBoxSlot* PVBrushManager::firstEmptyBrushSlot() const
{
  return firstEmptyBrushButton();
}

void PVBrushManager::setBrushAtIndex(std::size_t index, std::shared_ptr<PVBrush> brush)
{
  if (index < kSlotCount)
    brushesInPalette_[index] = std::move(brush);
}

std::shared_ptr<PVBrush> PVBrushManager::getBrushAtIndex(std::size_t index) const
{
  return index < kSlotCount ? brushesInPalette_[index] : nullptr;
}

PVGraphicsDocument* PVBrushManager::activeDocument() const
{
  PVActiveCanvas* canvas = currentView();
  return canvas ? canvas->document() : nullptr;
}

void PVBrushManager::setBrushFromButtonAtIndex(std::size_t index, std::shared_ptr<PVBrush> brush)
{
  if (index >= kSlotCount)
    return;
  // The document gets a copy of the pointer first; the move below leaves `brush` empty.
  if (PVGraphicsDocument* document = activeDocument())
    document->documentBrushes()[index] = brush;
  setBrushAtIndex(index, std::move(brush));
}

void PVBrushManager::newMainView(const PVActiveCanvas* canvas)
{
  if (!canvas || currentMainView_.is(canvas))
    return;
  // Must come before activeDocument(), which finds the document through this reference.
  currentMainView_ = PVCanvasReference(canvas);
  PVGraphicsDocument* document = activeDocument();
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    std::shared_ptr<PVBrush> brush = document ? document->documentBrushes()[i] : nullptr;
    setBrushAtIndex(i, brush);
    brushPalette_->setBrushAtIndex(i, std::move(brush));
  }
  brushPalette_->resetButtonsWithBackgroundColor(canvas->backgroundColor());
}

void PVBrushManager::mainViewResigned(const PVActiveCanvas* canvas)
{
  // A late resignation is ignored: if canvas B became active before A resigned, clearing here
  // would empty B's slots.
  if (!canvas || !currentMainView_.is(canvas))
    return;
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    // Goes past setBrushFromButtonAtIndex() on purpose, as that would erase the brushes in the
    // document as well.
    setBrushAtIndex(i, nullptr);
    brushPalette_->setBrushAtIndex(i, nullptr);
  }
  currentMainView_ = PVCanvasReference();
}
