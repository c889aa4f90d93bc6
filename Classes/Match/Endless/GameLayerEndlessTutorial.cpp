/*
 * Runs the scripted introduction and the ordinary endless rally on one layer, with tutorialStep
 * choosing between them. Taps and a drag advance the step, and showTutorial then queues that
 * step's timed actions; busy holds back taps until the finger hint is up. Scripted play uses a
 * plain sprite outside the ball pools, so the rally's judgement never owns it. A second gameStart,
 * once step 3 is reached, sets playing and serves the first pool ball. From then on update, the
 * stroke callbacks and touches pass through the shared EndlessRally.
 */
#include "Match/Endless/GameLayerEndlessTutorial.h"

#include <cmath>

#include "Input/InputLayer.h"
#include "Match/DebugView.h"
#include "Match/GameScene.h"
#include "Sprites/EnemySpriteEndless.h"
#include "Sprites/PlayerSpriteEndless.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"

namespace {

eng::Sprite* frameSprite(const char* frame) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) eng::log("GameLayerEndlessTutorial: no frame \"%s\"", frame);
    return sprite;
}

// Where the return of the scripted ball first lands, 80 points short of the opponent along the
// line from the ball. A level or vertical line lands straight below the opponent.
float returnLandingX(const eng::Vec2& opponent, const eng::Vec2& ball) {
    const float slope = (opponent.y - ball.y) / std::fabs(opponent.x - ball.x);
    if (!std::isfinite(slope) || slope == 0.f) return opponent.x;
    return opponent.x > ball.x ? opponent.x - 80.f / slope : opponent.x + 80.f / slope;
}

}  // namespace

GameLayerEndlessTutorial* GameLayerEndlessTutorial::create() {
    auto* layer = new (std::nothrow) GameLayerEndlessTutorial();
    return eng::finishCreate(layer, layer && layer->init());
}

bool GameLayerEndlessTutorial::init() {
    if (!eng::Layer::init()) return false;
    if (!InputLayer::addTo(this, kTagInputLayer, this)) return false;
    initObjects();
    rally.decks.reset();
    rally.missed = rally.ended = false;
    gameOver = busy = touching = playing = playerGrabbed = false;
    tutorialStep = 0;
    lastTouch = eng::Vec2();
    return true;
}

GameLayerEndlessTutorial::~GameLayerEndlessTutorial() {
    EndlessRally::removeStageSheets();
    unscheduleAllCallbacks();
}

void GameLayerEndlessTutorial::initObjects() { rally.build(this, this, this, this); }

void GameLayerEndlessTutorial::initBackground(int group) { addEndlessBackground(this, group); }

InputLayer* GameLayerEndlessTutorial::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

GameScene* GameLayerEndlessTutorial::getGameScene() const { return dynamic_cast<GameScene*>(getParent()); }

// Exact equality works because showTutorialBall aims the jump at the same expression, half the
// centre x, and the ball approaches it from the centre. Change both together, or step 2 can never
// accept a drag.
bool GameLayerEndlessTutorial::getIsTutorialBallLanded() const {
    const eng::Node* ball = getTutorialBall();
    return ball && ball->getPositionX() == VisibleRect::center().x / 2.f;
}

// A call before step 3 starts the introduction from step 1 again. The frame update is scheduled on
// both paths, so the rally is also judged while the introduction runs.
void GameLayerEndlessTutorial::gameStart() {
    if (tutorialStep <= 2) {
        tutorialStep = 1;
        showTutorial();
    } else {
        playing = true;
        rally.serveFirstBall(this);
    }
    scheduleUpdate();
}

void GameLayerEndlessTutorial::showTutorial() {
    busy = true;
    switch (tutorialStep) {
        case 1:
            slideInOverlay("main_tutorial_text_1.png", 1.f);
            runAction(eng::Sequence::create(eng::DelayTime::create(1.25f), eng::CallFunc::create([this] { showFinger(); })));
            break;
        case 2:
            removeOverlay();
            if (auto* opponent = getChildByTag<EnemySpriteEndless*>(kTagOpponent)) opponent->serve();
            runAction(eng::Sequence::create(eng::DelayTime::create(0.2f),
                                            eng::CallFunc::create([this] { showTutorialBall(); })));
            // The ball starts at 0.2 s and jumps for 0.75 s, so it lands at 0.95 s, just when the
            // text has arrived (0.7 + 0.25) and the finger appears.
            runAction(eng::Sequence::create(
                eng::DelayTime::create(0.7f), eng::CallFunc::create([this] { slideInOverlay("main_tutorial_text_2.png", 0.f); }),
                eng::DelayTime::create(0.25f), eng::CallFunc::create([this] { showFinger(); })));
            break;
        case 3:
            removeOverlay();
            scriptedReturn();
            runAction(eng::Sequence::create(eng::DelayTime::create(1.f), eng::CallFunc::create([this] { handOver(); })));
            break;
        default: break;
    }
}

