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

// Posts a graphic just added to `design` (type 0) with the area it covers.
void postNewGraphic(const PVDesign* design, std::shared_ptr<PVGraphic> graphic, std::shared_ptr<PVDamageArea> area,
                    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());

// The change type of a PVDesignChanged notification; -1 when it has none.
int designChangeType(const platform::Notification& notification);
// Its damage area; null when there is none (redraw everything).
std::shared_ptr<PVDamageArea> designChangeDamageArea(const platform::Notification& notification);
// The new graphic of a type-0 change; null when there is none.
std::shared_ptr<PVGraphic> designChangeNewGraphic(const platform::Notification& notification);
