#include "engine/scheduler/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <memory_resource>
#include <unordered_map>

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
    bool addedDuringPass = false;  // waits for the next pass
};

}  // namespace

// A pass walks the lists in place, by index, so a frame copies nothing. While it runs, nothing
// leaves the lists: removals only flag an entry (it stays alive while its callback runs) and are
// swept after the pass; a timer re-scheduled in place moves its old entry to `retired` until then.
// Timers added during a pass are flagged to wait for the next one; updates added during a pass
// wait in `pendingUpdates`, since inserting by priority would shift the entries being walked.
struct Scheduler::Impl {
    std::vector<std::unique_ptr<UpdateEntry>> updates;  // sorted by priority, then arrival
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates;
    std::vector<std::unique_ptr<Timer>> timers;  // arrival order
    std::vector<std::unique_ptr<Timer>> retired;
    // Per-target pause state. Every node leaving the stage pauses itself, so its entries come from
    // a pool that keeps freed ones for the next.
    std::pmr::unsynchronized_pool_resource pausePool;
    std::pmr::unordered_map<const void*, bool> paused{&pausePool};
    int passDepth = 0;
    bool sweepDue = false;

    [[nodiscard]] bool inPass() const { return passDepth > 0; }
    [[nodiscard]] bool isPaused(const void* target) const {
        auto it = paused.find(target);
        return it != paused.end() && it->second;
    }
    void notePaused(void* target, bool pausedFlag) {
        if (pausedFlag) paused[target] = true;
        else paused.try_emplace(target, false);
    }
    std::vector<std::unique_ptr<Timer>>::iterator findTimer(const std::string& key, const void* target) {
        return std::find_if(timers.begin(), timers.end(),
                            [&](const auto& t) { return !t->removed && t->target == target && t->key == key; });
    }
    [[nodiscard]] UpdateEntry* findUpdate(const void* target) const {
        for (const auto* list : {&updates, &pendingUpdates})
            for (const auto& u : *list)
                if (!u->removed && u->target == target) return u.get();
        return nullptr;
    }
    void insertUpdate(std::unique_ptr<UpdateEntry> entry) {
        auto pos = std::upper_bound(updates.begin(), updates.end(), entry->priority,
                                    [](int p, const std::unique_ptr<UpdateEntry>& e) { return p < e->priority; });
        updates.insert(pos, std::move(entry));
    }
    // Outside a pass flagged entries go at once; during one they wait for sweep().
    void dropRemoved() {
        if (inPass()) {
            sweepDue = true;
            return;
        }
        std::erase_if(timers, [](const auto& t) { return t->removed; });
        std::erase_if(updates, [](const auto& u) { return u->removed; });
    }
    // After the outermost pass: flagged entries go, waiting ones join.
    void sweep() {
        for (auto& t : timers) t->addedDuringPass = false;
        std::erase_if(pendingUpdates, [](const auto& u) { return u->removed; });
        for (auto& u : pendingUpdates) insertUpdate(std::move(u));
        pendingUpdates.clear();
        if (sweepDue) {
            sweepDue = false;
            std::erase_if(timers, [](const auto& t) { return t->removed; });
            std::erase_if(updates, [](const auto& u) { return u->removed; });
        }
        retired.clear();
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
    auto timer = std::make_unique<Timer>();
    timer->callback = callback;
    timer->target = target;
    timer->key = key;
    timer->interval = std::max(0.f, interval);
    timer->delay = std::max(0.f, delay);
    timer->repeat = repeat;
    timer->useDelay = timer->delay > 0.f;
    timer->addedDuringPass = _impl->inPass();
    _impl->notePaused(target, paused);

    auto it = _impl->findTimer(key, target);
    if (it == _impl->timers.end()) {
        _impl->timers.push_back(std::move(timer));
        return;
    }
    // In place, so that the key keeps its turn among the timers.
    (*it)->removed = true;
    if (_impl->inPass()) _impl->retired.push_back(std::move(*it));
    *it = std::move(timer);
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0.f, paused, key);
}

void Scheduler::scheduleUpdate(const Callback& callback, void* target, int priority, bool paused) {
    if (!callback || !target) {
        log("Scheduler: scheduleUpdate without a %s ignored", callback ? "target" : "callback");
        return;
    }
    if (_impl->findUpdate(target)) return;
    _impl->notePaused(target, paused);
    auto entry = std::make_unique<UpdateEntry>();
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    if (_impl->inPass())
        _impl->pendingUpdates.push_back(std::move(entry));
    else
        _impl->insertUpdate(std::move(entry));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = _impl->findTimer(key, target);
    if (it == _impl->timers.end()) return;
    (*it)->removed = true;
    _impl->dropRemoved();
}

void Scheduler::unscheduleUpdate(void* target) {
    UpdateEntry* entry = _impl->findUpdate(target);
    if (!entry) return;
    entry->removed = true;
    _impl->dropRemoved();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& t : _impl->timers)
        if (t->target == target) t->removed = true;
    for (const auto* list : {&_impl->updates, &_impl->pendingUpdates})
        for (const auto& u : *list)
            if (u->target == target) u->removed = true;
    _impl->dropRemoved();
    _impl->paused.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto& t : _impl->timers) t->removed = true;
    for (auto& u : _impl->updates) u->removed = true;
    _impl->pendingUpdates.clear();
    _impl->dropRemoved();
    _impl->paused.clear();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return _impl->findTimer(key, target) != _impl->timers.end();
}

bool Scheduler::isUpdateScheduled(const void* target) const { return _impl->findUpdate(target) != nullptr; }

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
    Impl& impl = *_impl;
    // Ends the pass however the callbacks leave it.
    struct Pass {
        Impl& impl;
        explicit Pass(Impl& i) : impl(i) { ++impl.passDepth; }
        ~Pass() {
            if (--impl.passDepth == 0) impl.sweep();
        }
    } pass(impl);

    // By index, holding the entry rather than its slot: a timer added meanwhile may move the
    // list's storage, but no entry is destroyed before the pass ends.
    for (std::size_t i = 0; i < impl.updates.size(); ++i) {
        UpdateEntry& u = *impl.updates[i];
        if (u.removed || impl.isPaused(u.target)) continue;
        u.callback(dt);
    }

    for (std::size_t i = 0; i < impl.timers.size(); ++i) {
        Timer& t = *impl.timers[i];
        if (t.removed || t.addedDuringPass || impl.isPaused(t.target)) continue;
        t.elapsed += dt;
        float due = t.useDelay ? t.delay : t.interval;
        if (!isDue(t.elapsed, due)) continue;

        float passed = t.elapsed;
        if (t.useDelay) {
            t.useDelay = false;
            t.elapsed = std::max(0.f, t.elapsed - t.delay);
        } else {
            t.elapsed = std::max(0.f, t.elapsed - t.interval);
        }
        // At most one firing per frame: a long frame drops the backlog instead of replaying it.
        if (t.interval <= 0.f) t.elapsed = 0.f;
        else if (t.elapsed >= t.interval) t.elapsed = std::fmod(t.elapsed, t.interval);
        ++t.timesExecuted;
        const bool last = t.repeat != REPEAT_FOREVER && t.timesExecuted > t.repeat;
        if (last) unschedule(t.key, t.target);  // before the call, so it may schedule the key again
        t.callback(passed);
    }
}

}  // namespace eng
