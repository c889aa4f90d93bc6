/*
 * Checks which listeners hear a touch, in which order, and what happens when listeners or nodes
 * change while one is being delivered. Most tests hang listeners on nodes of a running scene, send
 * touches through the harness and compare one shared call list. A touch is first offered from the
 * topmost node down; a listener that returns true from its began callback then gets the later
 * phases, and a swallowing one also keeps the touch from those below. The list shows calls, not
 * claims, so a refused touch still leaves a "began" entry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "harness/AllocationCounter.h"
#include "harness/EngineHarness.h"

namespace eng {
namespace {

using Calls = std::vector<std::string>;

// A running scene and touch listeners that write "<name>:<phase>" into one call list.
class TouchDispatchTest : public ::testing::Test {
protected:
    // Runs a frame once the scene is set, so the tests that follow start with the scene on stage.
    void SetUp() override {
        scene = Scene::create();
        h.director()->runWithScene(scene);
        h.step();
    }

    EventDispatcher* dispatcher() const { return h.director()->getEventDispatcher(); }

    // Returns a pointer without ownership: the parent keeps the node alive, so a test that removes
    // it and still needs it must hold its own reference.
    Node* addNode(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    // Claims the touches for which `claims` is true (every touch by default).
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool swallow = true,
                                       std::function<bool(Touch*)> claims = nullptr) {
        auto* l = makeListener(name, swallow, std::move(claims));
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    // Builds a listener without registering it, for tests that need a fixed priority or a
    // registration that is meant to fail.
    EventListenerTouchOneByOne* makeListener(const std::string& name, bool swallow,
                                             std::function<bool(Touch*)> claims = nullptr) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The entry is written before `claims` is asked, so the list also shows who was offered a
        // touch and turned it down. An empty `claims` accepts everything.
        l->onTouchBegan = [this, name, claims = std::move(claims)](Touch* t, Event*) {
            calls.push_back(name + ":began");
            return claims ? claims(t) : true;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { calls.push_back(name + ":cancelled"); };
        return l;
    }

    // Three phases of one finger, the last at the place of the move. Harness touches are in design
    // points, so the locations seen by `claims` can be compared with node positions directly.
    void drag(int id = 0) {
        h.touchDown(id, {100.f, 100.f});
        h.touchMove(id, {110.f, 100.f});
        h.touchUp(id, {110.f, 100.f});
    }

    test::EngineHarness h;
    Scene* scene = nullptr;
    Calls calls;
};

// Two full-window layers and a menu with one item above them, as a pause overlay sits above a
// match: the menu takes touches on its item, the top layer those in its upper half, the bottom
// layer everything else.
class OverlappingLayersTest : public TouchDispatchTest {
protected:
    // The base SetUp has to run first, since it creates the scene the layers are added to.
    void SetUp() override {
        TouchDispatchTest::SetUp();
        bottom = Layer::create();
        top = Layer::create();
        scene->addChild(bottom, 1);
        scene->addChild(top, 2);
        listen(bottom, "bottom");
        // Half of the 480-point window height: touches at y = 300 and 400 are claimed, those at y
        // = 100 refused.
        listen(top, "top", true, [](Touch* t) { return t->getLocation().y > 240.f; });
        item = MenuItem::create([this](Ref*) { calls.push_back("item:activated"); });
        item->setContentSize(Size(100.f, 40.f));
        item->setPosition(160.f, 400.f);
        menu = Menu::create(item);
        // With the menu at the origin, the item's position is also its position in the scene, so a
        // tap at (160, 400) lands on it.
        menu->setPosition(Vec2::ZERO);
        scene->addChild(menu, 3);
        h.step();
    }

    Layer* bottom = nullptr;
    Layer* top = nullptr;
    Menu* menu = nullptr;
    MenuItem* item = nullptr;
};

// The top layer would accept y = 400 as well, so its missing "began" shows that the menu is asked
// first and swallows.
TEST_F(OverlappingLayersTest, TouchOnTheItemGoesToTheMenuAlone) {
    h.tap({160.f, 400.f});
    EXPECT_EQ(calls, (Calls{"item:activated"}));
}

// The claim is decided once, at the beginning. The move to y = 100 leaves the half that `top`
// accepts, yet the rest of the touch still goes to it and `bottom` never hears of it.
TEST_F(OverlappingLayersTest, TopLayerClaimsAndSwallowsTheWholeTouch) {
    h.touchDown(0, {40.f, 300.f});
    h.touchMove(0, {40.f, 100.f});
    h.touchUp(0, {40.f, 100.f});
    EXPECT_EQ(calls, (Calls{"top:began", "top:moved", "top:ended"}));
}

// `top` has no "ended" entry: a listener that refuses the beginning gets no later phase.
TEST_F(OverlappingLayersTest, RefusedTouchFallsToTheLayerBelow) {
    h.touchDown(0, {40.f, 100.f});
    h.touchUp(0, {40.f, 100.f});
    EXPECT_EQ(calls, (Calls{"top:began", "bottom:began", "bottom:ended"}));
}

// The tap passes the menu and stops at `top`, which accepts y = 400 and swallows it before
// `bottom` is asked.
TEST_F(OverlappingLayersTest, DisabledMenuLetsTheTouchThrough) {
    menu->setEnabled(false);
    h.tap({160.f, 400.f});
    EXPECT_EQ(calls, (Calls{"top:began", "top:ended"}));
}

// The ranking has to be brought up to date when the touch arrives. One left over from the last
// frame would not know the overlay, and the menu would take the tap.
TEST_F(OverlappingLayersTest, NodesAddedThisFrameAreRankedByTheirDrawOrder) {
    Layer* overlay = Layer::create();
    scene->addChild(overlay, 10);
    listen(overlay, "overlay");
    h.tap({160.f, 400.f});  // no frame has run since the overlay was added
    EXPECT_EQ(calls, (Calls{"overlay:began", "overlay:ended"}));
}

// A capture draws a subtree on its own; the next touch must still rank the whole scene.
TEST_F(OverlappingLayersTest, VisitingOneSubtreeLeavesTouchPriorityIntact) {
    // This draw reaches `bottom` alone. If the order were taken from it, `top` would have no place
    // and could lose its turn.
    bottom->visit();
    h.touchDown(0, {40.f, 100.f});
    h.touchUp(0, {40.f, 100.f});
    EXPECT_EQ(calls, (Calls{"top:began", "bottom:began", "bottom:ended"}));
}

// The nodes are built by a function because the table is made before any scene exists.
struct OrderCase {
    const char* name;
    // Builds two listening nodes under the scene and returns them: the one drawn later first.
    std::function<std::pair<Node*, Node*>(Node* scene)> build;
};

class DrawOrderTest : public TouchDispatchTest, public ::testing::WithParamInterface<OrderCase> {};

// Neither listener swallows, so both are heard and the list shows their order. The lower node is
// registered first, so going by registration order would give the wrong result.
TEST_P(DrawOrderTest, NodeDrawnLaterHearsFirst) {
    auto [above, below] = GetParam().build(scene);
    listen(below, "below", false);
    listen(above, "above", false);
    h.step();
    h.touchDown(0, {10.f, 10.f});
    EXPECT_EQ(calls, (Calls{"above:began", "below:began"}));
}

// A free function, because the table's lambdas have no fixture to call addNode() on.
Node* child(Node* parent, int z) {
    Node* n = Node::create();
    parent->addChild(n, z);
    return n;
}

// Each lambda makes its first node in a separate statement, which fixes the order of adding;
// EqualZLaterAdded depends on that. Among siblings the higher z is drawn later, and for equal z
// the one added later. A child with z of 0 or more is drawn after its parent, a negative one
// before it.
INSTANTIATE_TEST_SUITE_P(
    Trees, DrawOrderTest,
    ::testing::Values(
        OrderCase{"HigherZ", [](Node* s) { Node* a = child(s, 1); return std::pair{child(s, 2), a}; }},
        OrderCase{"HigherZAddedFirst", [](Node* s) { Node* a = child(s, 5); return std::pair{a, child(s, 2)}; }},
        OrderCase{"EqualZLaterAdded", [](Node* s) { Node* a = child(s, 3); return std::pair{child(s, 3), a}; }},
        OrderCase{"ChildAboveItsParent", [](Node* s) { Node* p = child(s, 1); return std::pair{child(p, 0), p}; }},
        OrderCase{"NegativeChildBelowItsParent",
                  [](Node* s) { Node* p = child(s, 1); return std::pair{p, child(p, -1)}; }},
        OrderCase{"DeepChildOfLowerBranchStaysBelow",
                  [](Node* s) {
                      // z is compared between siblings only. The grandchild's 100 + 100 counts
                      // inside the branch of `low`, whose z of 1 keeps all of it below `high` with
                      // 2.
                      Node* low = child(s, 1);
                      Node* high = child(s, 2);
                      return std::pair{high, child(child(low, 100), 100)};
                  }}),
    [](const auto& row) { return std::string(row.param.name); });

// One touch can have several claimers, and each later phase visits them in rank order. `high`
// claims without swallowing, so `mid` is asked too; `mid` swallows, so `low` gets nothing.
TEST_F(TouchDispatchTest, NonSwallowingClaimerLetsTheTouchGoOnToLowerListeners) {
    Node* low = addNode(scene, 1);
    Node* mid = addNode(scene, 2);
    Node* high = addNode(scene, 3);
    listen(low, "low");
    listen(mid, "mid", true);
    listen(high, "high", false);
    drag();
    EXPECT_EQ(calls, (Calls{"high:began", "mid:began", "high:moved", "mid:moved", "high:ended", "mid:ended"}));
}

TEST_F(TouchDispatchTest, StopPropagationEndsDeliveryEvenWithoutSwallowing) {
    listen(addNode(scene, 1), "low", false);
    auto* high = listen(addNode(scene, 2), "high", false);
    // Replaces the callback after registration; the listener uses whichever one is set when the
    // touch comes.
    high->onTouchBegan = [this](Touch*, Event* e) {
        calls.push_back("high:began");
        e->stopPropagation();
        return true;
    };
    h.touchDown(0, {1.f, 1.f});
    EXPECT_EQ(calls, (Calls{"high:began"}));
}

// The stop belongs to one finger, not to the whole batch. Finger 0 ends at `high`, while finger 1
// still passes down, so `low` hears exactly one beginning.
TEST_F(TouchDispatchTest, StoppingOneFingerLeavesTheOthersOfTheBatch) {
    listen(addNode(scene, 1), "low", false);
    auto* high = listen(addNode(scene, 2), "high", false);
    high->onTouchBegan = [this](Touch* t, Event* e) {
        calls.push_back("high:began" + std::to_string(t->getID()));
        if (t->getID() == 0) e->stopPropagation();
        return true;
    };
    const int ids[] = {0, 1};
    const float xs[] = {10.f, 20.f}, ys[] = {10.f, 10.f};
    h.view()->handleTouchesBegin(2, ids, xs, ys);
    EXPECT_EQ(calls, (Calls{"high:began0", "high:began1", "low:began"}));
}

// The beginnings are cleared because finger 0 is offered to `right` before `left` takes it. What
// remains shows each later phase going to one claimer, even with both fingers down.
TEST_F(TouchDispatchTest, EachFingerGoesOnlyToItsClaimer) {
    listen(addNode(scene, 1), "left", true, [](Touch* t) { return t->getLocation().x < 160.f; });
    listen(addNode(scene, 2), "right", true, [](Touch* t) { return t->getLocation().x >= 160.f; });
    h.touchDown(0, {50.f, 50.f});
    h.touchDown(1, {250.f, 50.f});
    calls.clear();
    h.touchMove(0, {60.f, 50.f});
    h.touchUp(1, {250.f, 50.f});
    h.touchUp(0, {60.f, 50.f});
    EXPECT_EQ(calls, (Calls{"left:moved", "right:ended", "left:ended"}));
}

// While disabled, `high` also does not swallow, which is why the first tap reaches `low`. The
// second tap stops at `high` again.
TEST_F(TouchDispatchTest, DisabledListenerIsSkippedUntilEnabledAgain) {
    listen(addNode(scene, 1), "low");
    auto* high = listen(addNode(scene, 2), "high");
    high->setEnabled(false);
    h.tap({1.f, 1.f});
    high->setEnabled(true);
    h.tap({1.f, 1.f});
    EXPECT_EQ(calls, (Calls{"low:began", "low:ended", "high:began", "high:ended"}));
}

// Being disabled during a touch gives that touch up for good; enabling again does not hand it
// back. The first "began" belongs to the lost touch, the other three entries to the new one from
// drag(), which reuses id 0 and is claimed afresh.
TEST_F(TouchDispatchTest, ListenerDisabledWhileHoldingATouchHearsNoMoreOfIt) {
    auto* l = listen(addNode(scene, 1), "only");
    h.touchDown(0, {1.f, 1.f});
    l->setEnabled(false);
    h.touchMove(0, {2.f, 1.f});
    h.touchUp(0, {2.f, 1.f});
    l->setEnabled(true);
    h.touchMove(0, {3.f, 1.f});  // the touch is gone: nothing to deliver
    drag(0);
    EXPECT_EQ(calls, (Calls{"only:began", "only:began", "only:moved", "only:ended"}));
}

// Registration does not require the node to be in a scene. The listener waits, silent on the first
// tap, and adding the node is enough to wake it without registering again.
TEST_F(TouchDispatchTest, ListenerOfANodeNotYetOnStageWakesWhenItEnters) {
    Node* later = Node::create();
    listen(later, "later");
    h.tap({1.f, 1.f});
    scene->addChild(later);
    h.tap({1.f, 1.f});
    EXPECT_EQ(calls, (Calls{"later:began", "later:ended"}));
}

// The steps build on each other: each "off" step is undone by the next, so their order matters and
// a new case should come as such a pair. A hidden parent silences its children's listeners as
// well.
TEST_F(TouchDispatchTest, ListenerIsSilentWhileItsNodeIsOffStagePausedOrHidden) {
    Node* parent = addNode(scene, 1);
    Node* node = addNode(parent, 0);
    listen(node, "node");
    struct Step {
        const char* what;
        std::function<void()> apply;
        bool hears;
    };
    // Removing the node drops the parent's reference. This one keeps it alive until it is added
    // back.
    RefPtr<Node> keep(node);
    const Step steps[] = {
        {"paused", [&] { node->pause(); }, false},
        {"resumed", [&] { node->resume(); }, true},
        {"hidden", [&] { node->setVisible(false); }, false},
        {"shown", [&] { node->setVisible(true); }, true},
        {"parent hidden", [&] { parent->setVisible(false); }, false},
        {"parent shown", [&] { parent->setVisible(true); }, true},
        {"removed", [&] { node->removeFromParentAndCleanup(false); }, false},
        {"added back", [&] { parent->addChild(node); }, true},
    };
    for (const Step& s : steps) {
        s.apply();
        calls.clear();
        h.tap({1.f, 1.f});
        EXPECT_EQ(!calls.empty(), s.hears) << s.what;
    }
}

TEST_F(TouchDispatchTest, ListenerOfANodeInAnotherTreeHearsNothing) {
    Scene* other = Scene::create();
    other->onEnter();  // running, but not the director's scene
    listen(addNode(other, 0), "stray");
    h.tap({1.f, 1.f});
    other->onExit();
    EXPECT_TRUE(calls.empty());
}

// `high` neither claims nor swallows, so the touch would go on to `low`. Only the removal can
// explain its silence, even though this delivery had already begun.
TEST_F(TouchDispatchTest, ListenerRemovedDuringDispatchIsNotCalled) {
    auto* low = listen(addNode(scene, 1), "low");
    auto* high = listen(addNode(scene, 2), "high", false);
    high->onTouchBegan = [this, low](Touch*, Event*) {
        calls.push_back("high:began");
        dispatcher()->removeEventListener(low);
        return false;
    };
    h.tap({1.f, 1.f});
    EXPECT_EQ(calls, (Calls{"high:began"}));
}

// Finger 0 is heard by `low` alone, although one new listener ranks above it and the other below,
// where the delivery has yet to go. Finger 1 then meets all three in draw order: z 5, 1 and -5.
// All of them refuse, so nothing stops the touch early.
TEST_F(TouchDispatchTest, ListenerAddedDuringDispatchStartsWithTheNextTouch) {
    Node* above = addNode(scene, 5);
    auto* low = listen(addNode(scene, 1), "low", false);
    bool added = false;
    low->onTouchBegan = [&, this](Touch*, Event*) {
        calls.push_back("low:began");
        // `low` hears both fingers, and without this flag it would register the new pair again on
        // the second.
        if (!added) {
            added = true;
            listen(above, "new", false, [](Touch*) { return false; });
            listen(addNode(scene, -5), "newBelow", false, [](Touch*) { return false; });
        }
        return false;
    };
    h.touchDown(0, {1.f, 1.f});
    h.touchDown(1, {1.f, 1.f});
    EXPECT_EQ(calls, (Calls{"low:began", "new:began", "low:began", "newBelow:began"}));
}

// The callback still reads its captured `this` after the node is gone, so the dispatch must hold
// on to the listener as well as the node until the call returns. The second tap shows the removal
// took full effect: `low` is now the first to be asked.
TEST_F(TouchDispatchTest, CallbackMayRemoveItsOwnNode) {
    Node* node = addNode(scene, 2);
    auto* l = listen(node, "self");
    l->onTouchEnded = [this, node](Touch*, Event*) {
        node->removeFromParentAndCleanup(true);
        AutoreleasePool::getInstance().clear();  // now only the dispatch keeps the node alive
        calls.push_back("self:ended");
    };
    listen(addNode(scene, 1), "low");
    h.tap({1.f, 1.f});
    h.tap({1.f, 1.f});
    EXPECT_EQ(calls, (Calls{"self:began", "self:ended", "low:began", "low:ended"}));
}

// Returning true would normally claim the touch. Here the listener is already removed by then, so
// the claim counts for nothing and the move and end are not delivered.
TEST_F(TouchDispatchTest, ListenerRemovingItselfWhileClaimingGetsNoMoves) {
    auto* l = listen(addNode(scene, 1), "self");
    l->onTouchBegan = [this, l](Touch*, Event*) {
        calls.push_back("self:began");
        dispatcher()->removeEventListener(l);
        return true;
    };
    drag();
    EXPECT_EQ(calls, (Calls{"self:began"}));
}

// Lower numbers come first: negative priorities are served before the scene graph, positive ones
// after it. They are registered out of order, so the result cannot come from the order of adding.
TEST_F(TouchDispatchTest, FixedPrioritiesSurroundTheSceneGraph) {
    listen(addNode(scene, 1), "graph", false);
    const std::pair<int, const char*> fixed[] = {{5, "plus5"}, {-1, "minus1"}, {1, "plus1"}, {-7, "minus7"}};
    for (auto [priority, name] : fixed)
        dispatcher()->addEventListenerWithFixedPriority(makeListener(name, false), priority);
    h.touchDown(0, {1.f, 1.f});
    EXPECT_EQ(calls, (Calls{"minus7:began", "minus1:began", "graph:began", "plus1:began", "plus5:began"}));
}

// Finger 3 at x = 50 is swallowed by `left` and missing from the list given to the all-at-once
// listener. Finger 4 at x = 250 is refused there and gets through.
TEST_F(TouchDispatchTest, AllAtOnceListenerGetsOnlyUnswallowedTouches) {
    listen(addNode(scene, 2), "left", true, [](Touch* t) { return t->getLocation().x < 160.f; });
    auto* all = EventListenerTouchAllAtOnce::create();
    std::vector<int> seen;
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) seen.push_back(t->getID());
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(all, addNode(scene, 1));
    h.touchDown(3, {50.f, 10.f});
    h.touchDown(4, {250.f, 10.f});
    EXPECT_EQ(seen, (std::vector<int>{4}));
}

// Switching the dispatcher off drops touches rather than saving them up: the second tap gives one
// pair of calls, not two.
TEST_F(TouchDispatchTest, DisabledDispatcherDeliversNothing) {
    listen(addNode(scene, 1), "node");
    dispatcher()->setEnabled(false);
    h.tap({1.f, 1.f});
    dispatcher()->setEnabled(true);
    h.tap({1.f, 1.f});
    EXPECT_EQ(calls, (Calls{"node:began", "node:ended"}));
}

// Four registrations are refused with one log line each: no listener, no node, a listener already
// registered, and fixed priority 0, which belongs to the scene graph. The final tap is heard once,
// so the repeated registration did not double the calls.
TEST_F(TouchDispatchTest, BadRegistrationsAreLoggedAndIgnored) {
    Node* node = addNode(scene, 1);
    auto* l = listen(node, "node");
    const auto before = dispatcher()->listenerCount();
    dispatcher()->addEventListenerWithSceneGraphPriority(nullptr, node);
    dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("x", true), nullptr);
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    dispatcher()->addEventListenerWithFixedPriority(makeListener("zero", true), 0);
    EXPECT_EQ(dispatcher()->listenerCount(), before);
    EXPECT_EQ(h.logs().count("EventDispatcher:"), 4u);
    h.tap({1.f, 1.f});
    EXPECT_EQ(calls, (Calls{"node:began", "node:ended"}));
}

// The moves of held fingers are the bulk of a drag: through the view, the ranking and every kind
// of listener, they allocate nothing once the fingers are down.
TEST_F(TouchDispatchTest, MovesOfHeldFingersAllocateNothing) {
    int moves = 0;
    auto counting = [&](bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // Claims the left finger only, which leaves the right one for the all-at-once listener.
        l->onTouchBegan = [](Touch* t, Event*) { return t->getLocation().x < 160.f; };
        l->onTouchMoved = [&moves](Touch*, Event*) { ++moves; };
        return l;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(counting(false), addNode(scene, 3));
    dispatcher()->addEventListenerWithSceneGraphPriority(counting(true), addNode(scene, 1));
    dispatcher()->addEventListenerWithFixedPriority(counting(false), -2);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesMoved = [&moves](const std::vector<Touch*>& touches, Event*) {
        moves += static_cast<int>(touches.size());
    };
    // This node is drawn above the swallowing one, yet the expected total gives it no left-finger
    // moves. One-by-one listeners are served first, and what they swallow is gone before the
    // all-at-once listeners get their turn.
    dispatcher()->addEventListenerWithSceneGraphPriority(all, addNode(scene, 2));
    h.touchDown(0, {50.f, 10.f});
    h.touchDown(1, {250.f, 10.f});
    h.step();
    // One move before the count starts lets buffers that grow on first use reach their size. It is
    // also the single left move, worth 3 calls, in the total below.
    h.touchMove(0, {51.f, 10.f});
    test::AllocationScope scope;
    for (int i = 0; i < 100; ++i) {
        h.touchMove(0, {50.f, 10.f + static_cast<float>(i)});
        h.touchMove(1, {250.f, 10.f + static_cast<float>(i)});
        h.step();
    }
    // Stopped before the checks, so nothing they allocate is counted.
    scope.stop();
    EXPECT_EQ(scope.allocations(), 0u);
    // The left finger: the fixed listener, the non-swallowing node and the swallowing one; the
    // right finger: the all-at-once listener.
    EXPECT_EQ(moves, 1 * 3 + 100 * 4);
}

}  // namespace
}  // namespace eng
