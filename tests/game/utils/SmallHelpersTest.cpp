// CommonFunction's own helpers, the XOR obfuscation and the grey shader's sources.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

#include "Utils/CommonFunction.h"
#include "Utils/Encryption.h"
#include "Utils/ShaderFunction.h"
#include "Utils/SoundManager.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "harness/EngineHarness.h"

namespace {

// The date is read back with localtime_r because it stands for local midnight, so the result must
// hold in the time zone of the machine. In std::tm, years count from 1900 (113 is 2013) and months
// from 0 (8 is September).
TEST(CommonFunctionTest, ReleaseDateIsNinthSeptember2013LocalMidnight) {
    const std::time_t t = CommonFunction::getEntryReleaseDate();
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_EQ(local.tm_year, 113);
    EXPECT_EQ(local.tm_mon, 8);
    EXPECT_EQ(local.tm_mday, 9);
    EXPECT_EQ(local.tm_hour, 0);
    EXPECT_EQ(local.tm_min, 0);
    EXPECT_EQ(local.tm_sec, 0);
}

// Seconds are padded to two digits but not folded into minutes, so 125.5 shows as 125:50.
// Hundredths are cut off, not rounded up: 12.345 gives 34. They are padded too, so 5.07 ends in
// 07.
TEST(CommonFunctionTest, TimerStringShowsSecondsAndHundredths) {
    EXPECT_EQ(CommonFunction::getFormatTimerString(12.345f), "12:34");
    EXPECT_EQ(CommonFunction::getFormatTimerString(0.f), "00:00");
    EXPECT_EQ(CommonFunction::getFormatTimerString(5.07f), "05:07");
    EXPECT_EQ(CommonFunction::getFormatTimerString(125.5f), "125:50");
}

// Times an int cannot hold would be undefined to convert; they show a defined text instead.
TEST(CommonFunctionTest, TimerStringOfATimeBeyondIntShowsADefinedText) {
    // The harness is needed here for its log capture, which is checked after the loop.
    eng::test::EngineHarness harness;
    // NaN and negative times show as zero, even -3.5, which an int could hold. Times that are too
    // large, infinity included, show the fixed upper text.
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {
        {std::nanf(""), "00:00"},
        {-3.5f, "00:00"},
        {-INFINITY, "00:00"},
        {INFINITY, "20000000:00"},
        {1e12f, "20000000:00"},
    };
    // The streamed value names the failing row, since all rows share one EXPECT.
    for (const auto& c : cases) EXPECT_EQ(CommonFunction::getFormatTimerString(c.seconds), c.shown) << c.seconds;
    EXPECT_TRUE(harness.logs().contains("is not a shown time"));
}

// The results agree with atan2(dx, dy) in degrees: x comes first, so straight up is 0 and right is
// 90. Left gives -90, not 270. The last case has dx = 10 and dy = -10, right and down, which gives
// 135.
TEST(CommonFunctionTest, AngleIsMeasuredFromUpTowardsRight) {
    const eng::Vec2 from(10.f, 10.f);
    EXPECT_NEAR(CommonFunction::getAngle(from, {10.f, 20.f}), 0.f, 1e-4f);
    EXPECT_NEAR(CommonFunction::getAngle(from, {20.f, 10.f}), 90.f, 1e-4f);
    EXPECT_NEAR(CommonFunction::getAngle(from, {0.f, 10.f}), -90.f, 1e-4f);
    EXPECT_NEAR(CommonFunction::getAngle(from, {20.f, 0.f}), 135.f, 1e-3f);
}

TEST(CommonFunctionTest, SetNodeFrameNameShowsTheFrameOnEveryImage) {
    eng::test::EngineHarness harness;
    auto* frames = eng::SpriteFrameCache::getInstance();
    // The frames must be in the cache before the sprites below are created from frame names.
    frames->addSpriteFramesWithFile("main_gameimage2.plist");
    auto* scene = eng::Scene::create();
    harness.director()->runWithScene(scene);
    auto* sprite = eng::Sprite::createWithSpriteFrameName("tap_to_start_1.png");
    // The normal and selected images are two separate sprites, so the helper has to reach both;
    // changing one would not change the other.
    auto* item = eng::MenuItemSprite::create(eng::Sprite::createWithSpriteFrameName("tap_to_start_1.png"),
                                             eng::Sprite::createWithSpriteFrameName("tap_to_start_1.png"));
    scene->addChild(sprite);
    scene->addChild(item);
    CommonFunction::setNodeFrameName(sprite, "main_btn_pause.png");
    CommonFunction::setNodeFrameName(item, "main_btn_pause.png");
    // The cast gives the null pointer a node type for the call. This call and the one with a null
    // name must change nothing, and the checks below still find the pause frame on the sprite.
    CommonFunction::setNodeFrameName(static_cast<eng::Node*>(nullptr), "main_btn_pause.png");
    CommonFunction::setNodeFrameName(sprite, nullptr);
    harness.step(3);
    eng::SpriteFrame* pause = frames->getSpriteFrameByName("main_btn_pause.png");
    EXPECT_EQ(sprite->getSpriteFrame(), pause);
    EXPECT_EQ(static_cast<eng::Sprite*>(item->getNormalImage())->getSpriteFrame(), pause);
    EXPECT_EQ(static_cast<eng::Sprite*>(item->getSelectedImage())->getSpriteFrame(), pause);
}

// Plays go through the sound manager and its stored switch; volume and stops go straight to the
// audio engine.
TEST(CommonFunctionTest, EffectPlaysHonourTheSoundSwitch) {
    eng::test::EngineHarness harness;
    auto* audio = eng::SimpleAudioEngine::getInstance();
    // A play that starts returns a non-zero id; with sound switched off the result is 0.
    EXPECT_NE(CommonFunction::myEffectPlayWithFile("SE_Enter.mp3"), 0u);
    const auto plays = audio->getCalls("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    // Only part of the path is matched, because the engine may be handed a longer path than the
    // bare file name.
    EXPECT_NE(plays[0].path.find("SE_Enter.mp3"), std::string::npos);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.f);
    EXPECT_FLOAT_EQ(plays[0].pan, 0.f);
    EXPECT_FLOAT_EQ(plays[0].gain, 1.f);

    SoundManager::getInstance()->setSoundEnable(false);
    EXPECT_EQ(CommonFunction::myEffectPlayWithFile("SE_Enter.mp3", true), 0u);
    // The count is still the one play from before the switch, so the refused play never reached
    // the engine.
    EXPECT_EQ(audio->getCalls("playEffect").size(), 1u);
    CommonFunction::myEffectSetVolume(0.25f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.25f);
    // The manager is a singleton whose sound is now off; dropping it keeps this instance from
    // reaching a later test.
    SoundManager::destroyInstance();
}

// Only the low byte of 0x1234 takes part, so 0x34 alone undoes it. For example 'B' is 0x42 and
// 0x42 ^ 0x34 = 0x76, which turns back into 0x42. The text must not contain the character '4'
// (0x34): it would become NUL, and the second call, which is given a C string, would stop there.
TEST(EncryptionTest, XorWithTheLowByteOfTheKeyIsItsOwnInverse) {
    const std::string text = "Brindlemarsh";
    const std::string once = Encryption::xorCalc(0x1234, text.c_str());
    ASSERT_EQ(once.size(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(once[i], static_cast<char>(text[i] ^ 0x34));
    EXPECT_EQ(Encryption::xorCalc(0x34, once.c_str()), text);
}

// A byte equal to the key becomes NUL; the result keeps its full length.
TEST(EncryptionTest, KeepsLengthThroughNulBytes) {
    // The middle byte is 'a' ^ 'a' = 0. Building the result from a C string would cut it to one
    // character, so the size is asserted before the byte is read.
    const std::string out = Encryption::xorCalc('a', "xay");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1], '\0');
}

// Empty and null texts both give an empty string; the log is read once, after both calls.
TEST(EncryptionTest, EmptyAndNullTexts) {
    eng::LogCapture logs;
    EXPECT_EQ(Encryption::xorCalc(7, ""), "");
    EXPECT_EQ(Encryption::xorCalc(7, nullptr), "");
    EXPECT_TRUE(logs.contains("no text"));
}

TEST(ShaderFunctionTest, GrayProgramFromTheShippedSources) {
    eng::test::EngineHarness harness;
    const auto program = ShaderFunction::createGrayProgram();
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(program.has_value());
    EXPECT_NE(program->vertexSource.find("a_position"), std::string::npos);
    EXPECT_NE(program->fragmentSource.find("gl_FragColor"), std::string::npos);
    // The attribute numbers are compared along with their order in the list: position 0, colour 1,
    // texture coordinate 2.
    EXPECT_EQ(program->attributes,
              (std::vector<std::pair<std::string, int>>{{"a_position", 0}, {"a_color", 1}, {"a_texCoord", 2}}));
    // A sprite created without any image can still be given the grey program.
    auto* sprite = eng::Sprite::create();
    EXPECT_TRUE(ShaderFunction::graySprite(sprite));
}

TEST(ShaderFunctionTest, NullSpriteOrMissingSourcesLeaveThingsAlone) {
    eng::test::EngineHarness harness;
    EXPECT_FALSE(ShaderFunction::graySprite(nullptr));
    // Narrowing the search path to images makes the shader sources impossible to find. From here
    // on, creating the program gives an empty optional and greying a valid sprite returns false,
    // with the missing file named in the log.
    eng::FileUtils::getInstance()->setSearchPaths({"images"});
    EXPECT_FALSE(ShaderFunction::createGrayProgram().has_value());
    EXPECT_FALSE(ShaderFunction::graySprite(eng::Sprite::create()));
    EXPECT_TRUE(harness.logs().contains("gray.vsh is missing"));
}

}  // namespace
