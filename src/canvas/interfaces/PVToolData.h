#pragma once
// What a caller hands a tool it sets or pushes, and the callback through
// which the tool answers it. The values hold what the tool reads (the
// single-point pick tool's "PVSinglePointPickFilter") beside the caller's
// own keys, which come back to the caller unchanged. The callback stands
// for the receiving object and its operation together: a caller binds it
// to itself.

#include "platform/plist/PlistValue.h"

#include <functional>
#include <memory>

struct PVGraphicPickerPick;

struct PVToolData {
  platform::PlistDictionary values;
};

using PVToolDataPtr = std::shared_ptr<const PVToolData>;
// Receives the caller's data and the pick the tool made.
using PVToolSelector = std::function<void(const PVToolData& data, const PVGraphicPickerPick& pick)>;
