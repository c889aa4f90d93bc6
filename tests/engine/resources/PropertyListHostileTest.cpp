// Damaged and hostile property lists: each reads as a damaged file (one log line naming it, the
// same empty result as a missing file), never an abort, a stack overflow or a blow-up.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "HostilePlist.h"
#include "ResourceTestSupport.h"
#include "engine/resources/PropertyList.h"

namespace eng::test {
namespace {

// `bytes` is a std::string because the contents hold NULs, which a C string would end at.
struct Hostile {
    const char* name;
    std::string bytes;
    const char* reason;  // in the log line
};

// Overwrites the middle character of a three-letter marker, turning aXb into a, NUL, b. The marker
// must occur in `s`, and its first occurrence is the one changed.
std::string withNul(std::string s, const std::string& marker) {
    s[s.find(marker) + 1] = '\0';
    return s;
}

// Runs `f` on a thread with a small stack, where a reader that recursed once per level of a hostile
// file would overflow it long before the main thread's would.
void onSmallStack(const std::function<void()>& f) {
    constexpr std::size_t kStackBytes = std::size_t{256} * 1024;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_t thread;
    // Captures nothing, so that it converts to the plain function pointer pthread_create takes;
    // `f` travels through the void pointer.
    auto run = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    // The const_cast only fits the parameter type: `run` casts back to const before calling.
    const int created = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&f));
    // Waiting here keeps `f` and whatever it captured by reference alive while the thread uses
    // them, and lets the caller read the results without a lock.
    if (created == 0) pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // Checked last, since a failed ASSERT returns at once and would skip the clean-up.
    ASSERT_EQ(created, 0);
}

class HostilePropertyList : public ResourceTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostilePropertyList, ReadsAsADamagedFileWithOneLogLine) {
    writeFile(root / "data/hostile.plist", GetParam().bytes);

    ValueMap read;
    onSmallStack([&] { read = FileUtils::getInstance()->getValueMapFromFile("hostile.plist"); });
    EXPECT_TRUE(read.empty());

    ASSERT_EQ(logs().count("hostile.plist"), 1u) << ::testing::PrintToString(logs().lines());
    // An empty map and one log line would fit any refusal; the reason shows that the intended
    // check caught the file.
    EXPECT_TRUE(logs().contains(GetParam().reason)) << ::testing::PrintToString(logs().lines());
}

// Object 0 is the dictionary, with object 1 as its key and object 2 as its value. The explicit
// length of 3 keeps the NUL and the letter after it.
std::string keyWithNul() {
    return binaryPlist({binaryDict({1}, {2}), binaryUtf16(std::u16string(u"a\0b", 3)), binaryAscii("v")});
}

