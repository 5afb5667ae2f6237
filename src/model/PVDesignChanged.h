#pragma once
// The notification through which every part of the program tells the canvas
// and the palettes that a design changed. Its object is the design; its user
// information carries the kind of change and what to redraw.

#include "platform/runtime/NotificationCenter.h"

#include <memory>

class PVDesign;
class PVDamageArea;
class PVGraphic;

inline constexpr char PVDesignChanged[] = "PVDesignChanged";
// An int, one of PVDesignChangeType.
inline constexpr char PVDesignChangedType[] = "PV Design Changed Type";
// A std::shared_ptr<PVDamageArea>. With a change (type 2) it may be absent,
// which asks for a full redraw.
inline constexpr char PVDesignChangedDamageArea[] = "PV Design Changed Damage Area";
// A bool: true when the canvas may redraw at its next paint rather than at
// once. Commands that change every colour (matching or assigning a profile)
// post it; what they changed may take long to draw, and nothing waits for it.
inline constexpr char PVDesignChangedDisplayLater[] = "PV Design Changed Display Later";
// With a new graphic (type 0), the graphic just made (a
// std::shared_ptr<PVGraphic>).
inline constexpr char PVDesignChangedNewGeometry[] = "PV Design Changed New Geometry";

enum PVDesignChangeType : int {
  PVDesignChangeNewGraphic = 0,
  PVDesignChangeGraphicsChanged = 2,
  PVDesignChangeRepeatSettings = 4,
};

// Posts a change of `design`; with no area the canvas redraws everything.
void postDesignChanged(const PVDesign* design, PVDesignChangeType type, std::shared_ptr<PVDamageArea> area = nullptr,
                       platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());

// Posts a change of everything in `design` (type 2, no area) that the canvas
// marks for display instead of drawing before the post returns.
void postDesignMarkedForDisplay(const PVDesign* design,
                                platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());

// Posts a graphic just added to `design` (type 0) with the area it covers.
void postNewGraphic(const PVDesign* design, std::shared_ptr<PVGraphic> graphic, std::shared_ptr<PVDamageArea> area,
                    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());

// The change type of a PVDesignChanged notification; -1 when it has none.
int designChangeType(const platform::Notification& notification);
// Its damage area; null when there is none (redraw everything).
std::shared_ptr<PVDamageArea> designChangeDamageArea(const platform::Notification& notification);
// Whether the change asks only to be marked for display.
bool designChangeDisplaysLater(const platform::Notification& notification);
// The new graphic of a type-0 change; null when there is none.
std::shared_ptr<PVGraphic> designChangeNewGraphic(const platform::Notification& notification);
