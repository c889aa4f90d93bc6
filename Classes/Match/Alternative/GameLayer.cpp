#include "Match/Alternative/GameLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "Match/BallPools.h"
#include "Match/StageFile.h"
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
#include "engine/director/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace {

// Damage of each zone, judged from the innermost out.
constexpr std::pair<int, int> kZoneDamage[] = {
    {GameLayer::kTagZone3, 3}, {GameLayer::kTagZone2, 2}, {GameLayer::kTagZone1, 1}};

// The flights that choose their own landing point.
bool picksLanding(int type) { return type >= FlyTypeNormal && type <= FlyTypeN; }

// Every number of a list, or nothing when the list holds anything else.
bool readNumbers(const eng::Value& list, std::vector<float>& out) {
    if (list.getType() != eng::Value::Type::VECTOR) return false;
    std::vector<float> numbers;
    for (const eng::Value& v : list.asValueVector()) {
        const auto type = v.getType();
        if (type != eng::Value::Type::INTEGER && type != eng::Value::Type::FLOAT && type != eng::Value::Type::DOUBLE)
            return false;
        numbers.push_back(v.asFloat());
    }
    out = std::move(numbers);
    return true;
}

const eng::Value& lookUp(const eng::ValueMap& file, const char* key) {
    const auto it = file.find(key);
    return it == file.end() ? eng::Value::Null : it->second;
}

}  // namespace

TapStage TapStage::fromValueMap(const eng::ValueMap& file, const std::string& name) {
    TapStage stage;
    std::string faults;
    const eng::Value& hp = lookUp(file, "enemy_hp");
    const auto hpType = hp.getType();
    if (hpType == eng::Value::Type::INTEGER || hpType == eng::Value::Type::FLOAT || hpType == eng::Value::Type::DOUBLE)
        stage.enemyHp = hp.asFloat();
    else
        faults += " enemy_hp";
    // A stage nobody can damage would end at its first return.
    if (!(stage.enemyHp >= 1.f)) {
        if (hpType != eng::Value::Type::NONE) faults += " enemy_hp<1";
        stage.enemyHp = 1.f;
    }

    const eng::Value& moves = lookUp(file, "move_list");
    if (moves.getType() == eng::Value::Type::VECTOR)
        for (const eng::Value& v : moves.asValueVector())
            stage.moves.push_back(v.getType() == eng::Value::Type::STRING ? v.asString() : std::string());
    if (stage.moves.empty()) {
        faults += " move_list";
        stage.moves.emplace_back("FlyTypeNormal");
    }
    if (!readNumbers(lookUp(file, "speed_list"), stage.speeds)) faults += " speed_list";
    if (stage.speeds.size() < stage.moves.size()) faults += " speed_list<moves";
    if (!readNumbers(lookUp(file, "scale_list"), stage.scales) || stage.scales.empty()) faults += " scale_list";
    if (!faults.empty()) eng::log("GameLayer: stage file \"%s\" unusable in:%s; defaults used", name.c_str(), faults.c_str());
    return stage;
}

float TapStage::scaleAt(std::size_t index) const {
    if (scales.empty()) return 1.f;
    return index < scales.size() ? scales[index] : scales.front();
}

float tapAuraRotation(const eng::Vec2& follower, const eng::Vec2& ball, float current) {
    const float dx = follower.x - ball.x;
    const float dy = follower.y - ball.y;
    if (dx == 0.f || dy == 0.f) return current;
    const float f = std::atan(dy / dx) * 180.f * 7.f / 22.f;
    float angle = 0.f;
    if (dy > 0.f)
        angle = dx < 0.f ? -90.f - f : 90.f - f;
    else
        angle = dx < 0.f ? 270.f - f : 90.f - f;
    return angle + 180.f;
}

GameLayer* GameLayer::create() {
    auto* layer = new (std::nothrow) GameLayer();
    return eng::finishCreate(layer, layer && layer->init());
}

bool GameLayer::init() {
    if (!eng::Node::init()) return false;
    setContentSize(eng::Director::getInstance()->getWinSize());
    InputLayer::addTo(this, kTagInputLayer, this);
    return true;
}

