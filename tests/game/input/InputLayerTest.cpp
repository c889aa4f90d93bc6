// The input layer through real engine touch dispatch: status by half of the window, the move
// delta, the order of the delegate calls, tap-to-start, the in-game rule, and what lies above it.
#include <gtest/gtest.h>

#include "Input/InputHost.h"
#include "InputFixture.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "Widgets/ModalLayer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/resources/SpriteFrameCache.h"

namespace {

using input_test::Calls;
using input_test::InputFixture;

using InputLayerTest = InputFixture;

TEST_F(InputLayerTest, FreshLayerWaitsWithNoStatus) {
    // The fixture has already put the layer under a match scene, so this pins the state before any
    // touch. Both lookups lead to that one scene, once as the host interface and once as the
    // concrete type.
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchStatusNone);
    EXPECT_FALSE(input->getIsNotGameLayer());
    EXPECT_FALSE(input->getIsTapStarted());
    EXPECT_FALSE(input->isInGame());
    EXPECT_EQ(input->getInputHost(), static_cast<InputHost*>(scene));
    EXPECT_EQ(input->getGameScene(), scene);
    EXPECT_TRUE(input->isTouchEnabled());
    EXPECT_EQ(input->getTouchMode(), eng::Layer::TouchMode::ONE_BY_ONE);
    // The recorded calls print the status as a number, so these values are part of what the other
    // tests compare: "status 2" is left, "status 4" is right and "status 1" is none.
    EXPECT_EQ(InputLayer::TouchStatusNone, 1);
    EXPECT_EQ(InputLayer::TouchStatusLeft, 2);
    EXPECT_EQ(InputLayer::TouchStatusRight, 4);
}

// One row of the table below. The name becomes the suffix of the generated test, so it must be
// unique and hold only letters, digits or underscores.
struct StatusCase {
    const char* name;
    float x;
    InputLayer::TouchStatus status;
};

// TEST_P needs a parameter that the plain fixture does not carry, so it is mixed in here and the
// fixture's set-up stays shared.
class TouchStatusTest : public InputFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(TouchStatusTest, HalfOfTheWindowDecides) {
    // In not-game mode touches are reported without a started match, so the case needs no start
    // tap first.
    input->setIsNotGameLayer(true);
    harness.touchDown(0, {GetParam().x, 200.f});
    EXPECT_EQ(input->getTouchStatus(), GetParam().status);
    EXPECT_EQ(match->only("status"), Calls{"status " + std::to_string(GetParam().status)});
}

// The middle belongs to the left half: 160 still gives left, and 160.5 is already right. Both
// outer edges, 0 and 320, must give a status too.
INSTANTIATE_TEST_SUITE_P(Positions, TouchStatusTest,
                         ::testing::Values(StatusCase{"LeftEdge", 0.f, InputLayer::TouchStatusLeft},
                                           StatusCase{"LeftHalf", 100.f, InputLayer::TouchStatusLeft},
                                           StatusCase{"ExactlyHalf", 160.f, InputLayer::TouchStatusLeft},
                                           StatusCase{"JustPastHalf", 160.5f, InputLayer::TouchStatusRight},
                                           StatusCase{"RightEdge", 320.f, InputLayer::TouchStatusRight}),
                         [](const ::testing::TestParamInfo<StatusCase>& row) { return std::string(row.param.name); });

TEST_F(InputLayerTest, TapReportsBeginAndEndInOrder) {
    input->setIsNotGameLayer(true);
    harness.tap({100.f, 50.f});
    // On touch-up the position goes out first and the reset to none follows, as a status and then
    // a change. The whole list is compared, so an extra or reordered call fails as well.
    EXPECT_EQ(match->calls,
              (Calls{"began 100,50", "status 2", "change 2", "ended 100,50", "status 1", "change 1"}));
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchStatusNone);
}

