#pragma once
// A running scene with the actors' sheets loaded, a frame counter, and helpers that tell which
// frame a sprite shows and which effects were played when.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Sprites/EnemyDelegate.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrameCache.h"
#include "harness/EngineHarness.h"

namespace actors_test {

inline const std::vector<std::string>& actorSheets() {
    static const std::vector<std::string> sheets{
        "main_gameimage1.plist", "main_gameimage2.plist", "main_gameimage3.plist", "main_back.plist",
        "main_back_2.plist",     "main_back_3.plist",     "main_back_4.plist",     "main_back_4a.plist",
        "main_back_5.plist",     "enemy/enemy_1.plist",   "enemy/enemy_36.plist"};
    return sheets;
}

class ActorsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (loadSheets())
            for (const std::string& sheet : actorSheets())
                eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        scene = eng::Scene::create();
        harness.director()->runWithScene(scene);
        harness.step();
        ASSERT_TRUE(scene->isRunning());
        eng::SimpleAudioEngine::getInstance()->clearCalls();
    }
    void TearDown() override { eng::sys::resetRandom(); }

    virtual bool loadSheets() const { return true; }

    // Runs n frames of 1/60 s, counting them.
    void run(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ++frame;  // numbered from 1, so a report made during a step carries that step's number
            harness.step();
        }
    }

    static bool shows(const eng::Sprite* sprite, const std::string& frameName) {
        eng::SpriteFrame* wanted = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        return wanted && sprite->isFrameDisplayed(wanted);
    }

    // Engine times at which the effect was played, in order.
    static std::vector<double> playTimes(const std::string& file) {
        std::vector<double> times;
        for (const eng::AudioCall& call : eng::SimpleAudioEngine::getInstance()->getCalls("playEffect"))
            if (call.path == file) times.push_back(call.time);
        return times;
    }

    double now() const { return harness.director()->getTotalTime(); }

    // The frame (numbered as run() numbers them) during which a call stamped `time` was made: the
    // engine stamps calls with the time at the start of their frame.
    int frameAt(double time) const {
        return frame + 1 - static_cast<int>(std::lround((now() - time) * 60.0));
    }

    eng::test::EngineHarness harness;
    eng::Scene* scene = nullptr;
    int frame = 0;
};

// Writes down the frame of every report and what the opponent was doing at that moment.
struct RecordingEnemyDelegate : EnemyDelegate {
    struct Report {
        int frame;
        std::size_t runningActions;
    };
    void enemyAfterHit() override { reports.push_back({*frame, actor ? actor->getNumberOfRunningActions() : 0u}); }

    const int* frame = nullptr;
    const eng::Node* actor = nullptr;
    std::vector<Report> reports;
};

}  // namespace actors_test
