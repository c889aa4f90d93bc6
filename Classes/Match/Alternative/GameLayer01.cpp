#include "Match/Alternative/GameLayer01.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "Match/BallPools.h"
#include "Input/InputLayer.h"
#include "Match/GameScene.h"
#include "Sprites/AuraSprite.h"
#include "Sprites/BackgroundSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/FlyType.h"
#include "Sprites/PlayerSprite.h"
#include "Utils/GameViewHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/RandomHelper.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace {

constexpr eng::Color3B kCueColour{175, 0, 0};

// x of the table's middle, moved by `side` x 0.22 of its width.
float tableSide(const eng::Rect& table, double side) {
    return static_cast<float>(table.getMidX() + side * 0.22 * table.size.width);
}

}  // namespace

DragStage readDragStage(int stageNumber) {
    char file[32];
    std::snprintf(file, sizeof file, "stage_%d.plist", stageNumber);
    return readStageFile(file, "GameLayer01");
}

GameLayer01* GameLayer01::create() {
    auto* layer = new (std::nothrow) GameLayer01();
    return eng::finishCreate(layer, layer && layer->init());
}

bool GameLayer01::init() {
    if (!eng::Node::init()) return false;
    setContentSize(eng::Director::getInstance()->getWinSize());
    InputLayer::addTo(this, kTagInputLayer, this);
    return true;
}

GameLayer01::~GameLayer01() {
    realBalls.clear();
    fakeBalls.clear();
    std::vector<std::string> sheets = {"main_cut_in", "main_cut_in_2", "main_back",   "main_back_2", "main_back_3",
                                       "main_back_4", "main_back_5",   "main_enemy"};
    for (int n = 2; n <= 12; ++n) sheets.push_back("main_enemy_" + std::to_string(n));
    auto* frames = eng::SpriteFrameCache::getInstance();
    for (const std::string& sheet : sheets) frames->removeSpriteFramesFromFile(sheet + ".plist");
    auto* textures = eng::TextureCache::getInstance();
    for (const std::string& sheet : sheets) textures->removeTextureForKey(sheet + ".png");
}

void GameLayer01::onEnter() {
    eng::Node::onEnter();
    if (built) return;
    built = true;
    initObjects();
}

void GameLayer01::onExit() { eng::Node::onExit(); }

int GameLayer01::flyTypeForName(const std::string& name) {
    const int type = ::flyTypeForName(name);
    return type == FlyTypeSeperateNormal ? FlyTypeNormal : type;
}

void GameLayer01::initObjects() {
    moveIndex = 0;
    stageNumber = PrivateUserDefault::getSelectionMode() == 5 ? PrivateUserDefault::getCurrentEndlessStage()
                                                               : PrivateUserDefault::getCurrentStage();
    if (stageNumber < 1 || stageNumber > 50) {
        eng::log("GameLayer01: stage %d out of range, playing stage 1", stageNumber);
        stageNumber = 1;
    }
    enemyWalk = false;
    touchTaken = false;
    serveReported = false;
    setIsGameOver(false);
    tintArmed = false;
    swingUsed = false;
    auraFollower = nullptr;

    stage = readDragStage(stageNumber);
    if (GameScene* scene = getGameScene()) {
        scene->setEnemyHp(static_cast<int>(stage.enemyHp));
        scene->setEnemyHpBase(static_cast<int>(stage.enemyHp));
    }
    initBackground(stageGroup(stageNumber));
    ballMissed = false;
}

