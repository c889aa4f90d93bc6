// Without a JavaVM every lookup fails at once, so every host call takes its fallback.
#include <gtest/gtest.h>

#include "engine/jni/JniHelper.h"

namespace eng {
namespace {

// Exercises the JNI helpers with no JavaVM set, then the UTF-8 and UTF-16 conversions, which need
// none. With a null VM getEnv() gives null, the lookup fails and leaves info.env null, and the
// string helpers answer a null env with an empty or null string. The conversion tests feed in
// valid and malformed text and expect U+FFFD wherever the input is no character.
TEST(NoJavaVM, EveryLookupFailsAndConversionsAreSafe) {
    setJavaVM(nullptr);
    EXPECT_EQ(getJavaVM(), nullptr);
    EXPECT_EQ(getEnv(), nullptr);
    JniMethodInfo info;
    EXPECT_FALSE(getStaticMethodInfo(info, "com/brindlemarsh/game/Brindlemarsh", "onSceneEnter", "(I)V"));
    EXPECT_EQ(info.env, nullptr);
    EXPECT_EQ(jstring2string(nullptr), "");
    EXPECT_EQ(newStringUTF(nullptr, "text"), nullptr);
    EXPECT_FALSE(clearException(nullptr));
}

TEST(NoJavaVM, NullArgumentsFailTheLookup) {
    JniMethodInfo info;
    EXPECT_FALSE(getStaticMethodInfo(info, nullptr, "m", "()V"));
    EXPECT_FALSE(getStaticMethodInfo(info, "a/B", nullptr, "()V"));
    EXPECT_FALSE(getStaticMethodInfo(info, "a/B", "m", nullptr));
}

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    std::string backToUtf8;  // after the round trip (invalid input comes back as U+FFFD)
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Utf8Case.
// Failures then show the row's name.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8ToUtf16 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16, ConvertsAndRoundTrips) {
    const auto& c = GetParam();
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    // Compared with backToUtf8, not with the input, since malformed bytes do not come back as they
    // were.
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(c.utf8)), c.backToUtf8);
}

const std::string kFFFD = "\xEF\xBF\xBD";

// Each byte of a malformed sequence gets its own U+FFFD: two for the cut-off E3 83, four for F4 90
// 80 80. The emoji row is U+1F600: less 0x10000 that is 0xF600, whose upper bits 0x3D give D83D
// and lower ten bits 0x200 give DE00.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16,
    ::testing::Values(
        Utf8Case{"ascii", "T_GAME_START", u"T_GAME_START", "T_GAME_START"},
        Utf8Case{"japanese", "ヒント", u"ヒント", "ヒント"},
        Utf8Case{"two_byte", "\xC3\xA9", u"\u00E9", "\xC3\xA9"},
        Utf8Case{"emoji", "\xF0\x9F\x98\x80", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}, "\xF0\x9F\x98\x80"},
        Utf8Case{"highest", "\xF4\x8F\xBF\xBF", std::u16string{char16_t(0xDBFF), char16_t(0xDFFF)}, "\xF4\x8F\xBF\xBF"},
        Utf8Case{"stray_continuation", "a\x80z", u"a\uFFFDz", "a" + kFFFD + "z"},
        Utf8Case{"truncated_at_end", "a\xE3\x83", u"a\uFFFD\uFFFD", "a" + kFFFD + kFFFD},
        Utf8Case{"overlong_slash", "\xC0\xAF", u"\uFFFD\uFFFD", kFFFD + kFFFD},
        // A surrogate half written as UTF-8 (the JVM's modified form) is not a character.
        Utf8Case{"encoded_surrogate", "\xED\xA0\xBD", u"\uFFFD\uFFFD\uFFFD", kFFFD + kFFFD + kFFFD},
        Utf8Case{"past_unicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", kFFFD + kFFFD + kFFFD + kFFFD}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Utf16ToUtf8, UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xD83D)}), kFFFD);
    EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xDE00), u'x'}), kFFFD + "x");
    // The first high half has no partner and is replaced alone; the second must still pair with
    // the low half after it.
    EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}),
              kFFFD + "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace eng