void GameLayerEndlessTutorial::removeOverlay() {
    for (int tag : {kTagPanel, kTagText, kTagFinger}) removeChildByTag(tag, true);
}

// The tag doubles as the z order, which puts the text (22) over the panel (21). Both start off
// screen at 1.5 times the right edge: on a 320 wide screen, from x 480 to 160. A missing frame is
// logged and skipped, and the other part still slides in.
void GameLayerEndlessTutorial::slideInOverlay(const char* textFrame, float delay) {
    const std::pair<const char*, int> parts[] = {{"main_tutorial_back_1.png", kTagPanel}, {textFrame, kTagText}};
    for (const auto& [frame, tag] : parts) {
        eng::Sprite* sprite = frameSprite(frame);
        if (!sprite) continue;
        sprite->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
        sprite->setPosition({1.5f * VisibleRect::right().x, VisibleRect::center().y});
        addChild(sprite, tag, tag);
        if (delay > 0.f)
            sprite->runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                                    eng::MoveTo::create(0.25f, VisibleRect::center())));
        else
            sprite->runAction(eng::MoveTo::create(0.25f, VisibleRect::center()));
    }
}

void GameLayerEndlessTutorial::showFinger() {
    if (eng::Sprite* finger = frameSprite("main_tutorial_finger.png")) {
        const float height = finger->getBoundingBox().size.height;
        const float centreX = VisibleRect::center().x;
        // The finger swings between a half and one and a half times the centre x, for example 80
        // to 240 around 160.
        finger->setPosition({centreX / 2.f, VisibleRect::top().y == 427.f ? height : 2.f * height});
        addChild(finger, kTagFinger, kTagFinger);
        finger->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::MoveBy::create(1.f, {centreX, 0.f}), eng::MoveBy::create(1.f, {-centreX, 0.f}))));
    }
    // Cleared even when the finger frame is missing; otherwise step 1 would ignore taps for good.
    busy = false;
}

void GameLayerEndlessTutorial::showTutorialBall() {
    const eng::Node* opponent = getChildByTag(kTagOpponent);
    const eng::Node* player = getChildByTag(kTagPlayer);
    if (!opponent || !player) return;
    eng::Sprite* ball = frameSprite("main_ball.png");
    if (!ball) return;
    const float centreX = VisibleRect::center().x;
    ball->setPosition({centreX, opponent->getBoundingBox().getMidY()});
    removeChildByTag(kTagTutorialBall, true);
    addChild(ball, kTagTutorialBall, kTagTutorialBall);
    ball->runAction(eng::JumpTo::create(0.75f, {centreX / 2.f, player->getBoundingBox().getMaxY() - 30.f}, 50.f, 2));
}

// The point is scored before the ball is looked up, so it counts even when the ball or the
// opponent is absent.
void GameLayerEndlessTutorial::scriptedReturn() {
    if (auto* player = getChildByTag<PlayerSpriteEndless*>(kTagPlayer)) {
        player->normal();
        player->hit();
    }
    if (GameScene* scene = getGameScene()) scene->addScore(1);
    eng::Node* ball = getTutorialBall();
    const eng::Node* opponent = getChildByTag(kTagOpponent);
    if (!ball || !opponent) return;
    const eng::Vec2 o = opponent->getPosition();
    const float x = returnLandingX(o, ball->getPosition());
    ball->stopAllActions();
    // The two hops last 0.5 + 0.3 s and then remove the ball, which cuts the 1 s shrink short:
    // from scale 1 it gets to about 0.52, not 0.4. The ball is gone 0.2 s before handOver runs.
    ball->runAction(eng::Spawn::create(
        eng::Sequence::create(eng::JumpTo::create(0.5f, {x, o.y - 80.f}, 50.f, 1),
                              eng::CallFunc::create([] { SoundManager::getInstance()->playSound("SE_Bound.mp3"); }),
                              eng::JumpTo::create(0.3f, o, 25.f, 1), eng::RemoveSelf::create(true)),
        eng::ScaleTo::create(1.f, 0.4f)));
}

void GameLayerEndlessTutorial::handOver() {
    removeOverlay();
    runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] {
                                        if (GameScene* scene = getGameScene())
                                            if (InputLayer* input = scene->getInputLayer()) input->setIsNotGameLayer(false);
                                    })));
    if (GameScene* scene = getGameScene()) scene->gameTapStartTutorial();
    // Only a stored 0 is raised to 1, so later progress is never overwritten.
    if (PrivateUserDefault::getTutorialEndlessStep() == 0) PrivateUserDefault::setTutorialEndlessStep(1);
}