GameLayer::~GameLayer() {
    realBalls.clear();
    fakeBalls.clear();
    auto* frames = eng::SpriteFrameCache::getInstance();
    auto* textures = eng::TextureCache::getInstance();
    std::vector<std::string> sheets = {"main_cut_in", "main_cut_in_2", "main_back",  "main_back_2",
                                       "main_back_3", "main_back_4",   "main_back_5"};
    for (int n = 1; n <= 50; ++n) sheets.push_back("enemy/enemy_" + std::to_string(n));
    for (const std::string& sheet : sheets) frames->removeSpriteFramesFromFile(sheet + ".plist");
    for (const std::string& sheet : sheets) textures->removeTextureForKey(sheet + ".png");
}

void GameLayer::onEnter() {
    eng::Node::onEnter();
    if (objectsReady) return;
    objectsReady = true;
    initObjects();
}

void GameLayer::onExit() { eng::Node::onExit(); }

EnemySprite* GameLayer::opponentNode() const { return getChildByTag<EnemySprite*>(kTagOpponent); }
PlayerSprite* GameLayer::playerNode() const { return getChildByTag<PlayerSprite*>(kTagPlayer); }

BallSprite* GameLayer::realBall(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= realBalls.size()) return nullptr;
    return realBalls.at(static_cast<std::size_t>(index));
}

InputLayer* GameLayer::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

GameScene* GameLayer::getGameScene() const { return dynamic_cast<GameScene*>(getParent()); }

void GameLayer::initObjects() {
    moveIndex = 0;
    stageNumber = PrivateUserDefault::getSelectionMode() == 5 ? PrivateUserDefault::getCurrentEndlessStage()
                                                              : PrivateUserDefault::getCurrentStage();
    playerWalk = opponentWalk = tapUsed = playerSidestep = returnArmed = serveReported = false;
    setIsGameOver(false);
    zoneScale = 1.f;
    auraFollower = nullptr;
    realBalls.clear();
    fakeBalls.clear();
    realBalls.reserve(kRealBallCount);
    fakeBalls.reserve(kFakeBallCount);

    char name[32];
    std::snprintf(name, sizeof name, "stage_%d.plist", stageNumber);
    stage = TapStage::fromValueMap(eng::FileUtils::getInstance()->getValueMapFromFile(name), name);
    if (GameScene* scene = getGameScene()) {
        scene->setEnemyHp(static_cast<int>(stage.enemyHp));
        scene->setEnemyHpBase(static_cast<int>(stage.enemyHp));
    }
    initBackground(stageGroup(stageNumber));
    ballMissed = false;
}

void GameLayer::initBackground(int stageGroup) {
    const eng::Vec2 centre = VisibleRect::center();
    if (BackgroundSprite* background = BackgroundSprite::create(stageGroup)) {
        const float width = background->getBoundingBox().size.width;
        if (width > 0.f) background->setScale(VisibleRect::right().x / width);
        background->setPosition(centre);
        addChild(background, kTagBackground, kTagBackground);
    }
    if (eng::Sprite* line = eng::Sprite::createWithSpriteFrameName("main_table_line.png")) {
        line->setOpacity(0);
        line->setPosition(centre);
        addChild(line, kTagLine, kTagLine);
    }
    eng::Rect tableBox(centre, eng::Size());
    if (eng::Sprite* table = eng::Sprite::createWithSpriteFrameName("main_table.png")) {
        table->setPosition({centre.x, centre.y - GameViewHelper::getAdHeight() / 2.f + 20.f});
        addChild(table, kTagTable, kTagTable);
        tableBox = table->getBoundingBox();
    } else {
        eng::log("GameLayer: no table frame \"main_table.png\"");
    }

    const float zoneBottom = tableBox.getMinY() + 0.1973f * tableBox.size.height;
    eng::Vec2 zoneAt{centre.x, zoneBottom};
    const std::pair<int, const char*> zones[] = {{kTagZone1, "main_table_target_1.png"},
                                                 {kTagZone2, "main_table_target_2.png"},
                                                 {kTagZone3, "main_table_target_3.png"}};
    for (const auto& [tag, frame] : zones) {
        eng::Sprite* zone = eng::Sprite::createWithSpriteFrameName(frame);
        if (!zone) continue;
        zone->setScaleY(0.7f);
        if (tag == kTagZone1) zoneAt.y += zone->getBoundingBox().size.height / 2.f;
        zone->setPosition(zoneAt);
        zone->setOpacity(0);
        addChild(zone, tag, tag);
    }

    eng::Vec2 playerAt{centre.x, tableBox.getMinY() + tableBox.size.height * 303.f / 960.f};
    if (PlayerSprite* player = PlayerSprite::create()) {
        player->setScale(0.5f);
        playerAt.y -= player->getBoundingBox().size.height * 0.15f;
        player->setPosition(playerAt);
        addChild(player, kTagPlayer, kTagPlayer);
        if (eng::Sprite* shadow = eng::Sprite::createWithSpriteFrameName("main_player_shadow.png")) {
            shadow->setScale(0.5f);
            const eng::Rect box = player->getBoundingBox();
            shadow->setPosition({box.getMidX(), box.getMinY()});
            addChild(shadow, kTagPlayerShadow, kTagPlayerShadow);
        }
    }

    const int level = stageInGroup(stageNumber);
    eng::Vec2 opponentAt{centre.x, tableBox.getMaxY()};
    if (EnemySprite* opponent = EnemySprite::create(stageGroup, level)) {
        opponent->setDelegate(this);
        opponent->setScale(0.5f);
        opponentAt.y += opponent->getBoundingBox().size.height / 6.f;
        opponent->setPosition(opponentAt);
        addChild(opponent, kTagOpponent, kTagOpponent);
    }

    const eng::Node* zone1 = getChildByTag(kTagZone1);
    const float landingY = zone1 ? zone1->getBoundingBox().getMidY() : zoneAt.y;
    makeBallPools(this, this, "GameLayer",
                  {opponentAt, landingY, playerAt, kRealBallCount, kFakeBallCount, kZBall, kZShadow}, realBalls,
                  fakeBalls);
}