TEST_F(InputLayerTest, CrossingToTheRightChangesTheStatusOnce) {
    input->setIsNotGameLayer(true);
    harness.touchDown(0, {100.f, 50.f});
    for (float x : {130.f, 190.f, 220.f, 250.f}) harness.touchMove(0, {x, 50.f});
    harness.touchUp(0, {250.f, 50.f});
    // The status is sent for each event, the change only when the value differs from the last one.
    // Down at 100 and the move to 130 give 2 twice, the moves to 190, 220 and 250 give 4 three
    // times, and the lift gives 1.
    EXPECT_EQ(match->only("status"), (Calls{"status 2", "status 2", "status 4", "status 4", "status 4", "status 1"}));
    EXPECT_EQ(match->only("change"), (Calls{"change 2", "change 4", "change 1"}));
    // The change comes right after the first status of the new half.
    const Calls& c = match->calls;
    const auto first4 = std::find(c.begin(), c.end(), "status 4");
    // The assertion ends the test here if no right status was recorded, because the iterator is
    // stepped and read next.
    ASSERT_NE(first4, c.end());
    EXPECT_EQ(*std::next(first4), "change 4");
}

TEST_F(InputLayerTest, MoveReportsPositionStatusThenDelta) {
    input->setIsNotGameLayer(true);
    harness.touchDown(0, {100.f, 100.f});
    // Drops the calls made by the touch-down, so that the comparison begins with the first move.
    match->calls.clear();
    harness.touchMove(0, {110.f, 100.f});
    harness.touchMove(0, {125.f, 90.f});
    // The delta runs from the previous move, not from the touch-down. The first move therefore
    // reports 0,0 although the finger went from 100 to 110, and the second reports 125 - 110 = 15
    // and 90 - 100 = -10.
    EXPECT_EQ(match->calls, (Calls{"moved 110,100", "status 2", "delta 0,0", "moved 125,90", "status 2", "delta 15,-10"}));
}

TEST_F(InputLayerTest, EveryTouchStartsItsDeltaAfresh) {
    input->setIsNotGameLayer(true);
    harness.touchDown(0, {100.f, 100.f});
    harness.touchMove(0, {120.f, 100.f});
    harness.touchMove(0, {140.f, 100.f});
    harness.touchUp(0, {140.f, 100.f});
    harness.touchDown(0, {10.f, 10.f});
    harness.touchMove(0, {30.f, 40.f});
    harness.touchMove(0, {31.f, 42.f});
    // The second touch uses the same finger id, yet its first move gives 0,0. Had the last point
    // of the first touch, 140,100, been kept, that move to 30,40 would have reported -110,-60.
    EXPECT_EQ(match->only("delta"), (Calls{"delta 0,0", "delta 20,0", "delta 0,0", "delta 1,2"}));
}

TEST_F(InputLayerTest, WithoutADelegateTheStatusIsStillKept) {
    input->setIsNotGameLayer(true);
    // A null delegate is a valid setting: the layer goes on tracking the status itself and only
    // the reports stop.
    input->setTouchDelegate(nullptr);
    harness.touchDown(0, {300.f, 10.f});
    harness.touchMove(0, {310.f, 10.f});
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchStatusRight);
    harness.touchUp(0, {310.f, 10.f});
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchStatusNone);
    EXPECT_TRUE(match->calls.empty());
}

// --- tap to start and the in-game rule ---------------------------------------------------------------

TEST_F(InputLayerTest, BeforeTheStartTouchesReachNobodyAndTheFirstEndStartsOnce) {
    harness.touchDown(0, {50.f, 50.f});
    // The finger crosses from the left half to the right, which during play would report a change.
    // Before the start even that stays unreported.
    harness.touchMove(0, {250.f, 60.f});
    EXPECT_TRUE(match->calls.empty());
    harness.touchUp(0, {250.f, 60.f});
    EXPECT_TRUE(match->calls.empty());
    // It is the touch-up that sets the layer's own flag and asks the scene to start. That same
    // touch-up is not passed on, so the delegate never sees an end without a beginning.
    EXPECT_TRUE(input->getIsTapStarted());
    EXPECT_TRUE(scene->getIsGameStart());
    EXPECT_EQ(scene->starts, 1);
    // Even if the scene has not reported the start yet, a second touch-up asks nothing more.
    scene->setStarted(false);
    // With the scene back to not started, the layer is out of the game again and the tap reaches
    // nobody. The flag from the first tap is what keeps the count of starts at 1.
    harness.tap({100.f, 100.f});
    EXPECT_EQ(scene->starts, 1);
    EXPECT_TRUE(match->calls.empty());
}

