#pragma once
// Tells which flight a match layer started: a twin of the layer's ball, made with the same
// landing row, player position and home, is put in the layer ball's launch state and flown with
// the operation a table names; the two must then move and scale alike frame by frame. Scripted
// random draws give both the same choices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Sprites/BallSprite.h"
#include "engine/base/Value.h"
#include "engine/nodes/Node.h"
#include "engine/platform/System.h"
#include "engine/resources/FileUtils.h"
#include "harness/EngineHarness.h"

namespace game_test {

// What a flight call takes from its layer at the moment of the launch.
struct LaunchContext {
    eng::Vec2 opponentAt;
    eng::Vec2 playerAt;
    eng::Vec2 start;  // where the layer put the ball
    const BallSprite::FakeBalls* fakes = nullptr;
};

using FlightCall = std::function<void(BallSprite&, const LaunchContext&)>;

class TwinFlight {
public:
    // A twin of `model` under `parent`, with a fake pool of its own.
    TwinFlight(const BallSprite* model, eng::Node* parent) {
        const eng::Vec2 start = model->getOriginalPosition() + eng::Vec2(20.f, -15.f);
        twin = BallSprite::create(start, model->getLandingPoint(0).y, model->getPlayerPosition());
        if (!twin) return;
        parent->addChild(twin);
        for (int i = 0; i < 6; ++i)
            if (BallSprite* fake = BallSprite::create(start, model->getLandingPoint(0).y, model->getPlayerPosition())) {
                parent->addChild(fake);
                fakes.pushBack(fake);
            }
    }

    // Flies the twin from `model`'s launch state (read right after the layer's call, before any
    // frame): its position, speed factor and scale, with `preset` as its landing index.
    void fly(const BallSprite* model, int preset, const eng::Vec2& opponentAt, const eng::Vec2& playerAt,
             const FlightCall& call) {
        LaunchContext context;
        context.opponentAt = opponentAt;
        context.playerAt = playerAt;
        ASSERT_NE(twin, nullptr);
        twin->setVisible(true);
        twin->setIsHit(false);
        twin->setSpeedFactor(model->getSpeedFactor());
        twin->setScale(model->getScale());
        twin->setPosition(model->getPosition());
        twin->setCurrentPositionIndex(preset);
        context.start = model->getPosition();
        context.fakes = &fakes;
        call(*twin, context);
    }

    // Steps `frames` frames; the first frame on which the two balls part (position, scale or
    // visibility), or -1.
    int firstParting(eng::test::EngineHarness& harness, const BallSprite* model, int frames) const {
        for (int f = 1; f <= frames; ++f) {
            harness.step();
            if (std::fabs(model->getPositionX() - twin->getPositionX()) > 1e-3f ||
                std::fabs(model->getPositionY() - twin->getPositionY()) > 1e-3f ||
                std::fabs(model->getScale() - twin->getScale()) > 1e-4f || model->isVisible() != twin->isVisible())
                return f;
        }
        return -1;
    }

    BallSprite* twin = nullptr;
    BallSprite::FakeBalls fakes;
};

// Every draw of both random generators gives `value`.
inline void scriptDraws(long value) {
    eng::sys::setArc4Random([value] { return static_cast<std::uint32_t>(value); });
    eng::sys::setLrand48([value] { return value; });
}

// A stage file of one shot, `name` at `speed`, as `path` (such as "maps/stage_1.plist") under a
// resource root ahead of the shipped ones.
inline void playOneShot(eng::test::EngineHarness& harness, const std::string& path, const char* name, float speed) {
    const std::string root = harness.writableDir() + "one_shot/";
    auto* files = eng::FileUtils::getInstance();
    const std::string file = root + path;
    ASSERT_TRUE(files->createDirectory(file.substr(0, file.rfind('/') + 1)));
    const eng::ValueMap stage{{"enemy_hp", eng::Value(50)},
                              {"move_list", eng::Value(eng::ValueVector{eng::Value(name)})},
                              {"speed_list", eng::Value(eng::ValueVector{eng::Value(speed)})},
                              {"scale_list", eng::Value(eng::ValueVector{eng::Value(1.0)})}};
    ASSERT_TRUE(files->writeValueMapToFile(stage, file));
    std::vector<std::string> roots{root};
    for (const std::string& r : files->getResourceRoots()) roots.push_back(r);
    files->setResourceRoots(roots);
}

}  // namespace game_test
