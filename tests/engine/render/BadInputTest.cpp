// Hostile or broken art and emitter files: refused or clamped with one log line, never a crash,
// and play goes on with the rest of the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <tuple>

#include "engine/director/Director.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/Texture2D.h"
#include "engine/resources/TextureCache.h"
#include "harness/RenderHarness.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Feeds damaged images and out-of-range particle settings to the loaders, then renders to show
// that the scene still draws. Each test writes its own files into a folder below the writable
// directory, clears the log just before the load it examines and counts the lines that name the
// file. That order matters, because a line left from an earlier step would upset the count. The
// scene is already running when a test body starts, so nodes added to it appear in the next frame.
class BadArt : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // working render context.
        ASSERT_TRUE(gl.ready()) << gl.error();
        dir = gl.engine().writableDir() + "art";
        fs::create_directories(dir);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // Returns null for an unknown frame name and adds nothing, leaving the caller to assert. The
    // position is in design points, the same units that atDesign samples.
    Sprite* show(const char* frame, Vec2 at) {
        Sprite* s = Sprite::createWithSpriteFrameName(frame);
        if (s) {
            s->setPosition(at);
            scene->addChild(s);
        }
        return s;
    }

    RenderHarness gl;
    std::string dir;
    Scene* scene = nullptr;
};

// A sheet whose image is cut short still gives its frames (sizes from the list) but draws nothing;
// the sheet beside it draws as usual.
TEST_F(BadArt, ATruncatedSheetImageDrawsNothingWithOneLogLine) {
    ASSERT_TRUE(writeSheet(dir, "cut", {{"cut.png", {255, 0, 0, 255}, 40, 40}}));
    ASSERT_TRUE(writeSheet(dir, "fine", {{"fine.png", {0, 255, 0, 255}, 40, 40}}));
    const auto size = fs::file_size(dir + "/cut.png");
    // Half the file keeps the PNG header at its start and loses the end of the pixel data, so the
    // damage shows only when the pixels are decoded.
    fs::resize_file(dir + "/cut.png", size / 2);
    gl.engine().logs().clear();
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "/cut.plist");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "/fine.plist");
    Sprite* cut = show("cut.png", {100.f, 100.f});
    ASSERT_NE(cut, nullptr);
    // The image is 40 pixels wide and shows as 20 points, so the size comes through although no
    // pixels could be read.
    EXPECT_EQ(cut->getContentSize(), Size(20.f, 20.f));
    show("fine.png", {200.f, 100.f});
    const Picture p = gl.frame();
    // The damaged sprite leaves the black background as it was, and the green one beside it proves
    // that the frame was really drawn.
    EXPECT_TRUE(near(gl.atDesign(p, {100.f, 100.f}), {0, 0, 0, 255}));
    EXPECT_TRUE(near(gl.atDesign(p, {200.f, 100.f}), {0, 255, 0, 255}));
    // Counted after loading and drawing, so a sprite that reported the fault again on each draw
    // would fail here.
    EXPECT_EQ(gl.engine().logs().count("cut.png"), 1u);
    EXPECT_TRUE(gl.engine().logs().contains("damaged"));
}

TEST_F(BadArt, AnImageBeyondTheLargestTextureSideIsRefusedFromItsHeader) {
    // One pixel past the limit is the smallest size that must be refused. The other side is 2,
    // which keeps the buffer small, and both directions are tried so that each side is checked.
    const int past = Texture2D::getMaxTextureSide() + 1;
    for (const auto& [name, width, height] : {std::tuple{"wide", past, 2}, std::tuple{"tall", 2, past}}) {
        Picture picture;
        picture.width = width;
        picture.height = height;
        // The sides are widened before multiplying, so the byte count is not computed in int.
        picture.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
        const std::string file = dir + "/" + name + ".png";
        ASSERT_TRUE(writePicture(file, picture));
        gl.engine().logs().clear();
        EXPECT_EQ(TextureCache::getInstance()->addImage(file), nullptr) << name;
        EXPECT_EQ(gl.engine().logs().count(std::string(name) + ".png"), 1u) << name;
        EXPECT_TRUE(gl.engine().logs().contains("beyond the largest texture side")) << name;
        // The sprite is created even though its texture was refused, with zero size. This loads
        // the file again, so it comes after the log count.
        EXPECT_EQ(Sprite::create(file)->getContentSize(), Size::ZERO) << name;
    }
    gl.frame();
}

// Each unusable number is replaced or clamped; the file is named in one line and the system runs.
TEST_F(BadArt, ParticleNumbersOutOfRangeAreClampedWithOneLogLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        ValueMap settings;
        int expectedTotal;
    };
    // A count that is not a number or is negative becomes 0, and 1e12, far above what an int
    // holds, becomes the maximum. In "wild" the count of 50 is usable and must survive although
    // the values around it are not.
    const Case cases[] = {
        {"nan", {{"maxParticles", Value(nan)}, {"particleLifespan", Value(1.f)}}, 0},
        {"huge", {{"maxParticles", Value(1e12f)}, {"particleLifespan", Value(1.f)}}, ParticleSystemQuad::MAX_PARTICLES},
        {"negative", {{"maxParticles", Value(-5)}, {"particleLifespan", Value(-3.f)}}, 0},
        {"wild", {{"maxParticles", Value(50)}, {"particleLifespan", Value(inf)}, {"speed", Value(nan)},
                  {"startParticleSize", Value(-1e30f)}, {"gravityy", Value(-inf)}, {"emissionRate", Value(1e20f)},
                  {"angle", Value(nan)}, {"startColorRed", Value(7.f)}, {"blendFuncSource", Value(12345)}},
         50},
    };
    for (const Case& c : cases) {
        const std::string file = dir + "/" + c.name + ".plist";
        ValueMap settings = c.settings;
        settings["textureFileName"] = Value("drop.png");
        ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(settings, file));
    }
    // Written before the first system is created, since each settings file names drop.png as its
    // texture.
    ASSERT_TRUE(writeSheet(dir, "drop", {{"d", {255, 255, 255, 255}, 8, 8}}));
    for (const Case& c : cases) {
        gl.engine().logs().clear();
        auto* system = ParticleSystemQuad::create(dir + "/" + c.name + ".plist");
        ASSERT_NE(system, nullptr) << c.name;
        EXPECT_EQ(system->getTotalParticles(), c.expectedTotal) << c.name;
        EXPECT_TRUE(std::isfinite(system->getEmissionRate())) << c.name;
        // One line per file, not per value: "wild" has several unusable numbers and still gets a
        // single line.
        EXPECT_EQ(gl.engine().logs().count(std::string(c.name) + ".plist"), 1u) << c.name;
        system->setPosition(160.f, 240.f);
        scene->addChild(system);
    }
    // Half a second of updates runs the systems on their replaced numbers before the frame draws
    // them.
    gl.engine().advance(0.5f);
    gl.frame();
}

}  // namespace
}  // namespace eng::test
