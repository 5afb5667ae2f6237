/*
 * Holds the one applicator that strokes ask for re-brushing, and carries a replaced stroke's look
 * over to its successor.
 */
#include "graphics/brushes/PVBrushApplicator.h"

#include "graphics/kinds/PVGraphic.h"
#include "graphics/paint/PVShadow.h"

namespace {

std::shared_ptr<PVBrushApplicator>& sharedSlot()
{
  static std::shared_ptr<PVBrushApplicator> applicator;
  return applicator;
}

}  // namespace

PVBrushApplicator* PVBrushApplicator::sharedBrushApplicator()
{
  return sharedSlot().get();
}

void PVBrushApplicator::setSharedBrushApplicator(std::shared_ptr<PVBrushApplicator> applicator)
{
  sharedSlot() = std::move(applicator);
}

// Only the first stroke is dressed and returned; strokes painted for further subpaths stay in the
// vector as they are.
std::shared_ptr<PVGraphic> takeOverStrokeLook(const std::vector<std::shared_ptr<PVGraphic>>& strokes,
                                              const PVGraphic& original)
{
  if (strokes.empty() || !strokes.front())
    return nullptr;
  const std::shared_ptr<PVGraphic>& stroke = strokes.front();
  stroke->setBlendMode(original.blendMode());
  stroke->setAlpha(original.alpha());
  // An original without a shadow clears whatever shadow the new stroke came with.
  if (const PVShadow* shadow = original.shadow())
    stroke->setShadow(platform::Shadow{shadow->unscaledOffset(), shadow->unscaledBlurRadius(), shadow->shadowColor()});
  else
    stroke->setShadow(std::nullopt);
  return stroke;
}
