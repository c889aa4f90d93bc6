/*
 * Loads a stage file and plays its moves through the rally, which calls back into this layer as
 * the match goes on. The first onEnter loads the stage and builds the nodes; gameStart then serves
 * and schedules update, whose rally.step reaches the judging and walking methods here. A shot runs
 * from enemyAfterHit through launchShot to moveLineAfterFly, touchBegan judges the tap, and
 * returnBall advances moveIndex and sends the ball back or turns to finalBlow. The flags
 * serveReported, tapUsed, returnArmed and isGameOver, shared by these steps, decide which of them
 * may act. Win and loss both finish in gameEnd.
 */
#include "Match/Alternative/GameLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "Match/StageFile.h"
#include "Input/InputLayer.h"
#include "Match/DebugView.h"
#include "Match/GameScene.h"
#include "Match/MatchSheets.h"
#include "Match/Story/StoryRally.h"
#include "Sprites/AuraSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/FlyType.h"
#include "Sprites/PlayerSprite.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/RandomHelper.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"
#include "engine/resources/FileUtils.h"

namespace {

// Damage of each zone, judged from the innermost out.
constexpr std::pair<int, int> kZoneDamage[] = {
    {GameLayer::kTagZone3, 3}, {GameLayer::kTagZone2, 2}, {GameLayer::kTagZone1, 1}};

// The flights that choose their own landing point.
bool picksLanding(int type) { return type >= FlyTypeNormal && type <= FlyTypeN; }

// Every number of a list, or nothing when the list holds anything else or a number `check`
// refuses.
bool readNumbers(const eng::Value& list, std::optional<float> (*check)(const eng::Value&), std::vector<float>& out) {
    if (list.getType() != eng::Value::Type::VECTOR) return false;
    std::vector<float> numbers;
    for (const eng::Value& v : list.asValueVector()) {
        const std::optional<float> number = check(v);
        if (!number) return false;
        numbers.push_back(*number);
    }
    // Assigned only after the whole list has passed, so one refused entry leaves the caller's list
    // as it was instead of half filled. An empty list passes and gives an empty result; callers
    // check for that themselves.
    out = std::move(numbers);
    return true;
}

// Returns a reference, either into `file` or to the shared Null value, so `file` must outlive its
// use. A missing list key thereby takes the same path as a value of the wrong type.
const eng::Value& lookUp(const eng::ValueMap& file, const char* key) {
    const auto it = file.find(key);
    return it == file.end() ? eng::Value::Null : it->second;
}

}  // namespace

// Never fails: each key is judged by itself, a bad one keeps its default while the others are
// still used, and the faults are gathered into a single log line.
TapStage TapStage::fromValueMap(const eng::ValueMap& file, const std::string& name) {
    TapStage stage;
    std::string faults;
    // Below 1, a stage would end at its first return.
    if (const std::optional<float> hp = stageHitPoints(lookUp(file, "enemy_hp")))
        stage.enemyHp = *hp;
    else
        faults += " enemy_hp";

    const eng::Value& moves = lookUp(file, "move_list");
    // An entry that is no string becomes an empty name instead of being dropped, because the three
    // lists are matched by index. With a bad entry at index 1, the move at index 2 still takes
    // speeds[2] and scales[2].
    if (moves.getType() == eng::Value::Type::VECTOR)
        for (const eng::Value& v : moves.asValueVector())
            stage.moves.push_back(v.getType() == eng::Value::Type::STRING ? v.asString() : std::string());
    // launchShot wraps its index to 0 and reads moves[0] unchecked, so the list must hold at least
    // one move.
    if (stage.moves.empty()) {
        faults += " move_list";
        stage.moves.emplace_back("FlyTypeNormal");
    }
    if (!readNumbers(lookUp(file, "speed_list"), &stageSpeed, stage.speeds)) faults += " speed_list";
    // A short list is logged but kept. With three moves and the speeds 1.2 and 1.5, the first two
    // moves use them and the third gets 1 from speedAt. An empty list is caught here too, as there
    // is at least one move by now.
    if (stage.speeds.size() < stage.moves.size()) faults += " speed_list<moves";
    if (!readNumbers(lookUp(file, "scale_list"), &stageScale, stage.scales) || stage.scales.empty())
        faults += " scale_list";
    if (!faults.empty()) eng::log("GameLayer: stage file \"%s\" unusable in:%s; defaults used", name.c_str(), faults.c_str());
    return stage;
}

