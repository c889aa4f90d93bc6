#pragma once
// Wall-clock seconds since the epoch, through the engine's clock (which tests can set).
class TimerHelper final {
public:
    TimerHelper() = delete;
    static long long getTimeInSecond();
};