void GameLayer01::initBackground(int group) {
    const eng::Vec2 centre = VisibleRect::center();
    if (BackgroundSprite* background = BackgroundSprite::create(group)) {
        const float width = background->getBoundingBox().size.width;
        if (width > 0.f) background->setScale(VisibleRect::right().x / width);
        background->setPosition(centre);
        addChild(background, kTagBackground, kTagBackground);
    }
    auto addSprite = [this](const char* frame, int tag) -> eng::Sprite* {
        eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
        if (!sprite) {
            eng::log("GameLayer01: no frame \"%s\" for child %d", frame, tag);
            return nullptr;
        }
        addChild(sprite, tag, tag);
        return sprite;
    };
    if (eng::Sprite* line = addSprite("main_table_line.png", kTagLine)) {
        line->setOpacity(0);
        line->setPosition(centre);
    }
    eng::Sprite* table = addSprite("main_table.png", kTagTable);
    if (table) table->setPosition({centre.x, centre.y - GameViewHelper::getAdHeight() / 2.f + 20.f});
    const eng::Rect tableBox = table ? table->getBoundingBox() : eng::Rect(centre, eng::Size());

    eng::Vec2 zoneAt{centre.x, tableBox.getMinY()};
    const char* zoneFrames[] = {"main_table_target_1.png", "main_table_target_2.png", "main_table_target_3.png"};
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* zone = addSprite(zoneFrames[i], kTagZone1 + i);
        if (!zone) continue;
        if (i < 2) zone->setVisible(false);
        zone->setScaleY(0.7f);
        if (i == 0)
            zoneAt.y = static_cast<float>(tableBox.getMinY() + 0.1973 * tableBox.size.height +
                                          zone->getBoundingBox().size.height / 2.0);
        zone->setPosition(zoneAt);
        zone->setOpacity(0);
    }
    const float landingY = boxOf(kTagZone1).getMidY();

    eng::Vec2 playerAt{centre.x, tableBox.getMinY() + tableBox.size.height * 303.f / 960.f};
    if (PlayerSprite* player = PlayerSprite::create()) {
        player->setScale(0.5f);
        playerAt.y = static_cast<float>(tableBox.getMinY() + tableBox.size.height * 303.0 / 960.0 -
                                        player->getBoundingBox().size.height * 0.15);
        player->setPosition(playerAt);
        addChild(player, kTagPlayer, kTagPlayer);
        if (eng::Sprite* marker = addSprite("main_select_stage_normal.png", kTagPlayerMarker)) {
            marker->setPosition(playerAt);
            marker->setVisible(false);
        }
        if (eng::Sprite* shadow = addSprite("main_player_shadow.png", kTagPlayerShadow)) {
            shadow->setScale(0.5f);
            const eng::Rect box = player->getBoundingBox();
            shadow->setPosition({box.getMidX(), box.getMinY()});
        }
    } else {
        eng::log("GameLayer01: no player");
    }

    eng::Vec2 opponentAt{centre.x, tableBox.getMaxY()};
    if (EnemySprite* enemy = EnemySprite::create(group, stageInGroup(stageNumber))) {
        enemy->setDelegate(this);
        enemy->setScale(0.5f);
        opponentAt.y += enemy->getBoundingBox().size.height / 6.f;
        enemy->setPosition(opponentAt);
        addChild(enemy, kTagOpponent, kTagOpponent);
    } else {
        eng::log("GameLayer01: no opponent for group %d", group);
    }

    makeBallPools(this, this, "GameLayer01",
                  {opponentAt, landingY, playerAt, kRealBallCount, kFakeBallCount, kZBall, kZShadow}, realBalls,
                  fakeBalls);
    if (!realBalls.empty()) savedBallColor = realBalls.at(0)->getColor();
}

EnemySprite* GameLayer01::opponent() const { return getChildByTag<EnemySprite*>(kTagOpponent); }
PlayerSprite* GameLayer01::player() const { return getChildByTag<PlayerSprite*>(kTagPlayer); }
eng::Node* GameLayer01::table() const { return getChildByTag(kTagTable); }

eng::Rect GameLayer01::boxOf(int tag) const {
    const eng::Node* node = getChildByTag(tag);
    return node ? node->getBoundingBox() : eng::Rect();
}

BallSprite* GameLayer01::realBall(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= realBalls.size()) {
        eng::log("GameLayer01: no real ball %d", index);
        return nullptr;
    }
    return realBalls.at(static_cast<std::size_t>(index));
}

InputLayer* GameLayer01::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

GameScene* GameLayer01::getGameScene() const { return dynamic_cast<GameScene*>(getParent()); }

// --- serve and shots ---------------------------------------------------------------------

