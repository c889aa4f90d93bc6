// The story player: poses that act only on a change of direction, strokes over retained
// animations that restart from their first frame and keep their last, the return to standing,
// and the final smash whose sounds fall where its animations turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActorsFixture.h"
#include "Sprites/PlayerSprite.h"

namespace {

// Time is counted as in the opponent's tests, 60 action steps to a second. The player differs in
// that a pose equal to the current direction is ignored, and much of what follows depends on that.
class PlayerSpriteTest : public actors_test::ActorsFixture {
protected:
    // May return null, in which case nothing is added to the scene. Otherwise the scene holds the
    // player and tests keep a plain pointer.
    PlayerSprite* makePlayer() {
        PlayerSprite* player = PlayerSprite::create();
        if (player) scene->addChild(player);
        return player;
    }
};

TEST_F(PlayerSpriteTest, NewPlayerStandsWithClearFlags) {
    PlayerSprite* player = makePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getCurrentDirection(), PlayerSprite::kDirectionStay);
    EXPECT_FALSE(player->getIsHitting());
    EXPECT_FALSE(player->getIsReadyHit());
    EXPECT_EQ(player->getCurrentBallIndex(), -1);
    EXPECT_FALSE(player->getHitFast());
    EXPECT_EQ(player->getSwingTimings(), (std::array<float, 3>{0.1f, 0.3f, 0.2f}));
    run(18);
    EXPECT_TRUE(shows(player, "main_player_stay_2.png"));
    run(18);
    EXPECT_TRUE(shows(player, "main_player_stay_1.png"));  // looping
}

// The same type name is used for the opponent's tests. The unnamed namespace keeps the two
// definitions apart, but test suite names must still differ within one program.
struct PoseCase {
    const char* name;
    void (*pose)(PlayerSprite*);
    int direction;
    const char* frameAfterHalfASecond;
};

class PlayerPoseTest : public PlayerSpriteTest, public ::testing::WithParamInterface<PoseCase> {};

// The pose is asked for again after every step. If a repeat restarted the loop, the player would
// still be on its first frame after 30 steps. The opponent's move() does restart, so the two
// cannot be driven alike.
TEST_P(PlayerPoseTest, RepeatingThePoseRestartsNothing) {
    PlayerSprite* player = makePlayer();
    ASSERT_NE(player, nullptr);
    const PoseCase& c = GetParam();
    c.pose(player);
    EXPECT_EQ(player->getCurrentDirection(), c.direction);
    for (int i = 0; i < 30; ++i) {
        run(1);
        c.pose(player);
    }
    EXPECT_TRUE(shows(player, c.frameAfterHalfASecond));
    EXPECT_EQ(player->getNumberOfRunningActions(), 1u);
}

// Both walks show the same left-hand frames, so the direction value is what tells the rows apart
// here.
INSTANTIATE_TEST_SUITE_P(
    Poses, PlayerPoseTest,
    ::testing::Values(PoseCase{"Stay", [](PlayerSprite* p) { p->stay(); }, 0, "main_player_stay_2.png"},
                      PoseCase{"MoveLeft", [](PlayerSprite* p) { p->moveLeft(); }, 1, "main_player_move_l_4.png"},
                      PoseCase{"MoveRight", [](PlayerSprite* p) { p->moveRight(); }, 2, "main_player_move_l_4.png"}),
    [](const ::testing::TestParamInfo<PoseCase>& row) { return std::string(row.param.name); });

TEST_F(PlayerSpriteTest, ANewWalkRestartsTheRetainedMoveLoopFromItsFirstFrame) {
    PlayerSprite* player = makePlayer();
    ASSERT_NE(player, nullptr);
    player->moveLeft();
    run(20);
    ASSERT_TRUE(shows(player, "main_player_move_l_3.png"));
    // The stop in between is needed: a second moveLeft() straight after the first would be ignored
    // as the same direction.
    player->stay();
    run(1);
    player->moveLeft();
    run(1);
    EXPECT_TRUE(shows(player, "main_player_move_l_1.png"));
}

