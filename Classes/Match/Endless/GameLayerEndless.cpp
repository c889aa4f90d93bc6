/*
 * Runs the endless match as a rally that passes between per-frame judging and delegate callbacks.
 * gameStart serves an idle ball, ballAfterServe hands its index to the opponent, and enemyAfterHit
 * draws a shot from the decks and launches it. Each frame EndlessRally::step judges the balls: a
 * contact scores and sends the ball back, and a returned ball in reach starts the opponent's next
 * stroke. A miss sets a lasting flag but lets the ball drop; once it falls out, the end sequence
 * reports to the scene after a delay. The layer itself mostly forwards to the rally, which owns
 * the pools, decks and flags.
 */
#include "Match/Endless/GameLayerEndless.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "Input/InputLayer.h"
#include "Match/DebugView.h"
#include "Match/GameScene.h"
#include "Match/MatchSheets.h"
#include "Match/Endless/ScoreRamp.h"
#include "Match/StageFile.h"
#include "Sprites/BackgroundSprite.h"
#include "Sprites/EnemySpriteEndless.h"
#include "Sprites/FlyType.h"
#include "Sprites/PlayerSpriteEndless.h"
#include "Utils/Config.h"
#include "Utils/GameViewHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/RandomHelper.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace {

// Maps a shot number to one flight call on the ball. The caller must already have placed the ball
// and preset its position index, because several patterns use that preset. Demon shots switch the
// ball's demon mode on before the flight starts, and step later reads that mode to keep the
// opponent from playing the ball back.
void startFlight(BallSpriteEndless& ball, int shot, const EndlessLaunch& launch) {
    const BallSpriteEndless::FakeBalls& fakes = *launch.fakeBalls;
    const eng::Vec2 opponentAt = launch.opponent->getPosition();
    // Plain patterns pick their own landing point; the others keep the preset one.
    if (shot >= 1 && shot <= 12) ball.setCurrentPositionIndex(-1);
    switch (shot) {
        case FlyTypeFast: ball.flyFast(1.f); break;
        case FlyTypeZigZag: ball.flyZigZag(); break;
        case FlyTypePause:
            if (launch.player) ball.flyPause(launch.player->getPosition());
            break;
        case FlyTypeNumber7: ball.flyNumber7(opponentAt); break;
        // The lowest random bit decides: odd passes 3, even passes 2.
        case FlyTypeSeperate: ball.flySeperate(fakes, (eng::sys::lrand48() & 1) ? 3 : 2); break;
        case FlyTypeCurve: ball.flyCurve(); break;
        case FlyTypeSlider: ball.flySlider(); break;
        case FlyTypeSpin: ball.flySpin(); break;
        case FlyTypeN: ball.flyN(opponentAt); break;
        case FlyTypeDemon:
            ball.setIsInDemonMode(true);
            ball.fly();
            break;
        case FlyTypeDemonFast:
            ball.setIsInDemonMode(true);
            ball.flyFast(9.f / 7.f);
            break;
        case FlyTypeDemonBlink:
            ball.setIsInDemonMode(true);
            ball.flyBlink();
            break;
        case FlyTypeDemonCurve:
            ball.setIsInDemonMode(true);
            ball.flyCurve();
            break;
        case FlyTypeDemonSlider:
            ball.setIsInDemonMode(true);
            ball.flySlider();
            break;
        case FlyTypeZoomIn: ball.flyZoomIn(); break;
        case FlyTypeSpiral: ball.flySpiral(); break;
        case FlyTypePauseSeperate: ball.flyPauseSeperate(fakes, 2); break;
        case FlyTypeBackSpin: ball.flyBackSpin(); break;
        case FlyTypeZigZagSeperate: ball.flyZigZagSeperate(fakes, 1); break;
        case FlyTypeHalfSpiral: ball.flyHalfSpiral(); break;
        case FlyTypeSeperateFake5: ball.flySeperateFake5(fakes, 4); break;
        case FlyTypeBackSpinSeperate: ball.flyBackSpinSeperate(fakes, 1); break;
        case FlyTypeSeperateTwice: ball.flySeperateTwice(fakes, 3); break;
        case FlyTypeSpinSeperate: ball.flySpinSeperate(fakes, 2); break;
        case FlyTypeNumber7Seperate: ball.flyNumber7Seperate(fakes, 2); break;
        case FlyTypeSeperate5: ball.flySeperate5(fakes, 4); break;
        default:
            // Shots 1 to 12 had their index cleared above, so this covers numbers outside the
            // table: shot 0 or 30 also loses the preset and flies plainly. A number from 13 to 29
            // without a case of its own flies plainly too, but keeps the preset.
            if (shot < 1 || shot > 29) ball.setCurrentPositionIndex(-1);
            ball.fly();
            break;
    }
}

