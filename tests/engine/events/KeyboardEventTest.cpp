// Key events (the phone's back and menu keys) reach keyboard listeners through the dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Scene.h"
#include "harness/EngineHarness.h"

namespace eng {
namespace {

using KeyCode = EventKeyboard::KeyCode;

// Runs one scene and collects key callbacks as text, so a single comparison covers which listener
// was called, for which phase and in what order.
class KeyboardEventTest : public ::testing::Test {
protected:
    void SetUp() override { h.director()->runWithScene(scene); }
    EventDispatcher* dispatcher() const { return h.director()->getEventDispatcher(); }
    // Builds the event on the stack and hands it straight to the dispatcher. The flag picks the
    // callback: true leads to onKeyPressed, false to onKeyReleased.
    void send(KeyCode code, bool pressed) {
        EventKeyboard event(code, pressed);
        dispatcher()->dispatchEvent(&event);
    }
    // A listener on `node` that records "<name> down <code>" and "<name> up <code>".
    EventListenerKeyboard* recorder(const std::string& name) {
        // Creates the listener without registering it; the caller chooses between a node and a
        // fixed priority.
        auto* l = EventListenerKeyboard::create();
        // The name is captured by value because the parameter is a reference that may be gone by
        // the time a key arrives.
        l->onKeyPressed = [this, name](KeyCode code, Event*) {
            calls.push_back(name + " down " + std::to_string(static_cast<int>(code)));
        };
        l->onKeyReleased = [this, name](KeyCode code, Event*) {
            calls.push_back(name + " up " + std::to_string(static_cast<int>(code)));
        };
        return l;
    }
    // Builds the expected text with the same cast as the recorder, so the tests need not spell out
    // the number behind KEY_BACK.
    static std::string back(const std::string& what) {
        return what + " " + std::to_string(static_cast<int>(KeyCode::KEY_BACK));
    }

    // Members are initialised in the order declared, so the harness is set up before the scene is
    // created.
    test::EngineHarness h;
    Scene* scene = Scene::create();
    std::vector<std::string> calls;
};

TEST_F(KeyboardEventTest, PressAndReleaseGoToTheirOwnCallbacksTopNodeFirst) {
    Node* below = Node::create();
    Node* above = Node::create();
    scene->addChild(below, 1);
    scene->addChild(above, 2);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder("below"), below);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder("above"), above);
    send(KeyCode::KEY_BACK, true);
    send(KeyCode::KEY_BACK, false);
    // A key is not used up by the first listener: both nodes hear the press before either hears
    // the release.
    EXPECT_EQ(calls, (std::vector<std::string>{back("above down"), back("below down"), back("above up"),
                                               back("below up")}));
}

TEST_F(KeyboardEventTest, NodeListenerHearsKeysOnlyWhileOnStageAndNotPaused) {
    Node* node = Node::create();
    // Keeps the node alive while no parent holds it, at the start and after the removal.
    RefPtr<Node> keep(node);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder("n"), node);
    send(KeyCode::KEY_BACK, true);  // not on stage yet
    scene->addChild(node);
    send(KeyCode::KEY_BACK, true);
    node->pause();
    send(KeyCode::KEY_BACK, true);
    // Resumed before it is removed, so that the last silence is due to leaving the stage and not
    // to the pause.
    node->resume();
    node->removeFromParentAndCleanup(false);
    send(KeyCode::KEY_BACK, true);
    EXPECT_EQ(calls, (std::vector<std::string>{back("n down")}));
}

TEST_F(KeyboardEventTest, StoppedKeyEventReachesNoLowerListener) {
    Node* below = Node::create();
    Node* above = Node::create();
    scene->addChild(below, 1);
    scene->addChild(above, 2);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder("below"), below);
    auto* stopper = EventListenerKeyboard::create();
    // Keyboard callbacks return nothing, so stopping the event is how a listener keeps a key from
    // those below it.
    stopper->onKeyPressed = [this](KeyCode, Event* e) {
        calls.push_back("stopper");
        e->stopPropagation();
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(stopper, above);
    send(KeyCode::KEY_MENU, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"stopper"}));
}

TEST_F(KeyboardEventTest, KeyEventsReachNoTouchOrCustomListener) {
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [this](Touch*, Event*) {
        calls.push_back("touch");
        return true;
    };
    // The touch listener and the recorder share priority 1, so it is the kind of listener, not its
    // rank, that decides who hears the key.
    dispatcher()->addEventListenerWithFixedPriority(touch, 1);
    dispatcher()->addCustomEventListener("", [this](EventCustom*) { calls.push_back("custom"); });
    dispatcher()->addEventListenerWithFixedPriority(recorder("fixed"), 1);
    send(KeyCode::KEY_BACK, false);
    EXPECT_EQ(calls, (std::vector<std::string>{back("fixed up")}));
}

}  // namespace
}  // namespace eng
