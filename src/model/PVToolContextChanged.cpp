/*
 * Looks the code up by its key and turns a null lookup into -1.
 */
#include "model/PVToolContextChanged.h"

std::int64_t toolContextChangeType(const platform::Notification& notification)
{
  const std::int64_t* code = notification.userInfoValue<std::int64_t>(PVToolContextChangeType);
  return code ? *code : -1;
}
