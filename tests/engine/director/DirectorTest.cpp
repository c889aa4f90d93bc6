/*
 * Steps the director one frame at a time and checks in which frame scene switches, fades, touches,
 * timers and queued functions take effect. Test scenes write each hook into a shared list as
 * "frame name:hook", and most tests compare that list with the expected order. A replacement is
 * only stored when requested and is applied at the start of the next frame, so a test makes a
 * request, steps, then checks. Work done before the first step is stamped frame 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "engine/scheduler/Scheduler.h"
#include "harness/EngineHarness.h"

namespace eng {
namespace {

using Calls = std::vector<std::string>;

// A scene that records its hooks, its per-frame ticks and its destruction, stamped with the
// frame number the fixture keeps.
class HookScene : public Scene {
public:
    // The name, list and frame pointer are set before any hook can run, since note() reads all
    // three. The scene is returned autoreleased, so something must retain it before the pool
    // drains.
    static HookScene* create(std::string name, Calls* calls, const int* frame) {
        auto* s = new HookScene();
        s->_name = std::move(name);
        s->_calls = calls;
        s->_frame = frame;
        s->init();
        s->autorelease();
        return s;
    }
    // The destructor writes to the list as well, so the list and frame counter must outlive every
    // scene.
    ~HookScene() override { note("destroyed"); }
    void onEnter() override {
        Scene::onEnter();
        note("enter");
        // Ticks count scheduler calls, not seconds, so a frame with a delta of 0 still adds one.
        schedule([this](float) { ++ticks; }, "tick");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        note("enterDone");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        note("exitStart");
    }
    void onExit() override {
        // Noted before the base call, so anything that call sets off is listed after the exit.
        note("exit");
        Scene::onExit();
    }
    int ticks = 0;

private:
    void note(const std::string& what) {
        _calls->push_back(std::to_string(*_frame) + " " + _name + ":" + what);
    }
    std::string _name;
    Calls* _calls = nullptr;
    const int* _frame = nullptr;
};

class DirectorTest : public ::testing::Test {
protected:
    HookScene* makeScene(const std::string& name) { return HookScene::create(name, &calls, &frame); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The counter moves first, so hooks that run inside the step are stamped with the
            // frame in progress.
            ++frame;
            h.step();
        }
    }
    Director* director() const { return h.director(); }

    // The list and counter are declared before the harness and so destroyed after it. A scene
    // freed while the harness shuts down can still write to them.
    Calls calls;
    int frame = 0;
    test::EngineHarness h;
};

// With nothing running there is no switch to wait for: both enter hooks run inside the call, still
// in frame 0.
TEST_F(DirectorTest, FirstSceneEntersAtOnce) {
    HookScene* a = makeScene("A");
    director()->runWithScene(a);
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(calls, (Calls{"0 A:enter", "0 A:enterDone"}));
}

TEST_F(DirectorTest, ReplaceTakesEffectAtTheStartOfTheNextFrame) {
    HookScene* a = makeScene("A");
    director()->runWithScene(a);
    step();
    HookScene* b = makeScene("B");
    director()->replaceScene(b);
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(director()->getNextScene(), b);
    calls.clear();
    step();
    EXPECT_EQ(director()->getRunningScene(), b);
    // A was created before frame 1, whose pool drain left the director as its owner. It is
    // therefore destroyed during the switch, before B enters.
    EXPECT_EQ(calls, (Calls{"2 A:exitStart", "2 A:exit", "2 A:destroyed", "2 B:enter", "2 B:enterDone"}));
    EXPECT_EQ(b->ticks, 1);  // the new scene's first frame is the frame of the switch
}

// B is replaced while still waiting, so it never enters and its destruction is all that gets
// logged.
TEST_F(DirectorTest, LastReplaceBeforeTheFrameWins) {
    director()->runWithScene(makeScene("A"));
    director()->replaceScene(makeScene("B"));
    HookScene* c = makeScene("C");
    director()->replaceScene(c);
    calls.clear();
    step();
    EXPECT_EQ(director()->getRunningScene(), c);
    // Scenes made this frame die when the frame's autorelease pool drains.
    EXPECT_EQ(calls, (Calls{"1 A:exitStart", "1 A:exit", "1 C:enter", "1 C:enterDone", "1 A:destroyed",
                            "1 B:destroyed"}));
}

// Fade of 0.8 s at 1/60 s frames, requested in frame 0: the transition runs from frame 1; the
// outgoing scene ticks through frame 24 (0.4 s), then leaves and the incoming scene enters; it
// ticks from frame 25 and becomes the running scene at the end of frame 48.
TEST_F(DirectorTest, FadeKeepsTheOldSceneRunningUntilTheSwitchThenEntersTheNewOne) {
    HookScene* a = makeScene("A");
    director()->runWithScene(a);
    HookScene* b = makeScene("B");
    auto* fade = TransitionFade::create(0.8f, b);
    ASSERT_NE(fade, nullptr);
    director()->replaceScene(fade);
    calls.clear();

    step();
    EXPECT_EQ(director()->getRunningScene(), fade);
    EXPECT_TRUE(director()->isTransitionRunning());
    EXPECT_EQ(fade->getShownScene(), a);
    step(22);
    EXPECT_TRUE(a->isRunning());
    // One tick from the first step and 22 from the second.
    EXPECT_EQ(a->ticks, 23);
    EXPECT_FALSE(b->isRunning());
    step();  // frame 24: the midpoint
    EXPECT_EQ(fade->getFadeOpacity(), 255);
    EXPECT_TRUE(b->isRunning());
    EXPECT_EQ(fade->getShownScene(), b);
    step(23);
    EXPECT_EQ(director()->getRunningScene(), fade);
    step();  // frame 48
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_FALSE(director()->isTransitionRunning());
    // B entered in frame 24 but first ticks in frame 25, so frames 25 to 48 give 24.
    EXPECT_EQ(b->ticks, 24);
    EXPECT_EQ(calls, (Calls{"1 A:exitStart", "24 A:exit", "24 A:destroyed", "24 B:enter", "48 B:enterDone"}));
}

TEST_F(DirectorTest, FadeOpacityRisesToTheMidpointAndFallsBack) {
    director()->runWithScene(makeScene("A"));
    auto* fade = TransitionFade::create(0.8f, makeScene("B"), Color3B::WHITE);
    // The director lets go of the transition when the fade finishes, and the last sample is read
    // after that, so the test holds its own reference.
    RefPtr<TransitionFade> keep(fade);
    director()->replaceScene(fade);
    std::vector<int> opacity;
    for (int i = 0; i < 4; ++i) {
        // Twelve frames are 0.2 s, a quarter of the fade. The samples fall at half cover (127.5,
        // rounded to 128), full cover, half again and clear.
        step(12);
        opacity.push_back(fade->getFadeOpacity());
    }
    EXPECT_EQ(opacity, (std::vector<int>{128, 255, 128, 0}));
    EXPECT_EQ(fade->getFadeColor(), Color3B::WHITE);
}

// The fade lasts 18 frames. The first tap reaches A before it starts, the 17 taps after frames 1
// to 17 are dropped, and the one after frame 18 reaches B, which is running by then.
TEST_F(DirectorTest, TouchesAreHeldBackDuringAFade) {
    HookScene* a = makeScene("A");
    director()->runWithScene(a);
    HookScene* b = makeScene("B");
    int touches = 0;
    for (Scene* s : {static_cast<Scene*>(a), static_cast<Scene*>(b)}) {
        Node* n = Node::create();
        s->addChild(n);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&](Touch*, Event*) { ++touches; return true; };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    }
    director()->replaceScene(TransitionFade::create(0.3f, b));
    h.tap({1.f, 1.f});  // before the frame: A is still the running scene
    EXPECT_EQ(touches, 1);
    for (int i = 0; i < 18; ++i) {
        step();
        h.tap({1.f, 1.f}, i + 1);
    }
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_EQ(touches, 2);  // only the tap after the last frame
}

// Two touches are claimed by A before the fade. The first moves and ends while A is still on
// stage, so both events arrive. The second is lifted after frame 30, but A left in frame 24, so no
// second "ended" is logged. The tap made during the fade never begins.
TEST_F(DirectorTest, TouchClaimedBeforeAFadeMayFinishWhileItsClaimerIsOnStage) {
    HookScene* a = makeScene("A");
    director()->runWithScene(a);
    Node* n = Node::create();
    a->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) { calls.push_back("began"); return true; };
    l->onTouchMoved = [this](Touch*, Event*) { calls.push_back("moved"); };
    l->onTouchEnded = [this](Touch*, Event*) { calls.push_back("ended"); };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    h.touchDown(0, {1.f, 1.f});
    h.touchDown(1, {1.f, 1.f});
    director()->replaceScene(TransitionFade::create(0.8f, makeScene("B")));
    calls.clear();
    step(5);
    h.touchMove(0, {2.f, 1.f});
    h.touchUp(0, {2.f, 1.f});
    h.tap({1.f, 1.f}, 2);  // a new touch during the fade
    step(25);            // A has left
    h.touchUp(1, {1.f, 1.f});
    EXPECT_EQ(calls, (Calls{"1 A:exitStart", "moved", "ended", "24 A:exit", "24 A:destroyed", "24 B:enter"}));
}

// The fade is in its first half at frame 10, so A is still on stage. A had its exitStart in frame
// 1 and now gets just the exit. B has not entered yet, so it is destroyed without any enter or
// exit hook.
TEST_F(DirectorTest, PlainReplaceDuringAFadeEndsTheFadeAndItsScenes) {
    director()->runWithScene(makeScene("A"));
    director()->replaceScene(TransitionFade::create(0.8f, makeScene("B")));
    step(10);
    HookScene* c = makeScene("C");
    director()->replaceScene(c);
    calls.clear();
    step();
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_EQ(calls, (Calls{"11 A:exit", "11 A:destroyed", "11 B:destroyed", "11 C:enter", "11 C:enterDone"}));
}

// The first fade would finish in frame 48 but is completed early in frame 31, so B gets its
// enterDone just before its exitStart. The second lasts 12 frames, 31 to 42: C enters at the
// midpoint in frame 36 and is done in frame 42.
TEST_F(DirectorTest, FadeDuringAFadeFinishesTheFirstAndFadesItsScene) {
    director()->runWithScene(makeScene("A"));
    director()->replaceScene(TransitionFade::create(0.8f, makeScene("B")));
    step(30);  // B entered at 24
    HookScene* c = makeScene("C");
    director()->replaceScene(TransitionFade::create(0.2f, c));
    calls.clear();
    step(12);
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_EQ(calls, (Calls{"31 B:enterDone", "31 B:exitStart", "36 B:exit", "36 B:destroyed", "36 C:enter",
                            "42 C:enterDone"}));
}

TEST_F(DirectorTest, PauseFreezesSchedulerAndActionsButNotTouches) {
    HookScene* a = makeScene("A");
    director()->runWithScene(a);
    Node* mover = Node::create();
    a->addChild(mover);
    mover->runAction(MoveBy::create(1.f, Vec2(60.f, 0.f)));
    int touches = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) { ++touches; return true; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, mover);
    step(10);
    const int ticks = a->ticks;
    const float x = mover->getPositionX();
    director()->pause();
    step(10);
    h.tap({1.f, 1.f});
    EXPECT_EQ(a->ticks, ticks);
    EXPECT_EQ(mover->getPositionX(), x);
    EXPECT_EQ(touches, 1);
    director()->resume();
    step();
    // The scene ticks again at once, but with a delta of 0, which is why the action's position has
    // not moved yet.
    EXPECT_EQ(a->ticks, ticks + 1);
    EXPECT_EQ(mover->getPositionX(), x);  // the first frame after a resume counts 0 s
    step();
    EXPECT_GT(mover->getPositionX(), x);
}

TEST_F(DirectorTest, FirstDeltaAfterResumeOrRestartIsZero) {
    director()->runWithScene(makeScene("A"));
    std::vector<float> dts;
    int target = 0;
    // The integer is never read; its address tells the scheduler whose update this is.
    director()->getScheduler()->scheduleUpdate([&](float dt) { dts.push_back(dt); }, &target, 0, false);
    step();
    director()->pause();
    step();
    director()->resume();
    step(2);
    director()->stopAnimation();
    step(3);  // no-ops
    director()->startAnimation();
    step(2);
    const float f = 1.f / 60.f;
    // The first step gives f, and the paused one makes no call. The two after the resume give 0
    // and f, the stopped three give nothing, and the two after the restart give 0 and f again.
    EXPECT_EQ(dts, (std::vector<float>{f, 0.f, f, 0.f, f}));
}

// Timer entries are stored as negative frame numbers to tell them from the queue's own. Frame 1
// runs the worker's function, which queues another, and the timer queues a third. Both run in
// frame 2, giving 1, 2, -2.
TEST_F(DirectorTest, MainThreadQueueRunsOncePerFrame) {
    director()->runWithScene(makeScene("A"));
    std::vector<int> ranAt;
    Scheduler* scheduler = director()->getScheduler();
    // Queued from a worker, then re-queued from inside the queue and from a timer: each hop
    // waits for the next frame.
    std::thread([&] {
        // The thread is joined before any step, so the function is surely waiting when frame 1
        // begins. The captured locals outlive every queued call.
        scheduler->performFunctionInMainThread([&] {
            ranAt.push_back(frame);
            scheduler->performFunctionInMainThread([&] { ranAt.push_back(frame); });
        });
    }).join();
    int target = 0;
    scheduler->schedule(
        [&](float) { scheduler->performFunctionInMainThread([&] { ranAt.push_back(-frame); }); }, &target, 0.f,
        0, 0.f, false, "once");
    step(3);
    EXPECT_EQ(ranAt, (std::vector<int>{1, 2, -2})) << "a function never runs in the frame that queued it";
}

TEST_F(DirectorTest, StoppedFrameLoopDoesNothing) {
    HookScene* a = makeScene("A");
    director()->runWithScene(a);
    step(2);
    director()->stopAnimation();
    EXPECT_FALSE(director()->isAnimating());
    // A request made while the loop is stopped is kept, not dropped, and is applied by the first
    // frame after the restart.
    director()->replaceScene(makeScene("B"));
    step(5);
    // The fixture's counter moves on during those five steps, but the director counts just the two
    // frames it really ran.
    EXPECT_EQ(director()->getTotalFrames(), 2u);
    EXPECT_EQ(a->ticks, 2);
    EXPECT_EQ(director()->getRunningScene(), a);
    director()->startAnimation();
    step();
    EXPECT_NE(director()->getRunningScene(), a);
}

TEST_F(DirectorTest, FramesAndTimeAreCounted) {
    director()->runWithScene(makeScene("A"));
    step(30);
    EXPECT_EQ(director()->getTotalFrames(), 30u);
    EXPECT_NEAR(director()->getTotalTime(), 0.5, 1e-5);
    EXPECT_FLOAT_EQ(director()->getDeltaTime(), 1.f / 60.f);
}

// The queue is emptied before the waiting scene is applied, so a replacement requested from a
// queued function takes effect in that same frame instead of the next.
TEST_F(DirectorTest, FunctionQueuedFromAnotherThreadMaySwitchScenesThatFrame) {
    director()->runWithScene(makeScene("A"));
    HookScene* b = makeScene("B");
    RefPtr<HookScene> keep(b);
    std::thread([&] { director()->getScheduler()->performFunctionInMainThread([&] { director()->replaceScene(b); }); })
        .join();
    step();
    EXPECT_EQ(director()->getRunningScene(), b);
}

TEST_F(DirectorTest, SequenceCallbackFiresOnceItsDelayHasRun) {
    HookScene* a = makeScene("A");
    director()->runWithScene(a);
    int firedAt = -1;
    a->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { firedAt = frame; })));
    step(10);
    // 0.1 s is six frames, but six added steps of 1/60 can land just under it, so the seventh is
    // accepted too. The starting value of -1 would show that the callback never ran.
    EXPECT_GE(firedAt, 6);
    EXPECT_LE(firedAt, 7);
}

// Like a replacement, end() waits for the next frame, so the scene is still running right after
// the call. The frame that carries it out is not counted, and later steps do nothing, so the total
// stays at 1.
TEST_F(DirectorTest, EndReleasesTheRunningSceneAtTheNextFrame) {
    director()->runWithScene(makeScene("A"));
    step();
    director()->end();
    EXPECT_NE(director()->getRunningScene(), nullptr);
    calls.clear();
    step();
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(calls, (Calls{"2 A:exitStart", "2 A:exit", "2 A:destroyed"}));
    step(3);
    EXPECT_EQ(director()->getTotalFrames(), 1u);
}

// No frame has run, so the autorelease pool still refers to both scenes. Their destruction shows
// that the pool is drained as well. B was only waiting, so it goes without entering.
TEST_F(DirectorTest, DestroyInstanceReleasesScenesAndAFreshDirectorStartsEmpty) {
    HookScene* a = makeScene("A");
    director()->runWithScene(a);
    director()->replaceScene(makeScene("B"));
    Director::destroyInstance();
    EXPECT_EQ(calls, (Calls{"0 A:enter", "0 A:enterDone", "0 A:exitStart", "0 A:exit", "0 A:destroyed",
                            "0 B:destroyed"}));
    // Fetched anew, because pointers to the old director are no longer valid.
    Director* fresh = Director::getInstance();
    EXPECT_EQ(fresh->getRunningScene(), nullptr);
    EXPECT_EQ(fresh->getTotalFrames(), 0u);
    EXPECT_FALSE(fresh->isPaused());
}

TEST_F(DirectorTest, BadScenesAreLoggedAndIgnored) {
    HookScene* a = makeScene("A");
    director()->runWithScene(nullptr);
    director()->runWithScene(a);
    director()->replaceScene(nullptr);
    director()->replaceScene(a);
    EXPECT_EQ(TransitionFade::create(0.8f, nullptr), nullptr);
    step();
    EXPECT_EQ(director()->getRunningScene(), a);
    // The three messages come from running a null scene, replacing with null and replacing with
    // the scene that is already running. The fade without an incoming scene logs under its own
    // prefix and returns null.
    EXPECT_EQ(h.logs().count("Director:"), 3u);
    EXPECT_EQ(h.logs().count("TransitionScene:"), 1u);
}

// The pause overlay's way back to the title: the director is paused, a swallowing full-window
// layer covers the match, and its menu's item resumes the director and fades to another scene.
TEST_F(DirectorTest, OverlayMenuWorksWhilePausedAndItsFadeRunsAfterTheResume) {
    HookScene* match = makeScene("match");
    director()->runWithScene(match);
    int matchTouches = 0;
    auto* input = EventListenerTouchOneByOne::create();
    input->onTouchBegan = [&](Touch*, Event*) { ++matchTouches; return true; };
    Node* inputNode = Node::create();
    // The match's input node sits at order 1 and the overlay goes in at 305, so the overlay is
    // offered touches first.
    match->addChild(inputNode, 1);
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(input, inputNode);

    Layer* overlay = Layer::create();
    auto* blocker = EventListenerTouchOneByOne::create();
    // Claiming a touch is not enough to hide it: without swallowing, the match below would still
    // receive it.
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [](Touch*, Event*) { return true; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(blocker, overlay);
    HookScene* title = makeScene("title");
    // Just the menu callback refers to the title, through a plain pointer, and several frames
    // drain the pool before the tap. This reference keeps the title alive until the fade takes it.
    RefPtr<HookScene> keepTitle(title);
    bool ranOn = false;
    MenuItem* back = MenuItem::create([&](Ref*) {
        director()->resume();
        director()->replaceScene(TransitionFade::create(0.8f, title));
        ranOn = director()->getRunningScene() == match;  // the replace waits for the next frame
    });
    back->setContentSize(Size(100.f, 40.f));
    back->setPosition(160.f, 144.f);
    Menu* menu = Menu::create(back);
    menu->setPosition(Vec2::ZERO);
    overlay->addChild(menu, 7);
    match->addChild(overlay, 305);
    director()->pause();
    step(5);
    const int ticks = match->ticks;

    h.tap({20.f, 20.f});  // on the overlay, off the menu: swallowed
    EXPECT_EQ(matchTouches, 0);
    h.tap({160.f, 144.f});
    EXPECT_TRUE(ranOn);
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(match->ticks, ticks);
    step();  // the fade starts; the first frame after the resume counts 0 s
    // The midpoint normally falls in a fade's 24th frame. Here the first frame counts 0 s, so
    // after 1 + 23 frames the match has ticked 24 times and is still on stage, and the title
    // enters in the 25th.
    step(23);
    EXPECT_EQ(match->ticks, ticks + 24);  // kept running through the first half
    EXPECT_FALSE(title->isRunning());
    step();
    EXPECT_TRUE(title->isRunning());
    step(24);
    EXPECT_EQ(director()->getRunningScene(), title);
}

// The update calls the main loop again with a full second. Accepting it would add to the frame
// count and the clock, and would run this update again inside itself. Each of the two frames logs
// one refusal and the clock shows just 2/60 s.
TEST_F(DirectorTest, MainLoopCalledFromInsideAFrameIsIgnored) {
    director()->runWithScene(makeScene("A"));
    int target = 0;
    director()->getScheduler()->scheduleUpdate([this](float) { director()->mainLoop(1.f); }, &target, 0, false);
    step(2);
    EXPECT_EQ(director()->getTotalFrames(), 2u);
    EXPECT_NEAR(director()->getTotalTime(), 2.0 / 60.0, 1e-6);
    EXPECT_EQ(h.logs().count("inside a frame"), 2u);
}

}  // namespace
}  // namespace eng
