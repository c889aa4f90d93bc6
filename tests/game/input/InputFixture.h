#pragma once
// A match scene holding a recording match layer (tag 1) that owns an input layer (tag 20), the way
// a match is built, with touches sent through the engine's view and dispatcher.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Input/InputLayer.h"
#include "Match/GameScene.h"
#include "Input/TouchDelegate.h"
#include "engine/director/Director.h"
#include "engine/nodes/Layer.h"
#include "harness/EngineHarness.h"

namespace input_test {

// The match scene with its started and over flags settable, as the match would set them.
class TestScene : public GameScene {
public:
    static TestScene* create() { return eng::createAutoreleased<TestScene>(); }
    void setStarted(bool started) { isGameStart = started; }
    void setOver(bool over) { isGameOver = over; }
    void gameStart() override {
        ++starts;
        GameScene::gameStart();
    }
    int starts = 0;
};

inline std::string point(const eng::Vec2& p) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

// Writes down every delegate call, in order.
class RecordingLayer : public eng::Layer, public TouchDelegate {
public:
    static RecordingLayer* create() { return eng::createAutoreleased<RecordingLayer>(); }
    void setTouchStatus(InputLayer::TouchStatus s) override { calls.push_back("status " + std::to_string(s)); }
    void changeTouchStatus(InputLayer::TouchStatus s) override { calls.push_back("change " + std::to_string(s)); }
    void changeTouchMoved(const eng::Vec2& d) override { calls.push_back("delta " + point(d)); }
    void touchBegan(const eng::Vec2& p) override { calls.push_back("began " + point(p)); }
    void touchMoved(const eng::Vec2& p) override { calls.push_back("moved " + point(p)); }
    void touchEnded(const eng::Vec2& p) override { calls.push_back("ended " + point(p)); }
    void touchesBegan(const std::vector<eng::Touch*>& t, eng::Event*) override {
        calls.push_back("touchesBegan " + std::to_string(t.size()));
    }
    void touchesMoved(const std::vector<eng::Touch*>& t, eng::Event*) override {
        calls.push_back("touchesMoved " + std::to_string(t.size()));
    }
    void touchesEnded(const std::vector<eng::Touch*>& t, eng::Event*) override {
        calls.push_back("touchesEnded " + std::to_string(t.size()));
    }
    void touchesCancelled(const std::vector<eng::Touch*>& t, eng::Event*) override {
        calls.push_back("touchesCancelled " + std::to_string(t.size()));
    }
    // Only the calls that start with the prefix.
    [[nodiscard]] std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scene = TestScene::create();
        match = RecordingLayer::create();
        input = InputLayer::create();
        match->addChild(input, 20, 20);
        input->setTouchEnabled(true);
        input->setTouchDelegate(match);
        scene->addChild(match, 1, 1);
        harness.director()->runWithScene(scene);
        harness.step();
    }

    // As after the tap-to-start: the layer has asked and the scene has started.
    void startMatch() {
        harness.tap({160.f, 240.f}, 9);
        ASSERT_TRUE(scene->getIsGameStart());
        match->calls.clear();
    }

    eng::test::EngineHarness harness;
    TestScene* scene = nullptr;
    RecordingLayer* match = nullptr;
    InputLayer* input = nullptr;
};

}  // namespace input_test
