// What the renderer draws, probed pixel by pixel on frames read back from an off-screen surface.
// The sheets are flat colours written by the test, so the colour at a point says what is there.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/director/Transition.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLProgram.h"
#include "engine/render/OffscreenSurface.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ReferencePicture.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "harness/RenderHarness.h"

namespace eng::test {
namespace {

// Pure channels keep blends readable: a half-covered red shows up as a lower red value and nothing
// else.
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

::testing::AssertionResult looksLike(Color4B actual, Color4B expected, int tolerance = 3) {
    // On failure both colours are printed. The int casts are needed because byte-sized channels
    // would come out as characters. The default tolerance of 3 absorbs rounding in blending.
    if (near(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ","
                                         << int(actual.a) << ") is not (" << int(expected.r) << "," << int(expected.g)
                                         << "," << int(expected.b) << "," << int(expected.a) << ")";
}

class Drawing : public ::testing::Test {
protected:
    // The default frame of 640 x 960 pixels shows 320 x 480 points at content scale 2. A derived
    // fixture can pass false for design and set up the view itself.
    explicit Drawing(Size frame = {640.f, 960.f}, bool design = true) : gl(frame, design) {}

    void SetUp() override {
        ASSERT_TRUE(gl.ready()) << gl.error();
        dir = gl.engine().writableDir() + "sheets";
        FileUtils::getInstance()->createDirectory(dir);
        // The numbers are pixels, so 40 x 40 shows as 20 x 20 points. In halves.png the second
        // colour fills the right half, and in topped.png the last colour fills the top half, as
        // the flip test reads them.
        ASSERT_TRUE(writeSheet(dir, "flat",
                               {{"red.png", kRed, 40, 40},
                                {"green.png", kGreen, 40, 40},
                                {"blue.png", kBlue, 20, 60},
                                {"white.png", kWhite, 40, 40},
                                {"halves.png", kRed, 40, 40, kBlue, {0, 0, 0, 0}},
                                {"topped.png", kRed, 40, 40, {0, 0, 0, 0}, kGreen},
                                {"wide.png", kRed, 40, 20}}));
        // Holds the same red in a second texture, so a test can change texture without changing
        // colour.
        ASSERT_TRUE(writeSheet(dir, "other", {{"other_red.png", kRed, 40, 40}}));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "/flat.plist");
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "/other.plist");
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }

    Sprite* sprite(const char* frame, Vec2 at, int z = 0, Node* parent = nullptr) {
        Sprite* s = Sprite::createWithSpriteFrameName(frame);
        EXPECT_NE(s, nullptr) << frame;
        s->setPosition(at);
        (parent ? parent : scene)->addChild(s, z);
        return s;
    }
    Color4B at(const Picture& p, Vec2 design) const { return gl.atDesign(p, design); }
    // The pixels under a design rectangle.
    static Picture cropDesign(const Picture& p, const Rect& r) {
        const GLView* view = Director::getInstance()->getOpenGLView();
        const Vec2 topLeft = view->convertDesignToScreen(Vec2(r.getMinX(), r.getMaxY()));
        const Vec2 bottomRight = view->convertDesignToScreen(Vec2(r.getMaxX(), r.getMinY()));
        return crop(p, static_cast<int>(std::lround(topLeft.x)), static_cast<int>(std::lround(topLeft.y)),
                    static_cast<int>(std::lround(bottomRight.x - topLeft.x)),
                    static_cast<int>(std::lround(bottomRight.y - topLeft.y)));
    }
    // Pixels of `colour` within a design rectangle.
    std::size_t countIn(const Picture& p, const Rect& r, Color4B colour, int tolerance = 40) const {
        const Vec2 a = Director::getInstance()->getOpenGLView()->convertDesignToScreen(r.origin);
        const Vec2 b = Director::getInstance()->getOpenGLView()->convertDesignToScreen(
            Vec2(r.getMaxX(), r.getMaxY()));
        std::size_t n = 0;
        for (int y = static_cast<int>(b.y); y < static_cast<int>(a.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
                if (near(p.at(x, y), colour, tolerance)) ++n;
        return n;
    }

    RenderHarness gl;
    std::string dir;
    Scene* scene = nullptr;
};

// --- sprites -------------------------------------------------------------------------------

TEST_F(Drawing, ASpriteShowsItsFrameColourAtItsCentreOverTheClearColour) {
    sprite("red.png", {100.f, 100.f});
    const Picture p = gl.frame();
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 960);
    EXPECT_TRUE(looksLike(at(p, {100.f, 100.f}), kRed));
    EXPECT_TRUE(looksLike(at(p, {200.f, 300.f}), kBlack));
    // 40 pixels at content scale 2 are 20 points: the edges lie 10 points from the centre.
    EXPECT_TRUE(looksLike(at(p, {109.f, 109.f}), kRed));
    // One point beyond the edge at 110, so a quad drawn even slightly too large is caught.
    EXPECT_TRUE(looksLike(at(p, {111.f, 100.f}), kBlack));
    // Upright: a sprite near the top of the design area is near the top of the picture.
    sprite("green.png", {160.f, 470.f});
    const Picture q = gl.frame();
    // The sprite's centre is 10 points below the top, at row 20, and covers rows 0 to 40. Row 945
    // is the mirror of row 15 and would be green if the picture were upside down.
    EXPECT_TRUE(looksLike(q.at(320, 15), kGreen));
    EXPECT_TRUE(looksLike(q.at(320, 945), kBlack));
}

TEST_F(Drawing, HiddenTransparentAndCoveredNodesDoNotShow) {
    sprite("red.png", {50.f, 50.f})->setVisible(false);
    sprite("red.png", {100.f, 50.f})->setOpacity(0);
    // The green sprite is added first but has the higher z, so it shows on top only if z counts
    // for more than the order of adding.
    sprite("green.png", {150.f, 50.f}, 2);
    sprite("red.png", {150.f, 50.f}, 1);
    Node* hiddenParent = Node::create();
    hiddenParent->setVisible(false);
    scene->addChild(hiddenParent);
    // The child itself is visible; the hidden parent alone must keep it off the screen.
    sprite("red.png", {200.f, 50.f}, 0, hiddenParent);
    // A child at negative z draws before its parent.
    Sprite* parent = sprite("green.png", {250.f, 50.f});
    Sprite* behind = Sprite::createWithSpriteFrameName("red.png");
    // (10, 10) is the centre of the 20 x 20 point parent, so the red child lies exactly behind it.
    behind->setPosition(10.f, 10.f);
    parent->addChild(behind, -1);

    const Picture p = gl.frame();
    EXPECT_TRUE(looksLike(at(p, {50.f, 50.f}), kBlack));
    EXPECT_TRUE(looksLike(at(p, {100.f, 50.f}), kBlack));
    EXPECT_TRUE(looksLike(at(p, {150.f, 50.f}), kGreen));
    EXPECT_TRUE(looksLike(at(p, {200.f, 50.f}), kBlack));
    EXPECT_TRUE(looksLike(at(p, {250.f, 50.f}), kGreen));
}

TEST_F(Drawing, OpacityBlendsHalfWayAndTheDimmerDarkensByHalf) {
    auto* half = sprite("red.png", {50.f, 50.f});
    half->setOpacity(128);
    sprite("green.png", {150.f, 50.f});
    // The pause dimmer: black at 128 over the whole window.
    auto* dimmed = Node::create();
    // The z of 5 puts the dimmer above the sprites at z 0, including the white one that is added
    // after it.
    scene->addChild(dimmed, 5);
    sprite("white.png", {250.f, 50.f});
    // It covers the strip from y 0 to 100 only, so the blue sprite at y 300 is blended once and
    // not dimmed.
    auto* dimmer = LayerColor::create(Color4B(0, 0, 0, 128), 320.f, 100.f);
    dimmed->addChild(dimmer);
    // A cascading parent's opacity reaches its children.
    auto* fading = Node::create();
    // Cascading must be switched on for the parent's opacity to count; the child keeps its own
    // full opacity.
    fading->setCascadeOpacityEnabled(true);
    fading->setOpacity(128);
    scene->addChild(fading);
    sprite("blue.png", {100.f, 300.f}, 0, fading);

    const Picture p = gl.frame();
    // Alpha 128 leaves 127/255 of what lies below: 128 x 127 / 255 is about 64, and a full 255
    // becomes 127.
    EXPECT_TRUE(looksLike(at(p, {50.f, 50.f}), {64, 0, 0, 255}));    // 128 red, then dimmed
    EXPECT_TRUE(looksLike(at(p, {150.f, 50.f}), {0, 127, 0, 255}));  // dimmed by half
    EXPECT_TRUE(looksLike(at(p, {250.f, 50.f}), {127, 127, 127, 255}));
    EXPECT_TRUE(looksLike(at(p, {100.f, 300.f}), {0, 0, 128, 255}));
}

TEST_F(Drawing, FlipsMirrorTheFrameAndTintsMultiplyIt) {
    sprite("halves.png", {50.f, 50.f});
    sprite("halves.png", {100.f, 50.f})->setFlippedX(true);
    sprite("topped.png", {150.f, 50.f});
    sprite("topped.png", {200.f, 50.f})->setFlippedY(true);
    // A tint multiplies each channel, so white turns into the tint colour itself.
    sprite("white.png", {250.f, 50.f})->setColor(Color3B(255, 0, 0));

    const Picture p = gl.frame();
    // Each probe lies 5 points from the centre of a 20-point sprite, in the middle of one half and
    // well clear of the seam.
    EXPECT_TRUE(looksLike(at(p, {45.f, 50.f}), kRed));
    EXPECT_TRUE(looksLike(at(p, {55.f, 50.f}), kBlue));
    EXPECT_TRUE(looksLike(at(p, {95.f, 50.f}), kBlue));
    EXPECT_TRUE(looksLike(at(p, {105.f, 50.f}), kRed));
    EXPECT_TRUE(looksLike(at(p, {150.f, 55.f}), kGreen));  // the sheet's top half shows on top
    EXPECT_TRUE(looksLike(at(p, {150.f, 45.f}), kRed));
    EXPECT_TRUE(looksLike(at(p, {200.f, 55.f}), kRed));
    EXPECT_TRUE(looksLike(at(p, {200.f, 45.f}), kGreen));
    EXPECT_TRUE(looksLike(at(p, {250.f, 50.f}), kRed));
}

TEST_F(Drawing, AnchorScaleAndRotationPlaceTheQuadLikeTheBoundingBox) {
    Sprite* scaled = sprite("red.png", {20.f, 20.f});
    // With this anchor the position is the lower left corner and the scale grows the quad up and
    // to the right, so it ends at (60, 50).
    scaled->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    scaled->setScale(2.f, 1.5f);  // 40 x 30 points from (20, 20)
    Sprite* turned = sprite("wide.png", {200.f, 200.f});  // 20 x 10 points, turned upright
    turned->setRotation(90.f);

    const Picture p = gl.frame();
    const Rect box = scaled->getBoundingBox();
    // Probes one point inside and one point outside the box, so the drawn quad and the computed
    // box must agree to within a point.
    EXPECT_TRUE(looksLike(at(p, {box.getMinX() + 1.f, box.getMinY() + 1.f}), kRed));
    EXPECT_TRUE(looksLike(at(p, {box.getMaxX() - 1.f, box.getMaxY() - 1.f}), kRed));
    EXPECT_TRUE(looksLike(at(p, {box.getMaxX() + 1.f, box.getMidY()}), kBlack));
    EXPECT_TRUE(looksLike(at(p, {box.getMidX(), box.getMaxY() + 1.f}), kBlack));
    // Turned by 90 degrees the sprite covers x 195 to 205 and y 190 to 210. Without the turn both
    // of these probes would give the opposite colour.
    EXPECT_TRUE(looksLike(at(p, {200.f, 208.f}), kRed));
    EXPECT_TRUE(looksLike(at(p, {208.f, 200.f}), kBlack));
}

// --- batching and textures -------------------------------------------------------------------

TEST_F(Drawing, QuadsOfEqualStateShareOneDrawCall) {
    // Red and green are different frames of one sheet, so switching between them must not start a
    // new draw call.
    for (int i = 0; i < 40; ++i) sprite(i % 2 ? "red.png" : "green.png", {float(10 + i * 7), 100.f});
    gl.frame();
    const render::FrameStats one = Director::getInstance()->getFrameStats();
    EXPECT_EQ(one.drawCalls, 1);
    EXPECT_EQ(one.quads, 40);

    // Alternating sheets break the runs; a colour layer between two sprites of one sheet too.
    for (int i = 0; i < 10; ++i) sprite(i % 2 ? "red.png" : "other_red.png", {float(10 + i * 7), 300.f}, 1);
    gl.frame();
    // The 40 sprites at z 0 stay one call. The ten at z 1 begin with the other sheet and change
    // sheet at each step, so each needs its own call: 1 + 10 = 11, with 40 + 10 = 50 quads.
    EXPECT_EQ(Director::getInstance()->getFrameStats().drawCalls, 11);
    EXPECT_EQ(Director::getInstance()->getFrameStats().quads, 50);
}

TEST_F(Drawing, AnImageIsUploadedOnceWhenItsLoadCompletes) {
    // Rendering once here gets uploads left over from the set-up out of the way, so the counts
    // below belong to the new images.
    gl.frame();  // the sheets of the set-up
    ASSERT_TRUE(writeSheet(dir, "late", {{"late.png", kBlue, 20, 20}}));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "/late.plist");
    sprite("late.png", {100.f, 100.f});
    gl.frame();
    EXPECT_EQ(Director::getInstance()->getFrameStats().textureUploads, 1);
    for (int i = 0; i < 3; ++i) {
        // Later frames must reuse the texture that is already uploaded.
        gl.frame();
        EXPECT_EQ(Director::getInstance()->getFrameStats().textureUploads, 0);
    }
    // An asynchronous load uploads when it completes on the main thread.
    ASSERT_TRUE(writeSheet(dir, "async", {{"async.png", kGreen, 20, 20}}));
    Texture2D* loaded = nullptr;
    TextureCache::getInstance()->addImageAsync(dir + "/async.png", [&](Texture2D* t) { loaded = t; });
    // Waits for the background work; the frames after it give the callback its chance to run on
    // the main thread.
    TextureCache::getInstance()->waitForPendingLoads();
    // Stops at the frame that delivers the texture, because the statistics checked below describe
    // the latest frame only. Three frames are the limit, so a lost callback fails the test instead
    // of hanging it.
    for (int i = 0; i < 3 && !loaded; ++i) gl.frame();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Director::getInstance()->getFrameStats().textureUploads, 1);
    auto* shown = Sprite::createWithTexture(loaded);
    shown->setPosition(200.f, 100.f);
    scene->addChild(shown);
    const Picture p = gl.frame();
    // Showing the texture for the first time must not upload it again.
    EXPECT_EQ(Director::getInstance()->getFrameStats().textureUploads, 0);
    EXPECT_TRUE(looksLike(at(p, {200.f, 100.f}), kGreen));
}

// The context goes (as on a phone sent to the background) and a new one is made: the same textures
// and programs draw the same picture again. Names of the old context are neither drawn with nor
// deleted in the new one, and a picture read again from its file is premultiplied again.
TEST_F(Drawing, AfterANewContextTheSamePictureIsDrawnAgain) {
    Picture ghost;  // red at half alpha over green: shows whether it is premultiplied once
    ghost.width = ghost.height = 40;
    for (int i = 0; i < 40 * 40; ++i) ghost.rgba.insert(ghost.rgba.end(), {255, 0, 0, 128});
    ASSERT_TRUE(writePicture(dir + "/ghost.png", ghost));
    GLProgram* swapped = GLProgram::createWithByteArrays(
        "attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color; uniform mat4 u_MVPMatrix;"
        "varying vec2 v_texCoord; varying vec4 v_colour;"
        "void main() { gl_Position = u_MVPMatrix * a_position; v_texCoord = a_texCoord; v_colour = a_color; }",
        "varying vec2 v_texCoord; varying vec4 v_colour; uniform sampler2D u_texture;"
        "void main() { gl_FragColor = texture2D(u_texture, v_texCoord).bgra * v_colour; }");
    ASSERT_NE(swapped, nullptr);
    ASSERT_TRUE(swapped->link());  // built at once, as the game builds its programs
    Sprite* old = sprite("other_red.png", {40.f, 40.f});  // drawn in the first context only
    sprite("green.png", {100.f, 100.f});
    Sprite* over = Sprite::create(dir + "/ghost.png");
    over->setPosition(100.f, 100.f);
    scene->addChild(over, 1);
    sprite("red.png", {200.f, 100.f}, 2)->setGLProgram(swapped);
    gl.frame();
    old->removeFromParent();
    const Picture before = gl.frame();
    EXPECT_TRUE(looksLike(at(before, {200.f, 100.f}), kBlue));

    std::string error;
    ASSERT_TRUE(Director::getInstance()->setRenderSurface(nullptr));
    auto second = render::OffscreenSurface::create(640, 960, error);
    ASSERT_NE(second, nullptr) << error;
    ASSERT_TRUE(Director::getInstance()->setRenderSurface(second.get(), &error)) << error;
    gl.frame();
    // The first context's texture goes while the new context draws.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(dir + "/other.plist");
    TextureCache::getInstance()->removeUnusedTextures();
    const Picture after = gl.frame();
    Director::getInstance()->setRenderSurface(nullptr);
    EXPECT_EQ(after.differingPixels(before), 0u);
}

// --- layers, transitions and the view --------------------------------------------------------

TEST_F(Drawing, AFadeCoversTheShownSceneWithItsColour) {
    sprite("red.png", {160.f, 240.f});
    gl.frame();
    Scene* next = Scene::create();
    auto* green = Sprite::createWithSpriteFrameName("green.png");
    green->setPosition(160.f, 240.f);
    next->addChild(green);
    // The transition lasts one second: the first half covers the old scene with white and the
    // second half uncovers the new one.
    Director::getInstance()->replaceScene(TransitionFade::create(1.f, next, Color3B::WHITE));
    gl.engine().step(16);  // a quarter of the way: the red scene half covered in white
    Picture p = gl.lastFrame();
    const Color4B quarter = at(p, {160.f, 240.f});
    // Red and white both have full red, so this channel stays at 255 and only green and blue tell
    // how far the cover has come.
    EXPECT_EQ(quarter.r, 255);
    // At 60 frames a second the covering half takes 30 frames, so after 16 the white is at 16/30
    // of 255 = 136. One frame is worth 8.5, and 12 allows for about one frame of difference.
    EXPECT_NEAR(quarter.g, 136, 12);
    EXPECT_TRUE(looksLike(at(p, {10.f, 10.f}), {136, 136, 136, 255}, 12));
    // 16 + 14 = 30 frames is the point where the old scene is fully covered and the new one takes
    // over.
    gl.engine().step(14);  // the middle: all white
    EXPECT_TRUE(looksLike(at(gl.lastFrame(), {160.f, 240.f}), kWhite, 6));
    // That makes 70 frames, ten more than the transition needs.
    gl.engine().step(40);  // done: the green scene alone
    EXPECT_TRUE(looksLike(at(gl.lastFrame(), {160.f, 240.f}), kGreen));
    EXPECT_TRUE(looksLike(at(gl.lastFrame(), {10.f, 10.f}), kBlack));
}

struct Policy {
    const char* name;
    ResolutionPolicy policy;
};

// googletest finds this by argument-dependent lookup and prints the name; otherwise a failing case
// would be shown as raw bytes.
void PrintTo(const Policy& p, std::ostream* os) { *os << p.name; }

// Starts without a design size so that each case can set its own policy. The 640 x 1136 frame is
// taller in shape than the 320 x 480 design, so the policies have a difference to deal with.
class FitPolicies : public Drawing, public ::testing::WithParamInterface<Policy> {
protected:
    FitPolicies() : Drawing({640.f, 1136.f}, false) {}
};

// A red layer over the whole design area lands on the view's viewport; what the policy leaves
// of the frame (letterbox bars) keeps the clear colour.
TEST_P(FitPolicies, TheDesignAreaLandsWhereTheViewSays) {
    GLView* view = Director::getInstance()->getOpenGLView();
    view->setDesignResolutionSize(320.f, 480.f, GetParam().policy);
    Director::getInstance()->setContentScaleFactor(2.f);
    // Read back rather than assumed to be 320 x 480, since a policy may change the design size to
    // suit the frame.
    const Size design = view->getDesignResolutionSize();
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), design.width, design.height));
    // Something far outside the design area is clipped away, not drawn into the bars.
    auto* outside = LayerColor::create(Color4B(0, 0, 255, 255), 2000.f, 2000.f);
    outside->setPosition(-1000.f, -1000.f);
    // At z -1 the blue lies under the red layer, so inside the design area it does not show; blue
    // in a bar would mean that nothing clips to the viewport.
    scene->addChild(outside, -1);
    const Picture p = gl.frame();
    const Rect vp = view->getViewPortRect();
    const Rect visible = view->getVisibleRect();
    // Nine points just inside the corners, edges and centre. They are taken from the visible
    // rectangle because parts of the design area may fall outside the frame, and 0.02 and 0.98
    // keep the probes off the border pixels.
    for (float fx : {0.02f, 0.5f, 0.98f})
        for (float fy : {0.02f, 0.5f, 0.98f}) {
            const Vec2 screen = view->convertDesignToScreen(
                Vec2(visible.origin.x + visible.size.width * fx, visible.origin.y + visible.size.height * fy));
            EXPECT_TRUE(looksLike(p.at(int(screen.x), int(screen.y)), kRed)) << fx << "," << fy;
        }
    // Above and below the viewport, where it leaves room.
    if (vp.origin.y >= 2.f) {
        // For example, a viewport of 640 x 960 centred in 1136 rows starts at row 88, so rows 86
        // and 1050 are probed.
        EXPECT_TRUE(looksLike(p.at(320, int(vp.origin.y) - 2), kBlack));
        EXPECT_TRUE(looksLike(p.at(320, int(vp.origin.y + vp.size.height) + 2), kBlack));
    }
    if (vp.origin.x >= 2.f) {
        // Row 568 is half of 1136, the middle of the frame's height.
        EXPECT_TRUE(looksLike(p.at(int(vp.origin.x) - 2, 568), kBlack));
    }
}

