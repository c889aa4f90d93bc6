// A story match and an endless run through the real game (the loading scene, its Start button,
// the match scene), played by a scripted player that returns every ball. A frame in which no shot
// starts allocates nothing, whatever is in flight: balls, splits, shadows, the opponent's walk, the
// strokes and poses that follow a shot, the sounds. A frame in which shots start allocates at most
// the bounds of those shots: a shot is a flight the opponent launches (by its family) or the
// player's return.
//
// The bounds are counts measured here, with some room, and include the harness's capture of the
// launch lines it reads (the game alone makes a few fewer).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "Match/Endless/GameLayerEndless.h"
#include "Match/GameScene.h"
#include "Match/Story/GameLayer03.h"
#include "Sprites/EnemyDelegate.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/FlyType.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/platform/System.h"
#include "game/startup/GameBoot.h"
#include "harness/AllocationCounter.h"
#include "harness/RenderHarness.h"
#include "support/Matches.h"
#include "support/Player.h"

namespace steady_test {
namespace {

// Allocations a shot may make in the frame it starts, by what starts it. Measured on stages 50
// and 22 and an endless run to 1100 (the most seen in a frame of that one shot, in brackets):
// a return (story 15, endless 40: the score label and the best score), a single ball (17 to 55),
// a split, which launches two or three balls with their shadows (65, the pausing split 111).
// The same figures are in tests/game/README.md.
constexpr std::uint64_t kReturnBound = 60;
constexpr std::uint64_t kSingleBallBound = 64;
constexpr std::uint64_t kSplitBound = 128;

struct ShotBound {
    const char* shot;
    std::uint64_t bound;
};

constexpr ShotBound kBounds[] = {
    {"return", kReturnBound},
    {"FlyTypeNormal", kSingleBallBound},
    {"FlyTypeFast", kSingleBallBound},
    {"FlyTypeZigZag", kSingleBallBound},
    {"FlyTypePause", kSingleBallBound},
    {"FlyTypeNumber7", kSingleBallBound},
    {"FlyTypeSeperate", kSplitBound},
    {"FlyTypeSeperateNormal", kSplitBound},
    {"FlyTypeFake", kSingleBallBound},
    {"FlyTypeCurve", kSingleBallBound},
    {"FlyTypeSlider", kSingleBallBound},
    {"FlyTypeSpin", kSingleBallBound},
    {"FlyTypeN", kSingleBallBound},
    {"FlyTypeDemon", kSingleBallBound},
    {"FlyTypeDemonFast", kSingleBallBound},
    {"FlyTypeDemonBlink", kSingleBallBound},
    {"FlyTypeDemonCurve", kSingleBallBound},
    {"FlyTypeDemonSlider", kSingleBallBound},
    {"FlyTypeZoomIn", kSingleBallBound},
    {"FlyTypeSpiral", kSingleBallBound},
    {"FlyTypePauseSeperate", kSplitBound},
    {"FlyTypeBackSpin", kSingleBallBound},
    {"FlyTypeHalfSpiral", kSingleBallBound},
};

std::uint64_t boundOf(const std::string& shot) {
    for (const ShotBound& b : kBounds)
        if (shot == b.shot) return b.bound;
    ADD_FAILURE() << "no bound for " << shot;
    return 0;
}

// The endless layer logs each launch's flight by its number.
const char* flightName(int code) {
    static constexpr std::pair<int, const char*> kNames[] = {
        {FlyTypeNormal, "FlyTypeNormal"},
        {FlyTypeFast, "FlyTypeFast"},
        {FlyTypeZigZag, "FlyTypeZigZag"},
        {FlyTypePause, "FlyTypePause"},
        {FlyTypeNumber7, "FlyTypeNumber7"},
        {FlyTypeSeperate, "FlyTypeSeperate"},
        {FlyTypeSeperateNormal, "FlyTypeSeperateNormal"},
        {FlyTypeFake, "FlyTypeFake"},
        {FlyTypeCurve, "FlyTypeCurve"},
        {FlyTypeSlider, "FlyTypeSlider"},
        {FlyTypeSpin, "FlyTypeSpin"},
        {FlyTypeN, "FlyTypeN"},
        {FlyTypeDemon, "FlyTypeDemon"},
        {FlyTypeDemonFast, "FlyTypeDemonFast"},
        {FlyTypeDemonBlink, "FlyTypeDemonBlink"},
        {FlyTypeDemonCurve, "FlyTypeDemonCurve"},
        {FlyTypeDemonSlider, "FlyTypeDemonSlider"},
        {FlyTypeZoomIn, "FlyTypeZoomIn"},
        {FlyTypeSpiral, "FlyTypeSpiral"},
        {FlyTypePauseSeperate, "FlyTypePauseSeperate"},
        {FlyTypeBackSpin, "FlyTypeBackSpin"},
        {FlyTypeHalfSpiral, "FlyTypeHalfSpiral"},
    };
    for (const auto& [c, name] : kNames)
        if (c == code) return name;
    return "unknown flight";
}

// The shots started in one frame. Filled while the frame runs, so it allocates nothing.
struct FrameShots {
    std::array<const char*, 8> shots{};
    std::size_t count = 0;
    void add(const char* shot) {
        if (count < shots.size()) shots[count] = shot;
        ++count;
    }
};

// What a played match showed: frames by kind, and per shot the most a frame of that one shot
// allocated.
struct Ledger {
    int steadyFrames = 0;
    int shotFrames = 0;
    int failures = 0;
    std::map<std::string, std::uint64_t> most;