// With scales 0.8 and 0.6, index 1 gives 0.6 and index 5 gives 0.8, the first entry and not the
// last. The empty check has to come first, since front() on an empty vector is undefined.
float TapStage::scaleAt(std::size_t index) const {
    if (scales.empty()) return 1.f;
    return index < scales.size() ? scales[index] : scales.front();
}

const StoryRally::Layout& GameLayer::rallyLayout() {
    // No marker; the background centred, every zone shown.
    static const StoryRally::Layout layout{.owner = "GameLayer",
                                           .background = kTagBackground,
                                           .opponent = kTagOpponent,
                                           .table = kTagTable,
                                           .zone1 = kTagZone1,
                                           .zone2 = kTagZone2,
                                           .zone3 = kTagZone3,
                                           .zShadow = kZShadow,
                                           .aura = kTagAura,
                                           .zBall = kZBall,
                                           .line = kTagLine,
                                           .playerShadow = kTagPlayerShadow,
                                           .player = kTagPlayer,
                                           .playerDrop = 0.15,
                                           .missLine = 0.1825};
    return layout;
}

GameLayer* GameLayer::create() {
    auto* layer = new (std::nothrow) GameLayer();
    return eng::finishCreate(layer, layer && layer->init());
}

// Only the input layer is added here. The stage objects wait for onEnter, because initObjects asks
// the parent for the match scene and a layer being created has no parent yet.
bool GameLayer::init() {
    if (!eng::Node::init()) return false;
    setContentSize(eng::Director::getInstance()->getWinSize());
    InputLayer::addTo(this, kTagInputLayer, this);
    return true;
}

GameLayer::~GameLayer() {
    // Members are destroyed only after this body has run, so without the explicit clears both
    // lists would still hold their balls while the sheets are dropped.
    rally.realBalls.clear();
    rally.fakeBalls.clear();
    dropMatchSheets(OpponentSheets::PerStage, false);
}

void GameLayer::onEnter() {
    eng::Node::onEnter();
    // Entering again keeps the running match: move index, flags and nodes stay as they were. The
    // flag is set before the build, so an enter during initObjects could not start a second one.
    if (objectsReady) return;
    objectsReady = true;
    initObjects();
}

void GameLayer::onExit() { eng::Node::onExit(); }

EnemySprite* GameLayer::opponentNode() const { return rally.opponent(); }
PlayerSprite* GameLayer::playerNode() const { return rally.player(); }
eng::Node* GameLayer::getAuraFollower() const { return rally.aura; }

InputLayer* GameLayer::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

// Gives nullptr when there is no parent or the parent is not a GameScene, so each caller checks
// the result and the layer can run under another host.
GameScene* GameLayer::getGameScene() const { return dynamic_cast<GameScene*>(getParent()); }

void GameLayer::initObjects() {
    moveIndex = 0;
    stageNumber = PrivateUserDefault::getSelectionMode() == 5 ? PrivateUserDefault::getCurrentEndlessStage()
                                                              : PrivateUserDefault::getCurrentStage();
    playerWalk = tapUsed = playerSidestep = returnArmed = serveReported = false;
    setIsGameOver(false);
    zoneScale = 1.f;

    // The longest possible name, with an eleven-character negative int, takes 23 characters and
    // the terminator, so 32 is enough.
    char name[32];
    std::snprintf(name, sizeof name, "stage_%d.plist", stageNumber);
    stage = TapStage::fromValueMap(eng::FileUtils::getInstance()->getValueMapFromFile(name), name);
    // The scene keeps the hit points from here on; returnBall asks it for them, not the stage.
    if (GameScene* scene = getGameScene()) scene->setEnemyHpFromStage(stage.enemyHp);
    initBackground(stageGroup(stageNumber));
}

void GameLayer::initBackground(int stageGroup) { rally.build(this, this, this, stageNumber, stageGroup); }

void GameLayer::gameStart() {
    rally.serveFirstIdleBall(1.f, {}, true);
    scheduleUpdate();
}

void GameLayer::ballAfterServe(int ballId) {
    // Once set, serveReported stays set until initObjects. Until then touchBegan ignores taps, so
    // a tap during the serve costs nothing.
    if (rally.takeServe(ballId)) serveReported = true;
}

void GameLayer::enemyAfterHit() {
    if (isGameOver) return;
    rally.walkBackLater();
    if (EnemySprite* opponent = opponentNode()) launchShot(opponent);
}