void GameLayer01::gameStart() {
    if (const eng::Node* tableNode = table(); tableNode && opponent()) {
        for (BallSprite* ball : realBalls) {
            if (ball->isVisible() || ball->getIsFlying() || ball->getIsHit()) continue;
            const eng::Rect box = tableNode->getBoundingBox();
            ball->setPosition({box.getMidX(), box.getMaxY()});
            ball->runAction(eng::Sequence::create(eng::DelayTime::create(1.f),
                                                  eng::CallFunc::create([ball] { ball->serve(); })));
            break;
        }
    }
    scheduleUpdate();
}

void GameLayer01::ballAfterServe(int ballId) {
    EnemySprite* enemy = opponent();
    if (!enemy) return;
    if (const BallSprite* current = realBall(enemy->getCurrentBallIndex())) hitPoint = current->getPosition();
    enemy->setCurrentBallIndex(ballId);
    enemy->serve();
    serveReported = true;
}

void GameLayer01::enemyAfterHit() {
    if (getIsGameOver()) return;
    runAction(eng::Sequence::create(eng::DelayTime::create(0.4f), eng::CallFunc::create([this] {
                                        if (const EnemySprite* enemy = opponent()) {
                                            enemyWalkTarget = {VisibleRect::center().x, enemy->getPositionY()};
                                            enemyWalkStart = enemy->getPosition();
                                            enemyWalk = true;
                                        }
                                    })));
    EnemySprite* enemy = opponent();
    if (!enemy) return;

    long long i = moveIndex;
    if (i < 0 || i > static_cast<long long>(stage.moves.size()) - 1) {
        i = 0;
        moveIndex = 0;
    }
    const auto at = static_cast<std::size_t>(i);
    shotSpeed = stage.speeds[at];
    BallSprite* ball = realBall(enemy->getCurrentBallIndex());
    if (!ball) return;

    ball->setIsInFakeMode(enemy->getIsInFakeMode());
    ball->setSpeedFactor(shotSpeed);
    if (enemy->getIsInDemonMode())
        ball->demon();
    else
        ball->normal();
    ball->setVisible(true);
    ball->setIsHit(false);
    ball->setCurrentPositionIndex(enemy->getCurrentBallPosition());
    ball->setPosition(hitPoint);
    launchShot(enemy, ball, flyTypeForName(stage.moves[at]));
    enemy->setIsFast(ball->getIsFast());
    enemy->setCurrentBallPosition(ball->getCurrentPositionIndex());
    eng::log("Ball %d fly", enemy->getCurrentBallIndex());
}

void GameLayer01::launchShot(EnemySprite* enemy, BallSprite* ball, int flyType) {
    const eng::Vec2 enemyAt = enemy->getPosition();
    const PlayerSprite* p = player();
    const eng::Vec2 playerAt = p ? p->getPosition() : ball->getPlayerPosition();
    auto freshLanding = [ball] { ball->setCurrentPositionIndex(-1); };
    switch (flyType) {
        case FlyTypeFast: freshLanding(); ball->flyFast(); break;
        case FlyTypeZigZag: freshLanding(); ball->flyZigZag(); break;
        case FlyTypePause: freshLanding(); ball->flyPause(playerAt); break;
        case FlyTypeNumber7: freshLanding(); ball->flyNumber7(enemyAt); break;
        case FlyTypeSeperate: freshLanding(); ball->flySeperate(fakeBalls, (eng::sys::lrand48() & 1) == 0 ? 2 : 3, hitPoint); break;
        case FlyTypeCurve: freshLanding(); ball->flyCurve(); break;
        case FlyTypeSlider: freshLanding(); ball->flySlider(); break;
        case FlyTypeSpin: freshLanding(); ball->flySpin(); break;
        case FlyTypeN: freshLanding(); ball->flyN(enemyAt); break;
        case FlyTypeZoomIn: ball->flyZoomIn(); break;
        case FlyTypeSpiral: ball->flySpiral(); break;
        case FlyTypePauseSeperate: ball->flyPauseSeperate(fakeBalls, 2); break;
        case FlyTypeBackSpin: ball->flyBackSpin(); break;
        case FlyTypeHalfSpiral: ball->flyHalfSpiral(); break;
        default: freshLanding(); ball->fly(); break;
    }
}