    void record(int frame, std::uint64_t allocations, const FrameShots& shots) {
        if (std::getenv("BM_TRACE_ALLOCATIONS")) std::fprintf(stderr, "=== frame %d %s\n", frame, shots.count ? "shot" : "steady");
        if (shots.count == 0) {
            ++steadyFrames;
            if (allocations != 0 && ++failures <= 10)
                ADD_FAILURE() << "frame " << frame << " starts no shot and allocates " << allocations
                              << " times (BM_TRACE_ALLOCATIONS=1 shows where)";
            return;
        }
        ++shotFrames;
        std::uint64_t bound = 0;
        for (std::size_t i = 0; i < std::min(shots.count, shots.shots.size()); ++i) bound += boundOf(shots.shots[i]);
        if (allocations > bound && ++failures <= 10)
            ADD_FAILURE() << "frame " << frame << " starts " << shots.count << " shot(s), first "
                          << shots.shots[0] << ", and allocates " << allocations << " times, over " << bound;
        if (shots.count == 1) most[shots.shots[0]] = std::max(most[shots.shots[0]], allocations);
    }

    [[nodiscard]] std::string summary() const {
        std::string s;
        for (const auto& [shot, n] : most) s += shot + " " + std::to_string(n) + "; ";
        return s;
    }
};

// Frames of the match screens, headless or drawn. Drawn, each frame also goes through the renderer
// into an off-screen GL ES 2 surface (Mesa's llvmpipe here) and the same counts hold, so the draw
// path allocates nothing either. Mesa allocates inside some GL calls (a buffer's new store, its
// draw bookkeeping): those made directly by the driver's own code are counted apart and printed
// (see excludeAllocationsOfLibraries); everything the game and the engine allocate still counts.
class MatchFramesTest : public ::testing::Test {
protected:
    void start(bool drawn) {
        if (drawn) {
            drawing = std::make_unique<eng::test::OffscreenDrawing>(kFrame);
            if (!drawing->ready()) GTEST_SKIP() << "no OpenGL ES context: " << drawing->error();
            if (!eng::test::excludeAllocationsOfLibraries(kDriverLibraries))
                GTEST_SKIP() << "the driver's allocations cannot be told apart here (a sanitizer's allocator)";
        }
        ASSERT_TRUE(boot.launch());
        // A record of every sound would grow through a long match; the game's sounds still play.
        eng::SimpleAudioEngine::getInstance()->setRecording(false);
        // The harness keeps a copy of every log line; the launches' lines are the ones read here.
        boot.harness().logs().keepOnly("Fly type ");
        eng::sys::seedRandom(20240611);
    }
    void TearDown() override {
        if (drawing) {
            (void)eng::test::excludeAllocationsOfLibraries({});
            if (drawnFrames > 0)
                std::printf("%d frames drawn; the driver's own allocations: %.1f per frame, at most %llu\n",
                            drawnFrames, static_cast<double>(driverAllocations) / drawnFrames,
                            static_cast<unsigned long long>(mostDriverAllocations));
        }
    }

    // One frame as the player plays it, counted.
    std::uint64_t frame() {
        player.beforeFrame();
        eng::test::AllocationScope scope;
        boot.step();
        scope.stop();
        if (drawing) {
            drawnFrames += eng::Director::getInstance()->getFrameStats().drawCalls > 0;
            driverAllocations += scope.excluded();
            mostDriverAllocations = std::max(mostDriverAllocations, scope.excluded());
        }
        return scope.allocations();
    }

    void playStory(int stageNumber);
    void playEndless();

