/*
 * Numbers graphics and finds them again by number or by picking colour. Every lookup and change
 * goes through `entry`, which checks the range and turns a number into a slot of `entries_`. Slots
 * are only appended, so a number keeps its slot for the registry's life; deleting empties the slot
 * and undeleting fills it again. The two public calls for that handle the stroke and the fill
 * number separately, so one may succeed where the other is ignored.
 */
#include "graphics/services/PVObjectSerialNumRegistry.h"

#include <algorithm>
#include <limits>

namespace {

// The last number handed out is 2^32 - 2. The counter then rests at 2^32 - 1 instead of wrapping
// to 0.
constexpr std::uint32_t kLastSerialNumber = std::numeric_limits<std::uint32_t>::max() - 1;

}  // namespace

// A first number of 0 is raised to 1, because 0 means "no number".
PVObjectSerialNumRegistry::PVObjectSerialNumRegistry(std::uint32_t firstSerialNumber)
    : firstSerialNumber_(std::max<std::uint32_t>(firstSerialNumber, 1)), nextSerialNumber_(firstSerialNumber_)
{
  entries_.reserve(100);
}

std::uint32_t PVObjectSerialNumRegistry::newSerialNumberForGraphic(const std::shared_ptr<PVGraphic>& graphic)
{
  // Wrapping round would hand out numbers that already name graphics.
  if (nextSerialNumber_ > kLastSerialNumber)
    return 0;
  // Appending and counting go together to keep slot and number in step. The append comes first, so
  // if it throws, the counter has not moved.
  entries_.emplace_back(graphic);
  return nextSerialNumber_++;
}

// The pointer leads into the vector and is good only until the next graphic is numbered.
const std::weak_ptr<PVGraphic>* PVObjectSerialNumRegistry::entry(std::uint32_t number) const
{
  if (number < firstSerialNumber_ || number >= nextSerialNumber_)
    return nullptr;
  return &entries_[number - firstSerialNumber_];
}

std::shared_ptr<PVGraphic> PVObjectSerialNumRegistry::graphicForSerialNumber(std::uint32_t number) const
{
  const auto* e = entry(number);
  return e ? e->lock() : nullptr;
}

std::shared_ptr<PVGraphic> PVObjectSerialNumRegistry::graphicForObjectIDColor(std::uint32_t rgb) const
{
  // The mask keeps the low 24 bits: number 16777221 (2^24 + 5) has colour 5.
  const std::uint64_t low = rgb & (kObjectIDColorCount - 1);
  if (low == 0)
    return nullptr;
  // At most 256 numbers share a colour, so walking them costs little.
  std::shared_ptr<PVGraphic> found;
  // The 64-bit counter cannot wrap when 2^24 is added near the top of the 32-bit range, so the
  // loop ends. Numbers below the first one handed out simply find no graphic.
  for (std::uint64_t number = low; number < nextSerialNumber_; number += kObjectIDColorCount) {
    auto graphic = graphicForSerialNumber(static_cast<std::uint32_t>(number));
    if (!graphic)
      continue;
    // The same graphic found twice is no conflict; a second live graphic makes the colour
    // ambiguous.
    if (found && found != graphic)
      return nullptr;
    found = std::move(graphic);
  }
  return found;
}

void PVObjectSerialNumRegistry::blank(std::uint32_t number, const std::shared_ptr<PVGraphic>& graphic)
{
  const auto* e = entry(number);
  if (e && graphic && e->lock() == graphic)
    entries_[number - firstSerialNumber_].reset();
}

void PVObjectSerialNumRegistry::reinstate(std::uint32_t number, const std::shared_ptr<PVGraphic>& graphic)
{
  const auto* e = entry(number);
  if (!e)
    return;
  // A blanked or expired entry yields null here and may be taken; one that already holds this
  // graphic is just written again.
  auto current = e->lock();
  if (current && current != graphic)
    return;
  entries_[number - firstSerialNumber_] = graphic;
}

void PVObjectSerialNumRegistry::removeGraphicFromRegistry(std::uint32_t strokeSerialNum, std::uint32_t fillSerialNum,
                                                          const std::shared_ptr<PVGraphic>& graphic)
{
  blank(strokeSerialNum, graphic);
  blank(fillSerialNum, graphic);
}

void PVObjectSerialNumRegistry::reinstateGraphicInRegistry(std::uint32_t strokeSerialNum,
                                                           std::uint32_t fillSerialNum,
                                                           const std::shared_ptr<PVGraphic>& graphic)
{
  reinstate(strokeSerialNum, graphic);
  reinstate(fillSerialNum, graphic);
}

// Tests for expiry, not identity: once a shared graphic's destructor runs, its weak entries can no
// longer be locked to compare them.
void PVObjectSerialNumRegistry::forgetIfGone(std::uint32_t number)
{
  const auto* e = entry(number);
  if (e && e->expired())
    entries_[number - firstSerialNumber_].reset();
}

void PVObjectSerialNumRegistry::forgetGoneGraphic(std::uint32_t strokeSerialNum, std::uint32_t fillSerialNum)
{
  forgetIfGone(strokeSerialNum);
  forgetIfGone(fillSerialNum);
}
