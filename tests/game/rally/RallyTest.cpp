// The story rally as each of the four layers that share it plays it (see RallyFixture.h): the stage
// file of the chosen stage, the miss line and what follows a miss, the opponent's strokes and its
// walk back, which flight each shot starts and the result panel's pictures. Each test runs once
// for every layer, each table of cases once for every layer and case, in the layer's suite
// "RallyTest/<layer>".
#include <climits>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/rally/RallyFixture.h"
#include "harness/game/TwinFlight.h"
#include "Match/Endless/ScoreRamp.h"
#include "Sprites/FlyType.h"
#include "Utils/VisibleRect.h"
#include "engine/base/Value.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/FileUtils.h"

namespace {

using namespace rally_test;

template <class Traits>
class RallyTest : public RallyFixture<Traits> {};

using Layers = ::testing::Types<StoryTraits, TapTraits, DragTraits, RampTraits>;
struct LayerNames {
    template <class T>
    static std::string GetName(int /*index*/) {
        return T::kName;
    }
};
TYPED_TEST_SUITE(RallyTest, Layers, LayerNames);

// A test of `Case` for layer `Traits`, one registered per case: "<test>/<case>".
template <class Traits, class Case>
class CaseTest : public RallyTest<Traits> {
public:
    explicit CaseTest(Case c) : param(std::move(c)) {}

protected:
    Case param;
};

template <template <class> class Test, class Traits, class Case>
void registerCases(const char* test, const std::vector<Case>& cases) {
    const std::string suite = std::string("RallyTest/") + Traits::kName;
    for (const Case& c : cases)
        ::testing::RegisterTest(suite.c_str(), (std::string(test) + "/" + c.name).c_str(), nullptr, nullptr, __FILE__,
                                __LINE__, [c]() -> RallyTest<Traits>* { return new Test<Traits>(c); });
}

// --- set-up ------------------------------------------------------------------------------------

struct StageCase {
    const char* name;
    int selectionMode;
    int storyStage;
    int endlessStage;
    int stage;
    int group;
    int level;
};

const std::vector<StageCase> kStages = {
    {"Stage1", 4, 1, 9, 1, 1, 1},
    {"FirstStage", 0, 1, 50, 1, 1, 1},
    {"BossStage5", 0, 5, 9, 5, 1, 5},
    {"Stage6IsGroup2", 4, 6, 9, 6, 2, 1},
    {"JumpingZonesModeIsStory", 1, 6, 50, 6, 2, 1},
    {"Stage46IsGroup10", 4, 46, 9, 46, 10, 1},
    {"AboveFortyFiveIsGroupTen", 0, 46, 1, 46, 10, 1},
    {"Stage50", 4, 50, 9, 50, 10, 5},
    {"EndlessModePlaysEndlessStage", 5, 1, 12, 12, 3, 2},
    {"EndlessModePlaysTheLastEndlessStage", 5, 1, 50, 50, 10, 5},
};

float number(float f) { return f; }
float number(const eng::Value& v) { return v.asFloat(); }

template <class Traits>
class StageTest : public CaseTest<Traits, StageCase> {
    using CaseTest<Traits, StageCase>::CaseTest;