// Gives nullptr for a missing pool and for an index outside it. The negative test must come before
// the cast, since -1, which the player uses for no ball, would turn into a huge unsigned number.
BallSpriteEndless* poolAt(const BallSpriteEndless::FakeBalls* pool, int index) {
    if (!pool || index < 0 || static_cast<std::size_t>(index) >= pool->size()) return nullptr;
    return pool->at(static_cast<std::size_t>(index));
}

// Moves a flash sprite to `at` and fades it out from full opacity.
void flashAt(eng::Node* flash, const eng::Vec2& at) {
    if (!flash) return;
    // An earlier fade may still be running and would go on lowering the opacity set below.
    flash->stopAllActions();
    flash->setPosition(at);
    flash->setOpacity(255);
    flash->runAction(eng::FadeOut::create(0.5f));
}

}  // namespace

// During a fake series the answer is the plain shot and neither draw function is called, so the
// series uses up no cards. Outside it, game type 0 takes the standard draw and every other value
// the alternative one.
int drawEndlessShot(EndlessDecks& decks, EnemySpriteEndless& opponent, int score, int gameType) {
    if (opponent.getIsInFakeMode()) return FlyTypeNormal;
    return gameType == 0 ? drawStandardShot(decks, opponent, score) : drawAlternativeShot(decks, opponent, score);
}

// Picks the ball for the stroke, readies it at the opponent and starts its flight. Returns
// nullptr, with nothing launched, when the opponent or a pool is missing or the chosen index has
// no ball. The player and the flash may be null.
BallSpriteEndless* launchEndlessShot(const EndlessLaunch& launch, int shot, int score) {
    EnemySpriteEndless* opponent = launch.opponent;
    if (!opponent || !launch.realBalls || !launch.fakeBalls) return nullptr;
    // Switched on before the ball is picked, so the same stroke that draws the fake card already
    // launches the first ball of the series.
    if (shot == FlyTypeFake && !opponent->getIsInFakeMode()) opponent->setIsInFakeMode(true);

    const int realIndex = opponent->getCurrentBallIndex();
    BallSpriteEndless* ball = nullptr;
    int index = realIndex;
    if (!opponent->getIsInFakeMode()) {
        // In a fake series the real ball goes out when the count of fakes hit equals its place in
        // the order. With an order of 2, counts 0 and 1 launch from the fake pool and count 2
        // launches the real ball.
        ball = poolAt(launch.realBalls, realIndex);
    } else if (opponent->getRealBallOrder() == opponent->getFakeBallsHit()) {
        ball = poolAt(launch.realBalls, realIndex);
        eng::log("Real ball : %d", realIndex);
    } else {
        index = opponent->getcurrentFakeBallIndex();
        // The first slot of the fake pool puts the real ball back first, so it is out of play
        // while the decoys fly.
        if (index == 0)
            if (BallSpriteEndless* real = poolAt(launch.realBalls, realIndex)) real->reset();
        ball = poolAt(launch.fakeBalls, index);
    }
    if (!ball) {
        eng::log("GameLayerEndless: no ball %d to launch", index);
        return nullptr;
    }
    ball->setIsInFakeMode(opponent->getIsInFakeMode());
    eng::log("Score %d", score);
    eng::log("Fly type %d", shot);
    flashAt(launch.flash, ball->getPosition());
    if (opponent->getIsInDemonMode())
        ball->demon();
    else
        ball->normal();
    ball->setVisible(true);
    // Clearing the hit flag turns the ball back into one for the player: step tests unhit balls
    // against the player and hit balls against the opponent.
    ball->setIsHit(false);
    // The preset goes in before startFlight, which may clear it or let the pattern choose another.
    // The final value is copied back to the opponent below, together with the fast flag.
    ball->setCurrentPositionIndex(opponent->getCurrentBallPosition());
    // The offset of 10 also matters to step, which skips a ball standing exactly on the opponent's
    // position.
    ball->setPosition(opponent->getPosition() - eng::Vec2(0.f, 10.f));
    startFlight(*ball, shot, launch);
    opponent->setIsFast(ball->getIsFast());
    opponent->setCurrentBallPosition(ball->getCurrentPositionIndex());
    if (ball->getIsInFakeMode())
        eng::log("Fake ball %d fly", index);
    else
        eng::log("Ball %d fly", index);
    return ball;
}

