#include "model/PVDesignChanged.h"

void postDesignChanged(const PVDesign* design, PVDesignChangeType type, std::shared_ptr<PVDamageArea> area,
                       platform::NotificationCenter& center)
{
  platform::UserInfo info{{PVDesignChangedType, static_cast<int>(type)}};
  if (area)
    info.emplace(PVDesignChangedDamageArea, std::move(area));
  center.post(PVDesignChanged, design, std::move(info));
}

int designChangeType(const platform::Notification& notification)
{
  const int* type = notification.userInfoValue<int>(PVDesignChangedType);
  return type ? *type : -1;
}

std::shared_ptr<PVDamageArea> designChangeDamageArea(const platform::Notification& notification)
{
  const auto* area = notification.userInfoValue<std::shared_ptr<PVDamageArea>>(PVDesignChangedDamageArea);
  return area ? *area : nullptr;
}
