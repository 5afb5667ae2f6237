#pragma once
// The stored parts both kinds of brush stroke share: the centre line, the
// pressure curve (empty data when there is none) and the brush copy, under
// the stroke keys of BrushKeys.h.

#include "graphics/brushes/BrushKeys.h"
#include "graphics/services/PVContextInfo.h"

#include "platform/values/BezierPath.h"
#include "platform/plist/PlistValue.h"

#include <memory>
#include <optional>

class PVBrush;

// The path archived under `key`; none when absent or unreadable.
std::optional<platform::BezierPath> readStrokePath(const platform::PlistDictionary& dict, const char* key);
void writeStrokeCentreLine(platform::PlistDictionary& dict, const platform::BezierPath& hilitePath,
                           const std::optional<platform::BezierPath>& pressureSpline);
// The brush copy under kStrokeBrushKey; none when absent. A brush that cannot be
// read (or whose counts are out of range) is reported and left out.
std::shared_ptr<PVBrush> readStrokeBrush(const platform::PlistDictionary& dict, PVContextInfo& context);
