#pragma once
// Frame-by-frame allocation counts of a running screen, and what a frame changed on it: the number
// of nodes in the running scene and of actions they run. A frame that adds or removes no node and
// starts no action only moves what is there (slides, fades, holds, drags, actions ending) and must
// allocate nothing.
#include <cstddef>
#include <cstdint>

#include "engine/director/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "harness/AllocationCounter.h"

namespace steady_test {

struct Shape {
    std::size_t nodes = 0;
    std::size_t actions = 0;
};

inline void addShape(const eng::Node* node, Shape& shape) {
    ++shape.nodes;
    shape.actions += node->getNumberOfRunningActions();
    for (const eng::Node* child : node->getChildren()) addShape(child, shape);
}

inline Shape shapeOfRunningScene() {
    Shape shape;
    if (const eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) addShape(scene, shape);
    return shape;
}

// One frame run through `step`: its allocations and whether it put something new on the scene.
struct Frame {
    std::uint64_t allocations = 0;
    bool addedOrRemoved = false;
};

template <class Step>
Frame countFrame(Step&& step) {
    const Shape before = shapeOfRunningScene();
    eng::test::AllocationScope scope;
    step();
    scope.stop();
    const Shape after = shapeOfRunningScene();
    return {scope.allocations(), after.nodes != before.nodes || after.actions > before.actions};
}

}  // namespace steady_test
