#pragma once
// Holds the play timer (seconds of story play) that makes the rewarded-video offer due.
class DataHelper final {
public:
    // Where the settings store keeps the play timer.
    static constexpr const char* kTotalTimerKey = "key_total_timer";

    // Created on first use with the stored timer.
    static DataHelper* getInstance();
    static void destroyInstance();

    [[nodiscard]] virtual float getTotalTimer() const { return _totalTimer; }
    virtual void setTotalTimer(float seconds) { _totalTimer = seconds; }
    // True once `due` seconds of play have gathered; the timer then starts again from 0. The timer
    // is stored either way, flushed.
    bool takeTimeWhenDue(float due);

    // A stored timer that is negative or not a number reads as 0 (with a log line), so a broken
    // store can neither block the offer forever nor make it due at every match.
    [[nodiscard]] static float sanitizedTimer(float seconds);

private:
    DataHelper();
    float _totalTimer = 0.f;
};
