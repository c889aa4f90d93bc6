#pragma once
// A running scene with one node on stage, frames stepped through the director's main loop and a
// frame counter, so that tests can say on which frame something happened.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "harness/EngineHarness.h"

namespace actions_test {

inline constexpr float kDt = 1.f / 60.f;

// A node that reports its destruction.
class Probe : public eng::Node {
public:
    static Probe* create(bool* destroyed) {
        auto* p = new Probe();
        p->_destroyed = destroyed;
        p->init();
        p->autorelease();
        return p;
    }
    ~Probe() override {
        if (_destroyed) *_destroyed = true;
    }

private:
    bool* _destroyed = nullptr;
};

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogToStderr(false);
        harness = std::make_unique<eng::test::EngineHarness>();
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        harness->step(1);
        ASSERT_TRUE(scene->isRunning());
        node = addNode();
    }
    void TearDown() override { harness.reset(); }

    eng::Node* addNode() {
        eng::Node* n = eng::Node::create();
        scene->addChild(n);
        return n;
    }
    // Runs frames of dt; `frame` numbers them from 1 for the test.
    void step(int frames = 1, float dt = kDt) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            harness->step(1, dt);
        }
    }
    std::function<void()> record(std::vector<int>& into) {
        return [this, &into] { into.push_back(frame); };
    }
    eng::CallFunc* mark(std::vector<int>& into) { return eng::CallFunc::create(record(into)); }
    eng::LogCapture& logs() { return harness->logs(); }
    eng::ActionManager* manager() const { return eng::Director::getInstance()->getActionManager(); }

    std::unique_ptr<eng::test::EngineHarness> harness;
    eng::Scene* scene = nullptr;
    eng::Node* node = nullptr;
    int frame = 0;
};

}  // namespace actions_test