void GameLayer::launchShot(EnemySprite* opponent) {
    // Moves repeat from the start: with three moves, the third return leaves moveIndex at 3, which
    // is past 2 and becomes 0. A negative index from setScore is caught too. The size is made
    // signed so that this comparison works, and the corrected value is stored, so moveLineAfterFly
    // picks the scale of the same move.
    if (moveIndex < 0 || moveIndex > static_cast<long long>(stage.moves.size()) - 1) moveIndex = 0;
    const auto i = static_cast<std::size_t>(moveIndex);
    const int type = flyTypeForName(stage.moves[i]);
    shotSpeed = stage.speedAt(i);

    const int index = opponent->getCurrentBallIndex();
    BallSprite* ball = rally.realBall(index);
    if (!ball) {
        eng::log("GameLayer: no ball %d to launch", index);
        return;
    }
    rally.prepareShot(*ball, false, shotSpeed, false, rally.hitPoint);
    // picksLanding tests a range of enumerators, so the order in FlyType matters: a type inserted
    // between FlyTypeNormal and FlyTypeN also gets the -1.
    if (picksLanding(type)) ball->setCurrentPositionIndex(-1);

    const eng::Vec2 opponentAt = opponent->getPosition();
    const PlayerSprite* player = playerNode();
    const eng::Vec2 playerAt = player ? player->getPosition() : ball->getPlayerPosition();
    // Drawn for every shot, though only two flights use it. Moving the draw into those cases would
    // shift all later numbers of the random sequence.
    const int split = (eng::sys::lrand48() & 1) == 0 ? 2 : 3;
    switch (type) {
        case FlyTypeFast: ball->flyFast(); break;
        case FlyTypeZigZag: ball->flyZigZag(); break;
        case FlyTypePause: ball->flyPause(playerAt); break;
        case FlyTypeNumber7: ball->flyNumber7(opponentAt); break;
        case FlyTypeSeperate: ball->flySeperate(rally.fakeBalls, split, rally.hitPoint); break;
        case FlyTypeSeperateNormal: ball->flySeperateNormal(rally.fakeBalls, split, rally.hitPoint); break;
        case FlyTypeCurve: ball->flyCurve(); break;
        case FlyTypeSlider: ball->flySlider(); break;
        case FlyTypeSpin: ball->flySpin(); break;
        case FlyTypeN: ball->flyN(opponentAt); break;
        case FlyTypeZoomIn: ball->flyZoomIn(); break;
        case FlyTypeSpiral: ball->flySpiral(); break;
        case FlyTypePauseSeperate: ball->flyPauseSeperate(rally.fakeBalls, 2); break;
        case FlyTypeBackSpin: ball->flyBackSpin(); break;
        case FlyTypeHalfSpiral: ball->flyHalfSpiral(); break;
        // FlyTypeNormal has no case of its own and flies here, as does any type the switch does
        // not list.
        default: ball->fly(); break;
    }
    rally.afterShot(*ball);
    eng::log("Ball %d fly", index);
}

void GameLayer::gameEnd() {
    unscheduleUpdate();
    rally.freezeActors();
    if (GameScene* scene = getGameScene()) scene->gameEnd(false);
}

void GameLayer::moveLineAfterFly(float duration, float startY, float endY) {
    // Each flight brings one new tap; without this reset touchBegan would ignore every tap after
    // the first.
    tapUsed = false;
    eng::Node* zone1 = getChildByTag(kTagZone1);
    if (eng::Node* line = getChildByTag(kTagLine)) {
        // MoveBy is relative, so startY is subtracted to end half of zone 1's height below endY.
        // From 400 to 100 with a height of 60 the move is 100 - 30 - 400 = -330, ending at 70.
        // Without zone 1 the line ends at endY itself.
        const float h1 = zone1 ? zone1->getBoundingBox().size.height : 0.f;
        // A move left from the previous flight would add to the new one, as both are relative.
        line->stopAllActions();
        line->setPositionY(startY);
        line->runAction(eng::Sequence::create(eng::FadeIn::create(0.1f),
                                              eng::MoveBy::create(duration, {0.f, endY - h1 / 2.f - startY}),
                                              eng::FadeOut::create(0.25f)));
    }
    const float r = RandomHelper::getRandomFloat(1.f, 75.f);
    // moveIndex still names the shot in flight, since returnBall advances it only when the ball is
    // returned.
    zoneScale = stage.scaleAt(static_cast<std::size_t>(std::max(0LL, moveIndex)));
    const bool jump = PrivateUserDefault::getSelectionMode() == 1;
    for (int tag : {kTagZone1, kTagZone2, kTagZone3}) {
        eng::Node* zone = getChildByTag(tag);
        if (!zone) continue;
        zone->setScaleY(zoneScale);
        // The loop order matters: zone 1 is placed first and the other two copy its height, which
        // keeps the centres together. With endY 100 and r 40 all three sit at 140.
        if (jump) zone->setPositionY(tag == kTagZone1 || !zone1 ? endY + r : zone1->getPositionY());
        // The zones stay lit 0.15 seconds longer than the line: for a duration of 1 the line
        // begins to fade at 1.1 seconds and the zones at 1.25.
        zone->runAction(eng::Sequence::create(eng::FadeIn::create(0.1f), eng::DelayTime::create(duration + 0.15f),
                                              eng::FadeOut::create(0.25f)));
    }
}