    void TestBody() override {
        const StageCase& c = this->param;
        PrivateUserDefault::setSelectionMode(c.selectionMode);
        PrivateUserDefault::setCurrentEndlessStage(c.endlessStage);
        this->host(c.storyStage);
        EXPECT_EQ(this->layer->getStageNumber(), c.stage);
        EXPECT_EQ(this->opponent->getType(), c.group);
        EXPECT_EQ(this->opponent->getLevel(), c.level);

        const std::string name = Traits::stageFile(c.stage);
        const eng::ValueMap file = eng::FileUtils::getInstance()->getValueMapFromFile(name);
        ASSERT_FALSE(file.empty()) << name;
        const int hp = static_cast<int>(file.at("enemy_hp").asFloat());
        EXPECT_EQ(this->scene->getEnemyHp(), hp);
        EXPECT_EQ(this->scene->getEnemyHpBase(), hp);
        const auto& stage = this->layer->getStage();
        EXPECT_EQ(stage.moves.size(), file.at("move_list").asValueVector().size());
        EXPECT_EQ(number(stage.speeds.front()), file.at("speed_list").asValueVector().front().asFloat());
        // The shipped file reads whole: no line names it.
        EXPECT_FALSE(this->harness.logs().contains(name));
    }
};

struct FileCase {
    const char* name;
    std::optional<eng::ValueMap> map;  // nothing: no such file
    float hp;
    std::vector<std::string> moves;
    std::vector<float> speeds;
};

eng::ValueVector strings(std::initializer_list<const char*> items) {
    eng::ValueVector v;
    for (const char* s : items) v.emplace_back(s);
    return v;
}

const std::vector<FileCase> kFiles = {
    {"Complete",
     eng::ValueMap{{"enemy_hp", eng::Value(12.9)},
                   {"move_list", eng::Value(strings({"FlyTypeFast", "FlyTypeSpin"}))},
                   {"speed_list", eng::Value(eng::ValueVector{eng::Value(0.5), eng::Value(2)})}},
     12.9f, {"FlyTypeFast", "FlyTypeSpin"}, {0.5f, 2.f}},
    {"ShortSpeedList",
     eng::ValueMap{{"enemy_hp", eng::Value(4.5)},
                   {"move_list", eng::Value(strings({"FlyTypeFast", "FlyTypeSpin", "FlyTypeN"}))},
                   {"speed_list", eng::Value(eng::ValueVector{eng::Value(0.5)})}},
     4.5f, {"FlyTypeFast", "FlyTypeSpin", "FlyTypeN"}, {0.5f, 1.f, 1.f}},
    {"EmptyMoveListAndNoHitPoints",
     eng::ValueMap{{"move_list", eng::Value(eng::ValueVector{})}, {"speed_list", eng::Value(eng::ValueVector{})}},
     1.f, {"FlyTypeNormal"}, {1.f}},
    {"ZeroHitPointsAndWrongTypes",
     eng::ValueMap{{"enemy_hp", eng::Value(0)}, {"move_list", eng::Value("FlyTypeFast")}, {"speed_list", eng::Value(3)}},
     1.f, {"FlyTypeNormal"}, {1.f}},
    {"HalfAHitPoint", eng::ValueMap{{"enemy_hp", eng::Value(0.5)}}, 1.f, {"FlyTypeNormal"}, {1.f}},
    {"NoFile", std::nullopt, 1.f, {"FlyTypeNormal"}, {1.f}},
};

// The layers whose stage is read by the shared reader: what a file lacks is filled in.
template <class Traits>
class StageFileTest : public CaseTest<Traits, FileCase> {
    using CaseTest<Traits, FileCase>::CaseTest;

    void TestBody() override {
        const FileCase& c = this->param;
        // Past the shipped stages, so that "NoFile" finds none.
        if (c.map) overrideStage<Traits>(this->harness, 99, *c.map);
        const StageFile stage = Traits::readStage(99);
        EXPECT_FLOAT_EQ(stage.enemyHp, c.hp);
        EXPECT_EQ(stage.moves, c.moves);
        EXPECT_EQ(stage.speeds, c.speeds);
    }
};

struct HitPointsCase {
    const char* name;
    double inFile;
    int count;
};

const std::vector<HitPointsCase> kHitPoints = {{"FractionIsTruncated", 12.9, 12}, {"IntMaxSaturates", 2147483647.0, INT_MAX}};

// The stage file's hit points reach the scene as a count.
template <class Traits>
class HitPointsTest : public CaseTest<Traits, HitPointsCase> {
    using CaseTest<Traits, HitPointsCase>::CaseTest;

