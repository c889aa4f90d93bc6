/*
 * Wraps the inherited story match in a scripted introduction and a scripted ending. A step counter
 * says which card, finger or demonstration ball is due; callers raise it first and then call
 * showTutorial, which presents the step it holds. Touches move the counter on, held back by
 * isTutorialBusy while a step's pictures or count-up are still running. Up to step 4 the match
 * launches no ball; gameStart then takes the counter from 5 to 6 and gameEnd from 6 to 7. The
 * stored tutorial step is a separate value that outlives the layer and decides how the ending
 * runs.
 */
#include "Match/Story/GameLayer02.h"

#include <cmath>
#include <string>
#include <vector>

#include "Input/InputLayer.h"
#include "Match/GameScene.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/PlayerSprite.h"
#include "Sprites/PowerEffectSprite.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"

namespace {

// The cards sit lower on the short 427-point screen.
bool isShortScreen() { return VisibleRect::top().y == 427.f; }

}  // namespace

GameLayer02* GameLayer02::create() {
    // A failed allocation gives null, which skips init and reaches finishCreate with false.
    auto* layer = new (std::nothrow) GameLayer02();
    return eng::finishCreate(layer, layer && layer->init());
}

bool GameLayer02::init() {
    if (!GameLayer03::init()) return false;
    // The cards and the finger are created by frame name, so their sheet has to be in the cache
    // before step 1 shows them.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("main_tutorial.plist");
    return true;
}

// --- the match around the script -----------------------------------------------------------

void GameLayer02::gameStart() {
    // The first call finds the counter at 0 and starts the script. The call after the prompt of
    // step 5 finds 5, makes it 6 and starts the real match.
    if (tutorialStep <= 4) {
        tutorialStep = 1;
        showTutorial();
        scheduleUpdate();
        return;
    }
    ++tutorialStep;
    GameLayer03::gameStart();
}

void GameLayer02::enemyAfterHit() {
    // The serve of the introduction launches no ball of the pools.
    if (getIsGameOver() || tutorialStep <= 4) return;
    GameLayer03::enemyAfterHit();
}

void GameLayer02::moveLineAfterFly(float duration, float startY, float endY) {
    GameLayer03::moveLineAfterFly(duration, startY, endY);
    // Cleared after the base call, so it overrides whatever that call left in the flag. Dragging
    // in play goes on, because touchMoved raises the flag itself.
    isTouching = false;
}

bool GameLayer02::demoBallLanded() const {
    const eng::Node* ball = getChildByTag(kTagDemoBall);
    // An exact comparison, so this x and the end of the jump in step2 must stay the same
    // expression. With a centre x of 160 the ball starts at 160 and counts as landed only at 80.
    return ball && ball->getPositionX() == VisibleRect::center().x / 2.f;
}

void GameLayer02::touchBegan(const eng::Vec2& point) {
    // A tap does not pass step 2: the touch only takes hold of the player, and touchMoved passes
    // the step. Until the ball lands the touch changes nothing in the script.
    if (tutorialStep == 2 && demoBallLanded()) {
        isTouching = true;
        lastTouch = point;
        if (PlayerSprite* p = player()) p->moveLeft();
    } else if (!isTutorialBusy && (tutorialStep == 1 || tutorialStep == 3 || tutorialStep == 4 ||
                                   ((tutorialStep == 7 || tutorialStep == 8) && PrivateUserDefault::getTutorialStep() == 2))) {
        ++tutorialStep;
        showTutorial();
    }
    // The base gets the touch in every step, also when it has just moved the script on.
    GameLayer03::touchBegan(point);
}

void GameLayer02::touchMoved(const eng::Vec2& point) {
    PlayerSprite* p = player();
    if (isTouching && tutorialStep == 2 && demoBallLanded() && p) {
        // Only the distance since the last event is applied: touches at x 200, 190 and 185 move
        // the player by -10 and then -5.
        StoryRally::dragPlayer(*p, point.x - lastTouch.x);
        if (powerUpInUse()) powerEffect->setPosition(p->getPosition());
        lastTouch = point;
        // Tests for at or left of the ball, since one drag event can jump over its x, for example
        // from 85 to 76 with the ball at 80.
        if (const eng::Node* ball = getChildByTag(kTagDemoBall); ball && p->getPositionX() <= ball->getPositionX()) {
            ++tutorialStep;
            showTutorial();
        }
        // Leaves before the base call, so the same movement is not handled twice.
        return;
    }
    // A touch that began while play was held back still drags once play has started.
    if (getIsGameOver() || rally.missed || !isStarted) return;
    // The flag is raised for the base call only and put back afterwards, so the step 2 test above
    // sees just what the touch handlers set.
    const bool wasTouching = isTouching;
    isTouching = true;
    GameLayer03::touchMoved(point);
    isTouching = wasTouching;
}

