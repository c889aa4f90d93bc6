// The game's screens as a player sees them: drawn through the engine on an off-screen surface and
// probed at a few points. The art is redrawn from time to time, so the probes read only what
// stays true: a screen is not blank, screens differ, and the table is green inside its halves.
// Set BM_SCREENSHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Match/Story/GameLayer03.h"
#include "Match/GameScene.h"
#include "Screens/ClearLayer.h"
#include "Screens/SelectLayer.h"
#include "Screens/TitleLayer.h"
#include "Utils/DataHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/ShaderFunction.h"
#include "engine/director/Director.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/platform/System.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Capture.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/storage/UserDefault.h"
#include "game/startup/GameBoot.h"
#include "harness/RenderHarness.h"

namespace {

using eng::test::Picture;

// A story scene that stays when its match ends, so the result panel can be looked at.
class StoryScene : public GameScene {
public:
    static StoryScene* create() {
        auto* scene = new (std::nothrow) StoryScene();
        return eng::finishCreate(scene, scene && scene->initWithGameMode(GameModeStory));
    }
    void gameEnd(bool) override {}
};

void loadSheets() {
    auto* cache = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {"main_select_2.plist", "main_select_3.plist", "main_select.plist", "help_gameimage.plist",
                              "main_gameimage1.plist", "main_gameimage2.plist", "main_gameimage3.plist",
                              "animation_gameimage.plist", "main_cut_in.plist", "main_cut_in_2.plist",
                              "main_back.plist", "enemy/enemy_1.plist"})
        cache->addSpriteFramesWithFile(sheet);
}

bool isGreen(eng::Color4B c) { return c.g > c.r + 30 && c.g > c.b + 30; }

class ScreensDrawn : public ::testing::Test {
protected:
    explicit ScreensDrawn(eng::Size frame = {640.f, 960.f}) : boot(frame), drawing(frame) {}

    void SetUp() override {
        ASSERT_TRUE(drawing.ready()) << drawing.error();
        eng::UserDefault::getInstance()->resetForTests();
        PrivateUserDefault::setShowTutorial(false);
        PrivateUserDefault::setCurrentStage(1);
        loadSheets();
    }

    void show(eng::Scene* scene) {
        ASSERT_NE(scene, nullptr);
        auto* director = eng::Director::getInstance();
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        boot.step(2);
    }

    // A story match on stage 1, past the tap that starts it and into the first rally.
    StoryScene* rally() {
        eng::sys::srand48(7);
        StoryScene* scene = StoryScene::create();
        show(scene);
        boot.harness().tap({160.f, 200.f});
        boot.step(90);
        return scene;
    }

    Picture keep(const std::string& name) {
        Picture p = drawing.lastFrame();
        if (const char* dir = std::getenv("BM_SCREENSHOT_DIR"); dir && *dir)
            eng::test::writePicture(std::string(dir) + "/" + name + ".png", p);
        return p;
    }

    game_test::GameBoot boot;
    eng::test::OffscreenDrawing drawing;
};

TEST_F(ScreensDrawn, TitleMapRallyAndResultPanelAreNotBlankAndDiffer) {
    std::vector<Picture> shots;
    show(TitleLayer::create());
    boot.step(60);
    shots.push_back(keep("title"));
    show(SelectLayer::scene());
    boot.harness().advance(4.f);
    shots.push_back(keep("map"));
    StoryScene* scene = rally();
    shots.push_back(keep("rally"));
    GameLayer03* layer = scene->getGameLayer3();
    ASSERT_NE(layer, nullptr);
    layer->setIsGameOver(true);
    layer->gameEnd(true);
    boot.harness().advance(1.f);
    shots.push_back(keep("result_panel"));

    const std::size_t pixels = std::size_t{640} * 960;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        ASSERT_EQ(shots[i].width, 640) << i;
        ASSERT_EQ(shots[i].height, 960) << i;
        // Not one flat colour: at least a tenth of the frame differs from its corner.
        EXPECT_GT(shots[i].pixelsUnlike(shots[i].at(0, 0)), pixels / 10) << i;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GT(shots[i].differingPixels(shots[j]), pixels / 20) << i << " vs " << j;
    }
}