    void TestBody() override {
        overrideStage<Traits>(this->harness, 3,
                              {{"enemy_hp", eng::Value(this->param.inFile)},
                               {"move_list", eng::Value(strings({"FlyTypeFast"}))},
                               {"speed_list", eng::Value(eng::ValueVector{eng::Value(1.0)})},
                               {"scale_list", eng::Value(eng::ValueVector{eng::Value(1.0)})}});
        this->host(3);
        EXPECT_EQ(this->scene->getEnemyHp(), this->param.count);
        EXPECT_EQ(this->scene->getEnemyHpBase(), this->param.count);
    }
};

TYPED_TEST(RallyTest, EnteringTheStageAgainBuildsNothingTwice) {
    this->host();
    auto* node = this->layer;
    const std::size_t children = node->getChildrenCount();
    node->retain();
    node->removeFromParentAndCleanup(false);
    this->scene->addChild(node, 1, 1);
    node->release();
    EXPECT_EQ(node->getChildrenCount(), children);
    EXPECT_EQ(node->getRealBalls().size(), 15u);
}

// --- misses --------------------------------------------------------------------------------------

struct LineCase {
    const char* name;
    float aboveLine;  // where the ball's top edge sits, from the miss line
    bool missed;
};

const std::vector<LineCase> kLines = {{"JustAbove", 0.01f, false}, {"JustBelow", -0.01f, true}};

template <class Traits>
class MissLineTest : public CaseTest<Traits, LineCase> {
    using CaseTest<Traits, LineCase>::CaseTest;

