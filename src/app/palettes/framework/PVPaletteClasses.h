#pragma once
// The views that the palettes' interface files name by class (swatches,
// brush tables and buttons, the layer table, the gradient editor, colour
// chips, the brush sample), with the colour wells they name too.
//
// Registered by every palette before it loads its file, not by the views'
// own sources: a static program links such a source only when code names
// its class, and a file naming a class whose factory never ran loses that
// view and every other object it holds.
//
// PVPaletteClasses.cpp lies directly in app/palettes, not beside this
// header: it names views of several folders, whose palettes call it.

// Registers (again, harmlessly) the factories with the interface loader.
void registerPaletteClasses();