INSTANTIATE_TEST_SUITE_P(Views, FitPolicies,
                         ::testing::Values(Policy{"ExactFit", ResolutionPolicy::EXACT_FIT},
                                           Policy{"NoBorder", ResolutionPolicy::NO_BORDER},
                                           Policy{"ShowAll", ResolutionPolicy::SHOW_ALL},
                                           Policy{"FixedHeight", ResolutionPolicy::FIXED_HEIGHT},
                                           Policy{"FixedWidth", ResolutionPolicy::FIXED_WIDTH}),
                         [](const auto& row) { return std::string(row.param.name); });

class BarredFrame : public Drawing {
protected:
    BarredFrame() : Drawing({48.f, 24.f}, false) {}
};

// The fade's cover is clipped to the design area: the side bars keep the clear colour.
TEST_F(BarredFrame, AFadeCoversOnlyTheDesignAreaBetweenTheBars) {
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(16.f, 24.f, ResolutionPolicy::SHOW_ALL);
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 16.f, 24.f));
    gl.frame();
    Director::getInstance()->replaceScene(TransitionFade::create(1.f, Scene::create(), Color3B::WHITE));
    gl.engine().step(16);  // a quarter of the way: the red scene half covered in white
    EXPECT_TRUE(matchesReference(gl.lastFrame(), "fade_between_bars"));
}

