#include "Screens/ClearLayer.h"

#include "Bridge/NativeInterface.h"
#include "engine/nodes/Scene.h"

eng::Scene* ClearLayer::sceneWithResult(GameMode mode, bool stageCleared) {
    return sceneWith(create(mode, stageCleared, 0));
}

eng::Scene* ClearLayer::sceneWithResult(GameMode mode, long long score) { return sceneWith(create(mode, false, score)); }

ClearLayer* ClearLayer::create(GameMode mode, bool stageCleared, long long score) {
    return eng::createAutoreleased<ClearLayer>(mode, stageCleared, score);
}

eng::Scene* ClearLayer::sceneWith(ClearLayer* layer) {
    auto* scene = eng::Scene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer, 1, kSceneChildTag);
    return scene;
}

bool ClearLayer::init(GameMode mode, bool stageCleared, long long score) {
    if (!eng::Node::init()) return false;
    _mode = mode;
    _stageCleared = stageCleared;
    _score = score;
    return true;
}

void ClearLayer::onEnter() {
    eng::Node::onEnter();
    onSceneEnter(HostSceneResult);
}
