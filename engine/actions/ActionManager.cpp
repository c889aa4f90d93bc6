#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/ScratchVector.h"
#include "engine/nodes/Node.h"

namespace eng {

namespace {

struct Slot {
    Action* action = nullptr;  // retained; nullptr once removed (compacted after the pass)
    bool started = false;
    bool pending = false;  // added during the current pass: first stepped in the next one
};

struct Entry {
    Node* target = nullptr;  // weak: the node removes its actions when it is destroyed
    std::vector<Slot> slots;
    std::size_t live = 0;
    bool paused = false;
    bool dead = false;  // target destroyed during a pass
};

struct Taken {
    Action* action;
    bool started;
};

// A node whose count has dropped to zero is inside its destructor: its actions are released
// without stop(), which could otherwise touch the half-destroyed node.
bool isBeingDestroyed(const Node* target) { return target->getReferenceCount() == 0; }

// Without stop() (the node is being destroyed) a started action forgets its target instead, so
// that one the game still holds never reaches the freed node.
void finish(const std::vector<Taken>& taken, bool callStop) {
    for (const Taken& t : taken) {
        if (!t.started) continue;
        if (callStop)
            t.action->stop();
        else
            t.action->forgetTarget();
    }
    for (const Taken& t : taken) t.action->release();
}

}  // namespace

// Entries of targets that lost their last action wait in `spare`, slots' room and all, for the next
// target; with the index's pooled nodes, giving a node its first action allocates nothing once the
// manager has seen as many targets.
struct ActionManager::Impl {
    static constexpr std::size_t kSlotsAtStart = 8;
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<std::unique_ptr<Entry>> spare;
    std::pmr::unsynchronized_pool_resource indexPool;
    std::pmr::unordered_map<const Node*, Entry*> index{&indexPool};
    bool updating = false;
    bool dirty = false;  // slots were removed or queued during the pass

    Entry* find(const Node* target) const {
        auto it = index.find(target);
        return it == index.end() ? nullptr : it->second;
    }

    void take(Entry* e, std::size_t j, std::vector<Taken>& taken) {
        Slot& s = e->slots[j];
        if (!s.action) return;
        taken.push_back({s.action, s.started});
        s.action->_managed = false;
        s.action = nullptr;
        --e->live;
        if (updating) dirty = true;
    }

    std::unique_ptr<Entry> newEntry() {
        if (spare.empty()) {
            auto e = std::make_unique<Entry>();
            // Room for what a busy node runs at once, so that adding to it rarely allocates.
            e->slots.reserve(kSlotsAtStart);
            return e;
        }
        std::unique_ptr<Entry> e = std::move(spare.back());
        spare.pop_back();
        return e;
    }
    void recycle(std::unique_ptr<Entry> e) {
        e->slots.clear();
        e->target = nullptr;
        e->live = 0;
        e->paused = e->dead = false;
        spare.push_back(std::move(e));
    }

    void eraseEntry(Entry* e) {
        if (!e->dead) index.erase(e->target);
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->get() == e) {
                std::unique_ptr<Entry> owned = std::move(*it);
                entries.erase(it);
                recycle(std::move(owned));
                return;
            }
    }

    // Outside a pass an emptied entry goes at once; during a pass it waits for compact().
    void dropIfEmpty(Entry* e) {
        if (!updating && e->live == 0) eraseEntry(e);
    }

    // After a pass: drops removed slots and emptied entries, and makes queued slots steppable.
    void compact() {
        if (!dirty) return;
        dirty = false;
        for (auto& e : entries) {
            auto& slots = e->slots;
            slots.erase(std::remove_if(slots.begin(), slots.end(), [](const Slot& s) { return !s.action; }),
                        slots.end());
            for (Slot& s : slots) s.pending = false;
            if (!e->dead && slots.empty()) index.erase(e->target);
        }
        std::size_t kept = 0;
        for (auto& e : entries) {
            if (e->dead || e->slots.empty())
                recycle(std::move(e));
            else if (&entries[kept++] != &e)
                entries[kept - 1] = std::move(e);
        }
        entries.resize(kept);
    }
};

ActionManager::ActionManager() : _impl(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() {
    ScratchVector<Taken> taken;
    for (auto& e : _impl->entries)
        for (std::size_t j = 0; j < e->slots.size(); ++j) _impl->take(e.get(), j, *taken);
    _impl->entries.clear();
    _impl->index.clear();
    // Releasing may destroy nodes captured by call-backs; they find nothing left to remove.
    finish(*taken, false);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action) {
        log("ActionManager: addAction with a null action (ignored)");
        return;
    }
    if (!target) {
        log("ActionManager: addAction with a null target (ignored)");
        return;
    }
    if (isBeingDestroyed(target)) {
        log("ActionManager: addAction on a node that is being destroyed (ignored)");
        return;
    }
    Entry* e = _impl->find(target);
    if (!e) {
        auto owned = _impl->newEntry();
        e = owned.get();
        e->target = target;
        e->paused = paused;
        _impl->entries.push_back(std::move(owned));
        _impl->index.emplace(target, e);
        // Room for every entry there has been, so that giving one back never allocates.
        if (_impl->spare.capacity() < _impl->entries.capacity()) _impl->spare.reserve(_impl->entries.capacity());
    } else if (e->live == 0) {
        e->paused = paused;
    }
    if (action->_managed) {
        log("ActionManager: the action is already running (ignored; run a clone to run it twice)");
        return;
    }
    action->_managed = true;
    action->retain();
    e->slots.push_back({action, false, _impl->updating});
    ++e->live;
    if (_impl->updating) _impl->dirty = true;
}

