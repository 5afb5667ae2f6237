/*
 * Keeps a shadow's unscaled values together with a reference count on its table colour.
 * Constructors resolve a plain colour through a colour table and end in one constructor that takes
 * the count; later colour changes go through hold(), which moves the count from the old colour to
 * the new. Releasing gives the count back while the colour stays held, and reacquiring takes it
 * again. Drawing reads the plain colour at that moment and scales the values on the way out.
 */
#include "graphics/paint/PVShadow.h"

#include "graphics/paint/ColorAdditions.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVSettingsHub.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace {

PVColorValue colorFor(const platform::Color& color, bool isNonColorway, PVColorwayManager* table)
{
  // Without a table even a colorway shadow ends up with a plain colour, which is why the counting
  // asks the colour itself and not the flag.
  if (!isNonColorway && table)
    return PVColorValue(*table->pvColorForNSColor(color));
  return color;
}

// Shadows made for tools take their colours from the current table.
PVColorwayManager* currentColorTable()
{
  return PVSettingsHub::shared().currentColorwayManager().get();
}

}  // namespace

PVShadow::PVShadow(platform::Size offset, double blurRadius, const PVColorValue& color, bool isNonColorway)
    : unscaledOffset_(offset), unscaledBlurRadius_(blurRadius), color_(color), isNonColorway_(isNonColorway)
{
  color_.incrementRef();
}

PVShadow::PVShadow(const platform::Shadow& shadow, bool isNonColorway)
    : PVShadow(shadow, isNonColorway, currentColorTable())
{
}

PVShadow::PVShadow(const PVShadow& other, bool isNonColorway) : PVShadow(other, isNonColorway, currentColorTable())
{
}

PVShadow::PVShadow(const platform::Shadow& shadow, bool isNonColorway, PVColorwayManager* table)
    : PVShadow(shadow.offset, shadow.blurRadius, colorFor(shadow.color, isNonColorway, table), isNonColorway)
{
}

// Goes through the other shadow's plain colour, so a colour from a different table is looked up
// afresh in this one.
PVShadow::PVShadow(const PVShadow& other, bool isNonColorway, PVColorwayManager* table)
    : PVShadow(other.unscaledOffset_, other.unscaledBlurRadius_, colorFor(other.shadowColor(), isNonColorway, table),
               isNonColorway)
{
}

PVShadow::PVShadow(const PVShadow& other)
    : PVShadow(other.unscaledOffset_, other.unscaledBlurRadius_, other.color_, other.isNonColorway_)
{
}

PVShadow& PVShadow::operator=(const PVShadow& other)
{
  // The copy takes its own count and starts unreleased. Swapping the released flag along with the
  // colour lets the copy's destructor give back the old count only if this shadow still held it.
  PVShadow copy(other);
  std::swap(unscaledOffset_, copy.unscaledOffset_);
  std::swap(unscaledBlurRadius_, copy.unscaledBlurRadius_);
  color_.swap(copy.color_);
  std::swap(isNonColorway_, copy.isNonColorway_);
  std::swap(resourcesReleased_, copy.resourcesReleased_);
  return *this;  // `copy` lets the old colour go
}

PVShadow::~PVShadow()
{
  // A released shadow has already given its count back; a second decrement would take away another
  // user's.
  if (countsOnColor())
    color_.decrementRef();
}

void PVShadow::hold(PVColorValue color)
{
  // Count on the new colour first: when it is the same table colour, its
  // count must not touch zero and make it leave the table.
  if (color.isColorway() && !resourcesReleased_)
    color.incrementRef();
  // While released, neither colour is counted, so the new one waits for reacquireResources().
  if (countsOnColor())
    color_.decrementRef();
  color_ = std::move(color);
}

platform::Color PVShadow::shadowColor() const
{
  return color_.nsColor();
}

void PVShadow::setShadowColor(const platform::Color& color)
{
  hold(colorFor(color, isNonColorway_, currentColorTable()));
}

void PVShadow::convertToNonColorway()
{
  if (isNonColorway_)
    return;
  isNonColorway_ = true;
  hold(shadowColor());
}

void PVShadow::convertToColorwayWithColorwayManager(PVColorwayManager& table)
{
  if (!isNonColorway_)
    return;
  isNonColorway_ = false;
  hold(PVColorValue(*table.pvColorForNSColor(shadowColor())));
}

void PVShadow::releaseResources()
{
  if (!countsOnColor())
    return;
  // The flag set next makes a repeated release do nothing and tells the destructor to leave the
  // count alone.
  color_.decrementRef();
  resourcesReleased_ = true;
}

void PVShadow::reacquireResources()
{
  if (!resourcesReleased_ || !color_.isColorway())
    return;
  resourcesReleased_ = false;
  color_.incrementRef();
}

platform::Shadow PVShadow::scaledShadow(double shadowScale) const
{
  const double k = shadowScale;
  // Offset and blur scale alike: offset (2, -3) with blur 4 at scale 2 gives (4, -6) and 8.
  return {{unscaledOffset_.width * k, unscaledOffset_.height * k}, unscaledBlurRadius_ * k, shadowColor()};
}

platform::Shadow PVShadow::unscaledShadow() const
{
  return {unscaledOffset_, unscaledBlurRadius_, shadowColor()};
}

void PVShadow::set(platform::GraphicsContext& context, double shadowScale) const
{
  context.setShadow(scaledShadow(shadowScale));
}

bool PVShadow::hasSameValuesAs(const platform::Shadow& other) const
{
  return areColorsEqual(other.color, shadowColor()) && other.blurRadius == unscaledBlurRadius_ &&
         other.offset.width == unscaledOffset_.width && other.offset.height == unscaledOffset_.height;
}

bool operator==(const PVShadow& a, const PVShadow& b)
{
  return a.unscaledBlurRadius_ == b.unscaledBlurRadius_ && a.unscaledOffset_.width == b.unscaledOffset_.width &&
         a.unscaledOffset_.height == b.unscaledOffset_.height && a.isNonColorway_ == b.isNonColorway_ &&
         a.color_ == b.color_;
}

std::size_t PVShadow::hash() const
{
  // Unsigned arithmetic wraps, which is what a hash wants.
  const std::uint64_t h = std::bit_cast<std::uint64_t>(unscaledOffset_.width) * 1369 +
                          std::bit_cast<std::uint64_t>(unscaledOffset_.height) * 37 +
                          std::bit_cast<std::uint64_t>(unscaledBlurRadius_) + 861101;
  // Table colours hash by address because equality asks for the very same table colour; plain ones
  // hash by value.
  if (auto tableColor = color_.pvColor())
    return static_cast<std::size_t>(h * 37 + reinterpret_cast<std::uintptr_t>(tableColor.get()));
  return static_cast<std::size_t>(h ^ color_.nsColor().hash());
}