    void TestBody() override {
        this->host();
        this->startRally();
        BallSprite* b = this->ball(0);
        b->stopAllActions();
        const eng::Rect t = this->box(Traits::Layer::kTagTable);
        const float line = t.getMinY() + Traits::kMissLine * t.size.height;
        b->setPosition({10.f, line + this->param.aboveLine - b->getBoundingBox().size.height / 2.f});
        this->harness.step();
        EXPECT_EQ(this->layer->getIsMissed(), this->param.missed);
    }
};

// A ball that stays below the line after its miss is not judged again: the match is decided once
// and the ball put away once.
TYPED_TEST(RallyTest, AMissIsJudgedOnce) {
    this->host();
    this->startRally();
    BallSprite* b = this->ball(0);
    b->stopAllActions();
    const eng::Rect t = this->box(TypeParam::Layer::kTagTable);
    b->setPosition({10.f, t.getMinY() + TypeParam::kMissLine * t.size.height - b->getBoundingBox().size.height});
    this->harness.step();
    ASSERT_TRUE(this->layer->getIsMissed());
    EXPECT_EQ(this->scene->decided, 1);
    this->harness.advance(2.5f);
    EXPECT_EQ(this->scene->decided, 1);
    EXPECT_FALSE(b->isVisible());
}

// --- the opponent's strokes and walk -------------------------------------------------------------

// Two returned balls reach the far end together: the opponent strikes the first and takes the
// second only once its stroke is over.
TYPED_TEST(RallyTest, TheOpponentStrikesOneReturnedBallAtATime) {
    this->host();
    this->startRally();
    this->player->setPositionX(-500.f);
    const eng::Rect t = this->box(TypeParam::Layer::kTagTable);
    for (int i : {0, 1}) {
        BallSprite* b = this->ball(i);
        b->stopAllActions();
        b->setVisible(true);
        b->setIsHit(true);
        b->setPosition({t.getMidX() + (i ? 30.f : -30.f), t.getMaxY() + b->getBoundingBox().size.height});
    }
    this->opponent->setIsHitting(false);
    auto& logs = this->harness.logs();
    logs.clear();
    this->harness.step();
    EXPECT_EQ(logs.count("Ball 0 fly"), 1u);
    EXPECT_FALSE(logs.contains("Ball 1 fly"));
    ASSERT_TRUE(this->opponent->getIsHitting());
    // Ball 1 waits out the stroke, and no more than that.
    int idleFrames = 0;
    for (int frame = 0; frame < 120 && !logs.contains("Ball 1 fly"); ++frame) {
        EXPECT_TRUE(this->ball(1)->getIsHit()) << "frame " << frame;
        idleFrames += this->opponent->getIsHitting() ? 0 : 1;
        this->harness.step();
    }
    EXPECT_LE(idleFrames, 1);
    EXPECT_EQ(logs.count("Ball 1 fly"), 1u);
    EXPECT_EQ(logs.count("Ball 0 fly"), 1u);
}

// After a stroke the opponent walks back to the centre at 200 points a second and stops on the
// first step that passes it.
TYPED_TEST(RallyTest, OpponentWalksBackAtTwoHundredPointsASecond) {
    this->host();
    this->startRally();
    const auto& played = *this->layer;
    EnemySprite* enemy = this->opponent;
    const float centre = VisibleRect::center().x;
    enemy->setPositionX(centre - 12.f);
    this->layer->enemyAfterHit();
    for (int i = 0; i < 60 && !TypeParam::walking(played); ++i) this->harness.step();
    ASSERT_TRUE(TypeParam::walking(played));
    EXPECT_FLOAT_EQ(TypeParam::walkTarget(played).x, centre);
    float x = enemy->getPositionX();
    while (TypeParam::walking(played)) {
        ASSERT_LE(x, centre);
        this->harness.step();
        EXPECT_NEAR(enemy->getPositionX() - x, 200.f / 60.f, 1e-3f);
        x = enemy->getPositionX();
    }
    EXPECT_GT(x, centre);
    this->harness.step();
    EXPECT_EQ(enemy->getPositionX(), x);
}

TYPED_TEST(RallyTest, AShotAfterTheMatchIsOverLaunchesNothingAndQueuesNoWalk) {
    this->host();
    this->startRally();
    this->harness.advance(0.5f);
    ASSERT_FALSE(TypeParam::walking(*this->layer));
    this->ball(0)->reset();
    this->layer->setIsGameOver(true);
    this->harness.logs().clear();
    this->layer->enemyAfterHit();
    this->harness.advance(0.6f);
    EXPECT_FALSE(this->harness.logs().contains(" fly"));
    EXPECT_FALSE(TypeParam::walking(*this->layer));
    EXPECT_FALSE(this->ball(0)->isVisible());
}

// --- which flight each shot starts ---------------------------------------------------------------

using Ctx = game_test::LaunchContext;

struct ShotCase {
    const char* name;
    // The stage file's one shot, by name; nullptr where the ramp deals card `code`.
    const char* move;
    game_test::FlightCall call;
    bool picksLanding;  // the landing index is cleared before the call
    int code = 0;
};

// The stage-file shots; a layer that does not know "FlyTypeSeperateNormal" plays it as the plain shot.
std::vector<ShotCase> namedShots(bool knowsSeperateNormal) {
    return {
        {"Plain", "FlyTypeNormal", [](BallSprite& b, const Ctx&) { b.fly(); }, true},
        {"Unknown", "FlyTypeDemon", [](BallSprite& b, const Ctx&) { b.fly(); }, true},
        {"Fast", "FlyTypeFast", [](BallSprite& b, const Ctx&) { b.flyFast(); }, true},
        {"ZigZag", "FlyTypeZigZag", [](BallSprite& b, const Ctx&) { b.flyZigZag(); }, true},
        {"Pause", "FlyTypePause", [](BallSprite& b, const Ctx& c) { b.flyPause(c.playerAt); }, true},
        {"Number7", "FlyTypeNumber7", [](BallSprite& b, const Ctx& c) { b.flyNumber7(c.opponentAt); }, true},
        {"Seperate", "FlyTypeSeperate", [](BallSprite& b, const Ctx& c) { b.flySeperate(*c.fakes, 3, c.start); }, true},
        knowsSeperateNormal
            ? ShotCase{"SeperateNormal", "FlyTypeSeperateNormal",
                       [](BallSprite& b, const Ctx& c) { b.flySeperateNormal(*c.fakes, 3, c.start); }, true}
            : ShotCase{"SeperateNormalIsUnknown", "FlyTypeSeperateNormal", [](BallSprite& b, const Ctx&) { b.fly(); },
                       true},
        {"Curve", "FlyTypeCurve", [](BallSprite& b, const Ctx&) { b.flyCurve(); }, true},
        {"Slider", "FlyTypeSlider", [](BallSprite& b, const Ctx&) { b.flySlider(); }, true},
        {"Spin", "FlyTypeSpin", [](BallSprite& b, const Ctx&) { b.flySpin(); }, true},
        {"N", "FlyTypeN", [](BallSprite& b, const Ctx& c) { b.flyN(c.opponentAt); }, true},
        {"ZoomIn", "FlyTypeZoomIn", [](BallSprite& b, const Ctx&) { b.flyZoomIn(); }, false},
        {"Spiral", "FlyTypeSpiral", [](BallSprite& b, const Ctx&) { b.flySpiral(); }, false},
        {"PauseSeperate", "FlyTypePauseSeperate", [](BallSprite& b, const Ctx& c) { b.flyPauseSeperate(*c.fakes, 2); },
         false},
        {"BackSpin", "FlyTypeBackSpin", [](BallSprite& b, const Ctx&) { b.flyBackSpin(); }, false},
        {"HalfSpiral", "FlyTypeHalfSpiral", [](BallSprite& b, const Ctx&) { b.flyHalfSpiral(); }, false},
    };
}

// The ramp layer's cards: a plain card under score 6, a demon card inside a series under score 106.
const std::vector<ShotCase> kRampShots = {
    {"Plain", nullptr, [](BallSprite& b, const Ctx&) { b.flyForEndless(); }, true, 1},
    {"Fast", nullptr, [](BallSprite& b, const Ctx&) { b.flyFast(1.f); }, true, 2},
    {"ZigZag", nullptr, [](BallSprite& b, const Ctx&) { b.flyZigZagForEndless(); }, true, 3},
    {"Pause", nullptr, [](BallSprite& b, const Ctx& c) { b.flyPauseForEndless(c.playerAt); }, true, 4},
    {"Number7", nullptr, [](BallSprite& b, const Ctx& c) { b.flyNumber7(c.opponentAt); }, true, 5},
    {"Seperate", nullptr, [](BallSprite& b, const Ctx& c) { b.flySeperate(*c.fakes, 3); }, true, 6},
    {"Curve", nullptr, [](BallSprite& b, const Ctx&) { b.flyCurveForEndless(); }, true, 9},
    {"Slider", nullptr, [](BallSprite& b, const Ctx&) { b.flySliderForEndless(); }, true, 10},
    {"Spin", nullptr, [](BallSprite& b, const Ctx&) { b.flySpinForEndless(); }, true, 11},
    {"N", nullptr, [](BallSprite& b, const Ctx& c) { b.flyNForEndless(c.opponentAt); }, true, 12},
    {"Demon", nullptr, [](BallSprite& b, const Ctx&) { b.flyForEndless(); }, false, 13},
    {"DemonFast", nullptr, [](BallSprite& b, const Ctx&) { b.flyFast(9.f / 7.f); }, false, 14},
    {"DemonBlink", nullptr, [](BallSprite& b, const Ctx&) { b.flyBlinkForEndless(); }, false, 15},
    {"DemonCurve", nullptr, [](BallSprite& b, const Ctx&) { b.flyCurveForEndless(); }, false, 16},
    {"DemonSlider", nullptr, [](BallSprite& b, const Ctx&) { b.flySliderForEndless(); }, false, 17},
};

template <class Traits>
std::vector<ShotCase> shotsOf() {
    if constexpr (std::is_same_v<Traits, RampTraits>)
        return kRampShots;
    else
        return namedShots(!std::is_same_v<Traits, DragTraits>);
}

// The stage's one shot (or the ramp's card) is launched on an idle ball whose landing index the
// opponent has preset, and flies as the flight the case names.
template <class Traits>
class ShotTest : public CaseTest<Traits, ShotCase> {
    using CaseTest<Traits, ShotCase>::CaseTest;