void GameLayer::gameStart() {
    const eng::Node* table = getChildByTag(kTagTable);
    for (BallSprite* ball : realBalls) {
        if (ball->isVisible() || ball->getIsFlying() || ball->getIsHit()) continue;
        if (opponentNode() && table) {
            const eng::Rect box = table->getBoundingBox();
            ball->setPosition({box.getMidX(), box.getMaxY()});
            ball->runAction(eng::Sequence::create(eng::DelayTime::create(1.f),
                                                  eng::CallFunc::create([ball] { ball->serve(); })));
        }
        break;
    }
    scheduleUpdate();
}

void GameLayer::ballAfterServe(int ballId) {
    EnemySprite* opponent = opponentNode();
    if (!opponent) return;
    if (BallSprite* ball = realBall(opponent->getCurrentBallIndex())) hitPoint = ball->getPosition();
    opponent->setCurrentBallIndex(ballId);
    opponent->serve();
    serveReported = true;
}

void GameLayer::enemyAfterHit() {
    if (isGameOver) return;
    runAction(eng::Sequence::create(eng::DelayTime::create(0.4f), eng::CallFunc::create([this] {
                                        const EnemySprite* opponent = opponentNode();
                                        if (!opponent) return;
                                        opponentWalkTarget = {VisibleRect::center().x, opponent->getPositionY()};
                                        opponentWalkStart = opponent->getPosition();
                                        opponentWalk = true;
                                    })));
    if (EnemySprite* opponent = opponentNode()) launchShot(opponent);
}

