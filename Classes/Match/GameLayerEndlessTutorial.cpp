/*
 * Takes its own touches through an input layer added in init, and keeps a step counter and flags
 * that decide what a touch does. gameStart either goes to step 1 with step taps held off by busy
 * or, once the step is past 2, opens play. During play touchBegan decides whether the player is
 * held, touchMoved slides it sideways, and touchEnded ends the drag.
 */
#include "Match/GameLayerEndlessTutorial.h"

#include "Input/InputLayer.h"
#include "Match/GameLayerEndless.h"
#include "Match/GameScene.h"
#include "Utils/SoundManager.h"
#include "engine/nodes/NodeCreate.h"

GameLayerEndlessTutorial* GameLayerEndlessTutorial::create() {
    auto* layer = new (std::nothrow) GameLayerEndlessTutorial();
    return eng::detail::finishCreate(layer, layer && layer->init());
}

bool GameLayerEndlessTutorial::init() {
    if (!eng::Layer::init()) return false;
    // The layer is passed both as the parent of the input layer and as the receiver of its
    // touches.
    if (!InputLayer::addTo(this, kTagInputLayer, this)) return false;
    gameOver = lost = busy = touching = playing = playerGrabbed = false;
    tutorialStep = 0;
    return true;
}

InputLayer* GameLayerEndlessTutorial::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

// Gives nullptr while the layer has no parent or hangs under another kind of node.
GameScene* GameLayerEndlessTutorial::getGameScene() const { return dynamic_cast<GameScene*>(getParent()); }

void GameLayerEndlessTutorial::gameStart() {
    // A start at step 1 or 2 goes back to step 1, so the introduction is not resumed half-way.
    if (tutorialStep <= 2) {
        tutorialStep = 1;
        showTutorial();
    } else {
        // The idle pose and the first serve come with the endless actors and ball pool.
        playing = true;
    }
    scheduleUpdate();
}

// Every step's presentation keeps taps out until its finger hint is up (steps 1 and 2) or for
// good (step 3); the presentations themselves come with the endless actors.
void GameLayerEndlessTutorial::showTutorial() { busy = true; }

void GameLayerEndlessTutorial::update(float /*dt*/) {}

void GameLayerEndlessTutorial::ballAfterServe(int /*ballId*/) {
    if (!getChildByTag(kTagOpponent)) return;
}

void GameLayerEndlessTutorial::enemyAfterHit() {
    // Hits during steps 1 and 2 make no sound.
    if (tutorialStep <= 2) return;
    if (endlessMatchIsOver(getGameScene())) return;
    SoundManager::getInstance()->playSound("SE_Hit.mp3", false, 1.f, 0.f, 1.f);
}

void GameLayerEndlessTutorial::playerAfterHit() {}

void GameLayerEndlessTutorial::playerAfterLose() {}

void GameLayerEndlessTutorial::changeTouchMoved(const eng::Vec2& /*delta*/) {}

void GameLayerEndlessTutorial::touchBegan(const eng::Vec2& position) {
    // Only steps 1 and 3 are left by a tap (1 to 2, 3 to 4); a tap in step 2 changes nothing here.
    if ((tutorialStep == 1 || tutorialStep == 3) && !busy) {
        ++tutorialStep;
        showTutorial();
    }
    // The touch that advanced a step still reaches this check, and a second touch is ignored while
    // one is down.
    if (gameOver || !playing || touching) return;
    touching = true;
    if (eng::Node* player = getChildByTag(kTagPlayer)) playerGrabbed = endlessPlayerGrabBox(player).containsPoint(position);
}

void GameLayerEndlessTutorial::touchMoved(const eng::Vec2& position) {
    if (gameOver || lost || !playing) return;
    // touchEnded clears only touching and leaves playerGrabbed as it was, so both are needed to
    // tell a live drag.
    if (!playerGrabbed || !touching) return;
    if (eng::Node* player = getChildByTag(kTagPlayer)) player->setPositionX(position.x);
}

void GameLayerEndlessTutorial::touchEnded(const eng::Vec2& /*position*/) { touching = false; }