// Doubles the player's box downwards so that a finger just below the character still grabs it. A
// box from y 100 to 180 becomes one from 20 to 180. The player must not be null.
eng::Rect endlessPlayerGrabBox(const eng::Node* player) {
    const eng::Rect box = player->getBoundingBox();
    return {box.origin.x, box.origin.y - box.size.height, box.size.width, 2.f * box.size.height};
}

// A layer without a scene counts as finished, so enemyAfterHit launches nothing there.
bool endlessMatchIsOver(const GameScene* scene) { return !scene || scene->getIsGameOver(); }

// Both lines scale with the table. For a table 480 high with its bottom at 0, the far line is 480
// - 125.5 = 354.5 and the near line is 151.5.
float GameLayerEndless::farLine(const eng::Rect& table) { return table.getMaxY() - table.size.height * 251.f / 960.f; }

float GameLayerEndless::nearLine(const eng::Rect& table) {
    return table.getMinY() + table.size.height * 303.f / 960.f;
}

// Keeps the low 32 bits of the score and gives 0 without a scene, so the shot draw always has a
// number to work with.
int endlessScore(const GameScene* scene) {
    return scene ? static_cast<int>(static_cast<std::uint32_t>(scene->getScore())) : 0;
}

void addEndlessBackground(eng::Node* layer, int group) {
    if (BackgroundSprite* background = BackgroundSprite::create(group)) {
        const float width = background->getContentSize().width;
        // The guard avoids dividing by zero. Scaling comes before placing because the position is
        // worked out from the scaled height.
        if (width > 0.f) background->setScale(VisibleRect::right().x / width);
        background->setPosition(
            {VisibleRect::center().x, VisibleRect::top().y - background->getBoundingBox().size.height / 2.f});
        layer->addChild(background, EndlessRally::kTagBackground, EndlessRally::kTagBackground);
    }
    eng::Sprite* table = eng::Sprite::createWithSpriteFrameName("main_table.png");
    if (!table) {
        eng::log("GameLayerEndless: no table frame \"main_table.png\"");
        return;
    }
    const float banner = GameViewHelper::getAdHeight();
    eng::Vec2 at = VisibleRect::center();
    // Makes room for the ad banner. With a banner of 50, a visible top of exactly 427 moves the
    // table down by 75; any other height moves it down by 25 and up by 20, so 5 in all.
    if (VisibleRect::top().y == 427.f)
        at.y -= 1.5f * banner;
    else
        at.y = at.y - banner / 2.f + 20.f;
    table->setPosition(at);
    layer->addChild(table, EndlessRally::kTagTable, EndlessRally::kTagTable);
}

