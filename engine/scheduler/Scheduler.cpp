#include "engine/scheduler/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace eng {
namespace {

// Accumulated frame times drift by a few ulps (sixty frames of 1/60 s sum to 0.9999997); a timer
// due within this margin fires this frame, so that whole frames land on their nominal frame.
bool isDue(float elapsed, float due) { return elapsed + 1e-5f * std::max(1.f, due) >= due; }

struct UpdateEntry {
    Scheduler::Callback callback;
    void* target = nullptr;
    int priority = 0;
    bool removed = false;
};

struct Timer {
    Scheduler::Callback callback;
    void* target = nullptr;
    std::string key;
    float interval = 0.f;
    float delay = 0.f;
    unsigned repeat = 0;
    unsigned timesExecuted = 0;
    float elapsed = 0.f;
    bool useDelay = false;
    bool removed = false;
};

}  // namespace

// Entries are shared so that a frame iterates a snapshot: removals only flag an entry (the
// snapshot keeps its callback alive while it runs) and entries added during the frame wait for
// the next one. Re-scheduling replaces the entry instead of mutating a callback that may be
// running.
struct Scheduler::Impl {
    std::vector<std::shared_ptr<UpdateEntry>> updates;  // sorted by priority, then arrival
    std::vector<std::shared_ptr<Timer>> timers;         // arrival order
    std::unordered_map<const void*, bool> paused;       // per-target pause state

    [[nodiscard]] bool isPaused(const void* target) const {
        auto it = paused.find(target);
        return it != paused.end() && it->second;
    }
    void notePaused(void* target, bool pausedFlag) {
        if (pausedFlag) paused[target] = true;
        else paused.try_emplace(target, false);
    }
    std::vector<std::shared_ptr<Timer>>::iterator findTimer(const std::string& key, const void* target) {
        return std::find_if(timers.begin(), timers.end(),
                            [&](const auto& t) { return t->target == target && t->key == key; });
    }
    std::vector<std::shared_ptr<UpdateEntry>>::iterator findUpdate(const void* target) {
        return std::find_if(updates.begin(), updates.end(), [&](const auto& u) { return u->target == target; });
    }
};

Scheduler::Scheduler() : _impl(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() = default;

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!callback || !target) {
        log("Scheduler: schedule of '%s' without a %s ignored", key.c_str(), callback ? "target" : "callback");
        return;
    }
    if (key.empty()) {
        log("Scheduler: schedule without a key ignored");
        return;
    }
    auto timer = std::make_shared<Timer>();
    timer->callback = callback;
    timer->target = target;
    timer->key = key;
    timer->interval = std::max(0.f, interval);
    timer->delay = std::max(0.f, delay);
    timer->repeat = repeat;
    timer->useDelay = timer->delay > 0.f;
    _impl->notePaused(target, paused);

    auto it = _impl->findTimer(key, target);
    if (it != _impl->timers.end()) {
        (*it)->removed = true;
        *it = std::move(timer);
    } else {
        _impl->timers.push_back(std::move(timer));
    }
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0.f, paused, key);
}

void Scheduler::scheduleUpdate(const Callback& callback, void* target, int priority, bool paused) {
    if (!callback || !target) {
        log("Scheduler: scheduleUpdate without a %s ignored", callback ? "target" : "callback");
        return;
    }
    if (_impl->findUpdate(target) != _impl->updates.end()) return;
    _impl->notePaused(target, paused);
    auto entry = std::make_shared<UpdateEntry>();
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    auto& v = _impl->updates;
    auto pos = std::upper_bound(v.begin(), v.end(), priority,
                                [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
    v.insert(pos, std::move(entry));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = _impl->findTimer(key, target);
    if (it == _impl->timers.end()) return;
    (*it)->removed = true;
    _impl->timers.erase(it);
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = _impl->findUpdate(target);
    if (it == _impl->updates.end()) return;
    (*it)->removed = true;
    _impl->updates.erase(it);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto& timers = _impl->timers;
    for (auto& t : timers)
        if (t->target == target) t->removed = true;
    std::erase_if(timers, [](const auto& t) { return t->removed; });
    unscheduleUpdate(target);
    _impl->paused.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto& t : _impl->timers) t->removed = true;
    for (auto& u : _impl->updates) u->removed = true;
    _impl->timers.clear();
    _impl->updates.clear();
    _impl->paused.clear();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return _impl->findTimer(key, target) != _impl->timers.end();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return _impl->findUpdate(target) != _impl->updates.end();
}

void Scheduler::pauseTarget(void* target) {
    if (target) _impl->paused[target] = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = _impl->paused.find(target);
    if (it != _impl->paused.end()) it->second = false;
}

bool Scheduler::isTargetPaused(const void* target) const { return _impl->isPaused(target); }

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    if (!function) return;
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queue.push_back(std::move(function));
}

void Scheduler::runQueuedFunctions() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        batch.swap(_queue);
    }
    // Functions queued by these run next frame.
    for (auto& f : batch) f();
}

void Scheduler::update(float dt) {
    runQueuedFunctions();
    tick(dt);
}

void Scheduler::tick(float dt) {
    dt *= _timeScale;

    // Both snapshots first: whatever a callback adds this frame starts next frame.
    const auto updates = _impl->updates;
    const auto timers = _impl->timers;
    for (const auto& u : updates) {
        if (u->removed || _impl->isPaused(u->target)) continue;
        u->callback(dt);
    }

    for (const auto& t : timers) {
        if (t->removed || _impl->isPaused(t->target)) continue;
        t->elapsed += dt;
        float due = t->useDelay ? t->delay : t->interval;
        if (!isDue(t->elapsed, due)) continue;

        float passed = t->elapsed;
        if (t->useDelay) {
            t->useDelay = false;
            t->elapsed = std::max(0.f, t->elapsed - t->delay);
        } else {
            t->elapsed = std::max(0.f, t->elapsed - t->interval);
        }
        // At most one firing per frame: a long frame drops the backlog instead of replaying it.
        if (t->interval <= 0.f) t->elapsed = 0.f;
        else if (t->elapsed >= t->interval) t->elapsed = std::fmod(t->elapsed, t->interval);
        ++t->timesExecuted;
        const bool last = t->repeat != REPEAT_FOREVER && t->timesExecuted > t->repeat;
        if (last) unschedule(t->key, t->target);  // before the call, so it may schedule the key again
        t->callback(passed);
    }
}

}  // namespace eng
