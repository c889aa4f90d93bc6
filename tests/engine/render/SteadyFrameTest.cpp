// A steady frame allocates nothing on the way from the scene to the GPU: node transforms, quads,
// glyphs, particles and batches go into buffers the renderer reuses. What the GL driver allocates
// inside its own calls (Mesa's software rasteriser bins every frame afresh) is not the engine's
// and is left out: the count covers the visit that builds the frame.
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "harness/AllocationCounter.h"
#include "harness/RenderHarness.h"

namespace eng::test {
namespace {

TEST(SteadyFrame, DrawingASteadySceneAllocatesNothing) {
    ASSERT_TRUE(allocationCountingWorks());
    RenderHarness gl;
    ASSERT_TRUE(gl.ready()) << gl.error();
    const std::string dir = gl.engine().writableDir() + "sheets";
    FileUtils::getInstance()->createDirectory(dir);
    ASSERT_TRUE(writeSheet(dir, "one", {{"a.png", {255, 0, 0, 255}, 20, 20}, {"b.png", {0, 255, 0, 255}, 20, 20}}));
    ASSERT_TRUE(writeSheet(dir, "two", {{"c.png", {0, 0, 255, 255}, 20, 20}}));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "/one.plist");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "/two.plist");
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    scene->addChild(LayerColor::create(Color4B(20, 20, 60, 255)));
    for (int i = 0; i < 60; ++i) {
        auto* s = Sprite::createWithSpriteFrameName(i % 3 == 2 ? "c.png" : (i % 3 ? "b.png" : "a.png"));
        const int column = i % 10, row = i / 10;
        s->setPosition(10.f + static_cast<float>(column) * 30.f, 20.f + static_cast<float>(row) * 30.f);
        s->setRotation(static_cast<float>(i));
        scene->addChild(s, i % 4);
    }
    auto* score = Label::createWithBMFont("main_font_score.fnt", "12345");
    score->setPosition(160.f, 400.f);
    scene->addChild(score, 9);
    auto* text = Label::createWithTTF("卓球 Table", "PixelMplus12.ttf", 16.f);
    text->setPosition(160.f, 350.f);
    scene->addChild(text, 9);
    auto* bar = ProgressTimer::create(Sprite::createWithSpriteFrameName("a.png"));
    bar->setType(ProgressTimer::Type::BAR);
    bar->setPercentage(60.f);
    bar->setPosition(40.f, 300.f);
    scene->addChild(bar, 9);
    auto* line = DrawNode::create();
    line->drawSegment(Vec2(0.f, 0.f), Vec2(100.f, 50.f), 4.f, Color4F(1.f, 1.f, 1.f, 1.f));
    line->drawDot(Vec2(150.f, 20.f), 6.f, Color4F(1.f, 1.f, 0.f, 1.f));
    scene->addChild(line, 9);
    auto* rain = ParticleSystemQuad::create("particle_rain.plist");
    rain->setPosition(160.f, 480.f);
    scene->addChild(rain, 10);
    gl.engine().advance(4.f);  // past the first uploads, glyphs and buffer growth; the rain at its full count

    render::Renderer& renderer = *Director::getInstance()->getRenderer();
    AllocationScope scope;
    scope.stop();
    std::uint64_t allocations = 0, bytes = 0;
    for (int frame = 0; frame < 10; ++frame) {
        renderer.beginFrame(*Director::getInstance()->getOpenGLView());
        scope.restart();
        scene->visit(renderer, AffineTransform::IDENTITY);
        scope.stop();
        allocations += scope.allocations();
        bytes += scope.bytes();
        renderer.endFrame();
    }
    EXPECT_EQ(allocations, 0u) << bytes << " bytes";
    EXPECT_EQ(scope.allocations(), 0u) << scope.bytes() << " bytes";
    EXPECT_GT(renderer.getLastFrameStats().quads, 60);
}

}  // namespace
}  // namespace eng::test