// Creation order matters: the table box places the player and the opponent, and their final
// positions are then handed to every ball. A part that cannot be made is left out and the rest is
// still built.
void EndlessRally::build(eng::Node* layer, PlayerDelegateEndless* playerDelegate,
                         EnemyDelegateEndless* enemyDelegate, BallDelegateEndless* ballDelegate) {
    int stage = PrivateUserDefault::getCurrentEndlessStage();
    if (stage < 1 || stage > 50) {
        eng::log("GameLayerEndless: endless stage %d out of range, using 1", stage);
        stage = 1;
    }
    const int group = stageGroup(stage);
    const int level = stageInGroup(stage);
    addEndlessBackground(layer, group);

    const eng::Node* table = layer->getChildByTag(kTagTable);
    // Without a table, an empty box at the screen centre still gives both actors a place, though
    // step judges nothing until a table exists.
    const eng::Rect tableBox = table ? table->getBoundingBox() : eng::Rect(VisibleRect::center(), eng::Size());
    const float centreX = VisibleRect::center().x;

    PlayerSpriteEndless* player = PlayerSpriteEndless::create();
    eng::Vec2 playerAt{centreX, GameLayerEndless::nearLine(tableBox)};
    if (player) {
        // Scaled before its box is read: the player sits a quarter of its scaled height below the
        // near line.
        player->setScale(0.5f);
        playerAt.y -= player->getBoundingBox().size.height / 4.f;
        player->setPosition(playerAt);
        player->setDelegate(playerDelegate);
        layer->addChild(player, kTagPlayer, kTagPlayer);
    }

    EnemySpriteEndless* opponent = EnemySpriteEndless::create(group, level);
    eng::Vec2 opponentAt{centreX, tableBox.getMaxY()};
    if (opponent) {
        opponent->setScale(0.5f);
        opponentAt.y += opponent->getBoundingBox().size.height / 6.f;
        opponent->setPosition(opponentAt);
        layer->addChild(opponent, kTagOpponent, kTagOpponent);
        opponent->setDelegate(enemyDelegate);
    }

    for (int id = 0; id < kRealBallCount + kFakeBallCount; ++id) {
        BallSpriteEndless* ball = BallSpriteEndless::create(opponentAt, playerAt.y - 40.f, playerAt);
        if (!ball) {
            eng::log("GameLayerEndless: ball %d could not be made", id);
            continue;
        }
        const bool real = id < kRealBallCount;
        if (real) {
            ball->setDelegate(ballDelegate);
            // The ID equals the ball's place in realBalls as long as every real ball is made.
            // ballAfterServe relies on that when it passes the ID on as a pool index.
            ball->setID(id);
        } else {
            ball->setOpacity(128);
        }
        ball->setVisible(false);
        layer->addChild(ball, kZBall);
        if (ball->getShadow()) layer->addChild(ball->getShadow(), kZShadow);
        (real ? realBalls : fakeBalls).pushBack(ball);
    }

    // Both flashes stay hidden: they only ever fade.
    const std::pair<int, eng::Vec2> flashes[] = {{kTagPlayerFlash, playerAt}, {kTagOpponentFlash, opponentAt}};
    for (const auto& [tag, at] : flashes) {
        if (eng::Sprite* flash = eng::Sprite::createWithSpriteFrameName("main_effect_player.png")) {
            flash->setPosition(at);
            flash->setOpacity(0);
            flash->setVisible(false);
            layer->addChild(flash, tag, tag);
        }
    }
}

BallSpriteEndless* EndlessRally::realBall(int id) const { return poolAt(&realBalls, id); }

void EndlessRally::removeStageSheets() { dropMatchSheets(OpponentSheets::PerStage, false); }

// Serves the first ball that is hidden, not flying and not hit. The search stops at that ball even
// when the opponent or table is missing, and then nothing is served; with no idle ball the call
// does nothing more.
void EndlessRally::serveFirstBall(eng::Node* layer) const {
    if (auto* player = layer->getChildByTag<PlayerSpriteEndless*>(kTagPlayer)) player->normal();
    for (BallSpriteEndless* ball : realBalls) {
        if (ball->isVisible() || ball->getIsFlying() || ball->getIsHit()) continue;
        const eng::Node* table = layer->getChildByTag(kTagTable);
        if (layer->getChildByTag(kTagOpponent) && table) {
            const eng::Rect box = table->getBoundingBox();
            ball->setPosition({box.getMidX(), box.getMaxY()});
            ball->serve();
        }
        break;
    }
}