void GameLayerEndlessTutorial::update(float /*dt*/) {
    switch (rally.step(this, getGameScene())) {
        // A miss only locks the touches here; the run ends when a later frame reports FellOut.
        case EndlessRally::Step::Missed: gameOver = true; break;
        case EndlessRally::Step::FellOut: gameEnd(); break;
        case EndlessRally::Step::Running: break;
    }
}

void GameLayerEndlessTutorial::gameEnd() { rally.end(this); }

void GameLayerEndlessTutorial::playSoundCheer(float /*dt*/) { SoundManager::getInstance()->playSound("SE_Cheer.mp3"); }

void GameLayerEndlessTutorial::ballAfterServe(int ballId) {
    if (auto* opponent = getChildByTag<EnemySpriteEndless*>(kTagOpponent)) {
        opponent->setCurrentBallIndex(ballId);
        opponent->serve();
    }
}

void GameLayerEndlessTutorial::enemyAfterHit() {
    // Up to step 2 a stroke launches nothing, so the opponent's scripted serve cannot put a pool
    // ball into play.
    if (tutorialStep <= 2) return;
    if (endlessMatchIsOver(getGameScene())) return;
    SoundManager::getInstance()->playSound("SE_Hit.mp3");
    rally.launchNext(this, getGameScene());
}

void GameLayerEndlessTutorial::playerAfterHit() { rally.playerAfterHit(this, getGameScene()); }

void GameLayerEndlessTutorial::playerAfterLose() { gameEnd(); }

void GameLayerEndlessTutorial::randomMoveBackObjects(float /*dt*/) { rally.randomMoveBackObjects(); }

void GameLayerEndlessTutorial::showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag) {
    ::showDebugView(this, rect, colour, tag);
}

void GameLayerEndlessTutorial::showDebugView(const eng::Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                             std::uint8_t a, int tag) {
    ::showDebugView(this, rect, {r, g, b, a}, tag);
}

void GameLayerEndlessTutorial::nodeRemoveFromParentAndCleanup(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void GameLayerEndlessTutorial::changeTouchMoved(const eng::Vec2& /*delta*/) {}

// In step 2 a touch counts only if it begins after the ball has landed; an earlier one leaves
// touching false and its moves are ignored. In play, the grab is decided once, at the start of the
// touch.
void GameLayerEndlessTutorial::touchBegan(const eng::Vec2& position) {
    if (tutorialStep == 2 && getIsTutorialBallLanded()) {
        touching = true;
        lastTouch = position;
        if (auto* player = getChildByTag<PlayerSpriteEndless*>(kTagPlayer)) player->moveLeft();
    } else if ((tutorialStep == 1 || tutorialStep == 3) && !busy) {
        ++tutorialStep;
        showTutorial();
    }
    if (gameOver || !playing || touching) return;
    touching = true;
    if (eng::Node* player = getChildByTag(kTagPlayer)) playerGrabbed = endlessPlayerGrabBox(player).containsPoint(position);
}

void GameLayerEndlessTutorial::touchMoved(const eng::Vec2& position) {
    if (touching && tutorialStep == 2 && getIsTutorialBallLanded()) {
        eng::Node* player = getChildByTag(kTagPlayer);
        if (!player) return;
        // The scripted drag is relative: a finger going from 200 to 150 takes the player from 160
        // to 110. The margin keeps the player on screen; a 100 wide box on a 320 wide screen stays
        // within 31.25 and 288.75.
        const float x = player->getPositionX() + position.x - lastTouch.x;
        const float margin = 0.3125f * player->getBoundingBox().size.width;
        const float right = VisibleRect::right().x;
        if (x + margin > right)
            player->setPositionX(right - margin);
        else if (x - margin < 0.f)
            player->setPositionX(margin);
        else
            player->setPositionX(x);
        lastTouch = position;
        if (player->getPositionX() <= getTutorialBall()->getPositionX()) {
            // The step changes before it is shown, so further moves of this touch skip the branch
            // and the return is played once.
            tutorialStep = 3;
            showTutorial();
        }
        return;
    }
    if (gameOver || rally.missed || !playing) return;
    if (!playerGrabbed || !touching) return;
    // In ordinary play the player's x jumps straight to the finger's, without the tutorial's
    // margins.
    if (eng::Node* player = getChildByTag(kTagPlayer)) player->setPositionX(position.x);
}

void GameLayerEndlessTutorial::touchEnded(const eng::Vec2& /*position*/) {
    touching = false;
    // Undoes the moveLeft pose of an unfinished drag. Once step 3 has begun, lifting the finger
    // leaves the hit pose alone.
    if (tutorialStep == 2 && getIsTutorialBallLanded())
        if (auto* player = getChildByTag<PlayerSpriteEndless*>(kTagPlayer)) player->normal();
}
