// Nodes inside a running engine: sprite frames from the cache, touches through the dispatcher,
// and the node's own actions and schedules across enter, exit, pause and removal.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/resources/Texture2D.h"
#include "harness/EngineHarness.h"

using eng::Node;
using eng::Vec2;

namespace nodes_test {
namespace {

// Gives each test a fresh engine harness with a running scene. Tests hang nodes under the scene,
// because schedules, actions and touches take effect on stage, and then move the engine on with
// step() for a number of frames or advance() for a span of seconds. Object lifetime matters
// throughout: a created node also has a pool reference that is gone after a frame, so a node kept
// off stage across frames must be retained, and one on stage may be owned by its parent alone.
class Stage : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogToStderr(false);
        harness = std::make_unique<eng::test::EngineHarness>();
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { harness.reset(); }

    // A frame of `w` x `h` pixels registered in the cache under `name`.
    static eng::SpriteFrame* addFrame(const std::string& name, float w, float h) {
        auto* texture = eng::Texture2D::create(name + ".png", static_cast<int>(w), static_cast<int>(h));
        // The rect covers the whole texture and the original size equals it, so a sprite's size is
        // simply w x h divided by the content scale factor.
        auto* frame = eng::SpriteFrame::create(name, texture, {0, 0, w, h}, false, Vec2::ZERO, {w, h});
        eng::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
        return frame;
    }

