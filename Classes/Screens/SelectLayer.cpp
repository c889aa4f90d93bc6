#include "Screens/SelectLayer.h"

#include <algorithm>

#include "Bridge/NativeInterface.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "engine/nodes/Scene.h"

namespace {
constexpr int kItemExplanationStep = 2;
constexpr float kItemExplanationDelay = 0.25f;
}  // namespace

eng::Scene* SelectLayer::scene() {
    auto* scene = eng::Scene::create();
    auto* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

SelectLayer* SelectLayer::create() { return eng::createAutoreleased<SelectLayer>(); }

bool SelectLayer::init() {
    if (!eng::Node::init()) return false;
    InputLayer* input = InputLayer::addTo(this, kInputLayerTag, this);
    if (!input) return false;
    input->setIsNotGameLayer(true);

    if (PrivateUserDefault::getShowTutorial() && PrivateUserDefault::getTutorialStep() == kItemExplanationStep) {
        isBusy = true;
        PrivateUserDefault::setTutorialStep(kItemExplanationStep + 1);
        scheduleOnce([this](float) { showItemExplanation(); }, kItemExplanationDelay, "item_explanation");
    }
    return true;
}

void SelectLayer::onEnter() {
    eng::Node::onEnter();
    onSceneEnter(HostSceneSelect);
}

int SelectLayer::getGroupByLevel(int stage) {
    if (stage <= 5) return 1;
    return std::min(10, (stage - 1) / 5 + 1);
}

void SelectLayer::startLevel() {
    if (isBusy || getChildByTag(kItemTutorialPanelTag)) return;
    const int stage = PrivateUserDefault::getCurrentStage();
    // Every start of stage 1 plays the tutorial layer.
    PrivateUserDefault::setShowTutorial(false);
    if (stage == 1) PrivateUserDefault::setShowTutorial(true);
    PrivateUserDefault::setCurrentGroup(getGroupByLevel(stage));
    SoundManager::getInstance()->playSound("SE_Enter.mp3", false, 1.f, 0.f, 1.f);
}

void SelectLayer::touchBegan(const eng::Vec2& position) {
    _dragging = true;
    _lastTouch = position;
}

void SelectLayer::touchMoved(const eng::Vec2& position) {
    if (_dragging) _lastTouch = position;
}

void SelectLayer::touchEnded(const eng::Vec2& position) {
    _lastTouch = position;
    _dragging = false;
}

void SelectLayer::showItemExplanation() {}
