#pragma once
// The colour line of PostScript export. The page's colour space is the
// document's ("Cs0", RGB or CMYK), so every colour is written with as many
// values as that model has: "r g b sc" or "c m y k  sc". A colour of another
// model (a grey guideline colour, a pasted grey or RGB colour in a CMYK
// document) is converted into the document's space first. Alpha is never
// written.

#include "geometry/PVPSStream.h"

#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"

// Without a usable document space (neither RGB nor CMYK) an RGB or CMYK
// colour is written as it is and any other is converted to generic RGB.
void writePSColorLine(PVPSStream& stream, const platform::Color& color,
                      const platform::ColorSpacePtr& documentColorSpace);
