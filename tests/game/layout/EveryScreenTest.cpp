// Every screen a player reaches, on every phone and tablet shape the game supports, played from
// launch the way a player plays it: each screen on the way must keep its buttons on screen and
// apart, its words clear of buttons and pictures, its pictures wholly on screen (or parked wholly
// off it) and its backdrop free of gaps. Set BM_SCREENSHOT_DIR to keep a picture of each screen,
// named by screen and frame size (tools/contact_sheet.sh does).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "Match/GameScene.h"
#include "Match/Story/GameLayer02.h"
#include "Match/Story/GameLayer03.h"
#include "Screens/LoadingScene.h"
#include "Screens/SelectLayer.h"
#include "Screens/TitleLayer.h"
#include "Utils/DataHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"
#include "engine/render/Renderer.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/TextureCache.h"
#include "game/layout/ScreenRules.h"
#include "game/startup/GameBoot.h"
#include "harness/RenderHarness.h"

namespace {

// A step of a journey that the rest of it needs: a failure ends the journey there.
#define STEP(statement) ASSERT_NO_FATAL_FAILURE(statement)

struct Shape {
    const char* name;
    eng::Size frame;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

// 2:3, 16:9 (two sizes), 3:4, 19.5:9 and 21:9.
const Shape kShapes[] = {{"640x960", {640.f, 960.f}},   {"640x1136", {640.f, 1136.f}},
                         {"720x1280", {720.f, 1280.f}}, {"768x1024", {768.f, 1024.f}},
                         {"720x1560", {720.f, 1560.f}}, {"1080x2520", {1080.f, 2520.f}}};

// A colour no picture of the game uses, so a pixel of it is a gap in the backdrop.
const eng::Color4B kClear{255, 0, 255, 255};

class EveryScreen : public ::testing::TestWithParam<Shape> {
protected:
    EveryScreen() : boot(GetParam().frame) {}

    void SetUp() override {
        eng::sys::srand48(11);
        ASSERT_TRUE(boot.launch());
    }

    // The rules on the running screen, and one frame drawn over the clear colour.
    enum class Backdrop { FULL, NONE };
    void check(const std::string& screen, Backdrop backdrop = Backdrop::FULL) {
        SCOPED_TRACE(screen);
        ASSERT_FALSE(dynamic_cast<eng::TransitionScene*>(director()->getRunningScene())) << "still fading";
        {
            eng::test::OffscreenDrawing drawing(GetParam().frame);
            ASSERT_TRUE(drawing.ready()) << drawing.error();
            if (backdrop == Backdrop::FULL) director()->getRenderer()->setClearColor(eng::Color4F(kClear));
            boot.step();
            director()->getRenderer()->setClearColor(eng::Color4F::BLACK);  // the game's own
            const eng::test::Picture picture = drawing.lastFrame();
            if (const char* dir = std::getenv("BM_SCREENSHOT_DIR"); dir && *dir)
                eng::test::writePicture(std::string(dir) + "/" + screen + "-" + GetParam().name + ".png", picture);
            if (backdrop == Backdrop::FULL) {
                EXPECT_EQ(layout_test::clearShare(picture.rgba, kClear), 0.0) << "the backdrop leaves a gap";
            }
        }
        const eng::Rect view(director()->getVisibleOrigin(), director()->getVisibleSize());
        std::string lines;
        for (const std::string& line : layout_test::brokenRules(layout_test::look(), view)) lines += "\n  " + line;
        EXPECT_TRUE(lines.empty()) << lines;
    }

    static eng::Director* director() { return eng::Director::getInstance(); }
    void wait(float seconds) { boot.harness().advance(seconds); }
    // Steps until the running scene is no longer a fade, then a little more.
    void settle() {
        for (int i = 0; i < 600 && dynamic_cast<eng::TransitionScene*>(director()->getRunningScene()); ++i) boot.step();
        boot.step(2);
    }

    // The usable button showing `frame` on the running screen.
    static eng::MenuItem* button(const std::string& frame) {
        std::function<eng::MenuItem*(eng::Node*)> find = [&](eng::Node* node) -> eng::MenuItem* {
            if (auto* item = dynamic_cast<eng::MenuItemSprite*>(node); item && layout_test::usable(item)) {
                const auto* image = dynamic_cast<const eng::Sprite*>(item->getNormalImage());
                if (image && image->getSpriteFrame() && image->getSpriteFrame()->getName() == frame) return item;
            }
            for (eng::Node* child : node->getChildren())
                if (eng::MenuItem* found = find(child)) return found;
            return nullptr;
        };
        eng::Scene* scene = director()->getRunningScene();
        return scene ? find(scene) : nullptr;
    }
    // Taps the middle of that button, as a finger would.
    void press(const std::string& frame) {
        eng::MenuItem* item = button(frame);
        ASSERT_NE(item, nullptr) << "no button " << frame;
        const eng::Rect box = item->getWorldBoundingBox();
        boot.harness().tap({box.getMidX(), box.getMidY()});
        boot.step();
    }
    void tap(eng::Vec2 at) {
        boot.harness().tap(at);
        boot.step();
    }

