#pragma once
// Runs the actions of every target once per frame. Actions added while it is stepping start on the
// next frame; removing actions (including the one being stepped) from inside a step is safe and
// nothing of a removed action runs afterwards.
//
// Removing a started action stops it (a blink puts the visibility back), except when the node is
// being destroyed: its actions are then released without stop(), forgetting the node instead.
//
// Targets are held weakly: a node removes its actions in its destructor. While a target's actions
// are being stepped the manager retains the target and the current action, so a call-back may
// remove, clean up or release its own node. Targets are stepped in the order they first got an
// action, and a target's actions in the order they were added.
//
// A target's paused state lives with its actions: once every action of a target is gone, the
// next addAction decides it afresh from its `paused` argument. So a paused node whose actions
// were all stopped plays the actions it is given next (it is still paused for the scheduler).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/base/Ref.h"

namespace eng {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // `paused` is true while the target is not on stage; the node resumes it on enter.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(std::uint32_t tag, Node* target);
    void removeAllActionsByTag(std::uint32_t tag, Node* target);
    // A running (not finished) action of the target with the tag, or nullptr.
    [[nodiscard]] Action* getActionByTag(std::uint32_t tag, const Node* target) const;
    [[nodiscard]] std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    [[nodiscard]] bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace eng
