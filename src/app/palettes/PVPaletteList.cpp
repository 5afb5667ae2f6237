/*
 * Maps menu tags to the palettes' shared instances, so that menu code can show, hide, validate and
 * query a palette by number without knowing its class. The calls that act on a palette go through
 * entryForTag() to a constant table, then through one of two functions in the entry: one returns
 * the shared palette, the other returns it only if it exists already. Unknown tags give null,
 * false or no action.
 */
#include "app/palettes/framework/PVPaletteList.h"

#include "app/palettes/arrange/PVAlignmentController.h"
#include "app/palettes/brushes/PVBrushLibrariesController.h"
#include "app/palettes/brushes/PVBrushPaletteController.h"
#include "app/palettes/brushes/PVBrushSamplePalette.h"
#include "app/palettes/color/PVColorChipsController.h"
#include "app/palettes/color/PVColorPanelAdditions.h"
#include "app/palettes/arrange/PVCursorMagnifier.h"
#include "app/palettes/arrange/PVCursorReadoutController.h"
#include "app/palettes/color/PVGradientColorPanelController.h"
#include "app/palettes/arrange/PVGridController.h"
#include "app/palettes/arrange/PVLayerController.h"
#include "app/palettes/arrange/PVSimpleRepeatController.h"
#include "app/palettes/color/PVSwatchPanelController.h"
#include "app/palettes/bars/PVToolButtonBar.h"
#include "app/palettes/bars/PVToolControlPalette.h"
#include "app/palettes/arrange/PVTransformsPaletteController.h"
#include "app/palettes/bars/PVViewPalette.h"

namespace {

// Turns a palette class's static accessor into a plain function with a common return type, which
// the table can store. sharedPalette() is dereferenced nowhere here; its address is taken, so the
// result is not null.
template <class P>
PVPalette* sharedOf()
{
  return &P::sharedPalette();
}

// Asks exists() first, so a mere query does not bring a palette into being.
template <class P>
PVPalette* existingOf()
{
  return P::exists() ? &P::sharedPalette() : nullptr;
}

// The palettes by menu tag. A palette class fills in its two functions when
// it is built; the order is the menu's and that of the saved visibility.
constexpr std::array<PVPaletteList::Entry, PVPaletteList::kCount> kPalettes = {{
    {2800, "PVViewPalette", sharedOf<PVViewPalette>, existingOf<PVViewPalette>},
    {2801, "PVGridController", sharedOf<PVGridController>, existingOf<PVGridController>},
    {2802, "PVTransformsPaletteController", sharedOf<PVTransformsPaletteController>,
     existingOf<PVTransformsPaletteController>},
    {2803, "PVSimpleRepeatController", sharedOf<PVSimpleRepeatController>,
     existingOf<PVSimpleRepeatController>},
    {2804, "PVCursorMagnifier", sharedOf<PVCursorMagnifier>, existingOf<PVCursorMagnifier>},
    {2805, "PVSwatchPanelController", sharedOf<PVSwatchPanelController>,
     existingOf<PVSwatchPanelController>},
    {2806, "PVToolControlPalette", sharedOf<PVToolControlPalette>, existingOf<PVToolControlPalette>},
    {2807, "PVToolButtonBar", sharedOf<PVToolButtonBar>, existingOf<PVToolButtonBar>},
    {2808, "PVBrushPaletteController", sharedOf<PVBrushPaletteController>,
     existingOf<PVBrushPaletteController>},
    {2809, "PVBrushLibrariesController", sharedOf<PVBrushLibrariesController>,
     existingOf<PVBrushLibrariesController>},
    {2810, "ColorPanel", sharedOf<PVColorPanelAdditions>, existingOf<PVColorPanelAdditions>},
    {2811, "PVCursorReadoutController", sharedOf<PVCursorReadoutController>, existingOf<PVCursorReadoutController>},
    {2812, "PVColorChipsController", sharedOf<PVColorChipsController>, existingOf<PVColorChipsController>},
    {2813, "PVBrushSamplePalette", sharedOf<PVBrushSamplePalette>, existingOf<PVBrushSamplePalette>},
    {2814, "PVAlignmentController", sharedOf<PVAlignmentController>, existingOf<PVAlignmentController>},
    {2815, "PVGradientColorPanelController", sharedOf<PVGradientColorPanelController>,
     existingOf<PVGradientColorPanelController>},
    {2816, "PVLayerController", sharedOf<PVLayerController>, existingOf<PVLayerController>},
}};

}  // namespace

const std::array<PVPaletteList::Entry, PVPaletteList::kCount>& PVPaletteList::entries()
{
  return kPalettes;
}

const PVPaletteList::Entry* PVPaletteList::entryForTag(int tag)
{
  // The table is indexed by position, so the entry for a tag must stand at tag - kFirstTag: 2803
  // is fourth, three places after 2800. Adding a palette means adding a row in tag order and
  // raising kCount; a gap in the tags would put the rows after it out of step.
  if (tag < kFirstTag || tag >= kFirstTag + static_cast<int>(kCount))
    return nullptr;
  return &kPalettes[static_cast<std::size_t>(tag - kFirstTag)];
}

std::string PVPaletteList::visibilityKey(int tag)
{
  // For 2803 the key is "Palette Visible UITAG: 2803". Saved visibility is found under this text,
  // so another wording or a renumbered palette loses what was stored.
  return "Palette Visible UITAG: " + std::to_string(tag);
}

PVPalette* PVPaletteList::sharedPalette(int tag)
{
  const Entry* entry = entryForTag(tag);
  // Both the entry and its function may be null, and either way the caller gets null.
  return entry && entry->sharedPalette ? entry->sharedPalette() : nullptr;
}

PVPalette* PVPaletteList::existingPalette(int tag)
{
  const Entry* entry = entryForTag(tag);
  return entry && entry->existingPalette ? entry->existingPalette() : nullptr;
}

bool PVPaletteList::exists(int tag)
{
  return existingPalette(tag) != nullptr;
}

void PVPaletteList::orderFront(int tag)
{
  if (PVPalette* palette = sharedPalette(tag))
    palette->orderFront();
}

void PVPaletteList::orderOut(int tag)
{
  if (PVPalette* palette = sharedPalette(tag))
    palette->orderOut();
}

void PVPaletteList::validate(int tag)
{
  if (PVPalette* palette = sharedPalette(tag))
    palette->validate();
}

bool PVPaletteList::isVisible(int tag)
{
  // Looks only at an existing palette, since one not made yet can't be showing; asking does not
  // make it.
  PVPalette* palette = existingPalette(tag);
  return palette && palette->isVisible();
}
