#pragma once
// The path tools' options as their option panel writes them into the tool
// context's tool info. An option the panel has not written (no panel yet,
// another tool family's panel showing) reads as off.

#include "model/PVToolContext.h"
#include "model/PVToolInfo.h"

// Whether dragging one handle of a vertex turns the opposite handle with it.
inline bool pathToolKeepsJoinAngle(const PVToolContext* context)
{
  const PVToolInfo* info = context ? context->toolInfo() : nullptr;
  const bool* on = info ? toolInfoValue<bool>(*info, PVToolInfoKeepJoinAngle) : nullptr;
  return on && *on;
}
