// The endless player: the three swing steps on their frames with normal and fast timing, a swing
// that never meets the ball, the walk and lose animations, what stops pending steps, and that the
// delegate is never called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActorFixture.h"
#include "Sprites/PlayerDelegateEndless.h"
#include "Sprites/PlayerSpriteEndless.h"
#include "engine/audio/SimpleAudioEngine.h"

namespace {

using endlessactors::ActorFixture;
using endlessactors::CaseName;
using endlessactors::Event;
using endlessactors::frameAt;
using endlessactors::shown;

// Steps a PlayerSpriteEndless through its swing, walk and lose calls and compares the picture it
// shows, its flags and its running actions at chosen times. PlayerFixture puts the player in the
// scene, starts its standing loop with normal() and then sets the clock to zero, so a test's times
// count from a player already standing. A swing is driven from outside in two calls, beforeHit()
// and later afterHit() at the contact. The last three tests make their own player, because they
// look at creation or need a sheet with frames taken out.
class CountingDelegate : public PlayerDelegateEndless {
public:
    void playerAfterHit() override { ++calls; }
    void playerAfterLose() override { ++calls; }
    // Shared by both callbacks, so a single zero rules out either of them having been called.
    int calls = 0;
};

class PlayerFixture : public ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        player = PlayerSpriteEndless::create();
        ASSERT_NE(player, nullptr);
        scene->addChild(player);
        player->setDelegate(&delegate);
        player->normal();
        // One step lets the standing loop put up its picture before the clock is zeroed; otherwise
        // the first times of a test would include the start of that loop.
        stepFrame();
        frame = 0;
    }

    // The picture shown on each of the given frames.
    std::vector<std::string> picturesOn(const std::vector<double>& times) {
        // The times must ascend, because the scene is stepped on from one reading to the next and
        // cannot go back.
        std::vector<std::string> seen;
        for (double t : times) {
            runUntil(t);
            seen.push_back(shown(player));
        }
        return seen;
    }

    CountingDelegate delegate;
    PlayerSpriteEndless* player = nullptr;
};

std::string shot(int n) { return "main_player_shot_r_" + std::to_string(n) + ".png"; }
const std::string kStay1 = "main_player_stay_1.png";

struct SwingCase {
    const char* name;
    void (*setUp)(PlayerSpriteEndless&);
    // Seconds from beforeHit() to the start of the swing animation.
    double swingAt;  // first timing
};

void PrintTo(const SwingCase& c, std::ostream* os) { *os << c.name; }

class PlayerSwing : public PlayerFixture, public ::testing::WithParamInterface<SwingCase> {};

// Contact 0.25 s after the backswing: frame 1 until the swing, the swing animation, frame 3 from
// the contact, standing 0.12 s after it (the loop's first picture shows one step later).
TEST_P(PlayerSwing, StepsFallOnTheirFrames) {
    const SwingCase& c = GetParam();
    c.setUp(*player);
    player->beforeHit();
    EXPECT_EQ(shown(player), shot(1));
    EXPECT_TRUE(player->getIsReadyHit());

    const double swing = c.swingAt;
    const double tick = endlessactors::kDt;
    // With normal timing the readings fall just before 0.1, just after 0.2 and just before 0.25.
    // With fast timing the first two move to just before 0.06 and just after 0.16, while the
    // contact stays at 0.25.
    EXPECT_EQ(picturesOn({swing - tick, swing + 0.1 + tick, 0.25 - tick}),
              (std::vector<std::string>{shot(1), shot(2), shot(2)}));
    // The swing animation has begun, yet the player still counts as ready: the flags change over
    // at afterHit(), not at the start of the swing.
    EXPECT_TRUE(player->getIsReadyHit());
    EXPECT_FALSE(player->getIsHitting());

    runUntil(0.25);
    player->afterHit();
    EXPECT_EQ(shown(player), shot(3));
    EXPECT_TRUE(player->getIsHitting());
    EXPECT_FALSE(player->getIsReadyHit());
    // 0.37 is the contact at 0.25 plus 0.12; one tick earlier the hit must still be in progress.
    runUntil(0.37 - tick);
    EXPECT_EQ(shown(player), shot(3));
    EXPECT_TRUE(player->getIsHitting());
    runUntil(0.37);
    EXPECT_FALSE(player->getIsHitting());
    stepFrame();
    EXPECT_EQ(shown(player), kStay1);
    EXPECT_FALSE(player->getIsHitting());
    EXPECT_FALSE(player->getIsReadyHit());
}

INSTANTIATE_TEST_SUITE_P(Timings, PlayerSwing,
                         ::testing::Values(SwingCase{"AsCreated", [](PlayerSpriteEndless&) {}, 0.1},
                                           SwingCase{"Fast", [](PlayerSpriteEndless& p) { p.setHitFast(true); }, 0.06},
                                           SwingCase{"FastThenNormal",
                                                     [](PlayerSpriteEndless& p) {
                                                         p.setHitFast(true);
                                                         // Turning fast off again has to bring back the 0.1 s
                                                         // start, so the row expects the same time as a new
                                                         // player.
                                                         p.setHitFast(false);
                                                     },
                                                     0.1}),
                         CaseName{});