// Records which stroke the virtual slot was asked for.
class RecordingPlayer : public PlayerSprite {
public:
    // Follows the engine's two-step creation: construct, then init(), deleting the object if that
    // fails. autorelease() returns a base pointer, hence the cast.
    static RecordingPlayer* create() {
        auto* player = new RecordingPlayer();
        if (player->init()) return static_cast<RecordingPlayer*>(player->autorelease());
        delete player;
        return nullptr;
    }
    // Notes the side and then forwards to the real stroke. Without the forward call no animation,
    // sound or flag would follow.
    void hit(bool left) override {
        strokes.push_back(left);
        PlayerSprite::hit(left);
    }
    std::vector<bool> strokes;
};

// The last member lists the sides that hit() should be asked for, in order, so an extra or a
// missing call fails as well.
struct StrokeCase {
    const char* name;
    void (*start)(PlayerSprite*);
    std::vector<bool> strokes;
};

class PlayerStrokeTest : public PlayerSpriteTest, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(PlayerStrokeTest, StrokeFromStandingKeepsItsLastFrame) {
    RecordingPlayer* player = RecordingPlayer::create();
    ASSERT_NE(player, nullptr);
    scene->addChild(player);
    // The row receives a base pointer, so hit() reaches the recorder only by virtual dispatch.
    // beforeHit() is expected to arrive there as a single right-hand stroke.
    GetParam().start(player);
    EXPECT_EQ(player->strokes, GetParam().strokes);
    EXPECT_TRUE(player->getIsHitting());
    EXPECT_FALSE(player->getIsReadyHit());
    EXPECT_EQ(playTimes("SE_Hit.mp3").size(), 1u);