void GameLayer::changeTouchStatus(InputLayer::TouchStatus /*status*/) {}
void GameLayer::changeTouchMoved(const eng::Vec2& /*delta*/) {}
void GameLayer::touchMoved(const eng::Vec2& /*position*/) {}
void GameLayer::touchEnded(const eng::Vec2& /*position*/) {}

// Where the finger lands plays no part; only the moment counts, read from the line's position. The
// tap is used up before it is judged, so a second one in the same flight does nothing.
void GameLayer::touchBegan(const eng::Vec2& /*position*/) {
    if (isGameOver || tapUsed || !serveReported) return;
    tapUsed = true;
    eng::Node* line = getChildByTag(kTagLine);
    if (line) {
        line->stopAllActions();
        line->runAction(eng::FadeOut::create(0.5f));
    }
    int damage = 0;
    if (line) {
        // The zones overlap, so the first match must win: a line inside all three scores 3, and
        // one only in zone 1 scores 1. With no line the damage stays 0 and the tap counts as a
        // miss.
        for (const auto& [tag, points] : kZoneDamage) {
            const eng::Node* zone = getChildByTag(tag);
            if (zone && zone->getBoundingBox().containsPoint(line->getPosition())) {
                damage = points;
                break;
            }
        }
    }
    if (damage > 0) {
        // The points are given at the tap, but the ball is returned later, when judgeBeforeFlights
        // finds it low enough. returnBall then reads the hit points, so a deciding tap shows its
        // effect only as the ball comes down.
        returnArmed = true;
        if (GameScene* scene = getGameScene()) scene->addScore(damage);
        if (damage == 3) addBanner("main_logo_perfect.png");
    } else {
        if (PlayerSprite* player = playerNode()) player->hit(false);
        // Ends play at once for taps and new shots: touchBegan and enemyAfterHit both return early
        // from now on.
        isGameOver = true;
    }
    if (line) line->setPositionX(VisibleRect::center().x);
}

void GameLayer::addBanner(const char* frame) {
    eng::Sprite* banner = eng::Sprite::createWithSpriteFrameName(frame);
    // A missing frame only costs the banner; the match goes on without it.
    if (!banner) return;
    banner->setPosition(VisibleRect::center());
    addChild(banner, kTagBanner, kTagBanner);
    // Compared as a std::string because == on two char pointers would compare addresses. Only this
    // banner rises by its own height and removes itself after half a second; the others stay.
    if (std::string(frame) == "main_logo_perfect.png") {
        const float rise = banner->getBoundingBox().size.height;
        banner->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveBy::create(0.5f, {0.f, rise}), eng::FadeOut::create(0.5f)),
            eng::RemoveSelf::create(true)));
    }
}

void GameLayer::ballAfterFly(const eng::Vec2& landing) {
    PlayerSprite* player = playerNode();
    if (!player) return;
    player->normal();
    const eng::Vec2 at = player->getPosition();
    const float centreX = VisibleRect::center().x;
    // The exact float comparison works because returnBall passes these very values, the centre and
    // the player's own height, to send the player home.
    if (landing.x == centreX && landing.y == at.y) {
        playerWalkTarget = landing;
        playerWalkStart = at;
        playerWalk = true;
        return;
    }
    const eng::Rect box = player->getBoundingBox();
    const float w = box.size.width;
    const eng::Rect home{centreX - w / 2.f, box.getMinY(), w, box.size.height};
    float x = 0.f;
    if (!home.containsPoint(landing)) {
        // Stops a third of the body width short of the ball, on the near side. With a width of 90,
        // the player at 160 and a landing at 60, the target is 60 + 30 = 90.
        x = landing.x < at.x ? landing.x + w / 3.f : landing.x - w / 3.f;
        playerWalk = true;
    } else {
        // The ball lands on the home spot, so the player steps half a width to the other side of
        // it. With the centre at 160 and a width of 90, a landing at 150 gives 195 and one at 170
        // gives 125.
        x = landing.x < centreX ? landing.x + w / 2.f : landing.x - w / 2.f;
        playerSidestep = true;
    }
    playerWalkTarget = {x, landing.y};
    playerWalkStart = at;
}

