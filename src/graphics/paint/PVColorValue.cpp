#include "graphics/paint/PVColorValue.h"

std::shared_ptr<PVColor> PVColorValue::pvColor() const
{
  const auto* color = std::get_if<std::shared_ptr<PVColor>>(&held_);
  return color ? *color : nullptr;
}

const platform::Color& PVColorValue::nsColor() const
{
  const auto* color = std::get_if<std::shared_ptr<PVColor>>(&held_);
  return color ? (*color)->nsColor() : std::get<platform::Color>(held_);
}

const platform::Color& PVColorValue::nsColorConsideringOveride() const
{
  const auto* color = std::get_if<std::shared_ptr<PVColor>>(&held_);
  return color ? (*color)->nsColorConsideringOveride() : std::get<platform::Color>(held_);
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