    void TestBody() override {
        const ShotCase& c = this->param;
        if (c.move) game_test::playOneShot(this->harness, std::string(Traits::kStageDir) + "stage_1.plist", c.move, 1.5f);
        this->host();
        this->startRally();
        this->ball(0)->reset();
        this->player->setPositionX(-500.f);
        if constexpr (std::is_same_v<Traits, RampTraits>) {
            // The case's card on top of its deck, and the score that draws it.
            const bool demon = c.code >= FlyTypeDemon;
            EndlessDecks& decks = this->layer->getDecks();
            (demon ? decks.demons.data() : decks.flyTypes.data())[0] = c.code;
            decks.deckCursor = decks.demonCursor = 0;
            this->scene->setScore(demon ? 106 : 6);
            if (demon) this->opponent->setIsInDemonMode(true, 0.6f);
        }
        game_test::scriptDraws(1);
        EnemySprite* enemy = this->opponent;
        enemy->setCurrentBallIndex(5);
        enemy->setCurrentBallPosition(3);
        this->layer->enemyAfterHit();
        BallSprite* launched = this->ball(5);
        ASSERT_TRUE(launched->isVisible());
        EXPECT_EQ(launched->getIsInDemonMode(), c.code >= FlyTypeDemon);
        game_test::TwinFlight twin(launched, this->layer);
        twin.fly(launched, c.picksLanding ? -1 : 3, enemy->getPosition(), this->player->getPosition(), c.call);
        EXPECT_EQ(enemy->getCurrentBallPosition(), twin.twin->getCurrentPositionIndex());
        EXPECT_EQ(twin.firstParting(this->harness, launched, 120), -1);
    }
};

// --- the result panel ---------------------------------------------------------------------------

struct OutcomeCase {
    const char* name;
    bool won;
};

const std::vector<OutcomeCase> kOutcomes = {{"Won", true}, {"Lost", false}};

// The story and ramp layers end on the result panel: its pictures name the outcome and the reward.
template <class Traits>
class PanelPicturesTest : public CaseTest<Traits, OutcomeCase> {
    using CaseTest<Traits, OutcomeCase>::CaseTest;

