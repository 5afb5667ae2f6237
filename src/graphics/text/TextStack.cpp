/*
 * Chains storage, layout manager and container by ownership, keeping plain pointers to the last
 * two.
 */
#include "graphics/text/TextStack.h"

#include "graphics/services/PVSettingsHub.h"

#include <memory>

TextStack::TextStack() : scale_(PVSettingsHub::shared().screenDPI() / 72)
{
  auto layoutManager = std::make_unique<PVTextObjectLayoutManager>();
  layoutManager_ = layoutManager.get();
  storage_.addLayoutManager(std::move(layoutManager));
  // At 144 dots per inch scale_ is 2 and side is 5,000,000 units.
  const double side = kExtent / scale_;
  auto container = std::make_unique<platform::TextContainer>(platform::Size{side, side});
  textContainer_ = &layoutManager_->addTextContainer(std::move(container));
}
