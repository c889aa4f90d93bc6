// A story match against the real JVM running the host stand-in: the scene codes the host hears on
// entry, pause, back to the match, back to the title and in the chance game, and what the end of
// the match reports, counts and keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Match/Story/GameLayer03.h"
#include "Match/GameScene.h"
#include "Match/PauseLayer.h"
#include "Utils/DataHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/nodes/Menu.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/storage/UserDefault.h"
#include "game/bridge/BridgeFixture.h"

namespace {

// SetUp builds a story match and makes it the running scene; the tests then drive it through taps
// or direct calls and compare the host's log, flattened to one string per call. The log grows from
// SetUp onwards, so expected lists begin with the match's own entry, except where configureHost
// starts a fresh one. The video cases build on the same fixture and vary only what the host
// answers.
class MatchHostCallsTest : public game_test::BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        auto* cache = eng::SpriteFrameCache::getInstance();
        // The scene is created directly rather than through boot.launch(), so the sheets, the
        // tutorial setting and the stage are put in place before it.
        for (const char* sheet : {"main_gameimage1.plist", "main_gameimage2.plist", "main_gameimage3.plist",
                                  "main_select.plist", "main_back.plist", "enemy/enemy_1.plist"})
            cache->addSpriteFramesWithFile(sheet);
        PrivateUserDefault::setShowTutorial(false);
        PrivateUserDefault::setCurrentStage(1);
        scene = GameScene::createWithGameMode(GameModeStory);
        ASSERT_NE(scene, nullptr);
        boot.harness().director()->runWithScene(scene);
        boot.step(2);
    }

    // "method args" of every call the host has received, in order.
    [[nodiscard]] std::vector<std::string> received() const {
        // The arguments are dumped as compact JSON, so a call without arguments ends in "[]", as
        // in "showVideoAdStir []".
        std::vector<std::string> out;
        for (const auto& call : hostCalls()) out.push_back(call["method"].get<std::string>() + " " + call["args"].dump());
        return out;
    }
    // Taps the middle of the node's content, converted to world coordinates so that the position
    // of its parents is accounted for, then runs one frame. A null node records a fatal failure
    // but returns only from this helper; the calling test carries on.
    void press(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Size size = node->getContentSize();
        boot.harness().tap(node->convertToWorldSpace({size.width / 2.f, size.height / 2.f}));
        boot.step();
    }
    void pressPause() { press(scene->getPauseMenu()->getChildren().front()); }
    // The overlay is looked up on every call, so pressPause has to come first.
    void pressOverlay(int tag) {
        auto* overlay = scene->getChildByTag<PauseLayer*>(GameScene::kTagPause);
        ASSERT_NE(overlay, nullptr);
        press(overlay->getMenu()->getChildByTag(tag));
    }

    GameScene* scene = nullptr;
};

TEST_F(MatchHostCallsTest, SceneCodesFollowThePauseBackToTheMatchAndToTheTitle) {
    EXPECT_EQ(received(), std::vector<std::string>{"onSceneEnter [0]"});
    // This tap starts the match, which is confirmed before pausing.
    boot.harness().tap({160.f, 200.f});
    boot.step();
    ASSERT_TRUE(scene->getIsGameStart());
    pressPause();
    pressOverlay(PauseLayer::kTagBackToGame);
    pressPause();
    pressOverlay(PauseLayer::kTagBackToTitle);
    // The two pauses give the two 4s; the first is followed by 0 for the return to the match, the
    // second by 1 for the title, after which the ranking ad is requested.
    EXPECT_EQ(received(), (std::vector<std::string>{"onSceneEnter [0]", "onSceneEnter [4]", "onSceneEnter [0]",
                                                    "onSceneEnter [4]", "onSceneEnter [1]", "showOptionalAdRank []"}));
}

TEST_F(MatchHostCallsTest, TheChanceGameEntersItsOwnSceneCode) {
    PrivateUserDefault::setDiamond(30);
    scene->showGacha();
    boot.step();
    EXPECT_EQ(received(), (std::vector<std::string>{"onSceneEnter [0]", "onSceneEnter [5]"}));
}