TEST_F(PlayerFixture, SwingWithoutContactHoldsTheLastFrame) {
    player->beforeHit();
    // The swing starts at 0.1; the remaining 0.9 s outlasts its animation, which the zero action
    // count below confirms.
    runUntil(0.1 + 0.4 + 0.5);
    EXPECT_EQ(shown(player), shot(4));
    EXPECT_TRUE(player->getIsReadyHit());
    EXPECT_EQ(player->getNumberOfRunningActions(), 0u);
}

TEST_F(PlayerFixture, NormalCancelsAPendingSwing) {
    player->beforeHit();
    // Half-way to the normal start at 0.1, so the swing is still pending when normal() is called.
    runUntil(0.05);
    player->normal();
    EXPECT_FALSE(player->getIsReadyHit());
    watchPicture(player);
    runUntil(0.5);
    // Only the standing loop: the swing never starts.
    for (const Event& e : pictures) EXPECT_EQ(e.what.rfind("main_player_stay_", 0), 0u) << e.what;
}

TEST_F(PlayerFixture, LosePlaysItsFramesFiveTimesThenHoldsTheLast) {
    player->lose();
    watchPicture(player);
    // Runs a second past the 3.0 s bound checked below, so a sixth round or a late picture change
    // would be seen.
    runUntil(4.0);
    int starts = 0;
    for (const Event& e : pictures) starts += e.what == "main_player_lose_1.png";
    EXPECT_EQ(starts, 5);
    // Stops the test here when nothing was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.back().what, "main_player_lose_2.png");
    EXPECT_LE(pictures.back().frame, frameAt(3.0));
    EXPECT_EQ(player->getNumberOfRunningActions(), 0u);
}

TEST_F(PlayerFixture, EveryMoveCallRestartsTheWalk) {
    // Both directions are expected to show the same move_l pictures.
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        const auto move = [&] { left ? player->moveLeft() : player->moveRight(); };
        // runUntil() takes a time on this clock, so the second direction needs it back at zero to
        // get its own 0.2 s.
        frame = 0;
        move();
        runUntil(0.2);
        EXPECT_EQ(shown(player), "main_player_move_l_2.png");
        move();
        stepFrame();
        EXPECT_EQ(shown(player), "main_player_move_l_1.png");
    }
}

TEST_F(PlayerFixture, DelegateIsNeverCalledAndNoSoundPlays) {
    // The audio engine is a shared instance, so calls recorded before this point are dropped
    // first.
    eng::SimpleAudioEngine::getInstance()->clearCalls();
    player->setHitFast(true);
    player->beforeHit();
    runUntil(0.1);
    player->afterHit();
    runUntil(0.5);
    player->beforeHit();
    runUntil(1.5);
    player->lose();
    // Lose starts at 1.5 and is over within 3 s, that is by 4.5, so its end is covered as well.
    runUntil(5.0);
    EXPECT_EQ(delegate.calls, 0);
    EXPECT_TRUE(eng::SimpleAudioEngine::getInstance()->getCalls().empty());
}

TEST_F(PlayerFixture, NewPlayerStandsStillWithNoBall) {
    PlayerSpriteEndless* fresh = PlayerSpriteEndless::create();
    ASSERT_NE(fresh, nullptr);
    scene->addChild(fresh);
    runUntil(1.0);
    EXPECT_EQ(shown(fresh), kStay1);
    // Without a call to normal() no standing loop runs, unlike on the fixture's own player; the
    // picture is simply the one set at creation.
    EXPECT_EQ(fresh->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(fresh->getCurrentBallIndex(), -1);
    EXPECT_FALSE(fresh->getIsHitting() || fresh->getIsReadyHit() || fresh->getHitFast());
    EXPECT_EQ(fresh->getDelegate(), nullptr);
}

TEST_F(PlayerFixture, FramesMissingFromTheSheetKeepThePictureAndTheSwingEnds) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    // The frames go before create(), so this player never gets to see them.
    for (const char* name : {"main_player_shot_r_2.png", "main_player_shot_r_3.png"}) cache->removeSpriteFrameByName(name);
    PlayerSpriteEndless* sparse = PlayerSpriteEndless::create();
    ASSERT_NE(sparse, nullptr);
    scene->addChild(sparse);
    sparse->beforeHit();
    runUntil(0.25);
    sparse->afterHit();
    EXPECT_TRUE(sparse->getIsHitting());
    // Past 0.37, when a hit at 0.25 ends. The end of the hit must not depend on the missing
    // pictures.
    runUntil(0.5);
    EXPECT_FALSE(sparse->getIsHitting());
    EXPECT_EQ(shown(sparse), kStay1);
}

// Uses a bare harness instead of the fixture, so no sprite sheet has been loaded by the test when
// create() looks for its frame.
TEST(PlayerSpriteEndlessCreate, GivesNullWithoutItsFirstFrame) {
    eng::test::EngineHarness harness;
    EXPECT_EQ(PlayerSpriteEndless::create(), nullptr);
    EXPECT_TRUE(harness.logs().contains("main_player_stay_1.png"));
}

}  // namespace
