/*
 * Keeps the play timer in memory, loading it when the instance is created and storing it in
 * takeTimeWhenDue.
 */
#include "Utils/DataHelper.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"

namespace {
DataHelper* g_instance = nullptr;
}

DataHelper* DataHelper::getInstance() {
    if (!g_instance) g_instance = new DataHelper();
    return g_instance;
}

// Stores nothing: time set since the last takeTimeWhenDue is gone, and the next getInstance
// reloads the stored value.
void DataHelper::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

DataHelper::DataHelper()
    : _totalTimer(sanitizedTimer(eng::UserDefault::getInstance()->getFloatForKey(kTotalTimerKey, 0.f))) {}

float DataHelper::sanitizedTimer(float seconds) {
    if (std::isfinite(seconds) && seconds >= 0.f) return seconds;
    eng::log("DataHelper: stored play timer %f is not a time, counting from 0", static_cast<double>(seconds));
    return 0.f;
}

bool DataHelper::takeTimeWhenDue(float due) {
    const bool taken = getTotalTimer() >= due;
    // Resets before the write below, so the store gets 0 too. Surplus is dropped: 320 against 300
    // leaves 0, not 20.
    if (taken) setTotalTimer(0.f);
    auto* store = eng::UserDefault::getInstance();
    store->setFloatForKey(kTotalTimerKey, getTotalTimer());
    store->flush();
    return taken;
}
