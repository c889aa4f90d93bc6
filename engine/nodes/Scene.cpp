/*
 * Creates a node sized to the director's window size at init, with a centred anchor that is
 * ignored when the node is positioned.
 */
#include "engine/nodes/Scene.h"

#include "engine/director/Director.h"
#include "engine/nodes/NodeCreate.h"

namespace eng {

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    return finishCreate(scene, scene && scene->init());
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace eng
