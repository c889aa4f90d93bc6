#pragma once
// A running scene with a layer that owns a story ball, its shadow and a pool of fake balls, and a
// delegate that writes down every report with the frame it came on (frames counted from a mark).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Sprites/BallDelegate.h"
#include "Sprites/BallSprite.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrameCache.h"
#include "harness/EngineHarness.h"

namespace ball_test {

struct Report {
    std::string kind;  // "serve", "fly", "moveLine"
    int frame = 0;
    int id = 0;
    eng::Vec2 point;
    float duration = 0.f, startY = 0.f, endY = 0.f;
};

class RecordingDelegate : public BallDelegate {
public:
    explicit RecordingDelegate(const std::function<int()>& frameNow) : frame(frameNow) {}
    void ballAfterServe(int ballId) override {
        reports.push_back({"serve", frame(), ballId, {}, 0.f, 0.f, 0.f});
        if (onServe) onServe();
    }
    void ballAfterFly(const eng::Vec2& p) override {
        reports.push_back({"fly", frame(), 0, p, 0.f, 0.f, 0.f});
        if (onFly) onFly();
    }
    void moveLineAfterFly(float d, float startY, float endY) override {
        reports.push_back({"moveLine", frame(), 0, {}, d, startY, endY});
    }
    [[nodiscard]] std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& r : reports) out.push_back(r.kind);
        return out;
    }
    [[nodiscard]] const Report* first(const std::string& kind) const {
        for (const auto& r : reports)
            if (r.kind == kind) return &r;
        return nullptr;
    }

    std::function<int()> frame;
    std::vector<Report> reports;
    std::function<void()> onServe;
    std::function<void()> onFly;
};

inline constexpr float kHitLineY = 147.f;
inline const eng::Vec2 kOpponent{160.f, 425.f};
inline const eng::Vec2 kPlayer{160.f, 148.f};
inline const eng::Vec2 kLaunch{160.f, 400.f};
inline constexpr int kFakePool = 6;

class BallFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("main_gameimage1.plist");
        scene = eng::Scene::create();
        layer = eng::Layer::create();
        scene->addChild(layer);
        harness.director()->runWithScene(scene);
        ball = makeBall();
        ball->setID(7);
        ball->setDelegate(&recorder);
        for (int i = 0; i < kFakePool; ++i) fakes.pushBack(makeBall());
        step();
        mark();
    }
    void TearDown() override { eng::sys::resetRandom(); }

    BallSprite* makeBall() {
        BallSprite* b = BallSprite::create(kOpponent, kHitLineY, kPlayer);
        layer->addChild(b, 9);
        layer->addChild(b->getShadow(), 8);
        return b;
    }

    // Where a flight starts: the layer shows the ball at the launch point first.
    void launch(BallSprite* b, float speed) {
        b->setVisible(true);
        b->setIsHit(false);
        b->setSpeedFactor(speed);
        b->setPosition(kLaunch);
    }

    void mark() {
        startFrame = harness.director()->getTotalFrames();
        startTime = harness.director()->getTotalTime();
        eng::SimpleAudioEngine::getInstance()->clearCalls();
    }
    [[nodiscard]] int framesSinceMark() const {
        return static_cast<int>(harness.director()->getTotalFrames() - startFrame);
    }
    // The frame a call belongs to: 0 before the first step after the mark, n during the n-th.
    [[nodiscard]] int frameNow() const { return framesSinceMark() + (inStep ? 1 : 0); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            inStep = true;
            harness.step();
            inStep = false;
        }
    }
    // Runs until `seconds` after the mark.
    void runTo(float seconds) {
        const int target = frames(seconds);
        while (framesSinceMark() < target) step();
    }
    static int frames(float seconds) { return static_cast<int>(std::lround(seconds * 60.f)); }

    // The steps after the mark in which the bounce sound was played (a step's calls carry the
    // time at its start).
    [[nodiscard]] std::vector<int> bounceFrames() const {
        std::vector<int> out;
        for (const auto& call : eng::SimpleAudioEngine::getInstance()->getCalls("playEffect"))
            if (call.path == "SE_Bound.mp3") out.push_back(static_cast<int>(std::lround((call.time - startTime) * 60.0)) + 1);
        return out;
    }

    static void expectAt(const eng::Node* node, const eng::Vec2& p, const char* what) {
        EXPECT_NEAR(node->getPositionX(), p.x, 0.05f) << what;
        EXPECT_NEAR(node->getPositionY(), p.y, 0.05f) << what;
    }

    eng::test::EngineHarness harness;
    eng::Scene* scene = nullptr;
    eng::Layer* layer = nullptr;
    BallSprite* ball = nullptr;
    BallSprite::FakeBalls fakes;
    RecordingDelegate recorder{[this] { return frameNow(); }};
    std::uint64_t startFrame = 0;
    double startTime = 0.0;
    bool inStep = false;
};

// Every draw of both generators gives `value`.
inline void scriptDraws(long value) {
    eng::sys::setArc4Random([value] { return static_cast<std::uint32_t>(value); });
    eng::sys::setLrand48([value] { return value; });
}

// The y an exit leg ends on for a ball measured at rest scale: the bottom edge minus its box.
inline float restExitY(const BallSprite* b) { return 0.f - b->getContentSize().height * BallSprite::kRestScale; }

}  // namespace ball_test
