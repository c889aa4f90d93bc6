#pragma once
// The root of a tree the director runs. Covers the window and is placed from its bottom left.
#include "engine/nodes/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene();
};

}  // namespace eng
