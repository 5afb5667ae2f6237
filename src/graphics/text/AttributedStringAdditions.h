#pragma once
// What the text tools add to attributed strings: recolouring a text when
// its canvas switches colorways.
//
// Text keeps plain colours, not table colours. A colour of the text that is
// the colour in colorway `from` of an entry of `table` (the colour table of
// the design the text lies in) becomes that entry's colour in colorway `to`:
// foreground colours, stroke colours and the colours of shadows, whose
// offset and blur stay. Colours the table does not have in `from` stay as
// they are, as does everything else. Each run is converted once, from the
// colours it had before the call. Nothing changes without a table or when
// `to` is not one of its colorways.

#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"

#include <cstdint>

class PVColorwayManager;

void convertColorAttributesFromColorway(platform::AttributedString& string, const PVColorwayManager* table,
                                        std::int64_t from, std::int64_t to);
// The same on the editor's storage, which then lays its text out again.
void convertColorAttributesFromColorway(platform::TextStorage& storage, const PVColorwayManager* table,
                                        std::int64_t from, std::int64_t to);
