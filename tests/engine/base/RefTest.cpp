/*
 * Checks who keeps a reference-counted object alive (the autorelease pool, a manual retain, a
 * Vector or a RefPtr) and how a Value converts between kinds. The ownership tests share the
 * counter Counted::alive, which constructors raise and destructors lower. Each of them must bring
 * it back to 0, or the next would start from a wrong count. The pool is shared as well, and
 * objects left to it go away only when a test clears it.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <climits>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace {

struct Counted : eng::Ref {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    bool init() { return true; }
};
int Counted::alive = 0;

TEST(Ref, AutoreleasedObjectLivesUntilPoolDrainUnlessRetained) {
    auto* kept = eng::createAutoreleased<Counted>();
    auto* dropped = eng::createAutoreleased<Counted>();
    // The count is now 2, one for the pool and one for this test. Clearing the pool takes one
    // away, which leaves the 1 checked below.
    kept->retain();
    EXPECT_EQ(Counted::alive, 2);
    eng::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    (void)dropped;
    kept->release();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Ref, VectorRetainsItsItems) {
    eng::Vector<Counted> v;
    v.pushBack(eng::createAutoreleased<Counted>());
    eng::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(Counted::alive, 1);
    v.clear();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Ref, VectorWithCapacityStartsEmptyAndReplaceSwapsOwnership) {
    eng::Vector<Counted> v(10);
    EXPECT_TRUE(v.empty());
    // The number reserves room and creates no items, unlike the same constructor of std::vector,
    // which would make ten elements.
    EXPECT_GE(v.capacity(), 10u);
    auto* first = eng::createAutoreleased<Counted>();
    auto* second = eng::createAutoreleased<Counted>();
    v.pushBack(first);
    eng::AutoreleasePool::getInstance().clear();  // `second` has no owner but the pool: gone
    EXPECT_EQ(Counted::alive, 1);
    // The old pointer dangles after the pool was cleared, so it is given a new object before it is
    // used again.
    second = eng::createAutoreleased<Counted>();
    // The vector lets go of `first` and takes its own reference to `second`. After the next clear
    // one object is left, and it is `second`.
    v.replace(0, second);
    eng::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(v.at(0), second);
    v.replace(5, second);  // out of range: nothing happens
    EXPECT_EQ(v.size(), 1u);
    v.clear();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Ref, RefPtrHoldsOneReferenceAndAdoptTakesOverAFreshOne) {
    {
        // A new object starts with a count of 1. adopt() takes that reference over without adding
        // another; a plain retain would give 2 and leak the object.
        auto fresh = eng::RefPtr<Counted>::adopt(new Counted());
        EXPECT_EQ(fresh->getReferenceCount(), 1u);
        eng::RefPtr<Counted> copy = fresh;
        EXPECT_EQ(fresh->getReferenceCount(), 2u);
        copy = fresh;  // the same object: kept
        copy.reset();
        EXPECT_EQ(fresh->getReferenceCount(), 1u);
    }
    EXPECT_EQ(Counted::alive, 0);
}

// Numbers are cut toward zero, so 12.9 becomes 12 whether it is held as a number or as text. An
// empty Value converts to false, 0 and an empty string, and asking a number for a map gives an
// empty map.
TEST(Value, ConvertsBetweenKinds) {
    struct Row { eng::Value v; bool b; int i; float f; std::string s; };
    const Row rows[] = {
        {eng::Value(true), true, 1, 1.f, "true"},
        {eng::Value(12.9), true, 12, 12.9f, "12.9"},
        {eng::Value(std::string("12.9")), true, 12, 12.9f, "12.9"},
        {eng::Value(0), false, 0, 0.f, "0"},
        {eng::Value(), false, 0, 0.f, ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.v.asBool(), r.b) << r.s;
        EXPECT_EQ(r.v.asInt(), r.i) << r.s;
        EXPECT_FLOAT_EQ(r.v.asFloat(), r.f) << r.s;
        EXPECT_EQ(r.v.asString(), r.s);
    }
    EXPECT_TRUE(eng::Value(3).asValueMap().empty());
}

// Converting an out-of-range double or a NaN to int is undefined in C++, so these have to be
// caught before the cast. 2147483648.0 is INT_MAX + 1, the first whole number that no longer fits.
TEST(Value, IntegersFromOutOfRangeNumbersSaturateAndNanIsZero) {
    const std::pair<eng::Value, int> rows[] = {
        {eng::Value(std::nan("")), 0},          {eng::Value(-std::nan("")), 0},
        {eng::Value(std::nanf("")), 0},         {eng::Value(std::string("nan")), 0},
        {eng::Value(1e300), INT_MAX},           {eng::Value(-HUGE_VAL), INT_MIN},
        {eng::Value(2147483648.0), INT_MAX},    {eng::Value(std::string("99999999999999")), INT_MAX},
        {eng::Value(std::string("-99999999999999")), INT_MIN}, {eng::Value(3e9f), INT_MAX},
    };
    for (const auto& [v, expected] : rows) EXPECT_EQ(v.asInt(), expected) << v.asString();
}

}  // namespace
