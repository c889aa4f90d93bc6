/*
 * Reads the engine's clock as a whole number of seconds.
 */
#include "Utils/TimerHelper.h"

#include "engine/platform/System.h"

long long TimerHelper::getTimeInSecond() { return static_cast<long long>(eng::sys::timeNow()); }
