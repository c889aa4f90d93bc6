/*
 * Exercises SpriteFrameCache from the sheet file on disk to the frames, textures and sprites made
 * from it. Each fixture test writes PNG images and frame lists into the scratch tree, adds them to
 * the cache by file name, then asks for frames by name and inspects geometry, sharing and log
 * lines. Pixel values come straight from the list, while point values are half of them because the
 * harness runs at content scale 2. Lifetime tests drain the autorelease pool with step() so that
 * real references decide what survives. The later suites feed damaged frames and sizes, and one
 * test loads the shipped sheets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ResourceTestSupport.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/PropertyList.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/Texture2D.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

Value str(const char* s) { return Value(s); }

// A format-2 frame entry.
Value frame2(const char* rect, const char* offset, bool rotated, const char* sourceSize) {
    // Rectangles are written "{{x,y},{width,height}}" and pairs "{a,b}". The strings go in
    // unchecked, which lets the damaged-frame tests pass broken ones. The colour rectangle is the
    // same for all callers and no expectation depends on it.
    return Value(ValueMap{{"frame", str(rect)},
                          {"offset", str(offset)},
                          {"rotated", Value(rotated)},
                          {"sourceSize", str(sourceSize)},
                          {"sourceColorRect", str("{{0,0},{1,1}}")}});
}

// Builds the root dictionary of a frame list. A null texture leaves out textureFileName
// altogether, which is a different case from an empty name. The format number goes into the
// metadata only; the caller has to supply frames in the layout it wants.
Value sheet(ValueMap frames, const char* texture, const char* size, int format = 2) {
    ValueMap meta{{"format", Value(format)}, {"size", str(size)}};
    if (texture) meta["textureFileName"] = str(texture);
    return Value(ValueMap{{"frames", Value(std::move(frames))}, {"metadata", Value(std::move(meta))}});
}

// Base for the sheet tests: one image with two frames, one upright and one turned, written to disk
// but not yet added to the cache.
class SpriteSheets : public ResourceTest {
protected:
    // The base SetUp has to run first, since it sets root and the search paths that the files
    // below rely on.
    void SetUp() override {
        ResourceTest::SetUp();
        // The image is 128 x 64 while the metadata claims 256 x 256: the image's header must win.
        writePng(root / "images/sheet.png", 128, 64);
        ASSERT_TRUE(writePropertyList(
            (root / "images/sheet.plist").string(),
            sheet({{"ball.png", frame2("{{2,4},{40,20}}", "{3,-1}", false, "{44,24}")},
                   {"turned.png", frame2("{{50,2},{30,60}}", "{0,0}", true, "{30,60}")}},
                  "sheet.png", "{256,256}")));
    }
    // Fetched while the fixture is constructed, before SetUp boots the engine. The pointer owns
    // nothing: TearDown destroys the instance, and the next test gets a new fixture object that
    // fetches the cache again.
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
};

TEST_F(SpriteSheets, FramesCarryPixelRectanglesAndPointSizesAtContentScale2) {
    cache->addSpriteFramesWithFile("sheet.plist");

    SpriteFrame* ball = cache->getSpriteFrameByName("ball.png");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->getName(), "ball.png");
    EXPECT_EQ(ball->getRectInPixels(), Rect(2, 4, 40, 20));
    EXPECT_EQ(ball->getOffsetInPixels(), Vec2(3, -1));
    EXPECT_FALSE(ball->isRotated());
    EXPECT_EQ(ball->getOriginalSizeInPixels(), Size(44, 24));
    // Points are pixels divided by 2: 44 x 24 becomes 22 x 12, and the rectangle 2,4,40,20 becomes
    // 1,2,20,10.
    EXPECT_EQ(ball->getOriginalSize(), Size(22, 12));
    EXPECT_EQ(ball->getRect(), Rect(1, 2, 20, 10));

    SpriteFrame* turned = cache->getSpriteFrameByName("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    // The untrimmed size is given for the upright picture, so rotation does not swap it: 30 x 60
    // pixels become 15 x 30 points.
    EXPECT_EQ(turned->getOriginalSize(), Size(15, 30));
    EXPECT_EQ(turned->getTexture(), ball->getTexture());
}

TEST_F(SpriteSheets, TextureComesFromTheImageAndIsSharedWithTheTextureCache) {
    cache->addSpriteFramesWithFile("sheet.plist");

    Texture2D* texture = cache->getSpriteFrameByName("ball.png")->getTexture();
    ASSERT_NE(texture, nullptr);
    // The texture is named by the full path of its image, yet the texture cache must also find it
    // under the short name, as checked below.
    EXPECT_EQ(texture->getName(), (root / "images/sheet.png").string());
    EXPECT_EQ(texture->getPixelsWide(), 128);
    EXPECT_EQ(texture->getPixelsHigh(), 64);
    EXPECT_EQ(texture->getContentSize(), Size(64, 32));
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("sheet.png"), texture);
    // The metadata's wrong size is overruled silently; a mismatch with the image is not worth a
    // log line.
    EXPECT_FALSE(logs().contains("SpriteFrameCache"));
}

// The size is that of the picture before trimming, 22 x 12 points, and not the 20 x 10 of the
// packed rectangle. Otherwise trimmed animation frames would change the sprite's size.
TEST_F(SpriteSheets, SpriteTakesTheUntrimmedSizeOfItsFrame) {
    cache->addSpriteFramesWithFile("sheet.plist");

    Sprite* sprite = Sprite::createWithSpriteFrameName("ball.png");

    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getSpriteFrame(), cache->getSpriteFrameByName("ball.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(22, 12));
}

TEST_F(SpriteSheets, AddingTheSameSheetTwiceKeepsTheFramesItHas) {
    cache->addSpriteFramesWithFile("sheet.plist");
    SpriteFrame* first = cache->getSpriteFrameByName("ball.png");

    cache->addSpriteFramesWithFile("sheet.plist");
    cache->addSpriteFramesWithFile((root / "images/sheet.plist").string());  // the same sheet by full path

    // The same pointer shows that the frame was kept and not rebuilt. Sprites and callers holding
    // it would otherwise drift apart from the cache. The full path has to be recognised as the
    // sheet already loaded.
    EXPECT_EQ(cache->getSpriteFrameByName("ball.png"), first);
    EXPECT_EQ(cache->getSpriteFrameCount(), 2u);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 1u);
}

TEST_F(SpriteSheets, RemovedSheetLeavesHeldFramesAndTheirTextureValid) {
    cache->addSpriteFramesWithFile("sheet.plist");
    // The sprite keeps ball.png alive through its own frame reference, while turned.png is held
    // directly. Both ways of holding are tested against the same removal.
    RefPtr<Sprite> sprite(Sprite::createWithSpriteFrameName("ball.png"));
    RefPtr<SpriteFrame> held(cache->getSpriteFrameByName("turned.png"));
    step();  // drains the autorelease pool: only real holders keep things alive now

    cache->removeSpriteFramesFromFile("sheet.plist");
    TextureCache::getInstance()->removeTextureForKey("sheet.png");
    // Drains the pool again, so anything the two removals released late is gone before the held
    // objects are examined.
    step();

    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("sheet.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("ball.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("sheet.png"), nullptr);
    ASSERT_NE(sprite->getSpriteFrame(), nullptr);
    EXPECT_EQ(sprite->getSpriteFrame()->getName(), "ball.png");
    EXPECT_EQ(sprite->getSpriteFrame()->getTexture()->getPixelsWide(), 128);
    EXPECT_EQ(held->getOriginalSizeInPixels(), Size(30, 60));
    EXPECT_EQ(held->getTexture()->getName(), (root / "images/sheet.png").string());
}

// Removal must also forget that the sheet was loaded; if that mark stayed, the second add would be
// taken for a repeat and bring no frames back.
TEST_F(SpriteSheets, SheetCanBeAddedAgainAfterRemoval) {
    cache->addSpriteFramesWithFile("sheet.plist");
    cache->removeSpriteFramesFromFile("sheet.plist");

    cache->addSpriteFramesWithFile("sheet.plist");

    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("sheet.plist"));
    EXPECT_NE(cache->getSpriteFrameByName("ball.png"), nullptr);
}

// The parameter is the name handed to the removal.
class NeverAddedSheets : public SpriteSheets, public ::testing::WithParamInterface<const char*> {};

TEST_P(NeverAddedSheets, RemovingThemIsAHarmlessNoOp) {
    // Gives the main_enemy_2.plist case a file that exists but was not loaded, as opposed to one
    // that is absent.
    writeFile(root / "images/main_enemy_2.plist", "<plist><dict/></plist>");
    cache->addSpriteFramesWithFile("sheet.plist");
    // Created after the load so that it covers the removal alone.
    LogCapture quiet;

    cache->removeSpriteFramesFromFile(GetParam());

    EXPECT_EQ(cache->getSpriteFrameCount(), 2u);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("sheet.plist"));
    EXPECT_TRUE(quiet.lines().empty());
}

// The last two names are an empty one and the sheet's image rather than its list. Cases are
// labelled by index because test names cannot be empty or contain dots.
INSTANTIATE_TEST_SUITE_P(Names, NeverAddedSheets,
                         ::testing::Values("main_enemy_12.plist",  // no such file
                                           "main_enemy_2.plist",   // exists, never added
                                           "", "sheet.png"),
                         [](const auto& row) { return "Case" + std::to_string(row.index); });

// A frame may be asked for again and again while the game runs, so a repeated miss stays quiet.
// The record is kept per name: other.png still gets its own line.
TEST_F(SpriteSheets, MissingFrameIsNullAndLoggedOncePerName) {
    cache->addSpriteFramesWithFile("sheet.plist");

    EXPECT_EQ(cache->getSpriteFrameByName("nope.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("nope.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("other.png"), nullptr);

    EXPECT_EQ(logs().count("SpriteFrameCache: frame 'nope.png' not found"), 1u);
    EXPECT_EQ(logs().count("SpriteFrameCache: frame 'other.png' not found"), 1u);
}

// The failed add must not mark the sheet as loaded.
TEST_F(SpriteSheets, MissingSheetLogsAndAddsNothing) {
    cache->addSpriteFramesWithFile("absent.plist");

    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("absent.plist"));
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    EXPECT_TRUE(logs().contains("absent.plist"));
}

TEST_F(SpriteSheets, ImageIsFoundBesideTheFrameListNotThroughTheSearchPaths) {
    // A decoy of the same name on the search paths must lose to the one beside the list.
    writePng(root / "images/enemy_1.png", 8, 8);
    // The two images differ in size, so the width of 32 tells which one was opened even apart from
    // the name.
    writePng(root / "images/enemy/enemy_1.png", 32, 16);
    ASSERT_TRUE(writePropertyList((root / "images/enemy/enemy_1.plist").string(),
                                  sheet({{"e.png", frame2("{{0,0},{4,4}}", "{0,0}", false, "{4,4}")}},
                                        "enemy_1.png", "{32,16}")));

    // The list itself is found through the "images" search path; its image is then looked up in
    // the folder where the list was found.
    cache->addSpriteFramesWithFile("enemy/enemy_1.plist");

    Texture2D* t = cache->getSpriteFrameByName("e.png")->getTexture();
    EXPECT_EQ(t->getName(), (root / "images/enemy/enemy_1.png").string());
    EXPECT_EQ(t->getPixelsWide(), 32);
}

// With no name in the metadata, plain.plist leads to plain.png. The height of 20 differs from the
// claimed 1, so it can only come from that image.
TEST_F(SpriteSheets, WithoutATextureNameTheImageTakesTheListsBaseName) {
    writePng(root / "images/plain.png", 10, 20);
    ASSERT_TRUE(writePropertyList((root / "images/plain.plist").string(),
                                  sheet({{"p.png", frame2("{{0,0},{4,4}}", "{0,0}", false, "{4,4}")}}, nullptr,
                                        "{1,1}")));

    cache->addSpriteFramesWithFile("plain.plist");

    EXPECT_EQ(cache->getSpriteFrameByName("p.png")->getTexture()->getPixelsHigh(), 20);
}

// No PNG is written here. The frames still load with a texture of the claimed 512 x 256, so
// geometry keeps working, and the missing picture is logged once.
TEST_F(SpriteSheets, MissingImageFallsBackToTheMetadataSize) {
    ASSERT_TRUE(writePropertyList((root / "images/noimage.plist").string(),
                                  sheet({{"n.png", frame2("{{0,0},{4,4}}", "{0,0}", false, "{8,6}")}},
                                        "noimage.png", "{512,256}")));

    cache->addSpriteFramesWithFile("noimage.plist");

    SpriteFrame* f = cache->getSpriteFrameByName("n.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getOriginalSize(), Size(4, 3));
    EXPECT_EQ(f->getTexture()->getPixelsWide(), 512);
    EXPECT_EQ(f->getTexture()->getPixelsHigh(), 256);
    EXPECT_EQ(logs().count("noimage.png"), 1u);
}

// The same frame written in each supported layout.
struct FormatCase {
    const char* name;
    // Written to the metadata; it has to match the keys used in frame.
    int format;
    Value frame;
};

class SheetFormats : public SpriteSheets, public ::testing::WithParamInterface<FormatCase> {};

// The expected numbers are shared by all the cases, so a layout that reads a key wrongly or mixes
// up two fields fails here.
TEST_P(SheetFormats, AllDescribeTheSameFrame) {
    ASSERT_TRUE(writePropertyList((root / "images/fmt.plist").string(),
                                  sheet({{"f.png", GetParam().frame}}, "sheet.png", "{128,64}", GetParam().format)));

    cache->addSpriteFramesWithFile("fmt.plist");

    SpriteFrame* f = cache->getSpriteFrameByName("f.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getRectInPixels(), Rect(6, 8, 20, 10));
    EXPECT_EQ(f->getOffsetInPixels(), Vec2(1, 2));
    EXPECT_EQ(f->getOriginalSizeInPixels(), Size(24, 16));
}

// Format 0 stores separate numbers, and its negative originalHeight must come out as 16. Format 1
// has no rotation key, so its absence must be accepted. Format 2 has spaces inside its strings,
// which the parser has to tolerate. Format 3 uses its own key names.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SheetFormats,
    ::testing::Values(
        FormatCase{"Format0", 0,
                   Value(ValueMap{{"x", Value(6)}, {"y", Value(8)}, {"width", Value(20)}, {"height", Value(10)},
                                  {"offsetX", Value(1)}, {"offsetY", Value(2)}, {"originalWidth", Value(24)},
                                  {"originalHeight", Value(-16)}})},
        FormatCase{"Format1", 1,
                   Value(ValueMap{{"frame", str("{{6,8},{20,10}}")}, {"offset", str("{1,2}")},
                                  {"sourceSize", str("{24,16}")}})},
        FormatCase{"Format2", 2, frame2("{{6, 8}, {20, 10}}", "{1, 2}", false, "{24, 16}")},
        FormatCase{"Format3", 3,
                   Value(ValueMap{{"textureRect", str("{{6,8},{20,10}}")}, {"spriteOffset", str("{1,2}")},
                                  {"spriteSourceSize", str("{24,16}")}, {"textureRotated", Value(false)}})}),
    [](const auto& row) { return std::string(row.param.name); });

// One entry is good and three fail in different ways: a size with one number instead of two, a
// string in place of a dictionary, and a dictionary without any known key. Each accounts for one
// "skipped" entry in the log.
TEST_F(SpriteSheets, MalformedFramesAreSkippedAndTheRestLoad) {
    ASSERT_TRUE(writePropertyList(
        (root / "images/mixed.plist").string(),
        sheet({{"good.png", frame2("{{0,0},{4,4}}", "{0,0}", false, "{4,4}")},
               {"short.png", frame2("{{0,0},{4}}", "{0,0}", false, "{4,4}")},
               {"text.png", str("not a dictionary")},
               {"unknown.png", Value(ValueMap{{"where", str("?")}})}},
              "sheet.png", "{128,64}")));

    cache->addSpriteFramesWithFile("mixed.plist");

    EXPECT_NE(cache->getSpriteFrameByName("good.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameCount(), 1u);
    EXPECT_EQ(logs().count("skipped"), 3u);
}

// Covers a file that does not parse, a valid list without "frames", and one whose "frames" is not
// a dictionary. None may count as loaded.
TEST_F(SpriteSheets, FrameListThatIsNotASheetAddsNothing) {
    writeFile(root / "images/broken.plist", "<plist><dict><key>frames</key>");
    ASSERT_TRUE(writePropertyList((root / "images/stage.plist").string(), Value(ValueMap{{"enemy_hp", Value(3)}})));
    ASSERT_TRUE(writePropertyList((root / "images/flat.plist").string(), Value(ValueMap{{"frames", str("x")}})));

    for (const char* name : {"broken.plist", "stage.plist", "flat.plist"}) {
        cache->addSpriteFramesWithFile(name);
        EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(name)) << name;
    }

    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    EXPECT_TRUE(logs().contains("broken.plist"));
    EXPECT_TRUE(logs().contains("has no frame list"));
}

// Two sheets that share a frame name: the later add wins, and each removal takes only the names
// its sheet still owns.
class SharedNames : public SpriteSheets {
protected:
    void SetUp() override {
        SpriteSheets::SetUp();
        writePng(root / "images/other.png", 16, 16);
        ASSERT_TRUE(writePropertyList(
            (root / "images/other.plist").string(),
            sheet({{"ball.png", frame2("{{0,0},{8,8}}", "{0,0}", false, "{8,8}")},
                   {"only_other.png", frame2("{{8,8},{8,8}}", "{0,0}", false, "{8,8}")}},
                  "other.png", "{16,16}")));
        // The order matters: both sheets define ball.png, and other.plist has to come second to
        // take over the name.
        cache->addSpriteFramesWithFile("sheet.plist");
        cache->addSpriteFramesWithFile("other.plist");
    }
};

// Size tells the owners apart: ball.png is 8 x 8 in other.plist and 44 x 24 in sheet.plist.
TEST_F(SharedNames, LaterSheetWinsTheName) {
    EXPECT_EQ(cache->getSpriteFrameByName("ball.png")->getOriginalSizeInPixels(), Size(8, 8));
}

// sheet.plist lists ball.png too, but lost it to the later sheet. Removing by listed names alone
// would wrongly take the other sheet's frame; turned.png still belongs to it and goes.
TEST_F(SharedNames, RemovingTheEarlierSheetKeepsTheLaterOnesFrame) {
    cache->removeSpriteFramesFromFile("sheet.plist");

    ASSERT_NE(cache->getSpriteFrameByName("ball.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("ball.png")->getOriginalSizeInPixels(), Size(8, 8));
    EXPECT_EQ(cache->getSpriteFrameByName("turned.png"), nullptr);
}

// The name is not handed back to the earlier sheet: ball.png is gone although sheet.plist is still
// loaded, and its other frame stays.
TEST_F(SharedNames, RemovingTheLaterSheetTakesTheSharedName) {
    cache->removeSpriteFramesFromFile("other.plist");

    EXPECT_EQ(cache->getSpriteFrameByName("ball.png"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("turned.png"), nullptr);
}

TEST_F(SpriteSheets, FrameAddedByHandIsFoundAndSurvivesSheetRemoval) {
    cache->addSpriteFramesWithFile("sheet.plist");
    Texture2D* t = Texture2D::create("made.png", 4, 4);
    // The frame belongs to no sheet, so removing a sheet has no claim on it.
    cache->addSpriteFrame(SpriteFrame::create("made", t, Rect(0, 0, 4, 4), false, Vec2::ZERO, Size(4, 4)), "made");
    // After the pool is drained, the cache's own reference has to keep the frame alive, and the
    // frame has to keep its texture.
    step();

    cache->removeSpriteFramesFromFile("sheet.plist");

    ASSERT_NE(cache->getSpriteFrameByName("made"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("made")->getTexture()->getName(), "made.png");
}

TEST_F(SpriteSheets, RemovingUnusedFramesKeepsHeldOnes) {
    cache->addSpriteFramesWithFile("sheet.plist");
    RefPtr<SpriteFrame> held(cache->getSpriteFrameByName("ball.png"));
    // References waiting in the autorelease pool would make frames look used. Once drained,
    // turned.png has no holder but the cache and can be dropped, while ball.png is still held
    // here.
    step();

    cache->removeUnusedSpriteFrames();

    EXPECT_EQ(cache->getSpriteFrameNames(), std::vector<std::string>{"ball.png"});
}

TEST_F(SpriteSheets, RemovingFramesOfATextureLeavesOtherSheets) {
    writePng(root / "images/other.png", 16, 16);
    ASSERT_TRUE(writePropertyList((root / "images/other.plist").string(),
                                  sheet({{"o.png", frame2("{{0,0},{8,8}}", "{0,0}", false, "{8,8}")}}, "other.png",
                                        "{16,16}")));
    cache->addSpriteFramesWithFile("sheet.plist");
    cache->addSpriteFramesWithFile("other.plist");

    // Selects frames by the texture they point to, whatever sheet they came from; o.png lies on
    // another texture and stays.
    cache->removeSpriteFramesFromTexture(TextureCache::getInstance()->getTextureForKey("sheet.png"));

    EXPECT_EQ(cache->getSpriteFrameNames(), std::vector<std::string>{"o.png"});
}

// The shipped sheets must load cleanly, with every frame inside its image.
TEST(ShippedSheets, LoadWithoutComplaintAndFitTheirImages) {
    // This test has no fixture, so it boots its own engine and reads the real resource folder
    // instead of a scratch tree.
    EngineHarness harness;
    auto* cache = SpriteFrameCache::getInstance();
    std::size_t sheets = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(BM_RESOURCES_DIR) / "images")) {
        if (entry.path().extension() != ".plist") continue;
        ++sheets;
        // The cache is given names relative to the images folder, subfolder included, so that two
        // lists with the same file name stay distinct.
        const std::string name = fs::relative(entry.path(), fs::path(BM_RESOURCES_DIR) / "images").string();
        cache->addSpriteFramesWithFile(name);
        EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(name)) << name;
    }
    // Without this check an empty folder would let both loops pass with nothing tested.
    EXPECT_GT(sheets, 0u);
    for (const auto& name : cache->getSpriteFrameNames()) {
        SpriteFrame* f = cache->getSpriteFrameByName(name);
        const Rect r = f->getRectInPixels();
        // The rectangle keeps the upright width and height, but a turned frame lies on its side in
        // the sheet. A 20 x 40 frame therefore covers 40 across and 20 down.
        const float w = f->isRotated() ? r.size.height : r.size.width;
        const float h = f->isRotated() ? r.size.width : r.size.height;
        EXPECT_LE(r.getMinX() + w, static_cast<float>(f->getTexture()->getPixelsWide())) << name;
        EXPECT_LE(r.getMinY() + h, static_cast<float>(f->getTexture()->getPixelsHigh())) << name;
    }
    // The message reads front() only when the check fails, and by then the log holds at least the
    // line that was found.
    EXPECT_FALSE(harness.logs().contains("SpriteFrameCache")) << harness.logs().lines().front();
    // There is no TearDown to do this, so the caches are dropped here, while the harness still
    // exists and before another test can see their contents.
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

struct DamagedFrame {
    const char* name;
    Value frame;
    // A piece of the expected log line. It shows that the frame was refused by the intended check
    // and not by some other one.
    const char* reason;
};

// Inherits the 128 x 64 sheet.png, which sets the bounds for the edge cases.
class DamagedFrames : public SpriteSheets, public ::testing::WithParamInterface<DamagedFrame> {};

// Each damaged frame is refused like a missing one, with one log line; its good neighbour loads.
TEST_P(DamagedFrames, AreSkippedWithOneLogLine) {
    ASSERT_TRUE(writePropertyList((root / "images/damaged.plist").string(),
                                  sheet({{"bad.png", GetParam().frame},
                                         {"good.png", frame2("{{0,0},{4,4}}", "{0,0}", false, "{4,4}")}},
                                        "sheet.png", "{128,64}")));

    cache->addSpriteFramesWithFile("damaged.plist");

    EXPECT_EQ(cache->getSpriteFrameByName("bad.png"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("good.png"), nullptr);
    // The quoted name followed by "of" picks out the message about this frame, so a second
    // complaint about it would raise the count.
    EXPECT_EQ(logs().count("'bad.png' of"), 1u) << ::testing::PrintToString(logs().lines());
    EXPECT_TRUE(logs().contains(GetParam().reason)) << ::testing::PrintToString(logs().lines());
}

// Takes numbers directly, so values that need no string parsing can be tested as well. The frames
// land in a sheet whose metadata says format 2, next to a format-2 neighbour, so they have to be
// recognised by their own keys. The original size is left out on purpose of the damage under test.
Value frame0(double x, double y, double w, double h, double ox = 0, double oy = 0) {
    return Value(ValueMap{{"x", Value(x)}, {"y", Value(y)}, {"width", Value(w)}, {"height", Value(h)},
                          {"offsetX", Value(ox)}, {"offsetY", Value(oy)}});
}

// NaN compares false with everything, so a check that only rejects "too small" or "too big" would
// let it through; the limits must be stated as what is accepted. On the 128 x 64 sheet the
// right-edge frame ends at 100 + 40 = 140 and the bottom one at 50 + 20 = 70. "inf" is expected to
// fail as malformed text, while "-nan" gets as far as the field checks. 1e300 fits a double but
// not a float.
INSTANTIATE_TEST_SUITE_P(
    Frames, DamagedFrames,
    ::testing::Values(
        DamagedFrame{"ZeroSize", frame2("{{0,0},{0,20}}", "{0,0}", false, "{10,20}"), "size"},
        DamagedFrame{"NegativeSize", frame2("{{0,0},{-300,-360}}", "{0,0}", false, "{10,20}"), "size"},
        DamagedFrame{"HugeSize", frame2("{{0,0},{1e9,20}}", "{0,0}", false, "{1e9,20}"), "size"},
        DamagedFrame{"NanSize", frame2("{{0,0},{-nan,20}}", "{0,0}", false, "{10,20}"), "size"},
        DamagedFrame{"InfiniteSize", frame2("{{0,0},{inf,20}}", "{0,0}", false, "{10,20}"), "malformed"},
        DamagedFrame{"NegativeX", frame2("{{-4,0},{4,4}}", "{0,0}", false, "{4,4}"), "position"},
        DamagedFrame{"NegativeY", frame2("{{0,-4},{4,4}}", "{0,0}", false, "{4,4}"), "position"},
        DamagedFrame{"NanPosition", frame2("{{-nan,0},{4,4}}", "{0,0}", false, "{4,4}"), "position"},
        DamagedFrame{"HugeOffset", frame2("{{0,0},{4,4}}", "{1e9,0}", false, "{4,4}"), "offset"},
        DamagedFrame{"NanOffset", frame2("{{0,0},{4,4}}", "{0,-nan}", false, "{4,4}"), "offset"},
        DamagedFrame{"ZeroUntrimmedSize", frame2("{{0,0},{4,4}}", "{0,0}", false, "{0,4}"), "untrimmed"},
        DamagedFrame{"NanUntrimmedSize", frame2("{{0,0},{4,4}}", "{0,0}", false, "{4,-nan}"), "untrimmed"},
        DamagedFrame{"PastTheRightEdge", frame2("{{100,0},{40,20}}", "{0,0}", false, "{40,20}"), "past the sheet"},
        DamagedFrame{"PastTheBottomEdge", frame2("{{0,50},{40,20}}", "{0,0}", false, "{40,20}"), "past the sheet"},
        // At x 100 a 20 x 40 frame fits a 128 x 64 sheet upright, not turned.
        DamagedFrame{"RotatedPastTheEdge", frame2("{{100,0},{20,40}}", "{0,0}", true, "{40,20}"), "past the sheet"},
        DamagedFrame{"Format0Nan", frame0(0, 0, std::nan(""), 4), "size"},
        DamagedFrame{"Format0Huge", frame0(0, 0, 4, 1e10), "size"},
        DamagedFrame{"Format0HugeOffset", frame0(0, 0, 4, 4, 1e300, 0), "offset"}),
    [](const auto& row) { return std::string(row.param.name); });

struct MissingPictureSize {
    const char* name;
    // The metadata's size string, which is the sole source of a size when the image is missing.
    const char* size;
};

class MissingPictureSizes : public SpriteSheets, public ::testing::WithParamInterface<MissingPictureSize> {};

// Builds on the fallback to the metadata size: when that size cannot be used either, there is no
// texture to cut frames from, and even a well-formed frame is left out. The image is named in a
// single log line that covers both problems.
TEST_P(MissingPictureSizes, WithAnUnusableMetadataSizeAddNoFrames) {
    ASSERT_TRUE(writePropertyList((root / "images/nopicture.plist").string(),
                                  sheet({{"n.png", frame2("{{0,0},{4,4}}", "{0,0}", false, "{4,4}")}},
                                        "nopicture.png", GetParam().size)));

    cache->addSpriteFramesWithFile("nopicture.plist");

    EXPECT_EQ(cache->getSpriteFrameByName("n.png"), nullptr);
    EXPECT_EQ(logs().count("nopicture.png"), 1u) << ::testing::PrintToString(logs().lines());
    EXPECT_TRUE(logs().contains("not a picture's size"));
}

// Nan, Negative and PastTheLargestPicture spoil the width and ZeroHigh the height, so each side
// has to be checked by itself.
INSTANTIATE_TEST_SUITE_P(Sizes, MissingPictureSizes,
                         ::testing::Values(MissingPictureSize{"Huge", "{1e10,1e10}"},
                                           MissingPictureSize{"Nan", "{-nan,64}"},
                                           MissingPictureSize{"Negative", "{-512,256}"},
                                           MissingPictureSize{"PastTheLargestPicture", "{16385,16}"},
                                           MissingPictureSize{"ZeroHigh", "{64,0}"}),
                         [](const auto& row) { return std::string(row.param.name); });

// Frames are held to the claimed 16 x 16 just as they would be to a real image: in.png ends at 0 +
// 8 = 8 and fits, while out.png ends at 10 + 8 = 18 and is refused.
TEST_F(SpriteSheets, MissingPictureFramesStayWithinTheMetadataSize) {
    ASSERT_TRUE(writePropertyList((root / "images/small.plist").string(),
                                  sheet({{"in.png", frame2("{{0,0},{8,8}}", "{0,0}", false, "{8,8}")},
                                         {"out.png", frame2("{{10,0},{8,8}}", "{0,0}", false, "{8,8}")}},
                                        "small.png", "{16,16}")));

    cache->addSpriteFramesWithFile("small.plist");

    EXPECT_NE(cache->getSpriteFrameByName("in.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("out.png"), nullptr);
    EXPECT_TRUE(logs().contains("past the sheet"));
}

}  // namespace
}  // namespace eng::test
