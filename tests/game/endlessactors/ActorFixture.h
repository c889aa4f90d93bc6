#pragma once
// A running scene with the actors' sheets loaded, stepped at 5 ms so that every swing timing is a
// whole number of frames. A step started from outside the frame loop fires on frame
// `start + delay / dt`; one started inside a step is first stepped on the next frame, so a loop
// started there shows its first picture one frame later than the call that started it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "harness/EngineHarness.h"

namespace endlessactors {

constexpr float kDt = 0.005f;

inline int frameAt(double seconds) { return static_cast<int>(std::lround(seconds / kDt)); }

inline std::string shown(const eng::Sprite* sprite) {
    const eng::SpriteFrame* frame = sprite ? sprite->getSpriteFrame() : nullptr;
    return frame ? frame->getName() : std::string();
}

// Something that happened on a frame: a step, a report, a picture.
struct Event {
    int frame;
    std::string what;
    bool operator==(const Event&) const = default;
};

inline void PrintTo(const Event& e, std::ostream* os) { *os << e.what << "@" << e.frame; }

class ActorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto* cache = eng::SpriteFrameCache::getInstance();
        cache->addSpriteFramesWithFile("main_gameimage1.plist");
        cache->addSpriteFramesWithFile("enemy/enemy_1.plist");
        scene = eng::Scene::create();
        harness.director()->runWithScene(scene);
        harness.step();
    }

    void stepFrame() {
        ++frame;
        harness.step(1, kDt);
        for (auto& observe : observers) observe();
    }
    void runUntil(double seconds) {
        const int last = frameAt(seconds);
        while (frame < last) stepFrame();
    }
    void record(std::string what) { events.push_back({frame, std::move(what)}); }

    // From now on records each change of the sprite's picture, with the frame it first shows.
    void watchPicture(const eng::Sprite* sprite) {
        observers.push_back([this, sprite, last = shown(sprite)]() mutable {
            const std::string now = shown(sprite);
            if (now != last) pictures.push_back({frame, now});
            last = now;
        });
    }

    eng::test::EngineHarness harness;
    eng::Scene* scene = nullptr;
    int frame = 0;
    std::vector<std::function<void()>> observers;
    std::vector<Event> events;
    std::vector<Event> pictures;
};

// Readable names for parameterized cases whose parameter has a `name`.
struct CaseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return info.param.name;
    }
};

}  // namespace endlessactors