void GameLayer::launchShot(EnemySprite* opponent) {
    if (moveIndex < 0 || moveIndex > static_cast<long long>(stage.moves.size()) - 1) moveIndex = 0;
    const auto i = static_cast<std::size_t>(moveIndex);
    const int type = flyTypeForName(stage.moves[i]);
    shotSpeed = stage.speedAt(i);

    const int index = opponent->getCurrentBallIndex();
    BallSprite* ball = realBall(index);
    if (!ball) {
        eng::log("GameLayer: no ball %d to launch", index);
        return;
    }
    ball->setIsInFakeMode(false);
    ball->setSpeedFactor(shotSpeed);
    ball->normal();
    ball->setVisible(true);
    ball->setIsHit(false);
    ball->setCurrentPositionIndex(opponent->getCurrentBallPosition());
    ball->setPosition(hitPoint);
    if (picksLanding(type)) ball->setCurrentPositionIndex(-1);

    const eng::Vec2 opponentAt = opponent->getPosition();
    const PlayerSprite* player = playerNode();
    const eng::Vec2 playerAt = player ? player->getPosition() : ball->getPlayerPosition();
    const int split = (eng::sys::lrand48() & 1) == 0 ? 2 : 3;
    switch (type) {
        case FlyTypeFast: ball->flyFast(); break;
        case FlyTypeZigZag: ball->flyZigZag(); break;
        case FlyTypePause: ball->flyPause(playerAt); break;
        case FlyTypeNumber7: ball->flyNumber7(opponentAt); break;
        case FlyTypeSeperate: ball->flySeperate(fakeBalls, split, hitPoint); break;
        case FlyTypeSeperateNormal: ball->flySeperateNormal(fakeBalls, split, hitPoint); break;
        case FlyTypeCurve: ball->flyCurve(); break;
        case FlyTypeSlider: ball->flySlider(); break;
        case FlyTypeSpin: ball->flySpin(); break;
        case FlyTypeN: ball->flyN(opponentAt); break;
        case FlyTypeZoomIn: ball->flyZoomIn(); break;
        case FlyTypeSpiral: ball->flySpiral(); break;
        case FlyTypePauseSeperate: ball->flyPauseSeperate(fakeBalls, 2); break;
        case FlyTypeBackSpin: ball->flyBackSpin(); break;
        case FlyTypeHalfSpiral: ball->flyHalfSpiral(); break;
        default: ball->fly(); break;
    }
    opponent->setIsFast(ball->getIsFast());
    opponent->setCurrentBallPosition(ball->getCurrentPositionIndex());
    eng::log("Ball %d fly", index);
}

void GameLayer::gameEnd() {
    unscheduleUpdate();
    for (int tag : {kTagPlayer, kTagOpponent}) {
        if (eng::Node* actor = getChildByTag(tag)) {
            actor->stopAllActions();
            actor->unscheduleAllCallbacks();
        }
    }
    if (GameScene* scene = getGameScene()) scene->gameEnd(false);
}

// The match is decided: the scene must no longer offer the pause that could abandon it.
void GameLayer::decideMatch() {
    if (GameScene* scene = getGameScene()) scene->setMatchDecided();
}

void GameLayer::moveLineAfterFly(float duration, float startY, float endY) {
    tapUsed = false;
    eng::Node* zone1 = getChildByTag(kTagZone1);
    if (eng::Node* line = getChildByTag(kTagLine)) {
        const float h1 = zone1 ? zone1->getBoundingBox().size.height : 0.f;
        line->stopAllActions();
        line->setPositionY(startY);
        line->runAction(eng::Sequence::create(eng::FadeIn::create(0.1f),
                                              eng::MoveBy::create(duration, {0.f, endY - h1 / 2.f - startY}),
                                              eng::FadeOut::create(0.25f)));
    }
    const float r = RandomHelper::getRandomFloat(1.f, 75.f);
    zoneScale = stage.scaleAt(static_cast<std::size_t>(std::max(0LL, moveIndex)));
    const bool jump = PrivateUserDefault::getSelectionMode() == 1;
    for (int tag : {kTagZone1, kTagZone2, kTagZone3}) {
        eng::Node* zone = getChildByTag(tag);
        if (!zone) continue;
        zone->setScaleY(zoneScale);
        if (jump) zone->setPositionY(tag == kTagZone1 || !zone1 ? endY + r : zone1->getPositionY());
        zone->runAction(eng::Sequence::create(eng::FadeIn::create(0.1f), eng::DelayTime::create(duration + 0.15f),
                                              eng::FadeOut::create(0.25f)));
    }
}

void GameLayer::changeTouchStatus(InputLayer::TouchStatus /*status*/) {}
void GameLayer::changeTouchMoved(const eng::Vec2& /*delta*/) {}
void GameLayer::touchMoved(const eng::Vec2& /*position*/) {}
void GameLayer::touchEnded(const eng::Vec2& /*position*/) {}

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
        for (const auto& [tag, points] : kZoneDamage) {
            const eng::Node* zone = getChildByTag(tag);
            if (zone && zone->getBoundingBox().containsPoint(line->getPosition())) {
                damage = points;
                break;
            }
        }
    }
    if (damage > 0) {
        returnArmed = true;
        if (GameScene* scene = getGameScene()) scene->addScore(damage);
        if (damage == 3) addBanner("main_logo_perfect.png");
    } else {
        if (PlayerSprite* player = playerNode()) player->hit(false);
        isGameOver = true;
    }
    if (line) line->setPositionX(VisibleRect::center().x);
}

