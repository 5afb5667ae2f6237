/*
 * Recolours text in two passes that both overloads share. The first reads the runs and gathers,
 * for each one that changes, its range and just the replacement attributes; the second adds these
 * to the string or the storage. The second pass edits attributes and not characters, so the
 * gathered ranges still fit while it runs.
 */
#include "graphics/text/AttributedStringAdditions.h"

#include "graphics/paint/PVColorwayManager.h"

#include <memory>
#include <optional>
#include <vector>

using platform::AttributedString;
using platform::AttributeRun;
using platform::Color;
using platform::TextAttributes;

namespace {

// Finds the entry by its colour in colorway from and answers that entry's colour in to. Nothing
// means the table has no such entry; the caller then leaves the attribute unset, so the old colour
// stays.
std::optional<Color> colorInColorway(const PVColorwayManager& table, const Color& color, std::int64_t from,
                                     std::int64_t to)
{
  const std::shared_ptr<PVColor> entry = table.pvColorForNSColor(color, from);
  if (!entry)
    return std::nullopt;
  return entry->nsColorForColorway(to);
}

// The attributes to add over each run whose colours change. The runs are
// taken before anything is edited: a converted run may merge with its
// neighbour, which must not be converted a second time.
std::vector<AttributeRun> colorwayChanges(const AttributedString& string, const PVColorwayManager* table,
                                          std::int64_t from, std::int64_t to)
{
  // With three colorways, to may be 0, 1 or 2; -1 or 3 gives an empty list and neither overload
  // edits anything.
  if (!table || to < 0 || to >= table->numColorways())
    return {};
  std::vector<AttributeRun> changes;
  for (const AttributeRun& run : string.runs()) {
    const TextAttributes& old = run.attributes;
    TextAttributes added;
    if (old.foregroundColor)
      added.foregroundColor = colorInColorway(*table, *old.foregroundColor, from, to);
    if (old.strokeColor)
      added.strokeColor = colorInColorway(*table, *old.strokeColor, from, to);
    if (old.shadow && old.shadow->color) {
      // The shadow is a single attribute, so it is copied whole and only its colour replaced,
      // which carries offset and blur over.
      if (std::optional<Color> color = colorInColorway(*table, *old.shadow->color, from, to)) {
        platform::TextShadow shadow = *old.shadow;
        shadow.color = *color;
        added.shadow.emplace(std::move(shadow));
      }
    }
    if (!added.empty())
      changes.push_back({run.range, std::move(added)});
  }
  return changes;
}

}  // namespace

void convertColorAttributesFromColorway(AttributedString& string, const PVColorwayManager* table, std::int64_t from,
                                        std::int64_t to)
{
  for (const AttributeRun& change : colorwayChanges(string, table, from, to))
    string.addAttributes(change.attributes, change.range);
}

void convertColorAttributesFromColorway(platform::TextStorage& storage, const PVColorwayManager* table,
                                        std::int64_t from, std::int64_t to)
{
  for (const AttributeRun& change : colorwayChanges(storage.attributedString(), table, from, to))
    storage.addAttributes(change.attributes, change.range);
}