void ActionManager::removeAllActions() {
    ScratchVector<Taken> taken;
    ScratchVector<Entry*> entries;
    for (auto& e : _impl->entries) {
        for (std::size_t j = 0; j < e->slots.size(); ++j) _impl->take(e.get(), j, *taken);
        entries->push_back(e.get());
    }
    for (Entry* e : entries) _impl->dropIfEmpty(e);
    finish(*taken, true);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) {
        log("ActionManager: removeAllActionsFromTarget with a null target (ignored)");
        return;
    }
    Entry* e = _impl->find(target);
    if (!e) return;
    ScratchVector<Taken> taken;
    for (std::size_t j = 0; j < e->slots.size(); ++j) _impl->take(e, j, *taken);
    const bool destroying = isBeingDestroyed(target);
    if (destroying) {
        // The address may be reused by a new node within this pass.
        _impl->index.erase(target);
        e->dead = true;
        e->target = nullptr;
        if (_impl->updating)
            _impl->dirty = true;
        else
            _impl->eraseEntry(e);
    } else {
        _impl->dropIfEmpty(e);
    }
    finish(*taken, !destroying);
}

void ActionManager::removeAction(Action* action) {
    if (!action) {
        log("ActionManager: removeAction with a null action (ignored)");
        return;
    }
    for (auto& owned : _impl->entries) {
        Entry* e = owned.get();
        if (e->dead) continue;
        for (std::size_t j = 0; j < e->slots.size(); ++j) {
            if (e->slots[j].action != action) continue;
            ScratchVector<Taken> taken;
            _impl->take(e, j, *taken);
            _impl->dropIfEmpty(e);
            finish(*taken, true);
            return;
        }
    }
}

void ActionManager::removeActionByTag(std::uint32_t tag, Node* target) {
    if (!target) {
        log("ActionManager: removeActionByTag with a null target (ignored)");
        return;
    }
    Entry* e = _impl->find(target);
    if (!e) return;
    for (std::size_t j = 0; j < e->slots.size(); ++j) {
        Action* a = e->slots[j].action;
        if (!a || a->getTag() != tag) continue;
        ScratchVector<Taken> taken;
        _impl->take(e, j, *taken);
        _impl->dropIfEmpty(e);
        finish(*taken, true);
        return;
    }
}

void ActionManager::removeAllActionsByTag(std::uint32_t tag, Node* target) {
    if (!target) {
        log("ActionManager: removeAllActionsByTag with a null target (ignored)");
        return;
    }
    Entry* e = _impl->find(target);
    if (!e) return;
    ScratchVector<Taken> taken;
    for (std::size_t j = 0; j < e->slots.size(); ++j) {
        Action* a = e->slots[j].action;
        if (a && a->getTag() == tag) _impl->take(e, j, *taken);
    }
    _impl->dropIfEmpty(e);
    finish(*taken, true);
}

Action* ActionManager::getActionByTag(std::uint32_t tag, const Node* target) const {
    if (!target) return nullptr;
    const Entry* e = _impl->find(target);
    if (!e) return nullptr;
    for (const Slot& s : e->slots) {
        if (!s.action || s.action->getTag() != tag) continue;
        // A retained action queued again still carries the done state of its last run.
        if (s.started && s.action->isDone()) continue;
        return s.action;
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Entry* e = target ? _impl->find(target) : nullptr;
    return e ? e->live : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = target ? _impl->find(target) : nullptr) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = target ? _impl->find(target) : nullptr) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Entry* e = target ? _impl->find(target) : nullptr;
    return e && e->paused;
}

void ActionManager::update(float dt) {
    if (_impl->updating) {
        log("ActionManager: update called from inside an action step (ignored)");
        return;
    }
    _impl->updating = true;
    for (std::size_t i = 0; i < _impl->entries.size(); ++i) {
        Entry* e = _impl->entries[i].get();
        if (e->dead || e->paused || e->live == 0) continue;
        // Keeps the node alive while its own call-backs remove or release it.
        RefPtr<Node> keepTarget(e->target);
        const std::size_t count = e->slots.size();
        for (std::size_t j = 0; j < count && !e->paused; ++j) {
            Action* a = e->slots[j].action;
            if (!a || e->slots[j].pending) continue;
            RefPtr<Action> keepAction(a);
            if (!e->slots[j].started) {
                e->slots[j].started = true;
                a->startWithTarget(e->target);
                if (e->slots[j].action != a) continue;
            }
            a->step(dt);
            if (e->slots[j].action == a && a->isDone()) {
                e->slots[j].action = nullptr;
                a->_managed = false;
                --e->live;
                _impl->dirty = true;
                a->stop();
                a->release();  // keepAction still holds it until the end of this iteration
            }
        }
    }
    _impl->updating = false;
    _impl->compact();
}

}  // namespace eng