TEST_F(InputLayerTest, AfterTheStartTouchesReachTheDelegate) {
    startMatch();
    EXPECT_TRUE(input->isInGame());
    harness.tap({200.f, 100.f});
    // The comparison covers the whole record, so it also shows that starting the match left no
    // calls behind.
    EXPECT_EQ(match->calls,
              (Calls{"began 200,100", "status 4", "change 4", "ended 200,100", "status 1", "change 1"}));
}

TEST_F(InputLayerTest, SceneStartedWithoutTheTapIsNotInGame) {
    // Being in game takes both the scene's started state and the layer's own tap flag. Here only
    // the first is set, so the touch is held back.
    scene->setStarted(true);
    EXPECT_FALSE(input->isInGame());
    harness.touchDown(0, {200.f, 100.f});
    EXPECT_TRUE(match->calls.empty());
}

TEST_F(InputLayerTest, OverMatchTakesNoTouchAndNeverRestarts) {
    startMatch();
    // Taken after the start, so the last comparison measures only what the touches of the finished
    // match add.
    const int asked = scene->starts;
    scene->setOver(true);
    EXPECT_FALSE(input->isInGame());
    harness.touchDown(0, {200.f, 100.f});
    harness.touchMove(0, {210.f, 100.f});
    harness.touchUp(0, {210.f, 100.f});
    EXPECT_TRUE(match->calls.empty());
    EXPECT_EQ(scene->starts, asked);
}

// The stage map's case: no match scene above, every touch still goes through.
TEST(InputLayerNotGameTest, NotGameModeNeedsNoMatchScene) {
    eng::test::EngineHarness harness;
    auto* scene = eng::Scene::create();
    auto* map = input_test::RecordingLayer::create();
    InputLayer* input = InputLayer::create();
    map->addChild(input, 2, 2);
    input->setTouchDelegate(map);
    input->setIsNotGameLayer(true);
    scene->addChild(map);
    harness.director()->runWithScene(scene);
    harness.step();
    // A plain scene does not implement the host interface, so both lookups give null. The tap
    // below must work without either of them.
    EXPECT_EQ(input->getInputHost(), nullptr);
    EXPECT_EQ(input->getGameScene(), nullptr);
    harness.tap({10.f, 10.f});
    EXPECT_EQ(map->calls, (Calls{"began 10,10", "status 2", "change 2", "ended 10,10", "status 1", "change 1"}));
    // Out of not-game mode with no scene, a touch-up starts nothing and reaches nobody.
    input->setIsNotGameLayer(false);
    // The first tap left six calls in the record, which would hide whether the second one adds
    // any.
    map->calls.clear();
    harness.tap({10.f, 10.f});
    EXPECT_TRUE(map->calls.empty());
    EXPECT_FALSE(input->getIsTapStarted());
}

// The tutorial's hand-over: out of not-game mode, the next touch-up starts the match.
TEST_F(InputLayerTest, LeavingNotGameModeWaitsForTheTapToStart) {
    input->setIsNotGameLayer(true);
    harness.tap({50.f, 50.f});
    // A tap in not-game mode reaches the delegate but does not count as the start tap. If it did,
    // the match could not be started after the hand-over.
    EXPECT_FALSE(input->getIsTapStarted());
    EXPECT_EQ(match->only("ended").size(), 1u);
    input->setIsNotGameLayer(false);
    match->calls.clear();
    harness.tap({50.f, 50.f});
    // The tap that starts the match is used up by the start, so the delegate gets nothing from it.
    EXPECT_TRUE(match->calls.empty());
    EXPECT_TRUE(input->getIsTapStarted());
}

// --- lost touch ends ---------------------------------------------------------------------------------

TEST_F(InputLayerTest, CancelledTouchEndsForTheDelegate) {
    startMatch();
    harness.touchDown(0, {250.f, 100.f});
    harness.touchMove(0, {260.f, 100.f});
    harness.touchCancel(0, {260.f, 100.f});
    // A cancel is reported like a lift, at the point where it happened, and the return to none
    // follows, which leaves "change 1" as the last call.
    EXPECT_EQ(match->only("ended"), Calls{"ended 260,100"});
    EXPECT_EQ(match->calls.back(), "change 1");
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchStatusNone);
}

