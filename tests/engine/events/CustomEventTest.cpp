/*
 * Checks how custom events travel from a dispatch call to the listeners registered under the
 * event's name. Listeners are added either by name alone or bound to a node, and most append a
 * word to a shared call list whose content and order the test compares afterwards. Dispatch runs
 * the callbacks before it returns, so a test can look at the list right after it. Several tests
 * change the set of listeners, or the node tree, between dispatches or from inside a callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Scene.h"
#include "harness/EngineHarness.h"

namespace eng {
namespace {

class CustomEventTest : public ::testing::Test {
protected:
    EventDispatcher* dispatcher() const { return h.director()->getEventDispatcher(); }
    test::EngineHarness h;
    std::vector<std::string> calls;
};

TEST_F(CustomEventTest, DispatchIsSynchronousAndCarriesTheUserData) {
    bool received = false;
    dispatcher()->addCustomEventListener("Video_Completed", [&](EventCustom* e) {
        // User data is an untyped pointer, so sender and listener must agree on the type by
        // convention; here both use Value.
        auto* value = static_cast<Value*>(e->getUserData());
        // Inside the lambda a failed ASSERT leaves just the callback. The test then still fails
        // below, because received stays false.
        ASSERT_NE(value, nullptr);
        received = value->asBool();
        EXPECT_EQ(e->getEventName(), "Video_Completed");
    });
    // A local is enough as payload since the listener has finished with the pointer when the
    // dispatch returns.
    Value flag(true);
    dispatcher()->dispatchCustomEvent("Video_Completed", &flag);
    EXPECT_TRUE(received);
}

TEST_F(CustomEventTest, OnlyListenersOfTheNameHearInTheOrderAdded) {
    dispatcher()->addCustomEventListener("a", [&](EventCustom*) { calls.push_back("a1"); });
    dispatcher()->addCustomEventListener("b", [&](EventCustom*) { calls.push_back("b"); });
    dispatcher()->addCustomEventListener("a", [&](EventCustom*) { calls.push_back("a2"); });
    dispatcher()->dispatchCustomEvent("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2"}));
}

TEST_F(CustomEventTest, RemovedListenerHearsNothingEvenAfterItsHandleWouldHaveExpired) {
    EventListenerCustom* handle =
        dispatcher()->addCustomEventListener("Video_Completed", [&](EventCustom*) { calls.push_back("paid"); });
    h.step(3);  // the autorelease pool drains; the dispatcher's reference keeps the listener
    // This dispatch must still be heard, which shows that the frames above did not end the
    // listener; the one after the removal must not be.
    dispatcher()->dispatchCustomEvent("Video_Completed");
    dispatcher()->removeEventListener(handle);
    dispatcher()->dispatchCustomEvent("Video_Completed");
    EXPECT_EQ(calls, (std::vector<std::string>{"paid"}));
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

TEST_F(CustomEventTest, ListenerRemovedByAnEarlierOneInTheSameDispatchIsNotCalled) {
    // Captured by reference, so the first callback sees the pointer assigned further down, before
    // the dispatch starts.
    EventListenerCustom* second = nullptr;
    dispatcher()->addCustomEventListener("e", [&](EventCustom*) {
        calls.push_back("first");
        dispatcher()->removeEventListener(second);
        // A listener added during a dispatch does not take part in it, so neither "added" nor
        // "second" shows up in the list.
        dispatcher()->addCustomEventListener("e", [&](EventCustom*) { calls.push_back("added"); });
    });
    second = dispatcher()->addCustomEventListener("e", [&](EventCustom*) { calls.push_back("second"); });
    dispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST_F(CustomEventTest, ListenerMayRemoveItselfWhileRunning) {
    EventListenerCustom* self = nullptr;
    // The callback reads self by reference, because the handle exists only once the registration
    // has returned. The second dispatch shows that the removal lasted.
    self = dispatcher()->addCustomEventListener("e", [&](EventCustom*) {
        dispatcher()->removeEventListener(self);
        calls.push_back("ran");  // the closure is still alive here
    });
    dispatcher()->dispatchCustomEvent("e");
    dispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"ran"}));
}

TEST_F(CustomEventTest, RemovingByNameLeavesOtherNames) {
    dispatcher()->addCustomEventListener("a", [&](EventCustom*) { calls.push_back("a"); });
    dispatcher()->addCustomEventListener("b", [&](EventCustom*) { calls.push_back("b"); });
    // Removal goes by name alone and takes no handle, so the listener under "b" must still answer.
    dispatcher()->removeCustomEventListeners("a");
    dispatcher()->dispatchCustomEvent("a");
    dispatcher()->dispatchCustomEvent("b");
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

TEST_F(CustomEventTest, NodeBoundListenerHearsOnlyWhileItsNodeIsOnStage) {
    Scene* scene = Scene::create();
    h.director()->runWithScene(scene);
    Node* node = Node::create();
    // Holds the node while it has no parent, both before it joins the scene and after it is taken
    // out again.
    RefPtr<Node> keep(node);
    auto* l = EventListenerCustom::create("Permission", [&](EventCustom*) { calls.push_back("heard"); });
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    dispatcher()->dispatchCustomEvent("Permission");  // not on stage yet
    scene->addChild(node);
    dispatcher()->dispatchCustomEvent("Permission");
    // Passing false detaches the node without the cleanup step, so the silence that follows comes
    // from being off stage.
    node->removeFromParentAndCleanup(false);
    dispatcher()->dispatchCustomEvent("Permission");
    EXPECT_EQ(calls, (std::vector<std::string>{"heard"}));
}

// Both nodes join the scene in the frame of the dispatch, before any frame has ranked them.
TEST_F(CustomEventTest, NodeBoundListenersHearTopNodeFirstEvenWhenAddedThisFrame) {
    Scene* scene = Scene::create();
    h.director()->runWithScene(scene);
    Node* below = Node::create();
    Node* above = Node::create();
    scene->addChild(above, 2);
    scene->addChild(below, 1);
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("e", [&](EventCustom*) { calls.push_back("below"); }), below);
    // Registered second but expected first: the order comes from the nodes' z values, 2 before 1,
    // and not from the order of registration.
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("e", [&](EventCustom*) { calls.push_back("above"); }), above);
    dispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"above", "below"}));
}

TEST_F(CustomEventTest, RemovingListenersOfANodeSparesItsChildrenUnlessRecursive) {
    Scene* scene = Scene::create();
    h.director()->runWithScene(scene);
    Node* parent = Node::create();
    Node* kid = Node::create();
    scene->addChild(parent);
    parent->addChild(kid);
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("e", [&](EventCustom*) { calls.push_back("parent"); }), parent);
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("e", [&](EventCustom*) { calls.push_back("kid"); }), kid);
    // Without the recursive flag just the parent's own listener goes, so the first dispatch
    // reaches the kid. The recursive call then removes that one too and the second dispatch adds
    // nothing.
    dispatcher()->removeEventListenersForTarget(parent);
    dispatcher()->dispatchCustomEvent("e");
    dispatcher()->removeEventListenersForTarget(parent, true);
    dispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"kid"}));
}

}  // namespace
}  // namespace eng