// --- flight reports and touches ------------------------------------------------------------

void GameLayer01::moveLineAfterFly(float /*duration*/, float /*startY*/, float /*endY*/) {
    tintArmed = true;
    touchTaken = false;
}

void GameLayer01::ballAfterFly(const eng::Vec2& /*landing*/) {
    if (PlayerSprite* p = player()) p->normal();
}

void GameLayer01::changeTouchStatus(InputLayer::TouchStatus /*status*/) {}
void GameLayer01::changeTouchMoved(const eng::Vec2& /*delta*/) {}

void GameLayer01::touchBegan(const eng::Vec2& point) {
    if (getIsGameOver() || touchTaken) return;
    touchTaken = true;
    swingUsed = false;
    lastTouchPoint = point;
    holdTimer = 0.f;
}

void GameLayer01::touchMoved(const eng::Vec2& point) {
    if (getIsGameOver() || holdTimer <= kDragAfter) return;
    if (PlayerSprite* p = player()) p->setPositionX(p->getPositionX() + point.x - lastTouchPoint.x);
    lastTouchPoint = point;
}

void GameLayer01::touchEnded(const eng::Vec2& /*point*/) {
    if (!touchTaken || getIsGameOver() || !serveReported || swingUsed || !(holdTimer < kSwingBefore)) return;
    PlayerSprite* p = player();
    if (!p) return;
    const eng::Rect zone1 = boxOf(kTagZone1);
    for (BallSprite* ball : realBalls) {
        if (!ball->isVisible()) continue;
        // A cue still fading in would turn the ball red again after the colour is put back.
        ball->stopActionByTag(kTintActionTag);
        ball->setColor(savedBallColor);
        if (ballMissed) return;
        const eng::Rect box = ball->getBoundingBox();
        if (!(p->getBoundingBox().intersectsRect(box) && box.getMaxY() < zone1.getMaxY())) {
            p->hit(false);
            setIsGameOver(true);
            continue;
        }
        judge(ball, p);
        return;
    }
}

void GameLayer01::judge(BallSprite* ball, PlayerSprite* p) {
    GameScene* scene = getGameScene();
    const eng::Vec2 at = ball->getPosition();
    if (boxOf(kTagZone3).containsPoint(at)) {
        if (scene) scene->addScore(3);
        if (eng::Sprite* banner = showBanner("main_logo_perfect.png"))
            banner->runAction(eng::Sequence::create(
                eng::Spawn::create(eng::MoveBy::create(0.5f, {0.f, banner->getBoundingBox().size.height}),
                                   eng::FadeOut::create(0.5f)),
                eng::RemoveSelf::create(true)));
    } else if (boxOf(kTagZone2).containsPoint(at)) {
        if (scene) scene->addScore(2);
    } else if (boxOf(kTagZone1).containsPoint(at)) {
        if (scene) scene->addScore(1);
    } else {
        p->hit(false);
    }
    eng::log("Player hit ball %d", p->getCurrentBallIndex());
    ++moveIndex;
    p->hit(at.x < p->getPositionX());
    ball->stopAllActions();
    ball->setIsStop(true);
    ball->setIsHit(true);

    EnemySprite* enemy = opponent();
    if (!enemy) return;
    // Without a scene no damage is dealt, so the rally goes on.
    if (!scene || scene->getEnemyHp() > 0) {
        swingUsed = true;
        const eng::Rect tableBox = boxOf(kTagTable);
        const float x = RandomHelper::getRandomFloat(tableSide(tableBox, -1.0), tableSide(tableBox, 1.0));
        const eng::Vec2 target{x, enemy->getBoundingBox().getMidY()};
        ball->flyBack(target, false);
        enemyWalkTarget = target;
        enemyWalkStart = enemy->getPosition();
        enemyWalk = true;
        return;
    }
    finalBlow(ball, p, enemy);
}

eng::Sprite* GameLayer01::showBanner(const char* frame) {
    eng::Sprite* banner = eng::Sprite::createWithSpriteFrameName(frame);
    if (!banner) {
        eng::log("GameLayer01: no banner frame \"%s\"", frame);
        return nullptr;
    }
    banner->setPosition(VisibleRect::center());
    addChild(banner, kTagBanner, kTagBanner);
    return banner;
}