void GameLayer02::touchEnded(const eng::Vec2& point) {
    isTouching = false;
    if (tutorialStep == 2 && demoBallLanded()) {
        if (PlayerSprite* p = player()) {
            if (p->getCurrentDirection() != 4) p->stay();
            // Reached when the finger lifts short of the ball. If the ball was reached, the
            // counter is already 3 and step3 moves the shadow with its own action.
            if (eng::Node* shadow = getChildByTag(kTagPlayerShadow)) shadow->setPositionX(p->getPositionX());
        }
    }
    GameLayer03::touchEnded(point);
}

void GameLayer02::gameEnd(bool won) {
    // Has to come before the counter is raised: a second call would otherwise skip step 7.
    if (getEndedWith() >= 0) return;
    GameLayer03::gameEnd(won);
    // Read before showTutorial, because step7 changes the stored 1 to 2. The menu is blocked only
    // when the card of step 7 is about to cover the result.
    if (PrivateUserDefault::getTutorialStep() == 1)
        if (eng::Menu* menu = getResultMenu()) menu->setEnabled(false);
    ++tutorialStep;
    showTutorial();
}

// --- the script ----------------------------------------------------------------------------

void GameLayer02::showTutorial() {
    switch (tutorialStep) {
        case 1: step1(); break;
        case 2: step2(); break;
        case 3: step3(); break;
        case 4: step4(); break;
        case 5: step5(); break;
        case 7: step7(); break;
        case 8: step8(); break;
        case 9: step9(); break;
        default: break;
    }
}

void GameLayer02::removeCard(bool withDemoBall) {
    for (int tag : {kTagCardBack, kTagCardText, kTagFinger}) removeChildByTag(tag, true);
    if (withDemoBall) {
        // Step 3 still needs the ball for the return, so the steps before it leave it in place.
        // The pointer is cleared along with the node so that it never outlives it.
        removeChildByTag(kTagDemoBall, true);
        demoBall = nullptr;
    }
}

eng::Sprite* GameLayer02::slideIn(const char* frame, int tag, float y, float wait, eng::FiniteTimeAction* then) {
    eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName(frame);
    if (!picture) {
        // The script must not stall on a missing picture: what follows its arrival still runs.
        eng::log("GameLayer02: no tutorial picture \"%s\"", frame);
        // Keeps the timing of a picture that did arrive: with a wait of 0.5 s, `then` runs after
        // 0.75 s in both cases. It runs on the layer, as there is no picture to carry it.
        if (then) runAction(eng::Sequence::create(eng::DelayTime::create(wait + 0.25f), then));
        return nullptr;
    }
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setPosition({1.5f * VisibleRect::right().x, y});
    // The tag is also the z order, which puts the text (23) above its card (22) and the finger
    // (24) above both.
    addChild(picture, tag, tag);
    std::vector<eng::FiniteTimeAction*> actions;
    if (wait > 0.f) actions.push_back(eng::DelayTime::create(wait));
    actions.push_back(eng::MoveTo::create(0.25f, {VisibleRect::center().x, y}));
    if (then) actions.push_back(then);
    picture->runAction(eng::Sequence::create(actions));
    return picture;
}

void GameLayer02::showCard(const char* back, const char* text, float y, float wait, eng::FiniteTimeAction* then) {
    slideIn(back, kTagCardBack, y, wait);
    // Only the text carries `then`; given to both pictures it would run twice.
    slideIn(text, kTagCardText, y, wait, then);
}

void GameLayer02::addFinger(bool sweep) {
    eng::Sprite* finger = eng::Sprite::createWithSpriteFrameName("main_tutorial_finger.png");
    if (!finger) {
        eng::log("GameLayer02: no tutorial finger");
        // Only the finger is lost: the calling step clears the busy flag itself, so the script
        // goes on.
        return;
    }
    const float height = finger->getBoundingBox().size.height;
    const eng::Vec2 centre = VisibleRect::center();
    eng::ActionInterval* loop = nullptr;
    if (sweep) {
        finger->setPosition({centre.x / 2.f, (isShortScreen() ? 1.f : 2.f) * height});
        // The two moves cancel out, so the endless loop does not drift. With a centre x of 160 the
        // finger sweeps between 80 and 240.
        loop = eng::Sequence::create(eng::MoveBy::create(1.f, {centre.x, 0.f}), eng::MoveBy::create(1.f, {-centre.x, 0.f}));
    } else {
        finger->setPosition({1.5f * centre.x, VisibleRect::top().y - height});
        loop = eng::Sequence::create(eng::MoveBy::create(0.15f, {0.f, 10.f}), eng::MoveBy::create(0.15f, {0.f, -10.f}));
    }
    addChild(finger, kTagFinger, kTagFinger);
    finger->runAction(eng::RepeatForever::create(loop));
}

