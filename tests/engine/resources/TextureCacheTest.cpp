/*
 * Drives the image cache through real PNG files and whole frames, first with direct loads and then
 * with asynchronous ones. The asynchronous tests mostly follow one path: a request is made inside
 * a frame, waitForPendingLoads lets the worker finish, and a later step() hands out the result on
 * the main thread. What a callback saw is stored in a local record, so the test can compare count,
 * texture, frame and thread afterwards. The cache is a singleton, so a test that destroys it has
 * to fetch the pointer again before using it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ResourceTestSupport.h"
#include "engine/resources/Texture2D.h"
#include "engine/scheduler/Scheduler.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

class Textures : public ResourceTest {
protected:
    // The three images differ in width (64, 8 and 20), so a width alone tells which file was
    // loaded. fake.png exists but has no PNG content, so it gets past the file lookup and fails in
    // the reader.
    void SetUp() override {
        ResourceTest::SetUp();
        writePng(root / "images/a.png", 64, 32);
        writePng(root / "images/b.png", 8, 4);
        writePng(root / "images/enemy/enemy_8.png", 20, 10);
        writeFile(root / "images/fake.png", "not an image at all, but long enough");
    }
    // Runs `f` inside a frame, as game code would.
    void duringFrame(std::function<void()> f) {
        // The function is queued here and run by the step() below, so one whole frame has passed
        // when this returns. That is why `f` may capture the test's locals by reference.
        Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(f));
        step();
    }

    // Set when the fixture object is built, before SetUp runs. It dangles after destroyInstance(),
    // so tests that call that assign it again.
    TextureCache* cache = TextureCache::getInstance();
};

// One completion as seen by the test.
struct Completion {
    // A counter rather than a flag, so that a second call for the same request shows up.
    int calls = 0;
    // Null both before the callback and after a failed load; `calls` tells the two apart.
    Texture2D* texture = nullptr;
    std::uint64_t frame = 0;
    std::thread::id thread;
};

// The callback keeps a reference to `c`, so the record must outlive each frame in which the
// callback may still run.
TextureCache::Callback record(Completion& c) {
    return [&c](Texture2D* t) {
        ++c.calls;
        c.texture = t;
        c.frame = Director::getInstance()->getTotalFrames();
        c.thread = std::this_thread::get_id();
    };
}

TEST_F(Textures, ImageGivesItsPixelSizeAndIsCachedByFullPath) {
    Texture2D* t = cache->addImage("a.png");

    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 64);
    EXPECT_EQ(t->getPixelsHigh(), 32);
    // The content size is half the pixel size under this fixture: 64x32 pixels become 32x16.
    EXPECT_EQ(t->getContentSize(), Size(32, 16));
    EXPECT_EQ(t->getName(), (root / "images/a.png").string());
    // The short name, the full path and the name with its folder lead to one file, so they must
    // give the same pointer and leave the count at one.
    EXPECT_EQ(cache->addImage("a.png"), t);
    EXPECT_EQ(cache->addImage((root / "images/a.png").string()), t);
    EXPECT_EQ(cache->addImage("images/a.png"), t);
    EXPECT_EQ(cache->getTextureForKey("a.png"), t);
    EXPECT_EQ(cache->getTextureForKey((root / "images/a.png").string()), t);
    EXPECT_EQ(cache->getTextureCount(), 1u);
}

TEST_F(Textures, SubFolderNamesResolveThroughTheSearchPaths) {
    Texture2D* t = cache->addImage("enemy/enemy_8.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 20);
}

// `name` becomes the suffix of the test name, which GoogleTest limits to letters, digits and
// underscores.
struct Unusable {
    const char* name;
    const char* file;
    const char* logFragment;
};

// Uses WithParamInterface because Textures already brings in ::testing::Test; TestWithParam would
// add it a second time.
class UnusableImages : public Textures, public ::testing::WithParamInterface<Unusable> {};

TEST_P(UnusableImages, GiveNullAndALogLine) {
    EXPECT_EQ(cache->addImage(GetParam().file), nullptr);
    // A failed load must leave no entry behind, or a later lookup would find a null texture under
    // that name.
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_TRUE(logs().contains(GetParam().logFragment));
}

// The three rows fail at different stages: the lookup finds no file, the reader rejects the
// content, or the name itself is refused with a message from the file layer.
INSTANTIATE_TEST_SUITE_P(Files, UnusableImages,
                         ::testing::Values(Unusable{"Missing", "missing.png", "'missing.png' not found"},
                                           Unusable{"NotAPng", "fake.png", "not a readable PNG"},
                                           Unusable{"EmptyName", "", "FileUtils"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Textures, RemovingByNameOrFullPathAndMissingKeysAreHarmless) {
    Texture2D* a = cache->addImage("a.png");
    cache->addImage("b.png");
    // Takes a reference of its own, so the texture survives its removal from the cache and can
    // still be read below.
    RefPtr<Texture2D> held(a);

    cache->removeTextureForKey("a.png");
    cache->removeTextureForKey((root / "images/b.png").string());
    // Neither this key nor the empty one matches an entry; both calls must simply do nothing.
    cache->removeTextureForKey("main_tutorial.png");
    cache->removeTextureForKey("");

    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(held->getPixelsWide(), 64);  // still alive for its holder
    EXPECT_NE(cache->addImage("a.png"), nullptr);
}

TEST_F(Textures, TexturesOfDeletedFilesCanStillBeRemoved) {
    // Captures in the writable path are deleted from disk before their texture is dropped.
    writePng(root / "w/screenshot.png", 4, 4);
    const std::string capture = (root / "w/screenshot.png").string();
    ASSERT_NE(cache->addImage(capture), nullptr);
    ASSERT_NE(cache->addImage("b.png"), nullptr);
    fs::remove(capture);
    fs::remove(root / "images/b.png");

    // The file is gone, so the key cannot be matched by finding it on disk. The path with "/./"
    // has to be reduced to the cached one as text, and "b.png" below has to match although a
    // search would no longer find it.
    cache->removeTextureForKey(root.string() + "/w/./screenshot.png");
    cache->removeTextureForKey("b.png");

    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(Textures, RemovingUnusedTexturesKeepsHeldOnes) {
    RefPtr<Texture2D> held(cache->addImage("a.png"));
    cache->addImage("b.png");

    cache->removeUnusedTextures();

    EXPECT_EQ(cache->getTextureForKey("a.png"), held.get());
    EXPECT_EQ(cache->getTextureForKey("b.png"), nullptr);
    // Unlike removeUnusedTextures, this also drops the entry that `held` still refers to; the
    // texture itself lives on until `held` goes.
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(Textures, NewTexturesTakeTheDefaultPixelFormat) {
    // The default is static and is read when a texture is created, so `a` keeps RGBA4444 although
    // the default changes before `b` is loaded.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    Texture2D* a = cache->addImage("a.png");
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    Texture2D* b = cache->addImage("b.png");

    EXPECT_EQ(a->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    EXPECT_EQ(b->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
}

// ---- asynchronous loads -------------------------------------------------------------------------

TEST_F(Textures, AsyncLoadCompletesOnTheMainThreadInALaterFrame) {
    Completion done;
    std::uint64_t askedIn = 0;

    duringFrame([&] {
        askedIn = Director::getInstance()->getTotalFrames();
        cache->addImageAsync("a.png", record(done));
        EXPECT_EQ(done.calls, 0);
    });
    // Waits for the worker, so that the single step() below is certain to find the result ready.
    cache->waitForPendingLoads();
    EXPECT_EQ(done.calls, 0);  // the worker is done, but nothing is handed out between frames
    step();

    ASSERT_EQ(done.calls, 1);
    EXPECT_GT(done.frame, askedIn);
    EXPECT_EQ(done.thread, std::this_thread::get_id());
    ASSERT_NE(done.texture, nullptr);
    EXPECT_EQ(done.texture->getPixelsWide(), 64);
    EXPECT_EQ(cache->getTextureForKey("a.png"), done.texture);
    // Extra frames show that a completion is used up once it has been delivered.
    step(3);
    EXPECT_EQ(done.calls, 1);
}

TEST_F(Textures, AsyncLoadOfAMissingOrBrokenImageCompletesWithNull) {
    Completion missing, broken;
    duringFrame([&] {
        cache->addImageAsync("missing.png", record(missing));
        cache->addImageAsync("fake.png", record(broken));
    });
    // Even a file that does not exist is reported in a later frame, so callers never get their
    // callback inside the request.
    EXPECT_EQ(missing.calls, 0);
    cache->waitForPendingLoads();
    step();

    EXPECT_EQ(missing.calls, 1);
    EXPECT_EQ(missing.texture, nullptr);
    EXPECT_EQ(broken.calls, 1);
    EXPECT_EQ(broken.texture, nullptr);
    EXPECT_TRUE(logs().contains("'missing.png' not found"));
    EXPECT_TRUE(logs().contains("not a readable PNG"));
}

TEST_F(Textures, AsyncLoadOfACachedImageWaitsForALaterFrameByDefault) {
    Texture2D* t = cache->addImage("a.png");
    Completion done;

    duringFrame([&] {
        cache->addImageAsync("a.png", record(done));
        EXPECT_EQ(done.calls, 0);
    });
    EXPECT_EQ(done.calls, 0);
    // No waitForPendingLoads is needed: the image is in the cache already, and one frame is enough
    // to deliver it.
    step();

    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.texture, t);
}

// The loading screen may ask for an image a closing match layer then drops from the cache.
TEST_F(Textures, CachedImageRemovedBeforeItsCompletionIsReadAgain) {
    cache->addImage("a.png");
    Completion done;

    duringFrame([&] {
        cache->addImageAsync("a.png", record(done));
        // Removes the entry between the request and its completion, so the completion cannot rely
        // on the texture that was cached when it was asked for.
        cache->removeTextureForKey("a.png");
    });
    // One step without waiting for the worker: the image has to be read again and delivered within
    // this frame.
    step();

    ASSERT_EQ(done.calls, 1);
    ASSERT_NE(done.texture, nullptr);
    EXPECT_EQ(done.texture->getPixelsWide(), 64);
    EXPECT_EQ(cache->getTextureForKey("a.png"), done.texture);
    EXPECT_FALSE(logs().contains("not a readable PNG"));
}

TEST_F(Textures, AsyncLoadOfACachedImageCanCompleteAtOnce) {
    Texture2D* t = cache->addImage("a.png");
    // With this set, a cached image calls back before addImageAsync returns, so no step() stands
    // between the requests and the checks.
    cache->setCachedCompletesImmediately(true);
    Completion cached, fresh;

    cache->addImageAsync("a.png", record(cached));
    cache->addImageAsync("b.png", record(fresh));

    EXPECT_EQ(cached.calls, 1);
    EXPECT_EQ(cached.texture, t);
    EXPECT_EQ(fresh.calls, 0);  // only cached images skip the wait
}

TEST_F(Textures, ChainedLoadsEachCompleteInTheirOwnLaterFrame) {
    // The loading screen's pattern: each completion asks for the next image.
    const std::vector<std::string> files{"a.png", "b.png", "a.png", "enemy/enemy_8.png"};
    std::vector<std::uint64_t> frames;
    std::vector<int> widths;
    // Captured by reference in its own body so that it can call itself; it must stay in scope
    // until the chain has ended.
    std::function<void(std::size_t)> next = [&](std::size_t i) {
        if (i == files.size()) return;
        // `i` is copied because the parameter is gone by the time the callback runs in a later
        // frame.
        cache->addImageAsync(files[i], [&, i](Texture2D* t) {
            frames.push_back(Director::getInstance()->getTotalFrames());
            // A failed load is recorded as -1, so it shows up in the list of widths instead of
            // crashing the test.
            widths.push_back(t ? t->getPixelsWide() : -1);
            next(i + 1);
        });
    };
    duringFrame([&] { next(0); });

    // Four files need at least four rounds; the limit of 12 ends the loop if the chain breaks.
    for (int frame = 0; frame < 12 && frames.size() < files.size(); ++frame) {
        cache->waitForPendingLoads();
        step();
    }

    // The third request is for the cached "a.png" and gives 64 again, yet it still takes a frame
    // of its own, as the strict comparison below checks.
    EXPECT_EQ(widths, (std::vector<int>{64, 8, 64, 20}));
    ASSERT_EQ(frames.size(), files.size());
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GT(frames[i], frames[i - 1]);
}

TEST_F(Textures, UnboundRequestStillLoadsButDoesNotCallBack) {
    Completion dropped, kept;
    duringFrame([&] {
        cache->addImageAsync("a.png", record(dropped));
        cache->addImageAsync("b.png", record(kept));
        // Unbinding takes away the callback but not the load, so "a.png" still ends up in the
        // cache.
        cache->unbindImageAsync("a.png");
    });
    cache->waitForPendingLoads();
    step(2);

    EXPECT_EQ(dropped.calls, 0);
    EXPECT_EQ(kept.calls, 1);
    EXPECT_NE(cache->getTextureForKey("a.png"), nullptr);
}

TEST_F(Textures, UnbindingAMissingFileLeavesOtherMissingRequestsBound) {
    Completion x, y;
    duringFrame([&] {
        cache->addImageAsync("x_missing.png", record(x));
        cache->addImageAsync("y_missing.png", record(y));
        // Neither name resolves to a file. If requests were matched by resolved path alone, both
        // could look the same and `y` would lose its callback too.
        cache->unbindImageAsync("x_missing.png");
    });
    step();

    EXPECT_EQ(x.calls, 0);
    EXPECT_EQ(y.calls, 1);
}

TEST_F(Textures, DestroyingTheCacheWithLoadsInFlightDropsTheirCompletions) {
    // Forty separate files make it likely that some are still being read when the cache is
    // destroyed; the expected result does not depend on how many.
    for (int i = 0; i < 40; ++i) writePng(root / ("images/many_" + std::to_string(i) + ".png"), 4 + i, 4);
    int calls = 0;
    duringFrame([&] {
        for (int i = 0; i < 40; ++i)
            cache->addImageAsync("many_" + std::to_string(i) + ".png", [&calls](Texture2D*) { ++calls; });
    });

    TextureCache::destroyInstance();
    // Gives any completion left in the scheduler three frames in which to run, which would raise
    // `calls`.
    step(3);
    cache = TextureCache::getInstance();  // a fresh cache works as before
    Completion later;
    duringFrame([&] { cache->addImageAsync("b.png", record(later)); });
    cache->waitForPendingLoads();
    step();

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(later.calls, 1);
    // Just "b.png": no image asked for through the old cache has found its way into the new one.
    EXPECT_EQ(cache->getTextureCount(), 1u);
}

TEST_F(Textures, LoadsStillQueuedWhenTheDirectorGoesAwayAreHarmless) {
    Completion done;
    duringFrame([&] { cache->addImageAsync("a.png", record(done)); });
    cache->waitForPendingLoads();

    // The Director goes first, while the finished load still waits for a frame, and the cache
    // follows. The cache has to be able to shut down without the scheduler it was to report
    // through.
    Director::destroyInstance();
    TextureCache::destroyInstance();
    cache = TextureCache::getInstance();

    EXPECT_EQ(done.calls, 0);
}

TEST(PngHeader, ReadsTheSizeOfRealImagesOnly) {
    const TempDir temp("bm_png");
    ASSERT_TRUE(temp.ok());
    const fs::path& dir = temp.path();
    writePng(dir / "wide.png", 300, 7);
    // The length is given because the bytes contain zeros, at which a plain literal would end. At
    // 18 bytes the file stops before the width and height of a PNG header are complete.
    std::string truncated("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0", 18);
    writeFile(dir / "short.png", truncated);
    // Here all 24 bytes up to the end of the height are present, but the width is zero, so a
    // complete header is still refused.
    std::string zero("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\0\0\0\0\x05", 24);
    writeFile(dir / "zero.png", zero);

    auto wide = TextureCache::readPngSize((dir / "wide.png").string());
    EXPECT_TRUE(wide.valid);
    EXPECT_EQ(wide.width, 300);
    EXPECT_EQ(wide.height, 7);
    EXPECT_FALSE(TextureCache::readPngSize((dir / "short.png").string()).valid);
    EXPECT_FALSE(TextureCache::readPngSize((dir / "zero.png").string()).valid);
    EXPECT_FALSE(TextureCache::readPngSize((dir / "none.png").string()).valid);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace eng::test