// Before the start a cancel and a lift differ: a lift here would set the tap flag, a cancel must
// not.
TEST_F(InputLayerTest, CancelBeforeTheStartIsNoTap) {
    harness.touchDown(0, {250.f, 100.f});
    harness.touchCancel(0, {250.f, 100.f});
    EXPECT_FALSE(input->getIsTapStarted());
    EXPECT_TRUE(match->calls.empty());
}

// The pause switches touches off with a finger down; the finger lifts unseen.
TEST_F(InputLayerTest, SwitchingTouchesOffEndsTheHeldTouch) {
    startMatch();
    harness.touchDown(0, {250.f, 100.f});
    harness.touchMove(0, {240.f, 100.f});
    input->setTouchEnabled(false);
    // The end is sent from within the switch itself, before another frame runs, and carries the
    // last known point: 240 from the move, not 250 from the touch-down.
    EXPECT_EQ(match->only("ended"), Calls{"ended 240,100"});
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchStatusNone);
    harness.touchUp(0, {230.f, 100.f});
    input->setTouchEnabled(true);
    harness.step();
    // The real lift at 230 came while touches were off, so the delegate must still have seen
    // exactly one end for that touch.
    EXPECT_EQ(match->only("ended").size(), 1u);
    match->calls.clear();
    // Another finger id must be taken as a fresh touch after the switch. Its calls carry its own
    // points, with nothing left from the first finger.
    harness.touchDown(1, {100.f, 100.f});
    harness.touchMove(1, {90.f, 100.f});
    EXPECT_EQ(match->only("began"), Calls{"began 100,100"});
    EXPECT_EQ(match->only("moved"), Calls{"moved 90,100"});
}

TEST_F(InputLayerTest, SwitchingTheTouchModeEndsTheHeldTouch) {
    startMatch();
    harness.touchDown(0, {250.f, 100.f});
    input->setTouchMode(eng::Layer::TouchMode::ALL_AT_ONCE);
    EXPECT_EQ(match->only("ended"), Calls{"ended 250,100"});
    // Setting the same mode again finds no held touch, so no second end is sent.
    input->setTouchMode(eng::Layer::TouchMode::ALL_AT_ONCE);
    EXPECT_EQ(match->only("ended").size(), 1u);
}

// Counterpart of the held-touch cases: an end is reported only for a touch that had begun.
TEST_F(InputLayerTest, SwitchingOffWithNoTouchDownTellsNothing) {
    startMatch();
    input->setTouchEnabled(false);
    input->setTouchEnabled(true);
    EXPECT_TRUE(match->calls.empty());
}

// --- what lies above ---------------------------------------------------------------------------------

class Overlay : public ModalLayer {
public:
    // Overlay adds only this factory, so the tests below see the behaviour of ModalLayer itself.
    static Overlay* create() { return eng::createAutoreleased<Overlay>(); }
};

TEST_F(InputLayerTest, ModalLayerAboveSwallowsEveryTouch) {
    startMatch();
    Overlay* overlay = Overlay::create();
    scene->addChild(overlay, 305);
    harness.step();
    harness.tap({100.f, 100.f});
    // One tap falls in each half, both away from the overlay's centre, since it must swallow
    // touches wherever they land.
    harness.tap({300.f, 400.f});
    EXPECT_TRUE(match->calls.empty());
    // Closing takes the overlay away, and after the next frame the same tap at 100,100 reaches the
    // delegate.
    overlay->menuCloseCallBack(nullptr);
    harness.step();
    harness.tap({100.f, 100.f});
    EXPECT_EQ(match->only("began"), Calls{"began 100,100"});
}

TEST_F(InputLayerTest, ModalLayerAboveBlocksTheTapToStart) {
    scene->addChild(Overlay::create(), 305);
    harness.step();
    // No match was started here, so without the overlay this tap would have been the one that
    // starts it.
    harness.tap({100.f, 100.f});
    EXPECT_FALSE(input->getIsTapStarted());
}

