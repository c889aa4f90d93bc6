#include "Match/GameLayerEndless.h"

#include "Input/InputLayer.h"
#include "Match/GameScene.h"
#include "Utils/SoundManager.h"
#include "engine/nodes/NodeCreate.h"

eng::Rect endlessPlayerGrabBox(const eng::Node* player) {
    const eng::Rect box = player->getBoundingBox();
    return {box.origin.x, box.origin.y - box.size.height, box.size.width, 2.f * box.size.height};
}

bool endlessMatchIsOver(const GameScene* scene) { return !scene || scene->getIsGameOver(); }

GameLayerEndless* GameLayerEndless::create() {
    auto* layer = new (std::nothrow) GameLayerEndless();
    return eng::detail::finishCreate(layer, layer && layer->init());
}

bool GameLayerEndless::init() {
    if (!eng::Layer::init()) return false;
    if (!InputLayer::addTo(this, kTagInputLayer, this)) return false;
    touchCount = 0;
    playerGrabbed = false;
    lost = false;
    return true;
}

InputLayer* GameLayerEndless::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

GameScene* GameLayerEndless::getGameScene() const { return dynamic_cast<GameScene*>(getParent()); }

void GameLayerEndless::gameStart() {
    // The idle pose and the first serve come with the endless actors and ball pool.
    scheduleUpdate();
}

void GameLayerEndless::update(float /*dt*/) {}

void GameLayerEndless::ballAfterServe(int /*ballId*/) {
    // The opponent takes the served ball and serves; nothing to do while there is none.
    if (!getChildByTag(kTagOpponent)) return;
}

void GameLayerEndless::enemyAfterHit() {
    if (endlessMatchIsOver(getGameScene())) return;
    SoundManager::getInstance()->playSound("SE_Hit.mp3", false, 1.f, 0.f, 1.f);
}

void GameLayerEndless::playerAfterHit() {}

void GameLayerEndless::playerAfterLose() {}

void GameLayerEndless::changeTouchMoved(const eng::Vec2& /*delta*/) {}

void GameLayerEndless::touchBegan(const eng::Vec2& position) {
    ++touchCount;
    if (touchCount > 1) return;
    if (eng::Node* player = getChildByTag(kTagPlayer)) playerGrabbed = endlessPlayerGrabBox(player).containsPoint(position);
}

void GameLayerEndless::touchMoved(const eng::Vec2& position) {
    if (lost || !playerGrabbed || touchCount != 1) return;
    if (eng::Node* player = getChildByTag(kTagPlayer)) player->setPositionX(position.x);
}

// Never below zero: an end can arrive for a touch whose begin was not counted.
void GameLayerEndless::touchEnded(const eng::Vec2& /*position*/) {
    if (touchCount > 0) --touchCount;
}