void GameLayer::addBanner(const char* frame) {
    eng::Sprite* banner = eng::Sprite::createWithSpriteFrameName(frame);
    if (!banner) return;
    banner->setPosition(VisibleRect::center());
    addChild(banner, kTagBanner, kTagBanner);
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
        x = landing.x < at.x ? landing.x + w / 3.f : landing.x - w / 3.f;
        playerWalk = true;
    } else {
        x = landing.x < centreX ? landing.x + w / 2.f : landing.x - w / 2.f;
        playerSidestep = true;
    }
    playerWalkTarget = {x, landing.y};
    playerWalkStart = at;
}

bool GameLayer::walkStep(eng::Node* walker, const eng::Vec2& target, const eng::Vec2& start, float step) {
    if (target.x > start.x) {
        walker->setPositionX(walker->getPositionX() + step);
        return walker->getPositionX() > target.x;
    }
    walker->setPositionX(walker->getPositionX() - step);
    return walker->getPositionX() < target.x;
}

void GameLayer::update(float dt) {
    EnemySprite* opponent = opponentNode();
    PlayerSprite* player = playerNode();
    const eng::Node* table = getChildByTag(kTagTable);
    if (!opponent || !player || !table) return;

    const eng::Vec2 opponentAt = opponent->getPosition();
    const float outY = VisibleRect::bottom().y + GameViewHelper::getAdHeight();
    for (BallSprite* fake : fakeBalls)
        if (fake->getPosition() != opponentAt && fake->getBoundingBox().getMaxY() < outY) fake->reset();

    const eng::Rect tableBox = table->getBoundingBox();
    if (returnArmed) {
        const float reach = player->getBoundingBox().getMidY();
        for (BallSprite* ball : realBalls) {
            if (!ball->isVisible()) continue;
            if (ballMissed) break;
            if (ball->getPositionY() < reach + ball->getBoundingBox().size.height) {
                returnBall(ball, opponent, player, tableBox);
                break;
            }
        }
    }

    if (eng::Node* shadow = getChildByTag(kTagPlayerShadow)) shadow->setPositionX(player->getPositionX());

    if (!isGameOver) {
        const float step = 200.f * dt;
        auto walkPlayer = [&](bool& flag) {
            if (!flag) return;
            if (playerWalkTarget.x > playerWalkStart.x)
                player->moveRight();
            else
                player->moveLeft();
            if (walkStep(player, playerWalkTarget, playerWalkStart, step)) {
                player->normal();
                flag = false;
            }
        };
        walkPlayer(playerWalk);
        walkPlayer(playerSidestep);
        if (opponentWalk) {
            opponent->move();
            if (walkStep(opponent, opponentWalkTarget, opponentWalkStart, step)) {
                opponent->normal();
                opponentWalk = false;
            }
        }
    }

    const float far = tableBox.getMaxY() - tableBox.size.height * 330.f / 960.f;
    const float near = tableBox.getMinY() + tableBox.size.height * 303.f / 960.f;
    const float missY = tableBox.getMinY() + 0.1825f * tableBox.size.height;
    for (std::size_t j = 0; j < realBalls.size(); ++j) {
        BallSprite* ball = realBalls.at(j);
        const eng::Vec2 at = ball->getPosition();
        if (at == opponentAt) continue;
        if (eng::Sprite* shadow = ball->getShadow()) {
            shadow->setVisible(ball->isVisible());
            const bool high = shadow->getBoundingBox().getMinY() > tableBox.getMinY() + 0.1827f * tableBox.size.height;
            shadow->setPosition({at.x, at.y - (high ? 20.f : 60.f)});
        }
        ball->update(far, near);
        if (!ball->isVisible()) continue;
        if (ballMissed) return;
        if (auraFollower) {
            if (auraFollower->getPosition() != at)
                auraFollower->setRotation(tapAuraRotation(auraFollower->getPosition(), at, auraFollower->getRotation()));
            auraFollower->setPosition(at);
        }
        const eng::Rect box = ball->getBoundingBox();
        if (box.getMaxY() < missY) {
            missBall(ball, opponent, player);
            return;
        }
        if (ball->getIsHit() && !isGameOver && box.getMinY() >= tableBox.getMaxY() && !opponent->getIsHitting()) {
            opponent->setCurrentBallIndex(static_cast<int>(j));
            hitPoint = at;
            opponent->hit(true);
        }
    }
}