void GameLayer02::step1() {
    isTutorialBusy = true;
    const float y = VisibleRect::center().y;
    showCard("main_tutorial_back_1.png", "main_tutorial_text_1.png", y, 1.f, nullptr);
    // 1.25 s is the card's wait of 1 s plus its slide of 0.25 s, so the finger appears as the card
    // arrives and taps count from then on.
    runAction(eng::Sequence::create(eng::DelayTime::create(1.25f), eng::CallFunc::create([this] {
                                        addFinger(true);
                                        isTutorialBusy = false;
                                    })));
}

void GameLayer02::step2() {
    isTutorialBusy = true;
    removeCard(false);
    if (EnemySprite* enemy = opponent()) enemy->serve();
    // The ball follows the serve by 0.2 s. Player and opponent are looked up when the action
    // fires, not when it is queued.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::CallFunc::create([this] {
                                        const eng::Vec2 centre = VisibleRect::center();
                                        const EnemySprite* enemy = opponent();
                                        const PlayerSprite* p = player();
                                        eng::Sprite* ball = eng::Sprite::createWithSpriteFrameName("main_ball.png");
                                        if (!ball || !enemy || !p) {
                                            eng::log("GameLayer02: no demonstration ball");
                                            return;
                                        }
                                        ball->setPosition({centre.x, enemy->getBoundingBox().getMidY()});
                                        addChild(ball, kTagDemoBall, kTagDemoBall);
                                        demoBall = ball;
                                        const eng::Vec2 end{centre.x / 2.f, p->getBoundingBox().getMaxY() - 30.f};
                                        // Lands 0.2 + 0.75 = 0.95 s into the step, the same moment
                                        // at which the sequence below, 0.7 + 0.25, brings up the
                                        // finger. Change these times together.
                                        ball->runAction(eng::JumpTo::create(0.75f, end, 50.f, 2));
                                    })));
    const float y = VisibleRect::center().y;
    runAction(eng::Sequence::create(
        eng::DelayTime::create(0.7f), eng::CallFunc::create([this, y] {
            showCard("main_tutorial_back_1.png", "main_tutorial_text_2.png", y, 0.f, nullptr);
        }),
        eng::DelayTime::create(0.25f), eng::CallFunc::create([this] {
            addFinger(true);
            isTutorialBusy = false;
        })));
}

void GameLayer02::step3() {
    isTutorialBusy = true;
    // Keeps the ball, which the player is about to send back.
    removeCard(false);
    const eng::Vec2 centre = VisibleRect::center();
    if (eng::Node* shadow = getChildByTag(kTagPlayerShadow))
        shadow->runAction(eng::MoveBy::create(0.5f, {-centre.x / 2.f, 0.f}));
    if (PlayerSprite* p = player()) {
        p->runAction(eng::CallFunc::create([this] {
            if (PlayerSprite* pl = player()) {
                pl->stay();
                pl->shotRight();
            }
            if (GameScene* scene = getGameScene()) scene->addScore(1);
            const EnemySprite* enemy = opponent();
            eng::Node* ball = getChildByTag(kTagDemoBall);
            if (!enemy || !ball) return;
            const eng::Vec2 o = enemy->getPosition();
            const eng::Vec2 l = getPosition();
            // The ball first bounces 80 points below the opponent, on the straight line from the
            // layer's position to it. With the layer at (0, 0) and the opponent at (160, 400), a
            // is 2.5 and d is -32, so the bounce is at (128, 320).
            const float a = (o.y - l.y) / std::fabs(o.x - l.x);
            // Level with the layer (or straight above it) the slope gives no offset.
            float d = 0.f;
            if (a != 0.f && std::isfinite(a)) d = o.x > l.x ? -80.f / a : 80.f / a;
            // The pointer is cleared just before the ball removes itself, so it is not left on a
            // removed node.
            ball->runAction(eng::Sequence::create(
                eng::JumpTo::create(0.5f, {o.x + d, o.y - 80.f}, 50.f, 1),
                eng::CallFunc::create([] { SoundManager::getInstance()->playSound("SE_Bound.mp3"); }), eng::JumpTo::create(0.3f, o, 25.f, 1),
                eng::CallFunc::create([this] { demoBall = nullptr; }), eng::RemoveSelf::create(true)));
            // Runs beside the jumps, which take 0.8 s, so the ball is removed before the shrink
            // ends, at a scale of about 0.52.
            ball->runAction(eng::ScaleTo::create(1.f, 0.4f));
        }));
    }
    runAction(eng::Sequence::create(
        eng::DelayTime::create(1.f), eng::CallFunc::create([this, centre] {
            showCard("main_tutorial_back_1.png", "main_tutorial_text_3.png", centre.y, 0.f, nullptr);
        }),
        eng::DelayTime::create(0.25f), eng::CallFunc::create([this] {
            addFinger(false);
            isTutorialBusy = false;
        })));
}

