#pragma once
// Runs the actions of every target once per frame. Actions added while it is stepping start on the
// next frame; removing actions (including the one being stepped) from inside a step is safe and
// nothing of a removed action runs afterwards.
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