// Judges one frame. Missed and FellOut leave at once, so later balls wait for the next frame.
// Running also covers a missing actor or table and a match that has already ended.
EndlessRally::Step EndlessRally::step(eng::Node* layer, GameScene* scene) {
    auto* player = layer->getChildByTag<PlayerSpriteEndless*>(kTagPlayer);
    auto* opponent = layer->getChildByTag<EnemySpriteEndless*>(kTagOpponent);
    const eng::Node* table = layer->getChildByTag(kTagTable);
    if (!player || !opponent || !table || ended) return Step::Running;

    // A ball whose whole box is below this line, 50 above the visible bottom, is out. Fakes are
    // just reset there, while a real ball ends the match.
    const float outY = VisibleRect::bottom().y + 50.f;
    const eng::Vec2 opponentAt = opponent->getPosition();
    for (BallSpriteEndless* fake : fakeBalls)
        if (fake->getPosition() != opponentAt && fake->getBoundingBox().getMaxY() < outY) fake->reset();

    const eng::Rect tableBox = table->getBoundingBox();
    const float far = GameLayerEndless::farLine(tableBox);
    const float near = GameLayerEndless::nearLine(tableBox);
    for (std::size_t j = 0; j < realBalls.size(); ++j) {
        BallSpriteEndless* ball = realBalls.at(j);
        const eng::Vec2 at = ball->getPosition();
        // A ball exactly on the opponent's position, where the pools are created, is treated as
        // waiting and gets no update or judging.
        if (at == opponentAt) continue;
        if (eng::Sprite* shadow = ball->getShadow()) {
            shadow->setVisible(ball->isVisible());
            const float bottom = shadow->getBoundingBox().getMinY();
            float drop = 40.f;
            // The shadow hangs 40 below the ball, or 20 while its lower edge is between the table
            // lines, or 5 there if the ball is paused. The edge is read before the move, so it
            // reflects where the shadow was left earlier.
            if (bottom <= far && bottom > near) drop = ball->getIsPause() ? 5.f : 20.f;
            shadow->setPosition({at.x, at.y - drop});
        }
        // Runs before the visibility test, so hidden balls away from the opponent are updated too.
        ball->update(far, near);
        if (!ball->isVisible()) continue;

        const eng::Rect ballBox = ball->getBoundingBox();
        if (ballBox.getMaxY() < outY) {
            ball->reset();
            return Step::FellOut;
        }
        // After a miss every ball still gets its bottom test, so whichever falls out ends the run.
        if (missed) continue;
        // A miss needs the ball's top edge below the player's position. The flag set here keeps
        // the sound and both reactions from repeating, and touchMoved stops dragging the player.
        if (ballBox.getMaxY() < player->getPositionY()) {
            eng::log("Miss ball %d", static_cast<int>(j));
            SoundManager::getInstance()->playSound("SE_Fall.mp3");
            player->lose();
            opponent->win();
            missed = true;
            // The run is decided: no pause may abandon it before the scene records the score.
            if (scene) scene->setMatchDecided();
            return Step::Missed;
        }
        if (!ball->getIsHit()) {
            const eng::Rect playerBox = player->getBoundingBox();
            // Contact uses the lower 71/90 of the player's box: a box 90 high counts up to 71.
            const eng::Rect contact{playerBox.origin.x, playerBox.origin.y, playerBox.size.width,
                                    playerBox.size.height * 71.f / 90.f};
            if (player->getPosition().distance(at) <= playerBox.size.height) {
                // A return takes at least two frames. The first one in reach, within one player
                // height, notes the ball and starts the swing; a later one, with the swing ready,
                // needs the boxes to overlap. Contact in the first frame alone does not score.
                if (!player->getIsHitting() && !player->getIsReadyHit()) {
                    player->setCurrentBallIndex(static_cast<int>(j));
                    player->setHitFast(ball->getIsFast() || ball->getIsCurve() || ball->getIsInDemonMode());
                    player->beforeHit();
                } else if (!player->getIsHitting() && contact.intersectsRect(ballBox)) {
                    playerHitBall(layer, scene, ball, player, opponent);
                }
            }
        } else if (!ball->getIsInDemonMode() &&
                   opponentAt.distance(at) <= 0.8f * opponent->getBoundingBox().size.height &&
                   !opponent->getIsHitting()) {
            // The index is stored before the stroke because launchEndlessShot reads it to choose
            // the real ball, so a returned ball is normally the one sent out again. Demon balls
            // are left out above and get no stroke.
            opponent->setCurrentBallIndex(static_cast<int>(j));
            opponent->runAnimationHit();
        }
    }
    return Step::Running;
}

// Scores a contact and turns the ball round. The incoming flight has to be stopped before flyBack,
// or its actions would go on moving the ball. Setting the hit flag moves the ball to the
// opponent's side of step, so it cannot score again on the way back.
void EndlessRally::playerHitBall(eng::Node* layer, GameScene* scene, BallSpriteEndless* ball,
                                 PlayerSpriteEndless* player, EnemySpriteEndless* opponent) const {
    eng::log("Player hit ball %d", player->getCurrentBallIndex());
    SoundManager::getInstance()->playSound("SE_Hit.mp3");
    // When the opponent's demon count stands at its maximum, a cheer follows 0.1 s later, just
    // after the hit sound.
    if (ball->getIsInDemonMode() && opponent->getDemonBallsHit() == opponent->getMaxDemonBallsHit())
        layer->scheduleOnce([](float) { SoundManager::getInstance()->playSound("SE_Cheer.mp3"); }, 0.1f, "playSoundCheer");
    player->afterHit();
    ball->stopAllActions();
    ball->setIsStop(true);
    ball->setIsHit(true);
    if (scene) scene->addScore(1);
    ball->flyBack(opponent->getPosition());
    flashAt(layer->getChildByTag(kTagPlayerFlash), ball->getPosition());
}