    std::unique_ptr<eng::test::EngineHarness> harness;
    // Borrowed: it is handed to the director, and the fixture neither retains nor releases it.
    eng::Scene* scene = nullptr;
};

TEST_F(Stage, SpriteTakesItsFramesOriginalSizeInPoints) {
    // The sizes below rest on this factor: 100 x 60 pixels become 50 x 30 points, and 200 x 80
    // become 100 x 40.
    ASSERT_FLOAT_EQ(eng::Director::getInstance()->getContentScaleFactor(), 2.f);
    eng::SpriteFrame* ball = addFrame("test_ball.png", 100, 60);
    eng::SpriteFrame* big = addFrame("test_big.png", 200, 80);

    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName("test_ball.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), eng::Size(50, 30));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(sprite->isFrameDisplayed(ball));

    sprite->setSpriteFrame("test_big.png");
    EXPECT_TRUE(sprite->isFrameDisplayed(big));
    EXPECT_EQ(sprite->getContentSize(), eng::Size(100, 40));

    harness->logs().clear();
    sprite->setSpriteFrame("no_such_frame.png");  // keeps showing what it showed
    EXPECT_TRUE(sprite->isFrameDisplayed(big));
    EXPECT_TRUE(harness->logs().contains("Sprite: no sprite frame named 'no_such_frame.png'"));

    // The sprite keeps its frame after the cache lets go of it.
    sprite->retain();
    // After the cache is emptied and the step has drained the pool, the sprite's own reference is
    // what keeps the frame alive. The sprite is in no tree, so it needed the retain above to
    // outlast the same step.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    harness->step();
    EXPECT_EQ(sprite->getSpriteFrame()->getName(), "test_big.png");
    sprite->release();
}

TEST_F(Stage, MissingFrameGivesNoSpriteAndOneClearLine) {
    harness->logs().clear();
    EXPECT_EQ(eng::Sprite::createWithSpriteFrameName("missing_actor.png"), nullptr);
    // Counts instead of just searching, so a miss reported at two levels of the call chain would
    // fail here.
    EXPECT_EQ(harness->logs().count("Sprite: no sprite frame named 'missing_actor.png'"), 1u);
    // A null frame gives null, not an empty sprite, so callers of either frame-based factory have
    // to check the result.
    EXPECT_EQ(eng::Sprite::createWithSpriteFrame(nullptr), nullptr);
}

TEST_F(Stage, SpriteFromAnImageFileTakesItsSizeInPoints) {
    const std::string path = eng::FileUtils::getInstance()->fullPathIfExists("main_back.png");
    ASSERT_FALSE(path.empty());
    // The expected size is read from the image itself, so the test holds whatever the dimensions
    // of the art are. Dividing by 2 below applies the content scale factor.
    const auto pixels = eng::TextureCache::readPngSize(path);
    ASSERT_TRUE(pixels.valid);

    eng::Sprite* sprite = eng::Sprite::create("main_back.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), eng::Size(pixels.width / 2.f, pixels.height / 2.f));
    EXPECT_EQ(sprite->getTextureRect().size, sprite->getContentSize());

    harness->logs().clear();
    eng::Sprite* empty = eng::Sprite::create("no_such_image.png");
    ASSERT_NE(empty, nullptr);  // an empty fallback, not null
    EXPECT_EQ(empty->getContentSize(), eng::Size::ZERO);
    EXPECT_TRUE(harness->logs().contains("no_such_image.png"));
    // Here a missing image changes nothing: the sprite keeps its old size, whereas create() with
    // the same name gave a sprite of size zero.
    sprite->setTexture("no_such_image.png");
    EXPECT_EQ(sprite->getContentSize(), eng::Size(pixels.width / 2.f, pixels.height / 2.f));
}

TEST_F(Stage, BarProgressTimerSizesFromItsSpriteAndClampsThePercentage) {
    addFrame("test_meter.png", 200, 20);
    auto* bar = eng::ProgressTimer::create(eng::Sprite::createWithSpriteFrameName("test_meter.png"));
    ASSERT_NE(bar, nullptr);
    bar->setType(eng::ProgressTimer::Type::BAR);
    // Midpoint x 0 pins the left edge, and the rate {1, 0} lets the width vary but not the height.
    // At 40 percent, the 100 x 10 point bar therefore shows 40 x 10 starting at x 0.
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    EXPECT_EQ(bar->getContentSize(), eng::Size(100, 10));
    bar->setPercentage(40);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 40);
    EXPECT_EQ(bar->getBarRect(), eng::Rect(0, 0, 40, 10));  // fills from the left edge
    // Out-of-range values are clamped to 0..100 when stored: 130 reads back as 100, and -5 as 0.
    bar->setPercentage(130);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
    bar->setPercentage(-5);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0);
    EXPECT_EQ(eng::ProgressTimer::create(nullptr), nullptr);
}

TEST_F(Stage, ParticleSystemsLoadFromTheSearchPathsAndNeverSimulate) {
    auto* rain = eng::ParticleSystemQuad::create("particle_rain.plist");
    ASSERT_NE(rain, nullptr);
    EXPECT_GT(rain->getTotalParticles(), 0);
    EXPECT_FALSE(rain->getTextureFileName().empty());
    EXPECT_TRUE(rain->isActive());

    harness->logs().clear();
    // Unlike a sprite with a missing image, a missing particle file yields null, so the result
    // needs a check before it is added to a parent.
    EXPECT_EQ(eng::ParticleSystemQuad::create("no_such_particle.plist"), nullptr);
    EXPECT_TRUE(harness->logs().contains("no_such_particle.plist"));
}

TEST_F(Stage, FiniteEmitterStopsAndRemovesItselfWhenAsked) {
    eng::ValueMap settings;
    settings["maxParticles"] = eng::Value(10);
    settings["duration"] = eng::Value(0.5f);
    // The settings go to the harness's writable directory and are loaded by that path, so the test
    // needs no prepared particle file.
    const std::string file = harness->writableDir() + "burst.plist";
    ASSERT_TRUE(eng::FileUtils::getInstance()->writeValueMapToFile(settings, file));

    auto* burst = eng::ParticleSystemQuad::create(file);
    ASSERT_NE(burst, nullptr);
    burst->setAutoRemoveOnFinish(true);
    scene->addChild(burst);
    // At 0.4 s the emitter is still inside its 0.5 s duration and stays in the scene; another 0.2
    // s takes it to 0.6 s, past the end, and it leaves its parent.
    harness->advance(0.4f);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    harness->advance(0.2f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// A layer that claims every touch and records what it got.
class RecordingLayer : public eng::Layer {
public:
    static RecordingLayer* create() {
        auto* l = new RecordingLayer();
        l->init();
        l->autorelease();
        return l;
    }
    bool onTouchBegan(eng::Touch*, eng::Event*) override {
        events.push_back("began");
        // Claiming the touch is what makes the matching onTouchEnded arrive; returning false would
        // end this layer's interest in it.
        return true;
    }
    void onTouchEnded(eng::Touch*, eng::Event*) override { events.push_back("ended"); }
    // Grows over the whole test and is not cleared between taps, so size checks count everything
    // received so far.
    std::vector<std::string> events;
};

TEST_F(Stage, LayerTouchesFollowTheSwitchAndTheStage) {
    auto* layer = RecordingLayer::create();
    layer->setTouchMode(eng::Layer::TouchMode::ONE_BY_ONE);
    layer->setTouchEnabled(true);
    layer->setTouchEnabled(true);  // harmless
    EXPECT_TRUE(layer->isTouchEnabled());

    harness->tap({100, 100});  // off stage: nothing
    EXPECT_TRUE(layer->events.empty());

    // Touches were enabled before the layer had a stage. Entering the scene is enough to start
    // them, with no second call to the switch.
    scene->addChild(layer);
    harness->step();
    harness->tap({100, 100});
    // Exactly one pair: if the repeated setTouchEnabled(true) had registered the layer twice, the
    // events would be doubled.
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began", "ended"}));

    layer->setTouchEnabled(false);
    EXPECT_FALSE(layer->isTouchEnabled());
    harness->tap({100, 100});
    EXPECT_EQ(layer->events.size(), 2u);
}

// Puts a one-button menu at z 2 above a layer at z 1 that claims whatever touch reaches it. After
// a tap, clicks and input->events together tell which of the two received it.
class StageMenu : public Stage {
protected:
    void SetUp() override {
        // Has to come first, since it creates the harness and the scene used below.
        Stage::SetUp();
        input = RecordingLayer::create();
        input->setTouchMode(eng::Layer::TouchMode::ONE_BY_ONE);
        input->setTouchEnabled(true);
        scene->addChild(input, 1);
        Node* normal = Node::create();
        normal->setContentSize({60, 40});
        button = eng::MenuItemSprite::create(normal, nullptr, [this](eng::Ref*) { ++clicks; });
        // The box follows from the 60 x 40 content centred on this position: 30 minus and plus 30,
        // 450 minus and plus 20.
        button->setPosition(30, 450);  // box 0..60 x 430..470
        menu = eng::Menu::create(button);
        // With the menu at the origin, item positions equal stage coordinates, so a tap at {30,
        // 450} hits the centre of the button.
        menu->setPosition(0, 0);
        scene->addChild(menu, 2);
        harness->step();
    }

    RecordingLayer* input = nullptr;
    eng::Menu* menu = nullptr;
    eng::MenuItemSprite* button = nullptr;
    int clicks = 0;
};

TEST_F(StageMenu, MenuAboveSwallowsTouchesOnItsItems) {
    harness->tap({30, 450});
    EXPECT_EQ(clicks, 1);
    // The menu consumes the touch it uses, so the layer does not even see it begin.
    EXPECT_TRUE(input->events.empty());
    harness->tap({200, 200});  // off every item: the layer below gets it
    EXPECT_EQ(input->events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(StageMenu, DisabledMenuLetsTheTouchFallThrough) {
    // A disabled menu claims nothing, so a tap on the button's box goes on to the layer below and
    // arrives there as a full began and ended pair.
    menu->setEnabled(false);
    harness->tap({30, 450});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(input->events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(StageMenu, TouchesSurviveRemovalWithCleanupAndReAdding) {
    // The pool let go of both nodes during SetUp's step. Without these references, removal from
    // the scene would destroy them before they could be added again.
    menu->retain();
    input->retain();
    menu->removeFromParent();
    input->removeFromParent();
    harness->tap({30, 450});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(input->events.empty());

    scene->addChild(input, 1);
    scene->addChild(menu, 2);
    harness->step();
    // The touch switch survives the clean-up, and nobody turned it on again here.
    EXPECT_TRUE(menu->isTouchEnabled());
    harness->tap({30, 450});
    harness->tap({200, 200});
    // One click and one event pair show that the taps made off stage left nothing behind and that
    // re-entry registered each node once.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(input->events, (std::vector<std::string>{"began", "ended"}));
    menu->release();
    input->release();
}

TEST_F(StageMenu, MenuDrawnBelowTheLayerGetsNothing) {
    // The layer at z 1 now draws above the menu and claims the touch first, so its began and ended
    // make the two events.
    menu->setLocalZOrder(0);
    harness->step();
    harness->tap({30, 450});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(input->events.size(), 2u);
}

TEST_F(Stage, ActionsRunBeforeEnteringWaitForTheStage) {
    Node* node = Node::create();
    node->retain();  // off stage, only the test holds it across frames
    int calls = 0;
    node->runAction(eng::CallFunc::create([&calls] { ++calls; }));
    harness->step(3);
    EXPECT_EQ(calls, 0);
    // The action was kept but held while the node was off stage. Entering starts it, and being
    // instant it runs once, not once for each of the two frames.
    scene->addChild(node);
    harness->step(2);
    EXPECT_EQ(calls, 1);
    node->release();
}

TEST_F(Stage, NodeMayRemoveItselfFromItsOwnActionCallback) {
    Node* node = Node::create();
    scene->addChild(node);
    int after = 0;
    node->runAction(eng::Sequence::create(eng::DelayTime::create(0.05f),
                                          eng::CallFuncN::create([](Node* n) { n->removeFromParent(); }),
                                          eng::CallFunc::create([&after] { ++after; })));
    // Far longer than the 0.05 s delay, so the last step of the sequence would have had many
    // frames to run if it had survived the removal.
    harness->advance(0.5f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);  // clean-up stopped the rest of the sequence
}

TEST_F(Stage, NodeMayRemoveItselfFromItsScheduledCallback) {
    Node* node = Node::create();
    scene->addChild(node);
    int calls = 0;
    node->schedule(
        [node, &calls](float) {
            ++calls;
            node->removeFromParent();
        },
        0.f, "tick");
    // The interval of 0 makes the callback due in each frame. One call in five frames shows that
    // the removal from inside the first call also dropped the schedule.
    harness->step(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// Once the pool has let go, the parent holds the only reference: removal from inside the node's
// own update or timed callback must not free it while that call is still running.
TEST_F(Stage, NodeHeldOnlyByItsParentMayRemoveItselfFromItsUpdateOrCallback) {
    struct SelfRemover : Node {
        int updates = 0;
        void update(float) override {
            removeFromParent();
            ++updates;  // still inside the node's own call
        }
    };
    auto* updater = new SelfRemover();
    scene->addChild(updater);
    // The test's reference came from new and the parent's from addChild; giving ours back leaves
    // the parent as the sole owner.
    updater->release();
    Node* timed = Node::create();
    scene->addChild(timed);
    // Both schedules are set after this step on purpose. Set earlier, the callback could run while
    // the pool still held the node, and the removal would not drop the last reference.
    harness->step(1);  // the pool lets go of `timed`
    updater->scheduleUpdate();
    timed->scheduleOnce([timed](float) {
        timed->removeFromParent();
        // Touches the node after it has left its parent, so whoever runs the callback has to hold
        // a reference until the callback returns.
        timed->setTag(7);
    }, 0.f, "once");
    harness->step(3);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(Stage, PauseFreezesOnlyTheNodesOwnWork) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int parentTicks = 0, childTicks = 0;
    parent->schedule([&parentTicks](float) { ++parentTicks; }, "tick");
    child->schedule([&childTicks](float) { ++childTicks; }, "tick");
    harness->step(2);
    const int before = parentTicks;

    parent->pause();
    harness->step(3);
    EXPECT_EQ(parentTicks, before);
    // Both nodes ticked equally often before the pause, so the parent's count serves as the
    // child's starting point. Pausing a parent does not reach its children, which tick in each of
    // the three frames.
    EXPECT_EQ(childTicks, before + 3);

    parent->resume();
    harness->step(1);
    // Resuming makes up for nothing: one frame adds one tick, and the three paused frames are
    // lost.
    EXPECT_EQ(parentTicks, before + 1);
}

TEST_F(Stage, RemovalWithoutCleanupKeepsSchedulesForTheNextEntry) {
    Node* node = Node::create();
    node->retain();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&ticks](float) { ++ticks; }, "tick");
    harness->step(1);
    EXPECT_EQ(ticks, 1);

    // Passing false suspends the schedule without dropping it, so the next addChild carries on
    // ticking with no new schedule() call.
    node->removeFromParentAndCleanup(false);
    harness->step(2);
    EXPECT_EQ(ticks, 1);  // paused off stage
    scene->addChild(node);
    harness->step(1);
    EXPECT_EQ(ticks, 2);

    node->removeFromParent();  // with clean-up
    scene->addChild(node);
    harness->step(2);
    // The removal with clean-up erased the schedule, so coming back on stage does not restart it
    // and the count stays at 2.
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(node->isScheduled("tick"));
    node->release();
}

TEST_F(Stage, DestroyedNodeLeavesNoCallbacksBehind) {
    Node* node = Node::create();
    scene->addChild(node);
    int ticks = 0, calls = 0;
    node->schedule([&ticks](float) { ++ticks; }, "tick");
    node->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create([&calls] { ++calls; })));
    // Lets the pool drop its reference, so that the removal below takes the last one and destroys
    // the node.
    harness->step(1);
    // No clean-up, but nothing else holds the node: it is destroyed with its work still registered.
    node->removeFromParentAndCleanup(false);
    // The node pointer dangles from here on; the checks may read just the local counters that its
    // callbacks captured.
    const int ticksBefore = ticks;
    harness->advance(0.5f);
    scene->addChild(Node::create());  // reuse of freed memory must not revive anything
    harness->advance(0.5f);
    EXPECT_EQ(ticks, ticksBefore);
    EXPECT_EQ(calls, 0);
}

TEST_F(Stage, UpdateRunsOnlyWhileScheduledAndOnStage) {
    struct Ticker : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    auto* ticker = new Ticker();  // owned by the test until the scene takes it
    ticker->scheduleUpdate();
    ticker->scheduleUpdate();  // no double registration
    harness->step(2);
    EXPECT_EQ(ticker->updates, 0);
    scene->addChild(ticker);
    // The scene holds its own reference by now, so the ticker stays readable for as long as it is
    // a child.
    ticker->release();
    harness->step(2);
    // Two frames give two updates; had the repeated scheduleUpdate() registered twice, this would
    // be four.
    EXPECT_EQ(ticker->updates, 2);
    ticker->unscheduleUpdate();
    harness->step(2);
    EXPECT_EQ(ticker->updates, 2);
}

}  // namespace
}  // namespace nodes_test