void GameLayer01::finalBlow(BallSprite* ball, PlayerSprite* p, EnemySprite* enemy) {
    eng::Node* background = getChildByTag(kTagBackground);
    enemy->pause();
    if (background) background->pause();
    for (BallSprite* fake : fakeBalls) fake->pause();
    p->animationLastHit();
    setIsGameOver(true);
    if (GameScene* scene = getGameScene()) scene->setMatchDecided();

    const eng::Rect tableBox = boxOf(kTagTable);
    const eng::Vec2 smashTarget{tableSide(tableBox, p->getPositionX() > VisibleRect::center().x ? -1.0 : 1.0),
                                enemy->getPositionY()};
    AuraSprite* aura = AuraSprite::create();
    if (aura) {
        aura->setPosition(ball->getPosition());
        aura->setOpacity(0);
        addChild(aura, kTagAura, kTagAura);
        aura->runAction(eng::Sequence::create(eng::DelayTime::create(1.6f), eng::FadeOut::create(0.1f)));
    } else {
        eng::log("GameLayer01: no aura for the final blow");
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(1.35f), eng::CallFunc::create([this, aura, ball, smashTarget] {
                                        if (aura) {
                                            auraFollower = aura;
                                            aura->runAction(eng::FadeIn::create(0.05f));
                                        }
                                        ball->flyBack(smashTarget, true);
                                        if (eng::Node* bg = getChildByTag(kTagBackground)) bg->resume();
                                        for (BallSprite* fake : fakeBalls) fake->resume();
                                    })));
    p->setIsHitting(false);
    runAction(eng::Sequence::create(eng::DelayTime::create(2.f),
                                    eng::CallFunc::create([this] { showBanner("ending_logo_win.png"); })));
    runAction(eng::Sequence::create(eng::DelayTime::create(1.5f), eng::CallFunc::create([this] {
                                        if (EnemySprite* e = opponent()) e->lose();
                                    }),
                                    eng::DelayTime::create(2.f), eng::CallFunc::create([this] { gameEnd(); })));
}

void GameLayer01::miss(BallSprite* ball, PlayerSprite* p, EnemySprite* enemy) {
    p->lose();
    enemy->win();
    ballMissed = true;
    showBanner("ending_logo_lose.png");
    if (GameScene* scene = getGameScene()) scene->setMatchDecided();
    runAction(eng::Sequence::create(eng::DelayTime::create(2.f), eng::CallFunc::create([this, ball] {
                                        ball->reset();
                                        gameEnd();
                                    })));
}

void GameLayer01::gameEnd() {
    unscheduleUpdate();
    for (eng::Node* actor : {static_cast<eng::Node*>(player()), static_cast<eng::Node*>(opponent())}) {
        if (!actor) continue;
        actor->stopAllActions();
        actor->unscheduleAllCallbacks();
    }
    if (GameScene* scene = getGameScene()) scene->gameEnd(false);
}

// --- per-frame loop ------------------------------------------------------------------------

void GameLayer01::stepWalk(EnemySprite* enemy, float dt) {
    const bool right = enemyWalkTarget.x > enemyWalkStart.x;
    enemy->move();
    enemy->setPositionX(enemy->getPositionX() + (right ? kWalkSpeed : -kWalkSpeed) * dt);
    const float x = enemy->getPositionX();
    if (right ? x > enemyWalkTarget.x : x < enemyWalkTarget.x) {
        enemy->normal();
        enemyWalk = false;
    }
}

void GameLayer01::turnAuraFollower(const BallSprite* ball) {
    const eng::Vec2 ballAt = ball->getPosition();
    const eng::Vec2 at = auraFollower->getPosition();
    if (at != ballAt) {
        const double dy = at.y - ballAt.y;
        const double dx = at.x - ballAt.x;
        // On a level or upright path the angle is undefined: the follower keeps its heading.
        if (dx != 0.0 && dy != 0.0) {
            const double f = std::atan(dy / dx) * 180.0 * 7.0 / 22.0;
            double r = 0.0;
            if (dy > 0.0)
                r = dx < 0.0 ? -90.0 - f : 90.0 - f;
            else
                r = dx < 0.0 ? 270.0 - f : 90.0 - f;
            auraFollower->setRotation(static_cast<float>(r + 180.0));
        }
    }
    auraFollower->setPosition(ballAt);
}

