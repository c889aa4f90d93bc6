// Screen and node capture: a real PNG of the right pixel size, a completion on the main thread
// once a frame has rendered, and failures that report instead of crashing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Capture.h"
#include "engine/render/DecodedPng.h"
#include "engine/resources/FileUtils.h"
#include "engine/scheduler/Scheduler.h"
#include "harness/EngineHarness.h"
#include "harness/RenderHarness.h"

namespace eng::test {
namespace {

// Requests screen and node captures, steps the engine and checks both the callback's report and
// the PNG on disk. A request only queues the work, so a test has to step frames before it reads a
// result. The Completion must stay in place until then, because its callback writes through a
// plain this pointer. Most tests use EngineHarness; the resize test uses RenderHarness because it
// needs real drawn pixels. The failure switch is shared by the whole process, so the common
// fixture resets it.
struct Completion {
    // A count instead of a flag, so that a second callback for one request is noticed.
    int calls = 0;
    bool succeeded = false;
    std::string path;
    std::thread::id thread;
    // Taken inside the callback, because a check after stepping could not tell whether the file
    // was complete before the report or arrived later.
    bool fileExistedAtCallback = false;

    utils::CaptureCallback callback() {
        return [this](bool ok, const std::string& file) {
            ++calls;
            succeeded = ok;
            path = file;
            thread = std::this_thread::get_id();
            fileExistedAtCallback = std::filesystem::exists(file);
        };
    }
};

// Looks for ".tmp" anywhere in the name, not just at its end, and in this one folder without
// descending. An empty result means that no part-written file was left behind.
std::vector<std::string> leftovers(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    return names;
}

class CaptureTest : public ::testing::Test {
protected:
    // Runs even when an assertion ends a test early, so an injected failure cannot leak into the
    // next test.
    void TearDown() override { utils::setCaptureFailureForTests(false); }
};

class CaptureScreenSizeTest : public CaptureTest, public ::testing::WithParamInterface<Size> {};

// The frame size, like a screenshot of the same frame (768 x 1024 shows 320 x 427 points).
TEST_P(CaptureScreenSizeTest, WritesAPngOfTheFramePixelSize) {
    EngineHarness engine(GetParam());
    // The expected size comes from the frame's pixels, not from points. At 768 x 1024 the scale is
    // 768 / 320 = 2.4, and 427 rounded points scaled back would give 1024.8 rows.
    const auto width = static_cast<std::uint32_t>(GetParam().width);
    const auto height = static_cast<std::uint32_t>(GetParam().height);

    Completion done;
    utils::captureScreen(done.callback(), "result.png");
    engine.step(2);
    ASSERT_EQ(done.calls, 1);
    ASSERT_TRUE(done.succeeded);
    const DecodedPng png = decodePng(done.path);
    ASSERT_TRUE(png.ok) << done.path;
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    EXPECT_TRUE(png.allOpaque());
}

INSTANTIATE_TEST_SUITE_P(Frames, CaptureScreenSizeTest,
                         ::testing::Values(Size{640.f, 960.f}, Size{768.f, 1024.f}, Size{640.f, 1136.f},
                                           Size{1536.f, 2048.f}),
                         [](const auto& row) {
                             // Test names may hold only letters, digits and underscores, so the
                             // float sides are cast to int first: "640x960" instead of a name with
                             // decimal points.
                             return std::to_string(static_cast<int>(row.param.width)) + "x" +
                                    std::to_string(static_cast<int>(row.param.height));
                         });

TEST_F(CaptureTest, CompletesOnceOnTheMainThreadAfterARenderedFrameWithTheFullPath) {
    EngineHarness engine;
    Completion done;
    utils::captureScreen(done.callback(), "tweet_img.png");
    EXPECT_EQ(done.calls, 0);  // never from inside the request

    int frames = 0;
    // The bound makes a lost callback fail at the assertion below instead of looping forever.
    while (done.calls == 0 && frames < 2) {
        engine.step(1);
        ++frames;
    }
    ASSERT_EQ(done.calls, 1) << "no completion within two frames";
    // Extra frames give a repeated completion the chance to show itself.
    engine.step(5);
    EXPECT_EQ(done.calls, 1);
    // The test body steps the engine, so its own thread is the main thread.
    EXPECT_EQ(done.thread, std::this_thread::get_id());
    EXPECT_EQ(done.path, engine.writableDir() + "tweet_img.png");
    EXPECT_EQ(done.path, FileUtils::getInstance()->getWritablePath() + "tweet_img.png");
    EXPECT_TRUE(done.fileExistedAtCallback);
    const DecodedPng png = decodePng(done.path);
    EXPECT_EQ(png.width, 640u);  // 320 x 480 points at content scale 2
    EXPECT_EQ(png.height, 960u);
    EXPECT_TRUE(leftovers(engine.writableDir()).empty());
}

// Asked for from inside a frame (as the game does from a touch or an event), the capture still
// waits for a rendered frame instead of completing in the same pass.
TEST_F(CaptureTest, RequestFromInsideAFrameCompletesInALaterFrame) {
    EngineHarness engine;
    Completion done;
    std::uint64_t requestFrame = 0;
    // Queued now and run inside the next step, so the request is made in the middle of a frame.
    Director::getInstance()->getScheduler()->performFunctionInMainThread([&] {
        requestFrame = Director::getInstance()->getTotalFrames();
        utils::captureScreen(done.callback(), "result.png");
    });
    engine.step(1);
    EXPECT_EQ(done.calls, 0);
    engine.step(2);
    ASSERT_EQ(done.calls, 1);
    EXPECT_TRUE(done.succeeded);
    // The total must have moved on by at least two: a request made in frame 5 needs a total of 7
    // or more here.
    EXPECT_GT(Director::getInstance()->getTotalFrames(), requestFrame + 1);
}

TEST_F(CaptureTest, InjectedFailureReportsFalseWithThePathAndWritesNothing) {
    EngineHarness engine;
    utils::setCaptureFailureForTests(true);
    Completion done;
    utils::captureScreen(done.callback(), "tweet_img.png");
    engine.step(2);
    ASSERT_EQ(done.calls, 1);
    EXPECT_FALSE(done.succeeded);
    // A failure still reports the full path, so a caller can name the file it did not get.
    EXPECT_EQ(done.path, engine.writableDir() + "tweet_img.png");
    EXPECT_FALSE(std::filesystem::exists(done.path));
    EXPECT_TRUE(leftovers(engine.writableDir()).empty());

    // Switching it off lets the next capture (the game's retry) through.
    utils::setCaptureFailureForTests(false);
    // A fresh record keeps the retry apart from the failed call's results, though both use the
    // same file name.
    Completion retry;
    utils::captureScreen(retry.callback(), "tweet_img.png");
    engine.step(2);
    EXPECT_TRUE(retry.succeeded);
    EXPECT_TRUE(decodePng(retry.path).ok);
}

TEST_F(CaptureTest, AbsolutePathIsUsedAsGivenAndAnExistingFileIsReplaced) {
    EngineHarness engine;
    const std::string target = engine.writableDir() + "elsewhere.png";
    {
        // The inner block closes and flushes the stream before the capture starts. The text is no
        // PNG, so a successful decode later proves that the old contents were replaced.
        std::ofstream old(target);
        old << "not a png";
    }
    Completion done;
    utils::captureScreen(done.callback(), target);
    engine.step(2);
    EXPECT_TRUE(done.succeeded);
    EXPECT_EQ(done.path, target);
    EXPECT_TRUE(decodePng(target).ok);
}

TEST_F(CaptureTest, UnwritableTargetReportsFalseWithALogLine) {
    EngineHarness engine;
    Completion done;
    // The folder does not exist and the capture is not expected to create it. The failure reaches
    // the caller through the callback and the maintainer through the log.
    utils::captureScreen(done.callback(), "no-such-dir/result.png");
    engine.step(2);
    ASSERT_EQ(done.calls, 1);
    EXPECT_FALSE(done.succeeded);
    EXPECT_EQ(done.path, engine.writableDir() + "no-such-dir/result.png");
    EXPECT_TRUE(engine.logs().contains("no-such-dir/result.png"));
}

class CaptureResizedTest : public CaptureTest, public ::testing::WithParamInterface<Size> {};

// The frame changes size between the request and the frame drawn after it: the picture keeps the
// size asked for and the clear colour, rather than the drawn frame's rows read at the wrong length.
TEST_P(CaptureResizedTest, KeepsTheRequestedSizeAndTheClearColour) {
    RenderHarness gl;
    ASSERT_TRUE(gl.ready()) << gl.error();
    Scene* scene = Scene::create();
    // Red fills the scene and differs from the black clear colour, so a single pixel taken from
    // the drawn frame would show in the result.
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    Director::getInstance()->runWithScene(scene);
    gl.frame();
    Completion done;
    utils::captureScreen(done.callback(), "resized.png");
    // Falls between the request, which fixed 640 x 960, and the next drawn frame. The table has
    // one larger and one smaller frame, since rows could be read past the end or at the wrong
    // length in either case.
    Director::getInstance()->getOpenGLView()->setFrameSize(GetParam().width, GetParam().height);
    gl.engine().step(2);
    ASSERT_EQ(done.calls, 1);
    const DecodedPng png = decodePng(done.path);
    ASSERT_TRUE(png.ok) << done.path;
    EXPECT_EQ(png.width, 640u);
    EXPECT_EQ(png.height, 960u);
    EXPECT_TRUE(png.everyPixelIs({0, 0, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(Frames, CaptureResizedTest, ::testing::Values(Size{800.f, 1200.f}, Size{320.f, 480.f}),
                         [](const auto& row) {
                             return std::to_string(static_cast<int>(row.param.width)) + "x" +
                                    std::to_string(static_cast<int>(row.param.height));
                         });

struct NodeCase {
    const char* name;
    Size content;
    // The expected sides are in pixels and are not read when succeeds is false.
    std::uint32_t width;
    std::uint32_t height;
    bool succeeds;
};

class CaptureNodeTest : public CaptureTest, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(CaptureNodeTest, UsesContentSizeTimesContentScale) {
    EngineHarness engine;  // content scale 2
    // The node joins no scene and nothing retains it, so the capture has to take its size during
    // the request and not when the file is written.
    Node* node = Node::create();
    node->setContentSize(GetParam().content);
    Completion done;
    utils::captureNode(node, done.callback(), "node.png");
    engine.step(2);  // the node itself is long gone by now
    ASSERT_EQ(done.calls, 1);
    EXPECT_EQ(done.succeeded, GetParam().succeeds);
    if (!GetParam().succeeds) {
        EXPECT_FALSE(std::filesystem::exists(done.path));
        // The failure is logged once and no file is left, so the PNG checks below do not apply.
        EXPECT_EQ(engine.logs().count("node.png"), 1u);
        return;
    }
    const DecodedPng png = decodePng(done.path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, GetParam().width);
    EXPECT_EQ(png.height, GetParam().height);
}

// Points are doubled and then cut to whole pixels: 100.7 gives 201.4 and so 201, while 0.75 gives
// 1.5 and so 1. A zero side leaves no pixels to write, which counts as a failure and not as an
// empty picture.
INSTANTIATE_TEST_SUITE_P(Sizes, CaptureNodeTest,
                         ::testing::Values(NodeCase{"WholePoints", {100.f, 50.f}, 200, 100, true},
                                           NodeCase{"FractionsTruncated", {100.7f, 0.75f}, 201, 1, true},
                                           NodeCase{"ZeroWidthFails", {0.f, 50.f}, 0, 0, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// A null node still gets its callback, with false and one log line, so a caller waiting for the
// result is not left hanging.
TEST_F(CaptureTest, NullNodeReportsFalse) {
    EngineHarness engine;
    Completion done;
    utils::captureNode(nullptr, done.callback(), "node.png");
    engine.step(2);
    ASSERT_EQ(done.calls, 1);
    EXPECT_FALSE(done.succeeded);
    EXPECT_EQ(engine.logs().count("node.png"), 1u);
}

}  // namespace
}  // namespace eng::test