// --- labels ----------------------------------------------------------------------------------

class Labels : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        // A white glyph "A" (16 x 24 pixels, solid) and an "F" (12 x 24) on a 64 x 64 page; "B" lies
        // outside the page.
        Picture page;
        page.width = page.height = 64;
        page.rgba.assign(std::size_t{64} * 64 * 4, 0);
        auto fill = [&page](int x0, int y0, int x1, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < 4; ++c) page.rgba[(y * 64 + x) * 4 + c] = 255;
        };
        fill(0, 0, 16, 24);
        fill(20, 0, 24, 24);   // the F's stem,
        fill(20, 0, 32, 4);    // its top bar
        fill(20, 10, 29, 14);  // and its middle bar
        ASSERT_TRUE(writePicture(dir + "/glyphs.png", page));
        std::ofstream(dir + "/glyphs.fnt")
            << "info face=\"t\" size=24\ncommon lineHeight=32 base=24 scaleW=64 scaleH=64 pages=1\n"
               "page id=0 file=\"glyphs.png\"\nchars count=3\n"
               "char id=65 x=0 y=0 width=16 height=24 xoffset=0 yoffset=4 xadvance=20 page=0\n"
               "char id=70 x=20 y=0 width=12 height=24 xoffset=2 yoffset=4 xadvance=16 page=0\n"
               "char id=66 x=60 y=60 width=16 height=24 xoffset=0 yoffset=4 xadvance=20 page=0\n";
    }
};

