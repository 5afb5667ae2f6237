#pragma once
// The colour a graphic, gradient stop, shadow or background holds: either a
// plain colour, which no colorway switch affects (non-colorway graphics),
// or a colorway colour of the design's table (PVColor). Both answer the
// same small interface, so holders use them alike: the colour to draw with,
// and counting the holder as a user, which plain colours ignore.
//
// A value type: copying shares the same table colour (its identity is what
// the table and the document file refer to) or the same plain colour, which
// never changes once made. Either way the value is two pointers wide, so
// that a graphic holding a fill and a stroke stays small: walks over every
// graphic of a large design read through far fewer bytes.

#include "graphics/paint/PVColor.h"

#include "platform/color/Color.h"

#include <memory>
#include <variant>

class PVColorValue {
public:
  // A plain colour.
  PVColorValue(platform::Color color) : held_(std::make_shared<const platform::Color>(std::move(color))) {}
  // A colorway colour. Table colours always live in a std::shared_ptr, so
  // the value shares that ownership.
  explicit PVColorValue(PVColor& color) : held_(color.shared_from_this()) {}

  bool isColorway() const { return std::holds_alternative<std::shared_ptr<PVColor>>(held_); }
  // The table colour; nothing for a plain colour.
  std::shared_ptr<PVColor> pvColor() const;

  // The colour to use now: the table colour's active colour, or the plain colour.
  const platform::Color& nsColor() const;
  // The same, but a table colour's override colour while it is in use.
  const platform::Color& nsColorConsideringOveride() const;
  double alphaComponent() const { return nsColor().alphaComponent(); }

  // The holder starts or stops using the colour; nothing for plain colours.
  void incrementRef() const;
  void decrementRef() const;

  // The same table colour, or equal plain colours; a plain colour never
  // equals a table colour.
  friend bool operator==(const PVColorValue& a, const PVColorValue& b);

  void swap(PVColorValue& other) noexcept { held_.swap(other.held_); }

private:
  using Plain = std::shared_ptr<const platform::Color>;
  std::variant<Plain, std::shared_ptr<PVColor>> held_;
};
