/*
 * Hands out the installed hub or a built-in one, and keeps the current registry and colour table,
 * each with its own stack of saved values. A push saves the current value and a pop brings it
 * back, so the two must be paired.
 */
#include "graphics/PVSettingsHub.h"

namespace {

PVSettingsHub* installedHub = nullptr;

PVSettingsHub& defaultHub()
{
  static PVSettingsHub hub;
  return hub;
}

}  // namespace

PVSettingsHub& PVSettingsHub::shared()
{
  return installedHub ? *installedHub : defaultHub();
}

void PVSettingsHub::install(PVSettingsHub* hub)
{
  // The stacks belong to the hub object, so a switch between a push and its pop would send the pop
  // to another hub.
  installedHub = hub;
}

void PVSettingsHub::setCurrentSerialNumRegistry(std::shared_ptr<PVObjectSerialNumRegistry> registry)
{
  currentRegistry_ = std::move(registry);
}

void PVSettingsHub::pushSerialNumRegistry(std::shared_ptr<PVObjectSerialNumRegistry> registry)
{
  // Saves an empty current value too, which keeps pops matched to pushes.
  savedRegistries_.push_back(std::move(currentRegistry_));
  currentRegistry_ = std::move(registry);
}

void PVSettingsHub::popSerialNumRegistry()
{
  if (savedRegistries_.empty()) {
    currentRegistry_.reset();
    return;
  }
  currentRegistry_ = std::move(savedRegistries_.back());
  savedRegistries_.pop_back();
}

void PVSettingsHub::setCurrentColorwayManager(std::shared_ptr<PVColorwayManager> manager)
{
  currentColorway_ = std::move(manager);
}

void PVSettingsHub::pushColorwayManager(std::shared_ptr<PVColorwayManager> manager)
{
  savedColorways_.push_back(std::move(currentColorway_));
  currentColorway_ = std::move(manager);
}

void PVSettingsHub::popColorwayManager()
{
  if (savedColorways_.empty()) {
    currentColorway_.reset();
    return;
  }
  currentColorway_ = std::move(savedColorways_.back());
  savedColorways_.pop_back();
}
