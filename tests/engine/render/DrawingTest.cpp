// What the renderer draws, probed pixel by pixel on frames read back from an off-screen surface.
// The sheets are flat colours written by the test, so the colour at a point says what is there.
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "harness/RenderHarness.h"

namespace eng::test {
namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ready()) << gl.error();
        dir = gl.engine().writableDir() + "sheets";
        FileUtils::getInstance()->createDirectory(dir);
        ASSERT_TRUE(writeSheet(dir, "flat", {{"red.png", kRed, 40, 40}, {"green.png", kGreen, 40, 40},
                                             {"blue.png", kBlue, 20, 60}}));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "/flat.plist");
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }

    Sprite* sprite(const char* frame, Vec2 at, int z = 0) {
        Sprite* s = Sprite::createWithSpriteFrameName(frame);
        s->setPosition(at);
        scene->addChild(s, z);
        return s;
    }

    RenderHarness gl;
    std::string dir;
    Scene* scene = nullptr;
};

TEST_F(Drawing, ASpriteShowsItsFrameColourAtItsCentreOverTheClearColour) {
    sprite("red.png", {100.f, 100.f});
    const Picture p = gl.frame();
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 960);
    EXPECT_TRUE(near(gl.atDesign(p, {100.f, 100.f}), kRed));
    EXPECT_TRUE(near(gl.atDesign(p, {200.f, 300.f}), kBlack));
    // 40 pixels at content scale 2 are 20 points: the edges lie 10 points from the centre.
    EXPECT_TRUE(near(gl.atDesign(p, {109.f, 109.f}), kRed));
    EXPECT_TRUE(near(gl.atDesign(p, {111.f, 100.f}), kBlack));
}

}  // namespace
}  // namespace eng::test
