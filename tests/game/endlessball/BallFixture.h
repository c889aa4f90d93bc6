#pragma once
// A running scene with the ball sheet loaded, stepped at 10 ms so that the flights' times are whole
// frames, with scripted random draws (each draw v gives low + v of a uniform range, so for a coin
// 0 picks the first value and 1 the second). A flight started between frames lands on frame
// `seconds / kDt` counted from its start.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "Sprites/BallDelegateEndless.h"
#include "Sprites/BallSpriteEndless.h"
#include "Utils/VisibleRect.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrameCache.h"
#include "harness/EngineHarness.h"

namespace endlessball {

constexpr float kDt = 0.01f;
constexpr float kEps = 0.01f;
// The layer's geometry on a 320 x 480 view: the opponent above the table, the player near it.
const eng::Vec2 kOpponent{160.f, 425.f};
const eng::Vec2 kPlayer{160.f, 187.f};
constexpr float kHitLine = 147.f;

inline bool samePoint(const eng::Vec2& a, const eng::Vec2& b) { return a.fuzzyEquals(b, kEps); }

class RecordingDelegate : public BallDelegateEndless {
public:
    void ballAfterServe(int ballId) override { served.push_back({ballId, *frame}); }
    struct Report {
        int id;
        int frame;
    };
    std::vector<Report> served;
    const int* frame = nullptr;
};

class BallFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("main_gameimage1.plist");
        eng::sys::setArc4Random([this] {
            if (draws.empty()) return 0u;
            const std::uint32_t v = draws.front();
            draws.pop_front();
            return v;
        });
        scene = eng::Scene::create();
        harness.director()->runWithScene(scene);
        harness.step();
        delegate.frame = &frame;
    }
    void TearDown() override { eng::sys::resetRandom(); }

    // A ball made as the layer makes it, added with its shadow to the scene.
    BallSpriteEndless* makeBall(int id = 0, bool withDelegate = true) {
        BallSpriteEndless* ball = BallSpriteEndless::create(kOpponent, kHitLine, kPlayer);
        if (!ball) return nullptr;
        if (withDelegate) ball->setDelegate(&delegate);
        ball->setID(id);
        scene->addChild(ball, 17);
        scene->addChild(ball->getShadow(), 16);
        return ball;
    }

    // Shown at the opponent's racket, as the layer places a ball before a flight.
    void placeForFlight(BallSpriteEndless* ball, int presetIndex = -1) {
        ball->setVisible(true);
        ball->setIsHit(false);
        ball->setCurrentPositionIndex(presetIndex);
        ball->setPosition(kOpponent - eng::Vec2(0.f, 10.f));
    }

    // Where the exit leg from point `index` ends for a ball of box height `height`.
    static eng::Vec2 exitEnd(const eng::Vec2& landing, int sideIndex, float height) {
        const float side = static_cast<float>((sideIndex > 2) - (sideIndex < 2));
        return {landing.x + 100.f * side, VisibleRect::bottom().y - height};
    }

    void stepFrame() {
        ++frame;  // reports made during the step carry its number
        harness.step(1, kDt);
        const std::size_t now = boundCount();
        for (std::size_t i = bounds; i < now; ++i) boundFrames.push_back(frame);
        bounds = now;
    }
    void stepFrames(int n) {
        for (int i = 0; i < n; ++i) stepFrame();
    }
    // Marks the start of a flight: frames count from here.
    void startClock() {
        frame = 0;
        bounds = boundCount();
        boundFrames.clear();
    }

    static std::size_t boundCount() {
        std::size_t n = 0;
        for (const auto& call : eng::SimpleAudioEngine::getInstance()->getCalls("playEffect"))
            if (call.path.find("SE_Bound.mp3") != std::string::npos) ++n;
        return n;
    }

    eng::test::EngineHarness harness;
    eng::Scene* scene = nullptr;
    RecordingDelegate delegate;
    std::deque<std::uint32_t> draws;
    int frame = 0;
    std::size_t bounds = 0;
    std::vector<int> boundFrames;
};

// Readable names for parameterized cases whose parameter has a `name`.
template <class Param>
concept NamedCase = requires(const Param& p) { p.name; };

template <NamedCase Param>
void PrintTo(const Param& param, std::ostream* os) {
    *os << param.name;
}

struct CaseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return info.param.name;
    }
};

}  // namespace endlessball
