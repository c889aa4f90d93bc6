#pragma once
// Per-frame updates and timed callbacks keyed by (target, key), pause and resume per target, and a
// thread-safe queue of functions to run on the main thread at the start of the next frame.
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

inline constexpr unsigned REPEAT_FOREVER = std::numeric_limits<unsigned>::max() - 1;

class Scheduler : public Ref {
public:
    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler() override;

    // Calls `callback` every `interval` seconds (every frame when 0), first after `delay` (after
    // one interval without a delay), `repeat` + 1 times in all (REPEAT_FOREVER: without end), with
    // the time since its last run. `paused` pauses the target; false leaves a paused target paused. An interval timer fires at most
    // once per frame (a long frame drops the backlog). Re-scheduling the same (target, key)
    // replaces it instead of adding another and restarts its clock: a pending one-shot scheduled
    // again fires once, `delay` after the latest call. Entries added during a frame start on the
    // next one; an entry unscheduled during a frame is not called again, even in that frame.
    void schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key);
    // The per-frame update of a target (lower priority first); a second call is a no-op.
    void scheduleUpdate(const Callback& callback, void* target, int priority, bool paused);

    void unschedule(const std::string& key, void* target);
    void unscheduleUpdate(void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    [[nodiscard]] bool isScheduled(const std::string& key, const void* target) const;
    [[nodiscard]] bool isUpdateScheduled(const void* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    [[nodiscard]] bool isTargetPaused(const void* target) const;

    // Safe from any thread; runs on the main thread at the start of the next update().
    void performFunctionInMainThread(std::function<void()> function);
    // Runs the queued functions now (main thread only; update() calls it first).
    void runQueuedFunctions();

    void setTimeScale(float scale) { _timeScale = scale; }
    [[nodiscard]] float getTimeScale() const { return _timeScale; }

    // Queued functions, then per-frame updates by priority, then timers. Safe against
    // scheduling and unscheduling from inside callbacks.
    void update(float dt);
    // Updates and timers only: the director runs the queue itself at the start of the frame,
    // so that functions queued during the frame wait for the next one.
    void tick(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    float _timeScale = 1.f;
    std::mutex _queueMutex;
    std::vector<std::function<void()>> _queue;
};

}  // namespace eng