TEST_F(Labels, BitmapLabelGlyphsFillItsBoxInTheLabelColourWithTheirAlignment) {
    // An advance of 20 pixels is 10 points, so the lines are 10 and 30 points wide. Two line
    // heights of 32 pixels make the box 32 points high.
    Label* label = Label::createWithBMFont(dir + "/glyphs.fnt", "A\nAAA", TextHAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    label->setColor(Color3B(0, 255, 0));
    label->setPosition(160.f, 240.f);
    scene->addChild(label);
    const Picture p = gl.frame();
    const Rect box = label->getBoundingBox();  // 30 x 32 points
    EXPECT_EQ(box.size, Size(30.f, 32.f));
    // Four glyphs of 16 x 24 cover 1536 pixels, so 400 is a low bar that does not depend on exact
    // edges.
    EXPECT_GT(countIn(p, box, kGreen), 400u);
    // The short top line is centred: its glyph is in the middle, not at the left.
    EXPECT_TRUE(looksLike(at(p, {box.getMidX(), box.getMaxY() - 8.f}), kGreen));
    // The top line's single glyph starts 10 points into the box, so the left edge is empty there
    // while the bottom line fills it.
    EXPECT_TRUE(looksLike(at(p, {box.getMinX() + 2.f, box.getMaxY() - 8.f}), kBlack));
    EXPECT_TRUE(looksLike(at(p, {box.getMinX() + 2.f, box.getMinY() + 8.f}), kGreen));
}

// An F shows as it stands in its page: its bars on top and to the right of its stem.
TEST_F(Labels, GlyphsStandAsInTheirPage) {
    Label* label = Label::createWithBMFont(dir + "/glyphs.fnt", "F");
    ASSERT_NE(label, nullptr);
    label->setColor(Color3B(0, 255, 0));
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(100.f, 100.f);
    scene->addChild(label);
    EXPECT_TRUE(matchesReference(cropDesign(gl.frame(), label->getBoundingBox()), "upright_text"));
}

TEST_F(Labels, TrueTypeLabelsDrawJapaneseTextInTheirColour) {
    Label* label = Label::createWithTTF("あなたが最強の卓球", "PixelMplus12.ttf", 20.f);
    ASSERT_NE(label, nullptr);
    // Makes sure the label really uses the TrueType font and not another kind of label.
    ASSERT_EQ(label->getKind(), Label::Kind::TTF);
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->setPosition(160.f, 240.f);
    scene->addChild(label);
    // The fixed box is much larger than the text and spans (50, 50) to (250, 90), so the alignment
    // decides where the letters land.
    Label* right = Label::createWithTTF("ABC", "PixelMplus12.ttf", 20.f, Size(200.f, 40.f), TextHAlignment::RIGHT,
                                        TextVAlignment::BOTTOM);
    right->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    right->setPosition(50.f, 50.f);
    scene->addChild(right);
    const Picture p = gl.frame();
    const Rect box = label->getBoundingBox();
    EXPECT_GT(countIn(p, box, kRed), 300u);
    // The strip from 2 to 22 points above the label must hold no red, so glyphs may not stick out
    // of the measured box at the top.
    EXPECT_EQ(countIn(p, Rect(box.getMinX() - 20.f, box.getMaxY() + 2.f, box.size.width + 40.f, 20.f), kRed), 0u);
    // Right and bottom aligned in a fixed box: the text sits in its lower right corner.
    EXPECT_GT(countIn(p, Rect(200.f, 50.f, 50.f, 20.f), kWhite), 40u);
    // The left half of the box, and the part of its right end above y 72, must stay empty. A left
    // or top aligned text would put white pixels there.
    EXPECT_EQ(countIn(p, Rect(50.f, 50.f, 100.f, 40.f), kWhite), 0u);
    EXPECT_EQ(countIn(p, Rect(200.f, 72.f, 50.f, 18.f), kWhite), 0u);
}

TEST_F(Labels, GlyphsOutsideTheirPageAndMissingPagesDrawNothingWithALogLine) {
    Label* label = Label::createWithBMFont(dir + "/glyphs.fnt", "AB");
    label->setPosition(160.f, 240.f);
    scene->addChild(label);
    // The page image named here does not exist, while the character metrics are complete.
    std::ofstream(dir + "/nopage.fnt") << "common lineHeight=32 scaleW=64 scaleH=64 pages=1\n"
                                          "page id=0 file=\"gone.png\"\n"
                                          "char id=65 x=0 y=0 width=16 height=24 xoffset=0 yoffset=4 xadvance=20\n";
    Label* orphan = Label::createWithBMFont(dir + "/nopage.fnt", "AAA");
    orphan->setPosition(160.f, 100.f);
    scene->addChild(orphan);
    const Picture p = gl.frame();
    // A second frame would repeat a warning that was given on each draw; the counts below allow
    // one line per problem.
    gl.frame();
    EXPECT_EQ(gl.engine().logs().count("lie outside their page"), 1u);
    EXPECT_EQ(gl.engine().logs().count("'gone.png'"), 1u);
    EXPECT_EQ(label->getContentSize().width, 10.f);  // "B" takes no room
    EXPECT_GT(countIn(p, label->getBoundingBox(), kWhite), 100u);
    EXPECT_EQ(countIn(p, orphan->getBoundingBox(), kWhite), 0u);
    // Three advances of 20 pixels are 30 points. The size comes from the font file, so it does not
    // need the missing picture.
    EXPECT_EQ(orphan->getContentSize().width, 30.f);  // still measured
}

// --- bars, shapes, targets ---------------------------------------------------------------------

TEST_F(Drawing, BarsAndSweepsShowOnlyTheirShare) {
    // With the midpoint at the left and a change rate along x only, the bar grows from left to
    // right. 40 percent of 20 points is 8, so it ends at x 48, between the probes at 47 and 49.
    auto* bar = ProgressTimer::create(Sprite::createWithSpriteFrameName("red.png"));
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(Vec2(0.f, 0.f));
    bar->setBarChangeRate(Vec2(1.f, 0.f));
    bar->setPercentage(40.f);
    bar->setPosition(50.f, 50.f);  // 20 x 20 points: x 40 to 60
    scene->addChild(bar);
    auto* sweep = ProgressTimer::create(Sprite::createWithSpriteFrameName("green.png"));
    sweep->setType(ProgressTimer::Type::RADIAL);
    sweep->setPercentage(25.f);
    sweep->setPosition(150.f, 50.f);
    scene->addChild(sweep);

    const Picture p = gl.frame();
    EXPECT_TRUE(looksLike(at(p, {41.f, 50.f}), kRed));
    EXPECT_TRUE(looksLike(at(p, {47.f, 50.f}), kRed));
    EXPECT_TRUE(looksLike(at(p, {49.f, 50.f}), kBlack));
    EXPECT_TRUE(looksLike(at(p, {58.f, 50.f}), kBlack));
    // A quarter sweep from twelve o'clock clockwise: the top-right quarter.
    EXPECT_TRUE(looksLike(at(p, {155.f, 55.f}), kGreen));
    EXPECT_TRUE(looksLike(at(p, {145.f, 55.f}), kBlack));
    EXPECT_TRUE(looksLike(at(p, {155.f, 45.f}), kBlack));
}

TEST_F(Drawing, DrawNodesFillTheirShapes) {
    auto* shapes = DrawNode::create();
    shapes->drawSolidRect(Vec2(10.f, 10.f), Vec2(50.f, 30.f), Color4F(1.f, 0.f, 0.f, 1.f));
    shapes->drawDot(Vec2(100.f, 20.f), 8.f, Color4F(0.f, 1.f, 0.f, 1.f));
    shapes->drawSegment(Vec2(150.f, 20.f), Vec2(250.f, 20.f), 3.f, Color4F(0.f, 0.f, 1.f, 1.f));
    // The shapes keep their own coordinates and the node lifts them by 100, so a local y of 20 is
    // probed at 120.
    shapes->setPosition(0.f, 100.f);
    scene->addChild(shapes);
    const Picture p = gl.frame();
    EXPECT_TRUE(looksLike(at(p, {30.f, 120.f}), kRed));
    EXPECT_TRUE(looksLike(at(p, {55.f, 120.f}), kBlack));
    EXPECT_TRUE(looksLike(at(p, {100.f, 120.f}), kGreen));
    // The dot's radius of 8 ends at y 128, two points short of this probe.
    EXPECT_TRUE(looksLike(at(p, {100.f, 130.f}), kBlack));
    EXPECT_TRUE(looksLike(at(p, {200.f, 121.f}), kBlue));
    EXPECT_TRUE(looksLike(at(p, {200.f, 125.f}), kBlack));
    // The segment itself stops at x 250, so blue here can only come from the cap.
    EXPECT_TRUE(looksLike(at(p, {251.f, 120.f}), kBlue));  // the round end
}

// Hands the renderer a red triangle with an index one past its three vertices, then a green one.
class StrayIndex : public Node {
public:
    void draw(render::Renderer& renderer, const AffineTransform&) override {
        auto corner = [](float x, float y, Color4B c) { return render::Vertex{x, y, c.r, c.g, c.b, c.a, 0.f, 0.f}; };
        const render::Vertex red[3] = {corner(10.f, 10.f, kRed), corner(30.f, 10.f, kRed), corner(10.f, 30.f, kRed)};
        const render::Vertex green[3] = {corner(250.f, 200.f, kGreen), corner(270.f, 200.f, kGreen),
                                         corner(250.f, 220.f, kGreen)};
        const std::uint16_t stray[3] = {0, 1, 3};
        const std::uint16_t fine[3] = {0, 1, 2};
        renderer.addTriangles(render::DrawState{}, red, 3, stray, 3);
        renderer.addTriangles(render::DrawState{}, green, 3, fine, 3);
    }
};

// An index past a submission's vertices stands for its first vertex: it never reaches a vertex of
// the next submission.
TEST_F(Drawing, TrianglesDrawOnlyFromTheirOwnVertices) {
    scene->addChild(createAutoreleased<StrayIndex>());
    const Picture p = gl.frame();
    EXPECT_TRUE(looksLike(at(p, {255.f, 205.f}), kGreen));
    EXPECT_EQ(countIn(p, Rect(0.f, 0.f, 240.f, 240.f), kBlack, 0), 240u * 240u * 4u);
}

TEST_F(Drawing, ARenderTextureKeepsWhatWasDrawnIntoItAndSavesItUpright) {
    auto* target = RenderTexture::create(100, 60);  // 50 x 30 points
    ASSERT_NE(target, nullptr);
    // The sprite is in no scene; visiting it by hand between beginWithClear and end sends its
    // drawing into the texture instead of the frame.
    Sprite* mark = Sprite::createWithSpriteFrameName("red.png");  // 20 x 20 points
    mark->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    target->beginWithClear(0.f, 0.f, 1.f, 1.f);
    mark->visit();
    target->end();
    // A bare name is saved in the writable folder, where the next line reads it back.
    ASSERT_TRUE(target->saveToFile("target.png"));
    const Picture saved = readPicture(gl.engine().writableDir() + "target.png");
    ASSERT_EQ(saved.width, 100);
    ASSERT_EQ(saved.height, 60);
    // The mark is 40 x 40 pixels in the lower left, so it takes columns 0 to 39 and rows 20 to 59.
    // Row 10 lies above it and column 90 to its right, and an upside-down file would swap the
    // first two results.
    EXPECT_TRUE(looksLike(saved.at(10, 50), kRed));  // bottom-left, in a top-row-first picture
    EXPECT_TRUE(looksLike(saved.at(10, 10), kBlue));
    EXPECT_TRUE(looksLike(saved.at(90, 50), kBlue));

    // In the tree it shows its pixels the right way up.
    target->setPosition(100.f, 100.f);
    scene->addChild(target);
    const Picture p = gl.frame();
    EXPECT_TRUE(looksLike(at(p, {110.f, 105.f}), kRed));  // its content from (100, 100)
    // Inside the target, which ends at (150, 130), but clear of the mark, which ends at (120,
    // 120).
    EXPECT_TRUE(looksLike(at(p, {140.f, 125.f}), kBlue));
}

// --- programs and particles -----------------------------------------------------------------

TEST_F(Drawing, AProgramThatDoesNotCompileIsRefusedWithTheCompilersMessage) {
    // The vertex shader is valid, so the refusal must come from the undeclared name in the
    // fragment shader, and the log has to carry both that stage and that name.
    EXPECT_EQ(GLProgram::createWithByteArrays("attribute vec4 a_position; void main() { gl_Position = a_position; }",
                                              "void main() { gl_FragColor = undefinedThing; }"),
              nullptr);
    EXPECT_TRUE(gl.engine().logs().contains("GLProgram: fragment shader"));
    EXPECT_TRUE(gl.engine().logs().contains("undefinedThing"));
}

TEST_F(Drawing, ParticlesFlowAndMoveBetweenFrames) {
    auto* rain = ParticleSystemQuad::create("particle_rain.plist");
    ASSERT_NE(rain, nullptr);
    // Without a texture the particles would have nothing to show, and the pixel checks below would
    // fail for the wrong reason.
    ASSERT_NE(rain->getTexture(), nullptr);
    rain->setPosition(160.f, 480.f);
    scene->addChild(rain);
    // Gives the emitter a second to build up particles before they are counted.
    gl.engine().advance(1.f);
    EXPECT_GT(rain->getParticleCount(), 0);
    EXPECT_LE(rain->getParticleCount(), rain->getTotalParticles());
    const Picture first = gl.frame();
    const Picture second = gl.frame();
    EXPECT_GT(first.pixelsUnlike(kBlack), 0u);
    // The particles move a little with each frame, so two frames in a row must differ. The test
    // asks only for some difference, because exact positions are not fixed here.
    EXPECT_GT(first.differingPixels(second), 0u);
}

// An additive emitter (source SRC_ALPHA, the form emitter files give, and destination ONE) over a
// picture: a half-transparent white particle adds half of white, once, the art being premultiplied.
TEST_F(Drawing, AnAdditiveParticleAddsItsColourOnceOverAPicture) {
    sprite("halves.png", {100.f, 100.f});
    Picture dot;
    dot.width = dot.height = 8;
    dot.rgba.assign(std::size_t{8} * 8 * 4, 255);
    ASSERT_TRUE(writePicture(dir + "/dot.png", dot));
    ValueMap glow{{"maxParticles", Value(1)},          {"particleLifespan", Value(100.f)},
                  {"emissionRate", Value(1000.f)},     {"startParticleSize", Value(20.f)},
                  {"finishParticleSize", Value(-1.f)}, {"startColorAlpha", Value(0.5f)},
                  {"finishColorAlpha", Value(0.5f)},   {"blendFuncSource", Value(0x0302)},
                  {"blendFuncDestination", Value(1)},  {"textureFileName", Value("dot.png")}};
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(glow, dir + "/glow.plist"));
    auto* system = ParticleSystemQuad::create(dir + "/glow.plist");
    ASSERT_NE(system, nullptr);
    system->setPosition(110.f, 110.f);  // over the picture's top-right quarter
    scene->addChild(system);
    EXPECT_TRUE(matchesReference(cropDesign(gl.frame(), Rect(85.f, 85.f, 40.f, 40.f)), "additive_particle"));
}

// --- without a surface --------------------------------------------------------------------------

TEST(Headless, WithoutASurfaceNothingIsDrawnAndFramesRunOn) {
    // Uses the plain harness and not the Drawing fixture, whose set-up insists on a working
    // surface.
    EngineHarness engine;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    engine.step(3);
    EXPECT_FALSE(Director::getInstance()->getRenderer()->isReady());
    // The layer would need a draw call on a real surface, so zero shows that drawing is skipped,
    // while the frame counter below still advances.
    EXPECT_EQ(Director::getInstance()->getFrameStats().drawCalls, 0);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 3u);
}

}  // namespace
}  // namespace eng::test
