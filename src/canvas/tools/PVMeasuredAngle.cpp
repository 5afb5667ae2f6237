#include "canvas/tools/PVMeasuredAngle.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVToolOwner.h"

void postMeasuredAngle(const PVToolOwner* owner, double radians, platform::NotificationCenter& center)
{
  // Panels know the canvas by its PVActiveCanvas face, as every other
  // notification of the canvas names it.
  const void* object = dynamic_cast<const PVActiveCanvas*>(owner);
  if (!object)
    object = owner;
  center.post(PVMeasuredAngleeChanged, object, platform::UserInfo{{PVMeasuredAngleKey, radians}});
}