// Both a ball falling out and the playerAfterLose callback lead here. The flag lets the first call
// through and drops the rest, so the cheer and the report to the scene happen once.
void EndlessRally::end(eng::Node* layer) {
    if (ended) return;
    ended = true;
    layer->unscheduleUpdate();
    for (int tag : {kTagPlayer, kTagOpponent}) {
        if (eng::Node* actor = layer->getChildByTag(tag)) {
            actor->stopAllActions();
            actor->unscheduleAllCallbacks();
        }
    }
    SoundManager::getInstance()->playSound("SE_Cheer.mp3");
    SoundManager::getInstance()->stopBackgroundMusic();
    // The wait runs as the layer's own action, and the parent is looked up when it ends. If the
    // parent is not a GameScene by then, nothing is reported.
    layer->runAction(eng::Sequence::create(eng::DelayTime::create(3.5f), eng::CallFunc::create([layer] {
                                               if (auto* scene = dynamic_cast<GameScene*>(layer->getParent()))
                                                   scene->gameEnd(false);
                                           })));
}

// Collects the actors and pools for one stroke. The launch structure just borrows pointers for the
// length of the call, and a launch that finds no ball is dropped without a retry.
void EndlessRally::launchNext(eng::Node* layer, GameScene* scene) {
    auto* opponent = layer->getChildByTag<EnemySpriteEndless*>(kTagOpponent);
    if (!opponent) return;
    const int score = endlessScore(scene);
    const int shot = drawEndlessShot(decks, *opponent, score, Config::sharedInstance()->getGameType());
    EndlessLaunch launch;
    launch.realBalls = &realBalls;
    launch.fakeBalls = &fakeBalls;
    launch.opponent = opponent;
    launch.player = layer->getChildByTag(kTagPlayer);
    launch.flash = layer->getChildByTag(kTagOpponentFlash);
    launchEndlessShot(launch, shot, score);
}

void EndlessRally::playerAfterHit(eng::Node* layer, GameScene* scene) const {
    auto* player = layer->getChildByTag<PlayerSpriteEndless*>(kTagPlayer);
    // An index of -1 means the player has no ball. Otherwise the ball is stopped and marked before
    // it flies back, and the point is added even if the opponent is missing.
    if (!player || player->getCurrentBallIndex() == -1) return;
    BallSpriteEndless* ball = realBall(player->getCurrentBallIndex());
    if (!ball) return;
    eng::log("Player hit ball %d", player->getCurrentBallIndex());
    ball->stopAllActions();
    ball->setIsStop(true);
    ball->setIsHit(true);
    if (eng::Node* opponent = layer->getChildByTag(kTagOpponent)) ball->flyBack(opponent->getPosition());
    if (scene) scene->addScore(1);
}

// Sends at most one background object across the screen per call, taken from the first five.
// Opacity 0 marks an object as free; with none free, nothing happens.
void EndlessRally::randomMoveBackObjects() {
    const eng::Rect visible = VisibleRect::getVisibleRect();
    const std::size_t n = std::min<std::size_t>(5, backObjects.size());
    for (std::size_t i = 0; i < n; ++i) {
        eng::Node* node = backObjects.at(i);
        if (node->getOpacity() != 0) continue;
        node->setOpacity(255);
        const float quarter = visible.size.height / 4.f;
        // Room for the random height, kept a quarter of the screen above the bottom. A screen 480
        // high and an object 80 high leave 280, so it starts 120 to 399 above the bottom. Without
        // room the offset is 0, which also avoids a remainder by zero.
        const int span = static_cast<int>(visible.size.height - node->getBoundingBox().size.height - quarter);
        const float y = VisibleRect::bottom().y + quarter + static_cast<float>(span > 0 ? eng::sys::lrand48() % span : 0);
        node->setPosition({VisibleRect::right().x + 100.f, y});
        // Crosses from right to left in 3 s while sinking by 200. The fade of zero length then
        // sets the opacity back to 0, which frees the object for another call.
        node->runAction(eng::Sequence::create(eng::MoveTo::create(3.f, {VisibleRect::left().x - 100.f, y - 200.f}),
                                              eng::FadeOut::create(0.f)));
        return;
    }
}


// --- the endless layer ---------------------------------------------------------------------------