// Puts a real menu with one button over the input layer and counts its presses, so each test can
// tell which of the two took a touch.
class MenuAboveTest : public InputFixture {
protected:
    void SetUp() override {
        // Must run first: it provides the scene that the menu is added to below.
        InputFixture::SetUp();
        // The button is created from frame names, so the sheet has to be in the cache before that.
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("main_gameimage2.plist");
        button = MenuItemSpriteFrame::create("main_btn_pause.png", "main_btn_pause.png", [this](eng::Ref*) { ++presses; });
        menu = eng::Menu::create(button);
        menu->setPosition({30.f, 440.f});
        button->setPosition(eng::Vec2::ZERO);
        scene->addChild(menu, 9, 9);
        harness.step();
    }
    // Gives the middle of the button in world coordinates, which is what the harness taps. It
    // follows the button if the menu is moved.
    eng::Vec2 onButton() const {
        const eng::Size s = button->getContentSize();
        return button->convertToWorldSpace({s.width / 2.f, s.height / 2.f});
    }

    // Plain pointers without ownership: the scene graph keeps the menu, and the menu keeps its
    // button.
    MenuItemSpriteFrame* button = nullptr;
    eng::Menu* menu = nullptr;
    int presses = 0;
};

// The pause button stays disabled until play starts; a tap on it starts the match.
TEST_F(MenuAboveTest, DisabledMenuLetsTheTouchReachTheInputLayer) {
    menu->setEnabled(false);
    harness.tap(onButton());
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(input->getIsTapStarted());
}

TEST_F(MenuAboveTest, EnabledMenuTakesTheTouchOnItsButton) {
    harness.tap(onButton());
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(input->getIsTapStarted());
    // This point lies off the button, so even an enabled menu lets the touch through and the match
    // starts.
    harness.tap({160.f, 100.f});
    EXPECT_TRUE(input->getIsTapStarted());
}

// A delegate that overrides nothing takes every call and does nothing.
TEST_F(InputLayerTest, DelegateWithDefaultsTakesEveryCall) {
    // It compiles only while every TouchDelegate method has a default body, so a new pure virtual
    // method would show up here.
    struct Silent : TouchDelegate {} silent;
    input->setTouchDelegate(&silent);
    input->setIsNotGameLayer(true);
    harness.touchDown(0, {10.f, 10.f});
    // Crosses the middle so that the change call is made during a move as well.
    harness.touchMove(0, {200.f, 10.f});
    harness.touchUp(0, {200.f, 10.f});
    EXPECT_EQ(input->getTouchDelegate(), &silent);
    EXPECT_EQ(input->getTouchStatus(), InputLayer::TouchStatusNone);
}

// The layer asks only what its host answers: any scene that hosts a match's input starts play
// and gates the touches, not the match scene alone.
class HostScene : public eng::Scene, public InputHost {
public:
    // The smallest possible host: gameStart reports the start at once, and the plain fields let
    // the test end the match directly.
    static HostScene* create() { return eng::createAutoreleased<HostScene>(); }
    [[nodiscard]] bool getIsGameStart() const override { return started; }
    [[nodiscard]] bool getIsGameOver() const override { return over; }
    void gameStart() override {
        ++starts;
        started = true;
    }
    bool started = false;
    bool over = false;
    int starts = 0;
};

TEST(InputHostTest, AnyHostStartsPlayAndGatesTheTouches) {
    eng::test::EngineHarness harness;
    HostScene* host = HostScene::create();
    auto* match = input_test::RecordingLayer::create();
    // The recording layer serves as both parent and delegate. It has no host above it yet, and the
    // input layer must still find the one that arrives with the next lines.
    InputLayer* input = InputLayer::addTo(match, 20, match);
    ASSERT_NE(input, nullptr);
    host->addChild(match, 1, 1);
    harness.director()->runWithScene(host);
    harness.step();
    EXPECT_EQ(input->getInputHost(), host);
    EXPECT_EQ(input->getGameScene(), nullptr);  // a host, but no match scene

    harness.tap({100.f, 100.f});
    EXPECT_EQ(host->starts, 1);
    EXPECT_TRUE(match->only("began").empty());
    // The first tap was spent on starting, so this is the first one to be reported. After the
    // match is over the count must stay at 1, and the host must not be asked to start again.
    harness.tap({100.f, 100.f});
    EXPECT_EQ(match->only("began").size(), 1u);
    host->over = true;
    harness.tap({100.f, 100.f});
    EXPECT_EQ(match->only("began").size(), 1u);
    EXPECT_EQ(host->starts, 1);
}

}  // namespace