    // Mesa's drivers and LLVM (llvmpipe compiles shaders), and the GL and EGL dispatch libraries.
    static constexpr std::initializer_list<const char*> kDriverLibraries = {
        "/dri/", "libgallium", "libLLVM", "libglapi", "libGLdispatch", "libGLESv2", "libEGL"};

    // The tall phone's shape (640 x 1136) at a quarter of its side: the same design area, view and
    // game, so the same frames and allocations, with a sixteenth of the pixels to rasterise.
    static constexpr eng::Size kFrame{160.f, 284.f};
    game_test::GameBoot boot{kFrame};
    // Made after the engine, so it goes first.
    std::unique_ptr<eng::test::OffscreenDrawing> drawing;
    bench::Returner player;
    int drawnFrames = 0;
    std::uint64_t driverAllocations = 0;
    std::uint64_t mostDriverAllocations = 0;
};

class EveryFrame : public MatchFramesTest, public ::testing::WithParamInterface<bool> {};

std::string drawnOrNot(const ::testing::TestParamInfo<bool>& row) { return row.param ? "Drawn" : "Headless"; }

// --- story -----------------------------------------------------------------------------------------

// Sees each launch of the opponent, with the flight the stage file names for it, on its way to the
// layer.
class StoryLaunches final : public EnemyDelegate {
public:
    explicit StoryLaunches(GameLayer03& layer) : _layer(layer) {}
    void enemyAfterHit() override {
        const auto& moves = _layer.getStage().moves;
        if (!_layer.getIsGameOver() && !moves.empty()) {
            long long i = _layer.getScore();
            if (i < 0 || i >= static_cast<long long>(moves.size())) i = 0;
            if (shots) shots->add(moves[static_cast<std::size_t>(i)].c_str());
        }
        _layer.enemyAfterHit();
    }
    FrameShots* shots = nullptr;

private:
    GameLayer03& _layer;
};

void MatchFramesTest::playStory(int stageNumber) {
    GameScene* scene = bench::storyMatch(stageNumber);
    ASSERT_NE(scene, nullptr);
    GameLayer03* layer = scene->getGameLayer3();
    ASSERT_NE(layer, nullptr);
    auto* opponent = layer->getChildByTag<EnemySprite*>(GameLayer03::kTagOpponent);
    ASSERT_NE(opponent, nullptr);
    StoryLaunches launches(*layer);
    opponent->setDelegate(&launches);

    // To the first launch: the prompt (and the boss cut-in), the tap, the serve.
    FrameShots shots;
    launches.shots = &shots;
    int frames = 0;
    for (; frames < 1200 && shots.count == 0; ++frames) frame();
    ASSERT_GT(shots.count, 0u) << "the opponent served";

    if (std::getenv("BM_TRACE_ALLOCATIONS")) std::fprintf(stderr, "=== frame 0 pre\n");
    Ledger ledger;
    int hp = scene->getEnemyHp();
    // Drawn (Mesa rasterises every frame, about 3 ms each), the rally ends 120 frames after the
    // first pausing split, the stage's busiest ball: its splits, their shadows, the walk.
    const bool drawn = drawing != nullptr;
    int framesLeft = -1;
    for (; frames < 20000 && !layer->getIsGameOver() && framesLeft != 0; ++frames, --framesLeft) {
        if (drawn && framesLeft < 0 && ledger.most.count("FlyTypePauseSeperate")) framesLeft = 120;
        shots = FrameShots{};
        const std::uint64_t allocations = frame();
        // The frame that decides the match starts its ending, not a shot.
        if (layer->getIsGameOver()) break;
        for (; hp > scene->getEnemyHp(); --hp) shots.add("return");
        ledger.record(frames, allocations, shots);
    }
    launches.shots = nullptr;
    if (std::getenv("BM_TRACE_ALLOCATIONS")) std::fprintf(stderr, "=== frame 0 end\n");
    EXPECT_FALSE(layer->getIsMissed()) << "the player returned every ball";
    EXPECT_GT(ledger.steadyFrames, 20 * ledger.shotFrames);
    if (drawn) {
        EXPECT_EQ(framesLeft, 0) << "the pausing split was played";
    } else {
        EXPECT_TRUE(layer->getIsGameOver()) << "and won";
        EXPECT_LE(scene->getEnemyHp(), 0);
        // Every flight the stage file names was played.
        for (const std::string& move : layer->getStage().moves) EXPECT_TRUE(ledger.most.count(move)) << move;
    }
    if (drawing) {
        EXPECT_GE(drawnFrames, ledger.steadyFrames + ledger.shotFrames) << "every frame was drawn";
    }
    std::printf("stage %d, %d steady frames, %d shot frames; most per shot: %s\n", stageNumber, ledger.steadyFrames,
                ledger.shotFrames, ledger.summary().c_str());
}

// Stage 50 plays twelve families, its splits among them; stage 22 the four others of the story.
TEST_P(EveryFrame, Stage50RallyAllocatesOnlyWhenAShotStarts) {
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    if (IsSkipped()) return;
    playStory(50);
}

TEST_F(MatchFramesTest, Stage22RallyAllocatesOnlyWhenAShotStarts) {
    ASSERT_NO_FATAL_FAILURE(start(false));
    playStory(22);
}

// --- endless ---------------------------------------------------------------------------------------

TEST_P(EveryFrame, EndlessRunAllocatesOnlyWhenAShotStarts) {
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    if (IsSkipped()) return;
    playEndless();
}

// Headless, from the first serve through every band of the ramp to 200, then on from 1000 to
// 1100. Drawn (Mesa rasterises every frame, about 3 ms each), from the first serve to 20, then
// from 1000 to 1030: the flights of the scores past 1000, several balls in flight.
void MatchFramesTest::playEndless() {
    const bool drawn = drawing != nullptr;
    const long long jumpAt = drawn ? 20 : 200;
    const long long endAt = drawn ? 1030 : 1100;
    GameScene* scene = bench::endlessRun();
    ASSERT_NE(scene, nullptr);
    GameLayerEndless* layer = scene->getGameLayerEndless();
    ASSERT_NE(layer, nullptr);
    eng::LogCapture& log = boot.harness().logs();

    // Launches are seen in the log, each with its flight's number.
    auto launchesIn = [&log](std::size_t from, FrameShots& shots) {
        for (std::size_t i = from; i < log.lines().size(); ++i) {
            int code = 0;
            if (std::sscanf(log.lines()[i].c_str(), "Fly type %d", &code) == 1) shots.add(flightName(code));
        }
    };
    int frames = 0;
    for (; frames < 1200; ++frames) {
        FrameShots shots;
        const std::size_t seen = log.lines().size();
        frame();
        launchesIn(seen, shots);
        if (shots.count > 0) break;
    }
    ASSERT_LT(frames, 1200) << "the opponent served";

    if (std::getenv("BM_TRACE_ALLOCATIONS")) std::fprintf(stderr, "=== frame 0 pre\n");
    Ledger ledger;
    long long score = scene->getScore();
    bool pastThousand = false;
    for (; frames < 60000 && !layer->getIsMissed() && !layer->getIsEnded(); ++frames) {
        // Past every band of the ramp, on to the scores of a long run.
        if (!pastThousand && score >= jumpAt) {
            scene->setScore(1000);
            score = 1000;
            pastThousand = true;
        }
        if (score >= endAt) break;
        FrameShots shots;
        const std::size_t seen = log.lines().size();
        const std::uint64_t allocations = frame();
        if (layer->getIsMissed()) break;
        for (; score < scene->getScore(); ++score) shots.add("return");
        launchesIn(seen, shots);
        ledger.record(frames, allocations, shots);
        if (log.lines().size() > 20000) log.clear();
    }
    EXPECT_FALSE(layer->getIsMissed()) << "the player returned every ball";
    EXPECT_GE(scene->getScore(), endAt);
    EXPECT_GT(ledger.steadyFrames, 10 * ledger.shotFrames);
    EXPECT_TRUE(!drawn || ledger.most.count("FlyTypeSeperate")) << "a split was played past 1000";
    for (const char* shot : {"FlyTypeNormal", "FlyTypeFast", "FlyTypeZigZag", "FlyTypePause", "FlyTypeNumber7",
                             "FlyTypeSeperate", "FlyTypeFake", "FlyTypeCurve", "FlyTypeSlider", "FlyTypeSpin",
                             "FlyTypeN", "FlyTypeDemon", "FlyTypeDemonFast", "FlyTypeDemonBlink",
                             "FlyTypeDemonCurve", "FlyTypeDemonSlider", "return"})
        EXPECT_TRUE(drawn || ledger.most.count(shot)) << shot;
    if (drawing) {
        EXPECT_GE(drawnFrames, ledger.steadyFrames + ledger.shotFrames) << "every frame was drawn";
    }
    std::printf("endless to %lld, %d steady frames, %d shot frames; most per shot: %s\n", scene->getScore(),
                ledger.steadyFrames, ledger.shotFrames, ledger.summary().c_str());
}

INSTANTIATE_TEST_SUITE_P(Frames, EveryFrame, ::testing::Bool(), drawnOrNot);

}  // namespace
}  // namespace steady_test