    void tapAside() { tap({30.f, 300.f}); }
    void drag(eng::Vec2 from, eng::Vec2 to, int moves) {
        auto& h = boot.harness();
        h.touchDown(1, from);
        boot.step();
        for (int i = 1; i <= moves; ++i) {
            h.touchMove(1, from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
            boot.step();
        }
        h.touchUp(1, to);
        boot.step();
    }

    static GameScene* match() { return dynamic_cast<GameScene*>(director()->getRunningScene()); }
    static void unlockThrough(int stage) {
        for (int s = 2; s <= stage; ++s) PrivateUserDefault::setIsStageUnlock(s, true);
        PrivateUserDefault::setUnlockedStage(stage);
    }
    // The title once the opening that plays over it has run out.
    void titleWithoutTheOpening() {
        for (int i = 0; i < 900 && !button("title_btn_storymode.png"); ++i) boot.step();
        ASSERT_NE(button("title_btn_storymode.png"), nullptr);
    }
    void toMap() {
        fadeTo(SelectLayer::scene());
        wait(3.f);
    }
    void toMatchFromTheMap() {
        toMap();
        STEP(press("main_select_btn_start.png"));
        settle();
        STEP(untilLoaded());
        STEP(press("loading_start.png"));
        settle();
    }
    // The loading scene's sheets, loaded on the loader's thread, and its Start button.
    void untilLoaded() {
        for (int i = 0; i < 600 && !button("loading_start.png"); ++i) {
            eng::TextureCache::getInstance()->waitForPendingLoads();
            boot.step();
        }
        ASSERT_NE(button("loading_start.png"), nullptr) << "the loading scene never offers its Start";
    }
    void fadeTo(eng::Scene* scene) {
        ASSERT_NE(scene, nullptr);
        director()->replaceScene(scene);
        settle();
    }
    // The story match ends as the rally ends it: the opponent's hit points gone, or a miss.
    void win() {
        GameScene* scene = match();
        ASSERT_NE(scene, nullptr);
        GameLayer03* layer = scene->getGameLayer3();
        ASSERT_NE(layer, nullptr);
        scene->addScore(scene->getEnemyHp());
        layer->setIsGameOver(true);
        layer->gameEnd(true);
    }
    void lose() {
        GameLayer03* layer = match() ? match()->getGameLayer3() : nullptr;
        ASSERT_NE(layer, nullptr);
        layer->setIsGameOver(true);
        layer->gameEnd(false);
    }
    void endEndlessRun() {
        GameScene* scene = match();
        ASSERT_NE(scene, nullptr);
        scene->gameEnd(false);
    }

    game_test::GameBoot boot;
};

// A first launch: the opening, the title, the stage map with its group name and the loading
// scene before the first match.
TEST_P(EveryScreen, FromTheOpeningToTheFirstMatch) {
    wait(0.9f);
    check("opening");
    STEP(titleWithoutTheOpening());
    wait(0.5f);
    check("title");
    STEP(press("title_btn_storymode.png"));
    settle();
    wait(0.5f);
    check("map_group_name");
    wait(2.5f);
    check("map");
    STEP(press("main_select_btn_start.png"));
    settle();
    check("loading", Backdrop::NONE);
    STEP(untilLoaded());
    check("loading_ready", Backdrop::NONE);
}

// The first match, as the stage map's Start leaves it on a first launch: its tutorial, the
// result panel with the tutorial's cards and the chance game it ends in.
TEST_P(EveryScreen, TheFirstMatchWithItsTutorial) {
    PrivateUserDefault::setSelectionMode(TitleLayer::kStorySelectionMode);
    PrivateUserDefault::setShowTutorial(true);
    STEP(fadeTo(LoadingScene::scene()));
    STEP(untilLoaded());
    STEP(press("loading_start.png"));
    settle();

    GameLayer02* layer = match()->getGameLayer2();
    ASSERT_NE(layer, nullptr);
    wait(1.3f);
    check("tutorial_1");
    tapAside();
    wait(1.2f);
    check("tutorial_2");
    drag({200.f, 100.f}, {0.f, 100.f}, 20);
    ASSERT_EQ(layer->getTutorialStep(), 3);
    wait(1.3f);
    check("tutorial_3");
    tapAside();
    wait(0.3f);
    check("tutorial_4");
    tapAside();
    ASSERT_EQ(layer->getTutorialStep(), 5);
    wait(0.6f);
    check("tutorial_start");
    tapAside();
    wait(1.f);
    check("tutorial_play");

    DataHelper::getInstance()->setTotalTimer(200.f);
    STEP(win());
    wait(1.5f);
    check("tutorial_result");
    tapAside();
    wait(1.6f);
    check("tutorial_reward");
    tapAside();
    wait(2.5f);
    check("chance");
    STEP(press("chanse_btn_center.png"));
    wait(3.f);
    check("chance_picked");
}

// A later story match: the tap-to-start prompt, the rally, the pause overlay, the result panels of
// a lost and of a won match with the video offer, the stage map's item tutorial and a chosen
// item taking effect in the next match.
TEST_P(EveryScreen, AStoryMatchWonAndLost) {
    PrivateUserDefault::setShowTutorial(false);
    PrivateUserDefault::setTutorialStep(2);
    PrivateUserDefault::setShowMapName(false);
    unlockThrough(3);
    PrivateUserDefault::setCurrentStage(3);
    PrivateUserDefault::setPowerUp(2);
    PrivateUserDefault::setPowerDown(12);
    PrivateUserDefault::setDiamond(8);
    STEP(toMatchFromTheMap());
    wait(0.5f);
    check("match_before");
    tapAside();
    wait(2.f);
    check("match_play");
    STEP(press("main_btn_pause.png"));
    check("pause");
    STEP(press("main_btn_backgame.png"));
    wait(0.5f);
    STEP(lose());
    wait(1.5f);
    check("result_lost");
    STEP(press("main_result_btn_close.png"));
    settle();
    wait(3.f);
    check("map_item_tutorial");
    STEP(press("main_select_frame_item_icon_2.png"));
    check("map_item_chosen");

    PrivateUserDefault::setShowTutorial(false);
    PrivateUserDefault::setCurrentStage(4);
    unlockThrough(4);
    STEP(toMatchFromTheMap());
    tapAside();
    wait(1.5f);
    check("match_power_up");
    DataHelper::getInstance()->setTotalTimer(200.f);
    STEP(win());
    wait(1.5f);
    check("result_won_video_offer");
}

// A boss stage: its cut-in, the story result with the beaten boss's portrait, and the stage map
// scrolled up to the last group; then the last boss and the game-clear ending.
TEST_P(EveryScreen, BossStagesAndTheGameClearEnding) {
    PrivateUserDefault::setShowTutorial(false);
    PrivateUserDefault::setTutorialStep(3);
    PrivateUserDefault::setShowMapName(false);
    unlockThrough(5);
    PrivateUserDefault::setCurrentStage(5);
    STEP(toMatchFromTheMap());
    wait(1.f);
    check("boss_cut_in");
    wait(4.f);
    tapAside();
    wait(1.f);
    STEP(win());
    wait(1.5f);
    check("result_won");
    STEP(press("main_result_btn_close.png"));
    settle();
    wait(3.f);
    check("story_result");
    STEP(press("ending_btn_map.png"));
    settle();
    wait(3.f);
    check("map_after_a_boss");

    unlockThrough(50);
    PrivateUserDefault::setCurrentStage(50);
    PrivateUserDefault::setPreviousStage(50);
    PrivateUserDefault::setShowMapName(false);
    STEP(toMap());
    check("map_last_group");
    STEP(press("main_select_btn_start.png"));
    settle();
    STEP(untilLoaded());
    STEP(press("loading_start.png"));
    settle();
    wait(4.5f);
    tapAside();
    wait(1.f);
    STEP(win());
    wait(1.5f);
    STEP(press("main_result_btn_close.png"));
    settle();
    wait(3.f);
    check("game_clear_result");
    STEP(press("ending_btn_map.png"));
    settle();
    wait(5.f);
    check("game_clear_ending");
}

// The endless mode: its tutorial on the first run, a run, and the endless result.
TEST_P(EveryScreen, EndlessRuns) {
    wait(0.1f);
    STEP(titleWithoutTheOpening());
    STEP(press("title_btn_endlessmode.png"));
    settle();
    STEP(untilLoaded());
    STEP(press("loading_start.png"));
    settle();
    wait(1.3f);
    check("endless_tutorial_1");
    tapAside();
    wait(1.2f);
    check("endless_tutorial_2");
    drag({200.f, 100.f}, {0.f, 100.f}, 20);
    wait(1.2f);
    check("endless_tutorial_start");
    tapAside();
    wait(2.f);
    check("endless_tutorial_play");
    STEP(endEndlessRun());
    settle();
    wait(1.f);
    check("endless_tutorial_result");
    STEP(press("ending_btn_retry.png"));
    settle();
    STEP(untilLoaded());
    STEP(press("loading_start.png"));
    settle();
    wait(0.5f);
    check("endless_before");
    tapAside();
    wait(2.f);
    check("endless_play");
    match()->addScore(1234);
    STEP(endEndlessRun());
    settle();
    wait(1.f);
    check("endless_result");
}

INSTANTIATE_TEST_SUITE_P(Shapes, EveryScreen, ::testing::ValuesIn(kShapes),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