    // The checks fall at steps 1, 7, 13 and 19, one step into each of four frames of 0.1 s. Step
    // 23 is the last one still hitting and step 24 completes the 0.4 s.
    run(1);
    EXPECT_TRUE(shows(player, "main_player_shot_l_1.png"));
    run(6);
    EXPECT_TRUE(shows(player, "main_player_shot_l_2.png"));
    run(6);
    EXPECT_TRUE(shows(player, "main_player_shot_l_3.png"));
    run(6);
    EXPECT_TRUE(shows(player, "main_player_shot_l_4.png"));
    run(4);
    EXPECT_TRUE(player->getIsHitting());
    run(1);  // 0.4 s: normal(); standing already, so nothing restarts and the stroke frame stays
    EXPECT_FALSE(player->getIsHitting());
    EXPECT_EQ(player->getCurrentDirection(), PlayerSprite::kDirectionStay);
    run(60);
    EXPECT_TRUE(shows(player, "main_player_shot_l_4.png"));
    // The stroke stopped the standing loop, and normal() found the direction already at stay, so
    // no action is left. A caller that wants the loop back must change direction first.
    EXPECT_EQ(player->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(playTimes("SE_Hit.mp3").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, PlayerStrokeTest,
    ::testing::Values(StrokeCase{"HitLeft", [](PlayerSprite* p) { p->hit(true); }, {true}},
                      StrokeCase{"HitRight", [](PlayerSprite* p) { p->hit(false); }, {false}},
                      StrokeCase{"BeforeHitThroughTheVirtualHit", [](PlayerSprite* p) { p->beforeHit(); }, {false}}),
    [](const ::testing::TestParamInfo<StrokeCase>& row) { return std::string(row.param.name); });

// A stroke begun while walking keeps the walking direction, so the return to stay at its end is a
// real change and starts the standing loop. From standing it would not.
TEST_F(PlayerSpriteTest, StrokeWhileWalkingEndsInTheStandingLoop) {
    PlayerSprite* player = makePlayer();
    ASSERT_NE(player, nullptr);
    player->moveLeft();
    run(5);
    player->hit(true);
    EXPECT_EQ(player->getCurrentDirection(), PlayerSprite::kDirectionLeft);  // a stroke keeps the direction
    run(24);
    EXPECT_EQ(player->getCurrentDirection(), PlayerSprite::kDirectionStay);
    run(19);  // the standing loop started a step after normal(): frame 2 from 0.3 s on
    EXPECT_TRUE(shows(player, "main_player_stay_2.png"));
}

TEST_F(PlayerSpriteTest, ARepeatedStrokeRestartsFromTheFirstFrameAndRunsItsFullLength) {
    PlayerSprite* player = makePlayer();
    ASSERT_NE(player, nullptr);
    // Walking first makes the end of the stroke visible in the direction as well as in the flag.
    player->moveLeft();
    player->hit(true);
    run(15);
    ASSERT_TRUE(shows(player, "main_player_shot_l_3.png"));
    player->hit(true);
    run(1);
    EXPECT_TRUE(shows(player, "main_player_shot_l_1.png"));
    run(22);
    // This is step 23 of the second stroke. The first would have ended 9 steps after the second
    // began, so its ending must have been cancelled.
    EXPECT_TRUE(player->getIsHitting());
    EXPECT_EQ(player->getCurrentDirection(), PlayerSprite::kDirectionLeft);
    run(1);  // 0.4 s after the second stroke began
    EXPECT_FALSE(player->getIsHitting());
    EXPECT_EQ(player->getCurrentDirection(), PlayerSprite::kDirectionStay);
}

// afterHit() raises the flag and does nothing more: the single running action is still the
// standing loop, and no sound is played.
TEST_F(PlayerSpriteTest, AfterHitOnlyMarksHitting) {
    PlayerSprite* player = makePlayer();
    ASSERT_NE(player, nullptr);
    run(3);
    player->afterHit();
    EXPECT_TRUE(player->getIsHitting());
    EXPECT_EQ(player->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(playTimes("SE_Hit.mp3").empty());
}

// The fast timings are 0.6 of the normal ones, for example 0.3 to 0.18. The arrays are compared
// exactly, so values multiplied and divided back could fail through rounding.
TEST_F(PlayerSpriteTest, SwingTimingsFollowTheLastFastSwitch) {
    PlayerSprite* player = makePlayer();
    ASSERT_NE(player, nullptr);
    player->setHitFast(true);
    EXPECT_TRUE(player->getHitFast());
    EXPECT_EQ(player->getSwingTimings(), (std::array<float, 3>{0.06f, 0.18f, 0.12f}));
    player->setHitFast(false);
    EXPECT_FALSE(player->getHitFast());
    EXPECT_EQ(player->getSwingTimings(), (std::array<float, 3>{0.1f, 0.3f, 0.2f}));
}

TEST_F(PlayerSpriteTest, LosePlaysThreeTimesAndKeepsItsLastFrame) {
    PlayerSprite* player = makePlayer();
    ASSERT_NE(player, nullptr);
    player->lose();
    // Three rounds of 0.6 s take 108 steps, so the action is still there at 107 and gone at 108.
    run(107);
    EXPECT_EQ(player->getNumberOfRunningActions(), 1u);
    run(1);
    EXPECT_EQ(player->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(shows(player, "main_player_lose_2.png"));
}

TEST_F(PlayerSpriteTest, WinPlaysOverTheRunningPoseAndNeverTwiceAtOnce) {
    PlayerSprite* player = makePlayer();
    ASSERT_NE(player, nullptr);
    run(1);
    player->animationWin();
    run(10);
    EXPECT_EQ(player->getNumberOfRunningActions(), 2u);  // the standing loop runs on
    // The count stays at 2 whether the second call is ignored or replaces the first win. Two wins
    // stacked on the standing loop would make it 3.
    player->animationWin();
    run(1);
    EXPECT_EQ(player->getNumberOfRunningActions(), 2u);
    EXPECT_TRUE(shows(player, "main_player_win_1.png"));
}

// Steps are counted from the call: the charge ends at 72, the finish at 114, and the last two
// sounds fall at 174. The closing check is at step 237, after everything has played out.
TEST_F(PlayerSpriteTest, FinalSmashSoundsFallWhereItsAnimationsTurn) {
    PlayerSprite* player = makePlayer();
    ASSERT_NE(player, nullptr);
    run(5);
    const double start = now();
    player->animationLastHit();
    EXPECT_EQ(player->getCurrentDirection(), PlayerSprite::kDirectionSmash);
    run(1);
    EXPECT_TRUE(shows(player, "main_player_smash_1.png"));
    run(71);  // 1.2 s: six charges of 0.2 s end, the finishing frames begin
    EXPECT_TRUE(shows(player, "main_player_smash_3.png"));
    run(65);
    EXPECT_TRUE(shows(player, "main_player_win_2.png"));  // 0.7 s of finish, then the win animation
    run(100);

    // Called at frame 5: the charge sound at once, the rest on the frames 1.2 s, 1.9 s and 2.9 s on.
    const struct {
        const char* file;
        // Frames are counted from the start of the test, so the 5 frames run before the call are
        // added: the smash sound is expected at 5 + 72 = 77.
        int frame;
    } expected[] = {{"SE_smash.mp3", 5 + 72}, {"SE_Fall.mp3", 5 + 114}, {"SE_win2.mp3", 5 + 174},
                    {"SE_Cheer.mp3", 5 + 174}};
    // Compared without tolerance, because the charge sound is played inside the call itself,
    // before another step can pass.
    ASSERT_EQ(playTimes("SE_smash_charge.mp3"), std::vector<double>{start});
    for (const auto& sound : expected) {
        const std::vector<double> times = playTimes(sound.file);
        ASSERT_EQ(times.size(), 1u) << sound.file;
        EXPECT_EQ(frameAt(times[0]), sound.frame) << sound.file;
    }
    EXPECT_TRUE(shows(player, "main_player_win_2.png"));
    EXPECT_EQ(player->getNumberOfRunningActions(), 0u);
    // The smash does not reset the direction, so a later stay() counts as a change and takes
    // effect.
    EXPECT_EQ(player->getCurrentDirection(), PlayerSprite::kDirectionSmash);
}

TEST_F(PlayerSpriteTest, PlayerRemovedMidSmashPlaysNothingMore) {
    PlayerSprite* player = makePlayer();
    ASSERT_NE(player, nullptr);
    player->animationLastHit();
    run(30);
    player->removeFromParent();
    run(240);
    // Counts all effects whatever their file. The one call is the charge sound, and 240 further
    // steps run past the 2.9 s at which the last sounds would be due.
    EXPECT_EQ(eng::SimpleAudioEngine::getInstance()->getCalls("playEffect").size(), 1u);
}

struct InterruptCase {
    const char* name;
    void (*pose)(PlayerSprite*);
};

class PlayerSmashInterruptTest : public PlayerSpriteTest, public ::testing::WithParamInterface<InterruptCase> {};

// The later sounds are tied to the player's actions, so a pose that stops those also silences
// them. The cut comes at 0.5 s, before the first of them at 1.2 s. Even stay() acts here, because
// the current direction is the smash.
TEST_P(PlayerSmashInterruptTest, APoseCutsTheSmashShort) {
    PlayerSprite* player = makePlayer();
    ASSERT_NE(player, nullptr);
    player->animationLastHit();
    run(30);
    GetParam().pose(player);
    run(240);
    EXPECT_EQ(playTimes("SE_smash_charge.mp3").size(), 1u);
    for (const char* later : {"SE_smash.mp3", "SE_Fall.mp3", "SE_win2.mp3", "SE_Cheer.mp3"})
        EXPECT_TRUE(playTimes(later).empty()) << later;
}

INSTANTIATE_TEST_SUITE_P(Poses, PlayerSmashInterruptTest,
                         ::testing::Values(InterruptCase{"Stay", [](PlayerSprite* p) { p->stay(); }},
                                           InterruptCase{"MoveLeft", [](PlayerSprite* p) { p->moveLeft(); }},
                                           InterruptCase{"Lose", [](PlayerSprite* p) { p->lose(); }}),
                         [](const ::testing::TestParamInfo<InterruptCase>& row) { return std::string(row.param.name); });

}  // namespace