    void TestBody() override {
        const bool won = this->param.won;
        this->host();
        this->layer->gameEnd(won);
        std::vector<std::string> frames;
        for (eng::Node* child : this->layer->getChildren()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child);
            if (child->getTag() == ResultPanel::kTagPicture && sprite && sprite->getSpriteFrame())
                frames.push_back(sprite->getSpriteFrame()->getName());
        }
        const std::vector<std::string> expected = {won ? "main_result_win.png" : "main_result_lose.png",
                                                   won ? "main_result_5get.png" : "main_result_1get.png",
                                                   "main_result_frame_diamond.png"};
        EXPECT_EQ(frames, expected);
    }
};

template <class Traits>
void registerTables() {
    registerCases<StageTest, Traits>("PlaysTheStageFileOfTheChosenStage", kStages);
    registerCases<HitPointsTest, Traits>("HitPointsReachTheSceneAsACount", kHitPoints);
    registerCases<MissLineTest, Traits>("BallPastTheLineIsMissed", kLines);
    registerCases<ShotTest, Traits>("ShotStartsItsFlightFromItsLandingIndex", shotsOf<Traits>());
}

[[maybe_unused]] const bool kTablesRegistered = [] {
    registerTables<StoryTraits>();
    registerTables<TapTraits>();
    registerTables<DragTraits>();
    registerTables<RampTraits>();
    // The tap and ramp layers read their stage files by their own rules (see their suites).
    registerCases<StageFileTest, StoryTraits>("FillsWhatTheFileLacks", kFiles);
    registerCases<StageFileTest, DragTraits>("FillsWhatTheFileLacks", kFiles);
    registerCases<PanelPicturesTest, StoryTraits>("ThePanelsPicturesNameTheOutcomeAndTheReward", kOutcomes);
    registerCases<PanelPicturesTest, RampTraits>("ThePanelsPicturesNameTheOutcomeAndTheReward", kOutcomes);
    return true;
}();

}  // namespace