// --- per-frame step -------------------------------------------------------------------------

// An armed ball is returned once it is down at the player.
void GameLayer::judgeBeforeFlights(EnemySprite& /*opponent*/, PlayerSprite& player, const eng::Rect& /*table*/,
                                   float /*dt*/) {
    if (!returnArmed) return;
    const float reach = player.getBoundingBox().getMidY();
    for (BallSprite* ball : rally.realBalls) {
        if (!ball->isVisible()) continue;
        if (rally.missed) break;
        // The ball counts as down one ball height above the player's middle: with the middle at 80
        // and a height of 30, any y below 110. At most one ball is returned per frame.
        if (ball->getPositionY() < reach + ball->getBoundingBox().size.height) {
            returnBall(*ball);
            break;
        }
    }
}

void GameLayer::walkPlayer(PlayerSprite& player, float step) {
    for (bool* flag : {&playerWalk, &playerSidestep}) {
        if (!*flag) continue;
        // The direction comes from start and target, not from the current position, so it cannot
        // flip during a walk. Equal x values count as left.
        if (playerWalkTarget.x > playerWalkStart.x)
            player.moveRight();
        else
            player.moveLeft();
        if (StoryRally::stepTowards(player, playerWalkTarget, playerWalkStart, step)) {
            player.normal();
            *flag = false;
        }
    }
}

bool GameLayer::judgeInFlight(BallSprite& ball, int index, EnemySprite& opponent, PlayerSprite& /*player*/,
                              const eng::Rect& tableBox) {
    return rally.judgeFlight(ball, index, opponent, tableBox, isGameOver, *this);
}

void GameLayer::update(float dt) { rally.step(dt, *this); }

void GameLayer::returnBall(BallSprite& ball) {
    PlayerSprite* player = playerNode();
    // Disarmed first, so one good tap returns one ball.
    returnArmed = false;
    eng::log("Player hit ball %d", player->getCurrentBallIndex());
    ++moveIndex;
    StoryRally::holdForReturn(ball);
    const GameScene* scene = getGameScene();
    // Without a scene nothing keeps hit points, so the rally simply goes on.
    if (scene && scene->getEnemyHp() <= 0) {
        finalBlow(ball);
        return;
    }
    if (isGameOver) return;
    // The player walks home 0.3 seconds after the hit. The height is read when the callback runs,
    // not now, so it matches the player's position at that moment and takes the walk-home branch
    // of ballAfterFly.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([this] {
                                        if (const PlayerSprite* p = playerNode())
                                            ballAfterFly({VisibleRect::center().x, p->getPositionY()});
                                    })));
    player->hit(ball.getPositionX() < player->getPositionX());
    rally.returnToOpponent(ball);
}

void GameLayer::finalBlow(BallSprite& ball) {
    // Set before the sequence, so no tap or new shot can interfere with it. Counted from the first
    // step, the opponent loses at 0.15 seconds, the banner comes at 0.65 and gameEnd at 2.15.
    isGameOver = true;
    rally.beginFinalBlow(
        ball, {eng::DelayTime::create(0.15f), eng::CallFunc::create([this] {
                   // Frozen until now; the lose animation must play, so the pause ends with it.
                   if (EnemySprite* o = opponentNode()) {
                       o->resume();
                       o->lose();
                   }
               }),
               eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { addBanner("ending_logo_win.png"); }),
               eng::DelayTime::create(1.5f), eng::CallFunc::create([this] { gameEnd(); })});
}

void GameLayer::missBall(BallSprite& ball) {
    playerWalk = false;
    if (PlayerSprite* player = playerNode()) player->lose();
    if (EnemySprite* opponent = opponentNode()) opponent->win();
    rally.missed = true;
    isGameOver = true;
    rally.decideMatch();
    addBanner("ending_logo_lose.png");
    // Leaves the losing banner and poses on show for two seconds before gameEnd stops the updates
    // and tells the scene.
    rally.resetLater(2.f, &ball, [this] { gameEnd(); });
}

void GameLayer::nodeRemoveFromParentAndCleanup(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

eng::LayerColor* GameLayer::showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag) {
    // The leading :: is needed: inside the class the plain name finds only the member overloads,
    // which take no parent node.
    return ::showDebugView(this, rect, colour, tag);
}

eng::LayerColor* GameLayer::showDebugView(const eng::Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                          std::uint8_t a, int tag) {
    return ::showDebugView(this, rect, {r, g, b, a}, tag);
}
