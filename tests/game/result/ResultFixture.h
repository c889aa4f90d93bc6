/*
 * Boots the engine at a chosen frame size and caches the sprite sheets, then installs lambdas as
 * ClearLayer's host so that a test can read back what the screen asked for. A test derives from
 * ResultTest, gets a layer on stage through runEndless or runStory, and compares host.calls as a
 * whole list, which also catches unexpected calls. Entering the stage already records a call, so
 * tests about a later action clear the list first. Shares go to a list of their own, so their
 * order relative to the other calls is not kept.
 */
#pragma once
// A booted engine running a result scene, with the screen's host calls recorded as the host would
// receive them, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Screens/ClearLayer.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/resources/SpriteFrameCache.h"
#include "game/startup/GameBoot.h"

namespace result_test {

// 640 x 1136 is a tall frame: neither wide portrait nor the 2:3 frame.
inline constexpr eng::Size kTallFrame{640.f, 1136.f};

class HostRecorder {
public:
    // The lambdas capture this, so the recorder must stay at one address while it is installed.
    // ResultTest resets the host in its destructor body, which runs before the recorder member is
    // destroyed.
    void install() {
        ClearLayer::Host h;
        h.sceneEnter = [this](int code) { calls.push_back("sceneEnter " + std::to_string(code)); };
        h.showLeaderBoard = [this](int board) { calls.push_back("leaderBoard " + std::to_string(board)); };
        h.reportEvent = [this](const char* name) { calls.push_back(std::string("event ") + name); };
        h.reportGameCount = [this](int count) { calls.push_back("gameCount " + std::to_string(count)); };
        h.showInterstitial = [this](int count) { calls.push_back("interstitial " + std::to_string(count)); };
        h.showReview = [this] { calls.push_back("review"); };
        // The flag is read at the time of the call, so a test can change it after install().
        h.permissionHeld = [this] {
            calls.push_back("permissionCheck");
            return permissionHeld;
        };
        // Returning true does not grant anything: the player's answer has to be sent separately by
        // the test.
        h.requestPermission = [this] {
            calls.push_back("permissionRequest");
            return true;
        };
        h.shareText = [this](const char* text) { shares.push_back({text, ""}); };
        h.shareTextWithImage = [this](const char* text, const char* path) { shares.push_back({text, path}); };
        ClearLayer::setHostForTests(std::move(h));
    }

    struct Share {
        std::string text;
        std::string imagePath;  // empty: the text alone
    };
    std::vector<std::string> calls;
    std::vector<Share> shares;
    bool permissionHeld = true;
};

class ResultTest : public ::testing::Test {
protected:
    explicit ResultTest(eng::Size frame = kTallFrame) : boot(frame) {
        // The sheets the start-up keeps cached for the whole run (the logos live there).
        for (const char* sheet : {"main_select_2.plist", "main_select_3.plist", "main_select.plist",
                                  "help_gameimage.plist", "main_gameimage1.plist", "main_gameimage2.plist",
                                  "main_gameimage3.plist", "animation_gameimage.plist"})
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        host.install();
    }
    ~ResultTest() override { ClearLayer::resetHostForTests(); }

    // EXPECT_NE does not leave the function, hence the separate return before the scene is used.
    // The single step lets entry work finish before the layer is handed back.
    ClearLayer* run(eng::Scene* scene) {
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        eng::Director::getInstance()->runWithScene(scene);
        boot.step();
        return scene->getChildByTag<ClearLayer*>(ClearLayer::kSceneChildTag);
    }
    ClearLayer* runEndless(long long score) { return run(ClearLayer::sceneWithResult(GameModeEndless, score)); }
    ClearLayer* runStory() { return run(ClearLayer::sceneWithResult(GameModeStory, true)); }

    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2.f, size.height / 2.f));
    }

    // Declared first, so the engine is booted before the audio pointer is fetched and is torn down
    // after the other members.
    game_test::GameBoot boot;
    HostRecorder host;
    eng::SimpleAudioEngine* audio = eng::SimpleAudioEngine::getInstance();
};

}  // namespace result_test