void GameLayer::returnBall(BallSprite* ball, EnemySprite* opponent, PlayerSprite* player, const eng::Rect& table) {
    returnArmed = false;
    eng::log("Player hit ball %d", player->getCurrentBallIndex());
    ++moveIndex;
    ball->stopAllActions();
    ball->setIsStop(true);
    ball->setIsHit(true);
    const GameScene* scene = getGameScene();
    // Without a scene nothing keeps hit points, so the rally simply goes on.
    if (scene && scene->getEnemyHp() <= 0) {
        finalBlow(ball, opponent, player, table);
        return;
    }
    if (isGameOver) return;
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([this] {
                                        if (const PlayerSprite* p = playerNode())
                                            ballAfterFly({VisibleRect::center().x, p->getPositionY()});
                                    })));
    player->hit(ball->getPositionX() < player->getPositionX());
    const float x = RandomHelper::getRandomFloat(table.getMidX() - 0.22f * table.size.width,
                                                 table.getMidX() + 0.22f * table.size.width);
    const eng::Vec2 target{x, opponent->getBoundingBox().getMidY()};
    ball->flyBack(target, false);
    opponentWalkTarget = target;
    opponentWalkStart = opponent->getPosition();
    opponentWalk = true;
}

void GameLayer::finalBlow(BallSprite* ball, EnemySprite* opponent, PlayerSprite* player, const eng::Rect& table) {
    opponent->pause();
    if (eng::Node* background = getChildByTag(kTagBackground)) background->pause();
    for (BallSprite* fake : fakeBalls) fake->pause();
    player->animationLastHit();
    isGameOver = true;
    decideMatch();
    const float side = player->getPositionX() > VisibleRect::center().x ? -0.22f : 0.22f;
    const eng::Vec2 smashAt{table.getMidX() + side * table.size.width, opponent->getPositionY()};
    if (AuraSprite* aura = AuraSprite::create()) {
        aura->setPosition(ball->getPosition());
        aura->setOpacity(0);
        addChild(aura, kTagAura, kTagAura);
        aura->runAction(eng::Sequence::create(eng::DelayTime::create(1.6f), eng::FadeOut::create(0.1f)));
    }
    player->setIsHitting(false);

    runAction(eng::Sequence::create(
        eng::DelayTime::create(1.35f), eng::CallFunc::create([this, ball, smashAt] {
            if (eng::Node* aura = getChildByTag(kTagAura)) {
                auraFollower = aura;
                aura->runAction(eng::FadeIn::create(0.05f));
            }
            ball->flyBack(smashAt, true);
            if (eng::Node* background = getChildByTag(kTagBackground)) background->resume();
            for (BallSprite* fake : fakeBalls) fake->resume();
        }),
        eng::DelayTime::create(0.15f), eng::CallFunc::create([this] {
            // Frozen until now; the lose animation must play, so the pause ends with it.
            if (EnemySprite* o = opponentNode()) {
                o->resume();
                o->lose();
            }
        }),
        eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { addBanner("ending_logo_win.png"); }),
        eng::DelayTime::create(1.5f), eng::CallFunc::create([this] { gameEnd(); })));
}

void GameLayer::missBall(BallSprite* ball, EnemySprite* opponent, PlayerSprite* player) {
    playerWalk = false;
    player->lose();
    opponent->win();
    ballMissed = true;
    isGameOver = true;
    decideMatch();
    addBanner("ending_logo_lose.png");
    runAction(eng::Sequence::create(eng::DelayTime::create(2.f), eng::CallFunc::create([this, ball] {
                                        ball->reset();
                                        gameEnd();
                                    })));
}

void GameLayer::nodeRemoveFromParentAndCleanup(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

eng::LayerColor* GameLayer::showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag) {
    return showDebugView(rect, colour.r, colour.g, colour.b, colour.a, tag);
}

eng::LayerColor* GameLayer::showDebugView(const eng::Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                          std::uint8_t a, int tag) {
    removeChildByTag(tag);
    eng::LayerColor* view = eng::LayerColor::create({r, g, b, a}, rect.size.width, rect.size.height);
    if (!view) return nullptr;
    view->setPosition(rect.origin);
    addChild(view, tag, tag);
    return view;
}