GameLayerEndless* GameLayerEndless::create() {
    auto* layer = new (std::nothrow) GameLayerEndless();
    return eng::finishCreate(layer, layer && layer->init());
}

bool GameLayerEndless::init() {
    if (!eng::Layer::init()) return false;
    // The input layer is required: without it init fails and create gives no layer. The picture
    // parts built next are optional.
    if (!InputLayer::addTo(this, kTagInputLayer, this)) return false;
    initObjects();
    rally.decks.reset();
    touchCount = 0;
    playerGrabbed = false;
    rally.missed = false;
    rally.ended = false;
    return true;
}

GameLayerEndless::~GameLayerEndless() {
    EndlessRally::removeStageSheets();
    unscheduleAllCallbacks();
}

void GameLayerEndless::initObjects() { rally.build(this, this, this, this); }

void GameLayerEndless::initBackground(int group) { addEndlessBackground(this, group); }

InputLayer* GameLayerEndless::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

GameScene* GameLayerEndless::getGameScene() const { return dynamic_cast<GameScene*>(getParent()); }

BallSpriteEndless* GameLayerEndless::getRealBall(int id) const { return rally.realBall(id); }

// Until this call no ball is served and nothing is judged, because the frame step is scheduled
// here.
void GameLayerEndless::gameStart() {
    rally.serveFirstBall(this);
    scheduleUpdate();
}

void GameLayerEndless::update(float /*dt*/) {
    // Missed is deliberately not an end: updates go on so the ball can drop out of view, and
    // FellOut then closes the match.
    if (rally.step(this, getGameScene()) == EndlessRally::Step::FellOut) gameEnd();
}

void GameLayerEndless::gameEnd() { rally.end(this); }

void GameLayerEndless::playSoundCheer(float /*dt*/) { SoundManager::getInstance()->playSound("SE_Cheer.mp3"); }

void GameLayerEndless::ballAfterServe(int ballId) {
    if (auto* opponent = getChildByTag<EnemySpriteEndless*>(kTagOpponent)) {
        // Stored before the opponent serves, since the launch that follows looks up its real ball
        // by this index.
        opponent->setCurrentBallIndex(ballId);
        opponent->serve();
    }
}

void GameLayerEndless::enemyAfterHit() {
    // Once the scene says the match is over, a stroke still finishing neither sounds nor launches
    // a ball.
    if (endlessMatchIsOver(getGameScene())) return;
    SoundManager::getInstance()->playSound("SE_Hit.mp3");
    rally.launchNext(this, getGameScene());
}

void GameLayerEndless::playerAfterHit() { rally.playerAfterHit(this, getGameScene()); }

void GameLayerEndless::playerAfterLose() { gameEnd(); }

void GameLayerEndless::randomMoveBackObjects(float /*dt*/) { rally.randomMoveBackObjects(); }

// The leading :: in both overloads reaches the shared free function; without it the name would
// resolve to these members.
void GameLayerEndless::showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag) {
    ::showDebugView(this, rect, colour, tag);
}

void GameLayerEndless::showDebugView(const eng::Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                     std::uint8_t a, int tag) {
    ::showDebugView(this, rect, {r, g, b, a}, tag);
}

void GameLayerEndless::nodeRemoveFromParentAndCleanup(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void GameLayerEndless::changeTouchMoved(const eng::Vec2& /*delta*/) {}

// The first finger alone decides whether the player is grabbed. A second one raises the count to
// 2, which pauses dragging in touchMoved; when one lifts, the count is 1 again and dragging
// resumes, because the grab is kept until the next first touch.
void GameLayerEndless::touchBegan(const eng::Vec2& position) {
    ++touchCount;
    if (touchCount > 1) return;
    if (eng::Node* player = getChildByTag(kTagPlayer)) playerGrabbed = endlessPlayerGrabBox(player).containsPoint(position);
}

void GameLayerEndless::touchMoved(const eng::Vec2& position) {
    if (rally.missed || !playerGrabbed || touchCount != 1) return;
    // Just x follows the finger, so the player stays on the height set in build, which the miss
    // test compares against.
    if (eng::Node* player = getChildByTag(kTagPlayer)) player->setPositionX(position.x);
}

// Never below zero: an end can arrive for a touch whose begin was not counted.
void GameLayerEndless::touchEnded(const eng::Vec2& /*position*/) {
    if (touchCount > 0) --touchCount;
}
