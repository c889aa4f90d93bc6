#include "Utils/DataHelper.h"

#include "engine/storage/UserDefault.h"

namespace {
DataHelper* g_instance = nullptr;
}

DataHelper* DataHelper::getInstance() {
    if (!g_instance) g_instance = new DataHelper();
    return g_instance;
}

void DataHelper::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

DataHelper::DataHelper() : _totalTimer(eng::UserDefault::getInstance()->getFloatForKey("key_total_timer", 0.f)) {}
