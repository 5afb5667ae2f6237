/*
 * Posts the one notification that tells of a change to a design, and reads its user information
 * back. The posting functions leave out entries that have nothing to carry, and the reading
 * functions turn a missing entry into a default. Both sides must name the same C++ type for an
 * entry's value.
 */
#include "model/PVDesignChanged.h"

void postDesignChanged(const PVDesign* design, PVDesignChangeType type, std::shared_ptr<PVDamageArea> area,
                       platform::NotificationCenter& center)
{
  // Stored as an int rather than the enumeration, because designChangeType() asks for an int.
  platform::UserInfo info{{PVDesignChangedType, static_cast<int>(type)}};
  // A null area gets no entry, which receivers take as a full redraw.
  if (area)
    info.emplace(PVDesignChangedDamageArea, std::move(area));
  center.post(PVDesignChanged, design, std::move(info));
}

void postDesignMarkedForDisplay(const PVDesign* design, platform::NotificationCenter& center)
{
  center.post(PVDesignChanged, design,
              platform::UserInfo{{PVDesignChangedType, static_cast<int>(PVDesignChangeGraphicsChanged)},
                                 {PVDesignChangedDisplayLater, true}});
}

void postNewGraphic(const PVDesign* design, std::shared_ptr<PVGraphic> graphic, std::shared_ptr<PVDamageArea> area,
                    platform::NotificationCenter& center)
{
  platform::UserInfo info{{PVDesignChangedType, static_cast<int>(PVDesignChangeNewGraphic)}};
  if (graphic)
    info.emplace(PVDesignChangedNewGeometry, std::move(graphic));
  if (area)
    info.emplace(PVDesignChangedDamageArea, std::move(area));
  center.post(PVDesignChanged, design, std::move(info));
}

int designChangeType(const platform::Notification& notification)
{
  const int* type = notification.userInfoValue<int>(PVDesignChangedType);
  // Zero would not do as the default, since it means a new graphic.
  return type ? *type : -1;
}

std::shared_ptr<PVDamageArea> designChangeDamageArea(const platform::Notification& notification)
{
  const auto* area = notification.userInfoValue<std::shared_ptr<PVDamageArea>>(PVDesignChangedDamageArea);
  return area ? *area : nullptr;
}

std::shared_ptr<PVGraphic> designChangeNewGraphic(const platform::Notification& notification)
{
  const auto* graphic = notification.userInfoValue<std::shared_ptr<PVGraphic>>(PVDesignChangedNewGeometry);
  return graphic ? *graphic : nullptr;
}

bool designChangeDisplaysLater(const platform::Notification& notification)
{
  const bool* later = notification.userInfoValue<bool>(PVDesignChangedDisplayLater);
  // Without the entry the answer is false: draw at once.
  return later && *later;
}