// A result screen captured by the game (the share picture) shows the frame a screenshot shows.
TEST_F(ScreensDrawn, ResultScreenCaptureEqualsTheScreenshotOfThatFrame) {
    show(ClearLayer::sceneWithResult(GameModeEndless, 1234LL));
    boot.step(30);
    bool done = false;
    std::string file;
    Picture before;
    eng::utils::captureScreen(
        [&](bool ok, const std::string& path) {
            done = ok;
            file = path;
        },
        "tweet_img.png");
    // The capture holds the next frame drawn after the request.
    boot.step(1);
    const Picture shot = keep("result_screen");
    boot.step(1);
    ASSERT_TRUE(done);
    const Picture captured = eng::test::readPicture(file);
    ASSERT_EQ(captured.width, 640);
    ASSERT_EQ(captured.height, 960);
    EXPECT_EQ(captured.differingPixels(shot), 0u);
    EXPECT_GT(captured.pixelsUnlike(captured.at(0, 0)), 0u);
}

// The grey program from "gray.vsh" and "gray.fsh" on a red sprite; sources that do not compile
// leave the sprite red on its old program, with the compiler's message in the log.
TEST_F(ScreensDrawn, TheGreyProgramGreysASpriteAndABrokenOneChangesNothing) {
    const std::string dir = boot.harness().writableDir() + "/grey";
    eng::FileUtils::getInstance()->createDirectory(dir);
    ASSERT_TRUE(eng::test::writeSheet(dir, "grey", {{"grey_red.png", {255, 0, 0, 255}, 40, 40}}));
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "/grey.plist");
    eng::Scene* scene = eng::Scene::create();
    show(scene);
    auto* greyed = eng::Sprite::createWithSpriteFrameName("grey_red.png");
    greyed->setPosition(100.f, 100.f);
    scene->addChild(greyed);
    auto* kept = eng::Sprite::createWithSpriteFrameName("grey_red.png");
    kept->setPosition(200.f, 100.f);
    scene->addChild(kept);

    ASSERT_TRUE(ShaderFunction::graySprite(greyed));
    ASSERT_NE(greyed->getGLProgram(), nullptr);
    // A broken fragment source found before the shipped one.
    const std::string broken = boot.harness().writableDir() + "/broken";
    eng::FileUtils::getInstance()->createDirectory(broken + "/data");
    eng::FileUtils::getInstance()->writeStringToFile(
        "void main() { gl_FragColor = texture2D(u_missing, v_texCoord); }", broken + "/data/gray.fsh");
    auto roots = eng::FileUtils::getInstance()->getResourceRoots();
    roots.insert(roots.begin(), broken);
    eng::FileUtils::getInstance()->setResourceRoots(roots);
    EXPECT_FALSE(ShaderFunction::graySprite(kept));
    EXPECT_EQ(kept->getGLProgram(), nullptr);
    EXPECT_TRUE(boot.harness().logs().contains("u_missing"));

    boot.step();
    const Picture p = keep("grey");
    const eng::Color4B grey = eng::test::OffscreenDrawing::atDesign(p, {100.f, 100.f});
    EXPECT_NEAR(grey.r, 76, 3);  // 0.299 x 255
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_TRUE(eng::test::near(eng::test::OffscreenDrawing::atDesign(p, {200.f, 100.f}), {255, 0, 0, 255}));
}

struct Height {
    const char* name;
    eng::Size frame;
    float visibleHeight;
};

class TableOnEveryHeight : public ScreensDrawn, public ::testing::WithParamInterface<Height> {
protected:
    TableOnEveryHeight() : ScreensDrawn(GetParam().frame) {}
};

// The table is drawn where the rally reads its box: green inside both halves, away from the
// net and the lines.
TEST_P(TableOnEveryHeight, TableIsGreenWhereTheRallyExpectsIt) {
    ASSERT_FLOAT_EQ(eng::Director::getInstance()->getVisibleSize().height, GetParam().visibleHeight);
    StoryScene* scene = rally();
    GameLayer03* layer = scene->getGameLayer3();
    ASSERT_NE(layer, nullptr);
    const eng::Rect table = layer->getChildByTag(GameLayer03::kTagTable)->getBoundingBox();
    const Picture p = keep(std::string("table_") + GetParam().name);
    for (float fy : {0.3f, 0.7f}) {
        const eng::Vec2 at = layer->convertToWorldSpace(
            {table.getMinX() + table.size.width * 0.25f, table.getMinY() + table.size.height * fy});
        const eng::Color4B c = eng::test::OffscreenDrawing::atDesign(p, at);
        EXPECT_TRUE(isGreen(c)) << "at " << at.x << "," << at.y << ": " << int(c.r) << "," << int(c.g) << ","
                                << int(c.b);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, TableOnEveryHeight,
                         ::testing::Values(Height{"480", {640.f, 960.f}, 480.f}, Height{"427", {640.f, 854.f}, 427.f},
                                           Height{"568", {640.f, 1136.f}, 568.f}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
