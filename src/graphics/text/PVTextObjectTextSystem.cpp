/*
 * Builds a text stack and, through the installed maker, the view on it. create() tells a missing
 * maker, which gives a system without a view, from a maker that answers null, which gives no
 * system.
 */
#include "graphics/text/PVTextObjectTextSystem.h"

#include <utility>

namespace {

PVTextObjectTextSystem::TextViewMaker& installedMaker()
{
  // Constructed on first use, so it exists whenever a maker is installed, however early.
  static PVTextObjectTextSystem::TextViewMaker maker;
  return maker;
}

}  // namespace

void PVTextObjectTextSystem::installTextViewMaker(TextViewMaker maker) { installedMaker() = std::move(maker); }

std::unique_ptr<PVTextObjectTextSystem> PVTextObjectTextSystem::create()
{
  std::unique_ptr<PVTextObjectTextSystem> system(new PVTextObjectTextSystem);
  const TextViewMaker& maker = installedMaker();
  if (!maker)
    return system;
  const platform::Rect frame(0, 0, TextStack::kExtent, TextStack::kExtent);
  system->textView_ = maker(system->textContainer(), frame, system->stack_.scale());
  if (!system->textView_)
    return nullptr;
  return system;
}

PVTextObjectTextSystem::~PVTextObjectTextSystem() = default;
