/*
 * Looks at which of the two kinds of colour is held and passes the call on to the table colour, or
 * answers from the plain one, for which user counting does nothing.
 */
#include "graphics/paint/PVColorValue.h"

std::shared_ptr<PVColor> PVColorValue::pvColor() const
{
  const auto* color = std::get_if<std::shared_ptr<PVColor>>(&held_);
  return color ? *color : nullptr;
}

const platform::Color& PVColorValue::nsColor() const
{
  const auto* color = std::get_if<std::shared_ptr<PVColor>>(&held_);
  return color ? (*color)->nsColor() : *std::get<Plain>(held_);
}

const platform::Color& PVColorValue::nsColorConsideringOveride() const
{
  const auto* color = std::get_if<std::shared_ptr<PVColor>>(&held_);
  return color ? (*color)->nsColorConsideringOveride() : *std::get<Plain>(held_);
}

void PVColorValue::incrementRef() const
{
  if (const auto* color = std::get_if<std::shared_ptr<PVColor>>(&held_))
    (*color)->incrementRef();
}

void PVColorValue::decrementRef() const
{
  if (const auto* color = std::get_if<std::shared_ptr<PVColor>>(&held_))
    (*color)->decrementRef();
}

bool operator==(const PVColorValue& a, const PVColorValue& b)
{
  const auto* plainA = std::get_if<PVColorValue::Plain>(&a.held_);
  const auto* plainB = std::get_if<PVColorValue::Plain>(&b.held_);
  if (plainA && plainB)
    return **plainA == **plainB;
  // Two table colours are equal only as the same object, even if their active colours match; a
  // mixed pair differs by the kind held.
  return a.held_ == b.held_;
}