// The depth cases start one level past the limit, paired with a test below that reads exactly at
// it. Sizes are tested apart from depth: 18 doublings make 2^18 = 262,144 leaves from 19 objects
// only 18 arrays deep. In the cycle, object 0 refers to object 1 and that back to 0.
INSTANTIATE_TEST_SUITE_P(
    Files, HostilePropertyList,
    ::testing::Values(
        Hostile{"NulInXmlString",
                withNul(xmlPlist("<dict><key>enemy_hp</key><string>aXb</string></dict>"), "aXb"), "NUL"},
        Hostile{"NulInXmlKey", withNul(xmlPlist("<dict><key>kXk</key><string>v</string></dict>"), "kXk"), "NUL"},
        Hostile{"NulInBinaryUtf16String", binaryPlist({binaryDict({1}, {2}), binaryAscii("k"), binaryUtf16(std::u16string(u"a\0b", 3))}),
                "damaged"},
        Hostile{"NulInBinaryUtf16Key", keyWithNul(), "damaged"},
        Hostile{"NulInBinaryAsciiString",
                binaryPlist({binaryDict({1}, {2}), binaryAscii("k"), binaryAscii(std::string("a\0b", 3))}),
                "damaged"},
        Hostile{"XmlOneLevelTooDeep", xmlNested(kMaxPropertyListDepth + 1), "nesting deeper"},
        Hostile{"XmlDictsOneLevelTooDeep",
                xmlNested(kMaxPropertyListDepth + 1, "<dict><key>k</key>", "</dict>"), "nesting deeper"},
        // About 27,000 levels: a stack overflow for a reader that recurses.
        Hostile{"XmlVeryDeep", xmlNested(27000), "nesting deeper"},
        Hostile{"XmlVeryDeepUnclosed", xmlPlist([] {
                    std::string s;
                    for (int i = 0; i < 60000; ++i) s += "<dict>";
                    return s;
                }()),
                "nesting deeper"},
        Hostile{"BinaryOneLevelTooDeep", binaryNested(kMaxPropertyListDepth + 1), "nesting deeper"},
        Hostile{"BinaryVeryDeep", binaryNested(27000), "nesting deeper"},
        // Nesting that only the sum over shared stretches shows: 10,000 levels for libplist to recurse.
        Hostile{"BinaryVeryDeepInShortStretches", binaryNestedInStretches(10000, 250), "nesting deeper"},
        // 40 objects that expand into 2^40 elements.
        Hostile{"BinarySharedObjectsDoubling", binaryDoubling(40), "expanding past"},
        Hostile{"BinarySharedObjectsJustPastTheLimit", binaryDoubling(18), "expanding past"},
        Hostile{"BinaryCycle", binaryPlist({binaryArray({1}), binaryArray({0})}), "contains itself"},
        Hostile{"BinaryReferencePastTheEnd", binaryPlist({binaryArray({7})}), "past the last object"},
        Hostile{"BinaryRootPastTheLastObject", binaryPlist({binaryAscii("x")}, 1), "trailer"},
        Hostile{"BinaryCountPastTheFile", binaryPlist({binaryMarker(0xa, 1ULL << 40)}), "damaged"},
        Hostile{"BinaryHugeObjectCount",
                [] {
                    std::string b = binaryPlist({binaryAscii("x")});
                    // The trailer ends in three 8-byte big-endian numbers: object count, root and
                    // table offset. Byte size - 24 is thus the top byte of the count, and the 1
                    // stored there becomes 0x7f00000000000001.
                    b[b.size() - 24 + 0] = '\x7f';  // object count of 2^63-ish
                    return b;
                }(),
                "trailer"},
        Hostile{"LargerThanTheCap",
                xmlPlist("<array>" + std::string(kMaxPropertyListBytes, ' ') + "</array>"), "allowed"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ResourceTest, NestingUpToTheLimitStillReads) {
    writeFile(root / "data/xml.plist", xmlNested(kMaxPropertyListDepth));
    writeFile(root / "data/bin.plist", binaryNested(kMaxPropertyListDepth));

    for (const char* name : {"xml.plist", "bin.plist"}) {
        ValueVector v = FileUtils::getInstance()->getValueVectorFromFile(name);
        int levels = 0;
        const Value* at = nullptr;
        // Wraps the outermost array in a Value, so that the walk treats it like the levels inside
        // and counts it as the first.
        Value holder(v);
        for (at = &holder; at->getType() == Value::Type::VECTOR && !at->asValueVector().empty();
             at = &at->asValueVector().front())
            ++levels;
        // A refused file would give an empty vector and a count of 0, so this also proves that the
        // list was read.
        EXPECT_EQ(levels, kMaxPropertyListDepth) << name;
        EXPECT_EQ(*at, Value(1)) << name;
    }
    EXPECT_FALSE(logs().contains("PropertyList")) << ::testing::PrintToString(logs().lines());
}

TEST_F(ResourceTest, SharedBinaryObjectsWithinTheLimitExpandAsCopies) {
    // 2^10 leaves from 11 objects: a real list may share a string, and each reference is a copy.
    writeFile(root / "data/shared.plist", binaryDoubling(10));

    ValueVector v = FileUtils::getInstance()->getValueVectorFromFile("shared.plist");

    std::size_t leaves = 0;
    // Walks with its own stack of pointers into `holder`, which must stay unchanged until the walk
    // ends.
    std::vector<const Value*> pending{};
    Value holder(v);
    pending.push_back(&holder);
    while (!pending.empty()) {
        const Value* at = pending.back();
        pending.pop_back();
        if (at->getType() != Value::Type::VECTOR) {
            EXPECT_EQ(*at, Value("x"));
            ++leaves;
            continue;
        }
        for (const auto& item : at->asValueVector()) pending.push_back(&item);
    }
    // Each of the 10 levels doubles the references: 2^10 = 1024 copies of the one string.
    EXPECT_EQ(leaves, 1024u);
}

TEST_F(ResourceTest, XmlCommentsAndCdataDoNotHideNesting) {
    // Closing tags inside a comment or CDATA close nothing: the scan must not count them.
    std::string body;
    // Each level opens one array and shows two false closing tags. A scan that counted those would
    // go down by one per level and never reach the limit.
    for (int i = 0; i < kMaxPropertyListDepth + 1; ++i) body += "<array><!-- </array> --><string><![CDATA[</array>]]></string>";
    for (int i = 0; i < kMaxPropertyListDepth + 1; ++i) body += "</array>";
    writeFile(root / "data/hidden.plist", xmlPlist(body));

    EXPECT_TRUE(FileUtils::getInstance()->getValueVectorFromFile("hidden.plist").empty());
    // Tells the depth refusal apart from any other cause of an empty result.
    EXPECT_TRUE(logs().contains("nesting deeper"));
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

TEST_F(ResourceTest, BinaryUtf16KeysAndStringsRead) {
    // Keys are objects 1 and 3, values 2 and 4, so UTF-16 and ASCII strings are mixed in one
    // dictionary.
    writeFile(root / "data/utf16.plist",
              binaryPlist({binaryDict({1, 3}, {2, 4}), binaryUtf16(u"k\u00e9y"), binaryUtf16(u"v\u00e4lue"),
                           binaryAscii("plain"), binaryUtf16(u"ab")}));

    ValueMap map = FileUtils::getInstance()->getValueMapFromFile("utf16.plist");

    EXPECT_EQ(map.size(), 2u);
    // The strings come back as UTF-8: U+00E9 is the bytes c3 a9 and U+00E4 is c3 a4.
    EXPECT_EQ(map["k\xc3\xa9y"], Value("v\xc3\xa4lue"));
    EXPECT_EQ(map["plain"], Value("ab"));
    EXPECT_FALSE(logs().contains("PropertyList")) << ::testing::PrintToString(logs().lines());
}

}  // namespace
}  // namespace eng::test
