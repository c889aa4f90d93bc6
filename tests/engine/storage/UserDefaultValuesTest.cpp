// Typed values: exact round trips through the file, conversions between types, and reads that
// must leave the store untouched.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "StoreFixture.h"

namespace eng::test {
namespace {

// Compares the stored bytes instead of using ==. This suits types without padding, as float and
// double are here; in a type with padding bytes, two equal values could compare as different.
template <class T>
bool sameBits(T a, T b) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the bits are what must round-trip (-0.0, not 0.0)
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Writes every value first, then flushes, drops the in-memory state and reads all of it back, so a
// value that survives only in memory cannot pass.
TEST_F(StoreTest, ValuesRoundTripExactlyThroughTheFile) {
    const int ints[] = {0, 1, -1, INT_MAX, INT_MIN, 1234567890};
    const float floats[] = {0.f, 0.1f, -3.5e-20f, FLT_MAX, -FLT_MIN, 1.f / 3.f, 123.25f};
    // 1.0 / 3.0 has no finite decimal form, so it returns bit for bit only if enough digits are
    // stored. -4.9e-324 rounds to the smallest subnormal, negated, and turns into zero if the
    // conversion drops subnormals.
    const double doubles[] = {0.0, 0.1, 1e308, -4.9e-324, 1.0 / 3.0, -0.0};
    // The quotes and the SQL fragment must be stored as plain data. The string with a zero byte
    // needs its explicit length of 10 (3 + 1 + 6), because the constructor would otherwise stop at
    // the zero and leave "nul".
    const std::string strings[] = {"",
                                   "plain",
                                   "it's \"quoted\"",
                                   "'); DROP TABLE kv; --",
                                   "伝説の#ブリンドルマーシュ\n2行目",
                                   std::string("nul\0inside", 10),
                                   "100"};
    // Joins a type letter and an array index, so "i4" is ints[4]. The dump checks at the end name
    // such keys directly; reordering an array means changing them too.
    auto key = [](const char* kind, int i) { return std::string(kind) + std::to_string(i); };

    // The loop bounds are written by hand and must match the array lengths: 6 ints, 7 floats, 6
    // doubles and 7 strings. A value added without raising its bounds is never tested.
    for (int i = 0; i < 6; ++i) store().setIntegerForKey(key("i", i).c_str(), ints[i]);
    for (int i = 0; i < 7; ++i) store().setFloatForKey(key("f", i).c_str(), floats[i]);
    for (int i = 0; i < 6; ++i) store().setDoubleForKey(key("d", i).c_str(), doubles[i]);
    for (int i = 0; i < 7; ++i) store().setStringForKey(key("s", i).c_str(), strings[i]);
    store().setBoolForKey("b0", false);
    store().setBoolForKey("b1", true);
    // Has to come before the simulated crash, which drops whatever is not yet on disk.
    store().flush();
    store().simulateCrashLosingUnflushed();  // every read below comes from disk

    // The default 42 is in none of the arrays, so a lost key shows up as a mismatch instead of
    // passing by luck. The bool reads below do the same by passing the opposite of the stored
    // value.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(store().getIntegerForKey(key("i", i).c_str(), 42), ints[i]) << i;
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(sameBits(store().getFloatForKey(key("f", i).c_str(), 42.f), floats[i])) << floats[i];
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(sameBits(store().getDoubleForKey(key("d", i).c_str(), 42.0), doubles[i])) << doubles[i];
    for (int i = 0; i < 7; ++i) EXPECT_EQ(store().getStringForKey(key("s", i).c_str(), "x"), strings[i]) << i;
    EXPECT_FALSE(store().getBoolForKey("b0", true));
    EXPECT_TRUE(store().getBoolForKey("b1", false));

    // And the dump keeps the types.
    const auto all = store().getAllKeys();
    EXPECT_EQ(all.at("b1"), Value(true));
    EXPECT_EQ(all.at("i4"), Value(INT_MIN));
    EXPECT_EQ(all.at("f1"), Value(0.1f));
    EXPECT_EQ(all.at("d1"), Value(0.1));
    // Looks like a number but was written as a string, so it must come back as text and not as the
    // int 100.
    EXPECT_EQ(all.at("s6"), Value("100"));
}

// The file is meant to be read with the sqlite3 tool: one row per key, type and text value.
TEST_F(StoreTest, RowsOnDiskAreReadableText) {
    store().setIntegerForKey("Brindlemarsh_StageUnlock_7", INT_MIN);
    store().setBoolForKey("sound_state", true);
    // Widened to double, 0.1f would print as 0.10000000149011612. The row must hold the short
    // "0.1", which still reads back as the same float.
    store().setFloatForKey("key_total_timer", 0.1f);
    store().setStringForKey("title", "a'b");
    store().flush();
    // Rows are expected in key order, not in the order of the writes: sound_state is set second
    // but listed third. The quote in the title appears once, just as it was passed in.
    EXPECT_EQ(rowsOnDisk(), (std::vector<std::vector<std::string>>{
                                {"Brindlemarsh_StageUnlock_7", "int", "-2147483648"},
                                {"key_total_timer", "float", "0.1"},
                                {"sound_state", "bool", "true"},
                                {"title", "string", "a'b"}}));
}

// No flush is asked for between the two writes, so this covers replacing an entry that is still
// pending. The type must change along with the value, and the key must end up with a single row.
TEST_F(StoreTest, LaterWriteOfAnotherTypeReplacesTheEntry) {
    store().setIntegerForKey("k", 5);
    store().setStringForKey("k", "five");
    store().flush();
    store().simulateCrashLosingUnflushed();
    EXPECT_EQ(store().getAllKeys().at("k"), Value("five"));
    EXPECT_EQ(rowsOnDisk().size(), 1u);
}

TEST_F(StoreTest, ReadsOfMissingKeysReturnTheDefaultAndCreateNothing) {
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(store().getBoolForKey("Brindlemarsh_ShowTutorial", true));
        EXPECT_FALSE(store().getBoolForKey("vibrate_state"));
        EXPECT_EQ(store().getIntegerForKey("Brindlemarsh_CurrentStageNumber", 1), 1);
        EXPECT_EQ(store().getIntegerForKey("Brindlemarsh_Diamond"), 0);
        EXPECT_EQ(store().getFloatForKey("key_total_timer", 2.5f), 2.5f);
        EXPECT_EQ(store().getDoubleForKey("d"), 0.0);
        EXPECT_EQ(store().getStringForKey("s", "dflt"), "dflt");
        EXPECT_EQ(store().getStringForKey("s"), "");
    }
    // These checks, not the second pass, prove that reading stores nothing: a default saved by the
    // first pass would come back equal in the second and go unnoticed.
    EXPECT_TRUE(store().getAllKeys().empty());
    EXPECT_EQ(store().pendingCount(), 0u);
    store().flush();
    EXPECT_TRUE(rowsOnDisk().empty());
}

// --- reads across types -----------------------------------------------------------------------

enum class Kind { Bool, Int, Float, Double, String };

// A value of any one type, so that a single table and test body can cover them all. Only the field
// that kind selects counts, and kind has no default, so it must be set before use.
struct Written {
    Kind kind;
    bool b = false;
    int i = 0;
    float f = 0.f;
    double d = 0.0;
    std::string s;
};

Written wBool(bool v) { Written w; w.kind = Kind::Bool; w.b = v; return w; }
Written wInt(int v) { Written w; w.kind = Kind::Int; w.i = v; return w; }
Written wFloat(float v) { Written w; w.kind = Kind::Float; w.f = v; return w; }
Written wDouble(double v) { Written w; w.kind = Kind::Double; w.d = v; return w; }
Written wString(std::string v) { Written w; w.kind = Kind::String; w.s = std::move(v); return w; }

// Uses the same key "k" that the test reads back. The switch has no default branch, so a new Kind
// without a case here would write nothing.
void write(UserDefault& s, const Written& w) {
    switch (w.kind) {
        case Kind::Bool: s.setBoolForKey("k", w.b); break;
        case Kind::Int: s.setIntegerForKey("k", w.i); break;
        case Kind::Float: s.setFloatForKey("k", w.f); break;
        case Kind::Double: s.setDoubleForKey("k", w.d); break;
        case Kind::String: s.setStringForKey("k", w.s); break;
    }
}

// One stored value and what each getter must make of it. The numeric default -7 shows that a
// conversion was refused, but asBool cannot show this: false is both its default and the converted
// value of 0.
struct CrossRead {
    const char* name;
    Written written;
    bool asBool;    // read with default false
    int asInt;      // read with default -7
    double asDouble;  // read with default -7
    std::string asString;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// CrossRead. Without it, a failing case is printed as raw bytes.
void PrintTo(const CrossRead& c, std::ostream* os) { *os << c.name; }

class CrossTypeReadTest : public StoreTest, public ::testing::WithParamInterface<CrossRead> {};

TEST_P(CrossTypeReadTest, ConvertsSensibly) {
    const CrossRead& c = GetParam();
    write(store(), c.written);
    store().flush();
    store().simulateCrashLosingUnflushed();
    EXPECT_EQ(store().getBoolForKey("k", false), c.asBool);
    EXPECT_EQ(store().getIntegerForKey("k", -7), c.asInt);
    EXPECT_DOUBLE_EQ(store().getDoubleForKey("k", -7.0), c.asDouble);
    // The expected float is asDouble narrowed, so 1e20 becomes the nearest float while the default
    // -7 stays exact.
    EXPECT_FLOAT_EQ(store().getFloatForKey("k", -7.f), static_cast<float>(c.asDouble));
    EXPECT_EQ(store().getStringForKey("k", "dflt"), c.asString);
}

// -2.75 read as int gives -2, not the -3 that rounding down would give. 1e20 is beyond int and
// stops at INT_MAX. The spaces around " 3.5 " are ignored for numbers but kept in the string read.
// "abc" is no number, so each numeric read returns its default of -7.
INSTANTIATE_TEST_SUITE_P(
    Table, CrossTypeReadTest,
    ::testing::Values(CrossRead{"BoolTrue", wBool(true), true, 1, 1.0, "true"},
                      CrossRead{"BoolFalse", wBool(false), false, 0, 0.0, "false"},
                      CrossRead{"IntSeven", wInt(7), true, 7, 7.0, "7"},
                      CrossRead{"IntZero", wInt(0), false, 0, 0.0, "0"},
                      CrossRead{"IntNegative", wInt(-3), true, -3, -3.0, "-3"},
                      CrossRead{"FloatTruncatesTowardZero", wFloat(-2.75f), true, -2, -2.75, "-2.75"},
                      CrossRead{"HugeDoubleSaturates", wDouble(1e20), true, INT_MAX, 1e20, "1e+20"},
                      CrossRead{"NumericString", wString("12"), true, 12, 12.0, "12"},
                      CrossRead{"DecimalString", wString(" 3.5 "), true, 3, 3.5, " 3.5 "},
                      CrossRead{"WordTrue", wString("true"), true, 1, 1.0, "true"},
                      CrossRead{"NonNumericString", wString("abc"), false, -7, -7.0, "abc"},
                      CrossRead{"EmptyString", wString(""), false, -7, -7.0, ""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace eng::test