void GameLayer01::update(float dt) {
    holdTimer += dt;
    EnemySprite* enemy = opponent();
    PlayerSprite* p = player();
    const eng::Node* tableNode = table();
    if (!enemy || !p || !tableNode) return;

    if (eng::Node* marker = getChildByTag(kTagPlayerMarker)) marker->setPosition(p->getPosition());

    const eng::Rect zone1 = boxOf(kTagZone1);
    for (BallSprite* ball : realBalls) {
        if (!ball->isVisible()) continue;
        const eng::Rect box = ball->getBoundingBox();
        if (box.getMinY() <= zone1.getMaxY() && tintArmed) {
            tintArmed = false;
            savedBallColor = ball->getColor();
            eng::Action* tint = eng::TintTo::create(0.1f, kCueColour);
            tint->setTag(kTintActionTag);
            ball->runAction(tint);
        } else if (box.getMaxY() <= zone1.getMinY()) {
            ball->setColor(savedBallColor);
        }
    }

    const eng::Vec2 enemyAt = enemy->getPosition();
    const float outY = VisibleRect::bottom().y + GameViewHelper::getAdHeight();
    for (BallSprite* fake : fakeBalls)
        if (fake->getPosition() != enemyAt && fake->getBoundingBox().getMaxY() < outY) fake->reset();

    if (eng::Node* shadow = getChildByTag(kTagPlayerShadow)) shadow->setPositionX(p->getPositionX());

    if (enemyWalk && !getIsGameOver()) stepWalk(enemy, dt);

    const eng::Rect tableBox = tableNode->getBoundingBox();
    const auto h = static_cast<double>(tableBox.size.height);
    const auto shadowLine = static_cast<float>(tableBox.getMinY() + 0.1827 * h);
    const auto missLine = static_cast<float>(tableBox.getMinY() + 0.1825 * h);
    const float farY = tableBox.getMaxY() - tableBox.size.height * 330.f / 960.f;
    const float nearY = tableBox.getMinY() + tableBox.size.height * 303.f / 960.f;
    for (std::size_t k = 0; k < realBalls.size(); ++k) {
        BallSprite* ball = realBalls.at(k);
        if (ball->getPosition() == enemy->getPosition()) continue;
        if (eng::Sprite* shadow = ball->getShadow()) {
            shadow->setVisible(ball->isVisible());
            const float y = shadow->getBoundingBox().getMinY() > shadowLine ? 20.f : 60.f;
            shadow->setPosition({ball->getPositionX(), ball->getPositionY() - y});
        }
        ball->update(farY, nearY);
        if (!ball->isVisible()) continue;
        if (ballMissed) return;
        if (auraFollower) turnAuraFollower(ball);
        const eng::Rect box = ball->getBoundingBox();
        if (box.getMaxY() < missLine) {
            miss(ball, p, enemy);
            return;
        }
        if (ball->getIsHit() && !getIsGameOver() && box.getMinY() >= tableBox.getMaxY() && !enemy->getIsHitting()) {
            enemy->setCurrentBallIndex(static_cast<int>(k));
            hitPoint = ball->getPosition();
            enemy->hit(true);
        }
    }
}

// --- debug helpers -------------------------------------------------------------------------

void GameLayer01::nodeRemoveFromParentAndCleanup(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

eng::LayerColor* GameLayer01::showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag) {
    return showDebugView(rect, colour.r, colour.g, colour.b, colour.a, tag);
}

eng::LayerColor* GameLayer01::showDebugView(const eng::Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                            std::uint8_t a, int tag) {
    removeChildByTag(tag, true);
    eng::LayerColor* view = eng::LayerColor::create({r, g, b, a}, rect.size.width, rect.size.height);
    if (!view) return nullptr;
    view->setPosition(rect.origin);
    addChild(view, tag, tag);
    return view;
}
