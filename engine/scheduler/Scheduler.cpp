#include "engine/scheduler/Scheduler.h"

namespace eng {

struct Scheduler::Impl {};

Scheduler::Scheduler() : _impl(std::make_unique<Impl>()) {}
Scheduler::~Scheduler() = default;
void Scheduler::schedule(const Callback&, void*, float, unsigned, float, bool, const std::string&) {}
void Scheduler::schedule(const Callback&, void*, float, bool, const std::string&) {}
void Scheduler::scheduleUpdate(const Callback&, void*, int, bool) {}
void Scheduler::unschedule(const std::string&, void*) {}
void Scheduler::unscheduleUpdate(void*) {}
void Scheduler::unscheduleAllForTarget(void*) {}
void Scheduler::unscheduleAll() {}
bool Scheduler::isScheduled(const std::string&, const void*) const { return false; }
bool Scheduler::isUpdateScheduled(const void*) const { return false; }
void Scheduler::pauseTarget(void*) {}
void Scheduler::resumeTarget(void*) {}
bool Scheduler::isTargetPaused(const void*) const { return false; }
void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queue.push_back(std::move(function));
}
void Scheduler::runQueuedFunctions() {}
void Scheduler::update(float) {}

}  // namespace eng