TEST_F(MatchHostCallsTest, TheEndCountsThePlayAsksForTheInterstitialAndKeepsThePlayTimer) {
    auto* layer = scene->getChildByTag<GameLayer03*>(GameScene::kTagMatchLayer);
    ASSERT_NE(layer, nullptr);
    // The stored count goes from 6 to 7 before the host is told, so both calls carry 7.
    PrivateUserDefault::setPlayCount(6);
    DataHelper::getInstance()->setTotalTimer(42.f);
    layer->gameEnd(true);
    EXPECT_EQ(received(), (std::vector<std::string>{"onSceneEnter [0]", "reportFlurryWithGameCount [7]",
                                                    "showOptionalAd [7]"}));
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), 7);
    // What the end stored is on disk, not only in memory.
    eng::UserDefault::getInstance()->simulateCrashLosingUnflushed();
    EXPECT_FLOAT_EQ(eng::UserDefault::getInstance()->getFloatForKey("key_total_timer"), 42.f);
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), 7);
}

// One set of host answers and its expected outcome. askedToShow and musicPaused are separate
// because the host can be asked and still fail to show, in which case the music must not stay
// paused.
struct VideoCase {
    const char* name;
    std::vector<std::string> answers;
    bool askedToShow;
    bool musicPaused;      // while the video plays
    const char* message;   // the title of the message box shown, or nullptr
};
void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

class VideoOfferTest : public MatchHostCallsTest, public ::testing::WithParamInterface<VideoCase> {};

// The panel asks the host to show a video only when the host says one is ready; the music pauses
// for a video that shows and plays on when none does.
TEST_P(VideoOfferTest, TheHostShowsOnlyAReadyVideoAndTheMusicPlaysOnWithoutOne) {
    const VideoCase& c = GetParam();
    // This also starts a fresh log, so the calls read later do not include the match's entry.
    configureHost(c.answers);
    auto* layer = scene->getChildByTag<GameLayer03*>(GameScene::kTagMatchLayer);
    ASSERT_NE(layer, nullptr);
    boot.harness().tap({160.f, 200.f});
    boot.step();
    auto* audio = eng::SimpleAudioEngine::getInstance();
    // Without music already playing, the pause checks at the end would prove nothing.
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    DataHelper::getInstance()->setTotalTimer(200.f);
    layer->gameEnd(false);
    // The panel needs this engine time before its video button can be expected to be visible.
    boot.harness().advance(0.7f);
    ASSERT_NE(layer->getVideoButton(), nullptr);
    ASSERT_TRUE(layer->getVideoButton()->isVisible());
    // Earlier boxes are dropped so that only those caused by the press are counted.
    eng::sys::clearMessageBoxes();
    press(layer->getVideoButton());

    const std::vector<std::string> calls = received();
    // An exact count of one also catches a request sent twice.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "showVideoAdStir []"), c.askedToShow ? 1 : 0);
    EXPECT_EQ(audio->isBackgroundMusicPaused(), c.musicPaused);
    // The audio engine reports paused music as not playing, so the two states must be opposites
    // here.
    EXPECT_EQ(audio->isBackgroundMusicPlaying(), !c.musicPaused);
    const auto boxes = eng::sys::messageBoxes();
    ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
    if (c.message) {
        EXPECT_EQ(boxes[0].title, c.message);
    }
}

const char* const kNoVideo = "動画を表示できませんでした。";
const char* const kOffline = "インターネットに接続できませんでした。";

// Each failing row changes a single answer of "Shown", so its outcome can be traced to that
// answer. "Offline" keeps a ready video of the right type, so its different message can only come
// from the connection answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, VideoOfferTest,
    ::testing::Values(
        VideoCase{"Shown",
                  {"getIsConnected=true", "getVardeluneVideoAdType=S", "isEnableShowVideoAdStir=true",
                   "showVideoAdStir=true"},
                  true, true, nullptr},
        VideoCase{"FailsToShow",
                  {"getIsConnected=true", "getVardeluneVideoAdType=S", "isEnableShowVideoAdStir=true",
                   "showVideoAdStir=false"},
                  true, false, kNoVideo},
        VideoCase{"NotReady",
                  {"getIsConnected=true", "getVardeluneVideoAdType=S", "isEnableShowVideoAdStir=false",
                   "showVideoAdStir=true"},
                  false, false, kNoVideo},
        VideoCase{"AnotherKindOfVideo",
                  {"getIsConnected=true", "getVardeluneVideoAdType=A", "isEnableShowVideoAdStir=true",
                   "showVideoAdStir=true"},
                  false, false, kNoVideo},
        VideoCase{"Offline",
                  {"getIsConnected=false", "getVardeluneVideoAdType=S", "isEnableShowVideoAdStir=true",
                   "showVideoAdStir=true"},
                  false, false, kOffline}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