void GameLayer02::step4() {
    isTutorialBusy = true;
    // Also takes the demonstration ball, in case it has not yet removed itself.
    removeCard(true);
    showCard("main_tutorial_back_1.png", "main_tutorial_text_4.png", VisibleRect::center().y, 0.f,
             eng::CallFunc::create([this] { isTutorialBusy = false; }));
}

void GameLayer02::step5() {
    removeCard(false);
    GameScene* scene = getGameScene();
    if (scene) scene->gameTapStartTutorial();
    // Only 0 is raised, so a player whose stored step is already 2 is not set back to 1.
    if (PrivateUserDefault::getTutorialStep() == 0) PrivateUserDefault::setTutorialStep(1);
    // Step 5 begins on a touch-down, with that finger still on the screen, and the match starts on
    // a touch-up. The input flag is therefore dropped half a second later, not at once.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] {
                                        GameScene* s = getGameScene();
                                        InputLayer* input = s ? s->getInputLayer() : getInputLayer();
                                        if (input) input->setIsNotGameLayer(false);
                                    })));
}

void GameLayer02::step7() {
    // The counter stays at 7 even when no card is shown.
    if (PrivateUserDefault::getTutorialStep() != 1) return;
    // Stored before the card arrives; touchBegan lets a tap pass steps 7 and 8 only while this
    // value is 2.
    PrivateUserDefault::setTutorialStep(2);
    isTutorialBusy = true;
    removeCard(true);
    const float y = (isShortScreen() ? 0.5f : 0.65f) * VisibleRect::center().y;
    showCard("main_tutorial_back_2.png", "main_tutorial_text_5.png", y, 0.5f,
             eng::CallFunc::create([this] { isTutorialBusy = false; }));
}

void GameLayer02::step8() {
    isTutorialBusy = true;
    removeCard(true);
    const float y = (isShortScreen() ? 0.65f : 0.75f) * VisibleRect::center().y;
    // The gift starts 0.75 s into the step, after the slide and a pause. The busy flag stays up
    // until the count-up in onVideoComplete ends, so a tap cannot open step 9 earlier.
    showCard("main_tutorial_back_1.png", "main_tutorial_text_6.png", y, 0.f,
             eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { onVideoComplete(); })));
}

void GameLayer02::step9() {
    removeCard(true);
    // The same hand-over as the panel's own chance check, refused while another one is under way.
    chanceCheck();
}

void GameLayer02::onVideoComplete() {
    if (eng::Label* label = getPlusLabel()) {
        label->setString(ResultPanel::rewardText(kTutorialReward));
        label->setVisible(true);
        runAction(eng::Sequence::create(eng::DelayTime::create(1.f),
                                        eng::CallFunc::create([label] { label->setVisible(false); })));
    }
    // The whole gift is stored at once and the rest is display, so leaving during the count-up
    // loses none of it. From 100 diamonds, 130 are stored and the panel is first set back to 100.
    PrivateUserDefault::addDiamond(kTutorialReward);
    showCount(PrivateUserDefault::getDiamond() - kTutorialReward);
    std::vector<eng::FiniteTimeAction*> actions;
    // k is what is still to be shown: 27, 24 and so on to 0, ten counts with 0.05 s between them,
    // so 100 diamonds read 103, 106 up to 130. The reward has to be a multiple of 3, or k never
    // meets 0 and the busy flag stays set.
    for (int k = kTutorialReward - 3; k >= 0; k -= 3) {
        if (k < kTutorialReward - 3) actions.push_back(eng::DelayTime::create(0.05f));
        actions.push_back(eng::CallFunc::create([this, k] {
            SoundManager::getInstance()->playSound("SE_countup.mp3");
            showCount(PrivateUserDefault::getDiamond() - k);
            if (k == 0) isTutorialBusy = false;
        }));
    }
    runAction(eng::Sequence::create(actions));
}
