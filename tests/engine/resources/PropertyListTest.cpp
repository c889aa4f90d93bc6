/*
 * Checks how property lists move between files and Value trees, through the readers on FileUtils
 * and through readPropertyList and writePropertyList. Input comes from libplist trees in both
 * encodings, from hand-written XML and from damaged bytes, so a fault shared by the engine's
 * reader and writer cannot hide. The tests put their files under the scratch root that
 * ResourceTest sets up, read them back and compare whole Values. Log lines are part of the
 * contract: skipped elements, clamped integers and unreadable files are counted or searched for in
 * the captured log.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <climits>
#include <cstdlib>

#include "ResourceTestSupport.h"
#include "engine/resources/PropertyList.h"

namespace eng::test {
namespace {

// One dictionary holding every element kind, built with libplist so that the XML and binary forms
// come from the same tree.
plist_t everyKind() {
    // Setting or appending an item hands it to its container, so the caller frees the whole tree
    // with one plist_free on the root.
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "name", plist_new_string("stage <1> & more"));
    plist_dict_set_item(root, "hp", plist_new_uint(120));
    // libplist takes the 64-bit pattern of -7 as an unsigned number here; the reader has to turn
    // it back into -7 rather than a huge positive value.
    plist_dict_set_item(root, "below", plist_new_uint(static_cast<uint64_t>(-7LL)));
    plist_dict_set_item(root, "ratio", plist_new_real(12.9));
    plist_dict_set_item(root, "on", plist_new_bool(1));
    plist_dict_set_item(root, "off", plist_new_bool(0));
    plist_dict_set_item(root, "when", plist_new_date(600000000, 0));
    plist_dict_set_item(root, "blob", plist_new_data("\x01\x02", 2));
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("FlyTypeFast"));
    plist_array_append_item(list, plist_new_real(1.25));
    // Placed between two readable items so that skipping it would show up as a gap or a shifted
    // element.
    plist_array_append_item(list, plist_new_data("x", 1));
    plist_array_append_item(list, plist_new_uint(3));
    plist_dict_set_item(root, "list", list);
    plist_t inner = plist_new_dict();
    plist_dict_set_item(inner, "deep", plist_new_bool(1));
    plist_dict_set_item(root, "inner", inner);
    return root;
}

// Returns a copy of the bytes and leaves the node with the caller. The buffer that libplist
// allocates is released here.
std::string serialise(plist_t node, bool binary) {
    char* data = nullptr;
    uint32_t length = 0;
    if (binary) plist_to_bin(node, &data, &length);
    else plist_to_xml(node, &data, &length);
    // The length is passed explicitly because the binary form can hold zero bytes, which would cut
    // a C string short.
    std::string out(data, length);
    free(data);
    return out;
}

// The parameter is false for XML and true for binary.
class PropertyListFormats : public ResourceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PropertyListFormats, ReadsEveryElementKindAndSkipsDatesAndData) {
    plist_t tree = everyKind();
    writeFile(root / "data/every.plist", serialise(tree, GetParam()));
    plist_free(tree);

    ValueMap map = FileUtils::getInstance()->getValueMapFromFile("every.plist");

    EXPECT_EQ(map.at("name"), Value("stage <1> & more"));
    EXPECT_EQ(map.at("hp"), Value(120));
    EXPECT_EQ(map.at("below"), Value(-7));
    EXPECT_EQ(map.at("ratio"), Value(12.9));
    EXPECT_EQ(map.at("on"), Value(true));
    EXPECT_EQ(map.at("off"), Value(false));
    EXPECT_EQ(map.count("when"), 0u);
    EXPECT_EQ(map.count("blob"), 0u);
    // The skipped entry leaves no hole in the array.
    ValueVector expectedList{Value("FlyTypeFast"), Value(1.25), Value(3)};
    EXPECT_EQ(map.at("list"), Value(expectedList));
    EXPECT_EQ(map.at("inner").asValueMap().at("deep"), Value(true));
    // The tree has ten keys; leaving out "when" and "blob" makes eight.
    EXPECT_EQ(map.size(), 8u);
    EXPECT_TRUE(logs().contains("skipped a date element"));
    // One data element sits in the dictionary and one in the array, so skipping has to be logged
    // at both levels.
    EXPECT_EQ(logs().count("skipped a data element"), 2u);
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, PropertyListFormats, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? std::string("Binary") : std::string("Xml"); });

// 2^40 becomes INT_MAX and -2^40 becomes INT_MIN. The exact limits that follow come through
// unchanged and must not be logged, which is why four numbers give two "clamped" entries.
TEST_F(ResourceTest, IntegersBeyond32BitsAreClampedWithALogLine) {
    plist_t tree = plist_new_array();
    plist_array_append_item(tree, plist_new_uint(1ULL << 40));
    plist_array_append_item(tree, plist_new_uint(static_cast<uint64_t>(-(1LL << 40))));
    plist_array_append_item(tree, plist_new_uint(INT_MAX));
    plist_array_append_item(tree, plist_new_uint(static_cast<uint64_t>(static_cast<long long>(INT_MIN))));
    writeFile(root / "data/big.plist", serialise(tree, true));
    plist_free(tree);

    ValueVector v = FileUtils::getInstance()->getValueVectorFromFile("big.plist");

    ValueVector expected{Value(INT_MAX), Value(INT_MIN), Value(INT_MAX), Value(INT_MIN)};
    EXPECT_EQ(Value(v), Value(expected));
    EXPECT_EQ(logs().count("clamped"), 2u);
}

struct BadInput {
    // Used as the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    std::string bytes;
};

class PropertyListBadInput : public ResourceTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(PropertyListBadInput, GivesAnEmptyResultAndOneLogLine) {
    writeFile(root / "data/bad.plist", GetParam().bytes);

    // The file is read twice, once by full path and once through the search paths. Each read logs
    // one line naming it, hence the count of two below.
    EXPECT_TRUE(readPropertyList((root / "data/bad.plist").string()).isNull());
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile("bad.plist").empty());
    EXPECT_EQ(logs().count("bad.plist"), 2u);
}

// The Garbage bytes start with a zero, so the string is built with its length of 14; without it
// the text would end at once and repeat the Empty case.
INSTANTIATE_TEST_SUITE_P(
    Files, PropertyListBadInput,
    ::testing::Values(BadInput{"Empty", ""},
                      BadInput{"TruncatedXml", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"},
                      BadInput{"Garbage", std::string("\x00\xff\x13 not a list", 14)},
                      BadInput{"BrokenBinary", "bplist00\x01\x02\x03 trailing junk without a trailer"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ResourceTest, MissingFileGivesEmptyContainersAndALogLine) {
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile("maps/stage_99.plist").empty());
    EXPECT_TRUE(FileUtils::getInstance()->getValueVectorFromFile("maps/stage_99.plist").empty());
    EXPECT_TRUE(readPropertyList((root / "nowhere.plist").string()).isNull());
    EXPECT_TRUE(logs().contains("maps/stage_99.plist"));
    EXPECT_TRUE(logs().contains("nowhere.plist"));
}

// Both files are well formed, so the empty results come from the kind of the root alone. Reading
// list.plist as an array still gives its one element.
TEST_F(ResourceTest, RootOfTheWrongKindGivesAnEmptyContainer) {
    writeFile(root / "data/list.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>");
    writeFile(root / "data/dict.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><true/></dict></plist>");

    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile("list.plist").empty());
    EXPECT_TRUE(FileUtils::getInstance()->getValueVectorFromFile("dict.plist").empty());
    EXPECT_EQ(FileUtils::getInstance()->getValueVectorFromFile("list.plist").size(), 1u);
    EXPECT_TRUE(logs().contains("does not hold a dictionary"));
    EXPECT_TRUE(logs().contains("does not hold an array"));
}

TEST_F(ResourceTest, WrittenPropertyListReadsBackTheSame) {
    ValueMap inner{{"deep", Value(false)}, {"empty", Value(ValueVector{})}};
    ValueMap map{{"text", Value("a <b> & c")},
                 {"count", Value(-42)},
                 {"ratio", Value(0.1)},
                 {"flag", Value(true)},
                 {"list", Value(ValueVector{Value(1), Value("two"), Value(3.5)})},
                 {"inner", Value(inner)},
                 {"none", Value()}};
    // The test does not create the "out" folder, so the write has to make it.
    const std::string path = (root / "out/written.plist").string();

    ASSERT_TRUE(writePropertyList(path, Value(map)));
    Value back = readPropertyList(path);

    map.erase("none");  // null values are left out
    EXPECT_EQ(back, Value(map));
    // Dropping the null entry is normal behaviour and must leave no message behind.
    EXPECT_FALSE(logs().contains("PropertyList"));
}

// The comparison is exact, so a written real needs enough digits to find the same float again.
// With six fixed decimals 1e-7f would turn into 0.000000 and read back as zero.
TEST_F(ResourceTest, WrittenFloatReadsBackAsTheSameNumber) {
    const std::string path = (root / "f.plist").string();
    ASSERT_TRUE(writePropertyList(path, Value(ValueVector{Value(12.9f), Value(1e-7f)})));

    ValueVector back = readPropertyList(path).asValueVector();

    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].asFloat(), 12.9f);
    EXPECT_EQ(back[1].asFloat(), 1e-7f);
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

struct XmlNumber {
    const char* name;
    // A complete XML element, pasted as the sole item of an array.
    const char* element;
    Value expected;
};

class HandWrittenXml : public ResourceTest, public ::testing::WithParamInterface<XmlNumber> {};

// The text bypasses libplist's writer, so signs and decimals reach the reader just as a person
// would type them.
TEST_P(HandWrittenXml, ReadsNumbersAsWritten) {
    writeFile(root / "data/n.plist", std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array>") +
                                         GetParam().element + "</array></plist>");

    ValueVector v = FileUtils::getInstance()->getValueVectorFromFile("n.plist");

    // Stops the test before v[0] is touched if the element was dropped.
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], GetParam().expected);
}

// IntMax and IntMin are the last values that fit an int. WholeReal has no decimal point, yet its
// tag makes it a real, so Value(3.0) is expected.
INSTANTIATE_TEST_SUITE_P(Numbers, HandWrittenXml,
                         ::testing::Values(XmlNumber{"NegativeInteger", "<integer>-7</integer>", Value(-7)},
                                           XmlNumber{"Zero", "<integer>0</integer>", Value(0)},
                                           XmlNumber{"IntMax", "<integer>2147483647</integer>", Value(INT_MAX)},
                                           XmlNumber{"IntMin", "<integer>-2147483648</integer>", Value(INT_MIN)},
                                           XmlNumber{"Fraction", "<real>12.9</real>", Value(12.9)},
                                           XmlNumber{"NegativeFraction", "<real>-0.5</real>", Value(-0.5)},
                                           XmlNumber{"WholeReal", "<real>3</real>", Value(3.0)}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace eng::test
