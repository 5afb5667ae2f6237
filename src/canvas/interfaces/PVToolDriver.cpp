#include "canvas/interfaces/PVToolDriver.h"

// One home for the class's vtable and type information.
PVToolDriver::~PVToolDriver() = default;
