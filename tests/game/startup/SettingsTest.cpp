// The settings store: keys, defaults, guards, flushing and the 32-bit entry of 64-bit scores.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Utils/PrivateUserDefault.h"
#include "game/startup/GameBoot.h"

namespace {

using PUD = PrivateUserDefault;

// Works on the store right after booting, which resets it, and does not launch the game, since
// launch writes settings of its own and would disturb the key and flush counts. The tests write
// through the PUD accessors and look at the raw store beside them: which keys exist, how often it
// was flushed and what survives a simulated crash.
class SettingsTest : public ::testing::Test {
protected:
    game_test::GameBoot boot;
    eng::UserDefault* store = game_test::GameBoot::store();
};

// The reader returns long long so that flags, ints and 64-bit scores fit one table; a flag reads
// as 0 or 1.
struct Default {
    const char* name;
    std::function<long long()> read;
    long long expected;
};

const std::vector<Default>& freshDefaults() {
    // Built once and shared, which works because each lambda reads the store when it is called and
    // not when the table is made. The indexed settings appear with more than one index where the
    // default depends on it: stage 1 starts unlocked, stages 2 and 50 do not.
    static const std::vector<Default> table = {
        {"playCount", [] { return PUD::getPlayCount(); }, 0},
        {"LastViewDateMoreApps", [] { return PUD::getLastViewDateMoreApps(); }, 0},
        {"Sound", [] { return PUD::getSound(); }, 1},
        {"CurrentScore", [] { return PUD::getCurrentScore(); }, 0},
        {"BestScore_Point_1", [] { return PUD::getNormalBestScore(1); }, 0},
        {"BestScore_Point_3", [] { return PUD::getNormalBestScore(3); }, 0},
        {"BestScore_Endless_Point_2", [] { return PUD::getEndlessBestScore(2); }, 0},
        {"BestScore_Premium_Point_1", [] { return PUD::getPremiumBestScore(1); }, 0},
        {"CurrentStageNumber", [] { return PUD::getCurrentStage(); }, 1},
        {"CurrentEndlessStageNumber", [] { return PUD::getCurrentEndlessStage(); }, 1},
        {"UnlockedStageNumber", [] { return PUD::getUnlockedStage(); }, 1},
        {"SelectionSceneMode", [] { return PUD::getSelectionMode(); }, 0},
        {"SaveSlot_1", [] { return PUD::getSaveSlot(1); }, 0},
        {"SaveSlot_6", [] { return PUD::getSaveSlot(6); }, 0},
        {"IsFirstGame", [] { return PUD::getIsFirstGame(); }, 1},
        {"PreviousStageNumber", [] { return PUD::getPreviousStage(); }, 0},
        {"BossDefeat", [] { return PUD::getIsBossDefeat(); }, 0},
        {"StageUnlock_1", [] { return PUD::getIsStageUnlock(1); }, 1},
        {"StageUnlock_2", [] { return PUD::getIsStageUnlock(2); }, 0},
        {"StageUnlock_50", [] { return PUD::getIsStageUnlock(50); }, 0},
        {"PowerDown", [] { return PUD::getPowerDown(); }, 0},
        {"PowerUp", [] { return PUD::getPowerUp(); }, 0},
        {"Power", [] { return PUD::getIsUsingSuperPower(); }, 0},
        {"Diamond", [] { return PUD::getDiamond(); }, 0},
        {"ShowAnimation", [] { return PUD::getShowAnimation(); }, 0},
        {"GameClear", [] { return PUD::getShowGameClear(); }, 0},
        {"ShowTutorial", [] { return PUD::getShowTutorial(); }, 1},
        {"ShowEndlessTutorial", [] { return PUD::getShowEndlessTutorial(); }, 1},
        {"CurrGroup", [] { return PUD::getCurrentGroup(); }, 1},
        {"PrevGroup", [] { return PUD::getPrevGroup(); }, 0},
        {"StepTutorial", [] { return PUD::getTutorialStep(); }, 0},
        {"StepEndlessTutorial", [] { return PUD::getTutorialEndlessStep(); }, 0},
        {"ShowMapName", [] { return PUD::getShowMapName(); }, 0},
    };
    return table;
}

TEST_F(SettingsTest, FreshInstallReadsEveryDefaultAndCreatesNoKey) {
    // The second pass would notice a getter that stores something on its first read and so changes
    // later answers.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& row : freshDefaults()) EXPECT_EQ(row.read(), row.expected) << row.name << " pass " << pass;
    }
    // Defaults live in the getters alone. A key created by reading would turn today's default into
    // a stored value.
    EXPECT_TRUE(store->getAllKeys().empty());
    EXPECT_EQ(store->flushCount(), 0u);
}

// One setter call together with the key it must create and the getter that must return the value.
struct Write {
    const char* key;  // the stored key after the prefix
    std::function<void()> write;
    std::function<long long()> read;
    long long expected;
};

// A value unlike every default, so a write to the wrong key or of the wrong type shows.
const std::vector<Write>& writes() {
    // Flags are set to the opposite of their default, which is why StageUnlock_1 is written as
    // false and StageUnlock_7 as true. The values have to pass the setters' own guards: 50 is the
    // highest stage accepted, and 2147483647 is the largest score the entry can hold. The premium
    // score of -5 shows that scores, unlike counters, may be negative.
    static const std::vector<Write> table = {
        {"playCount", [] { PUD::setPlayCount(7); }, [] { return PUD::getPlayCount(); }, 7},
        {"LastViewDateMoreApps", [] { PUD::setLastViewDateMoreApps(1700000000); },
         [] { return PUD::getLastViewDateMoreApps(); }, 1700000000},
        {"Sound", [] { PUD::setSound(false); }, [] { return PUD::getSound(); }, 0},
        {"CurrentScore", [] { PUD::setCurrentScore(99); }, [] { return PUD::getCurrentScore(); }, 99},
        {"BestScore_Point_2", [] { PUD::setNormalBestScore(2, 123456); }, [] { return PUD::getNormalBestScore(2); },
         123456},
        {"BestScore_Endless_Point_3", [] { PUD::setEndlessBestScore(3, 2147483647LL); },
         [] { return PUD::getEndlessBestScore(3); }, 2147483647LL},
        {"BestScore_Premium_Point_1", [] { PUD::setPremiumBestScore(1, -5); },
         [] { return PUD::getPremiumBestScore(1); }, -5},
        {"CurrentStageNumber", [] { PUD::setCurrentStage(50); }, [] { return PUD::getCurrentStage(); }, 50},
        {"CurrentEndlessStageNumber", [] { PUD::setCurrentEndlessStage(17); },
         [] { return PUD::getCurrentEndlessStage(); }, 17},
        {"UnlockedStageNumber", [] { PUD::setUnlockedStage(9); }, [] { return PUD::getUnlockedStage(); }, 9},
        {"PreviousStageNumber", [] { PUD::setPreviousStage(4); }, [] { return PUD::getPreviousStage(); }, 4},
        {"SelectionSceneMode", [] { PUD::setSelectionMode(5); }, [] { return PUD::getSelectionMode(); }, 5},
        {"SaveSlot_11", [] { PUD::setSaveSlot(11, true); }, [] { return PUD::getSaveSlot(11); }, 1},
        {"IsFirstGame", [] { PUD::setIsFirstGame(false); }, [] { return PUD::getIsFirstGame(); }, 0},
        {"BossDefeat", [] { PUD::setIsBossDefeat(true); }, [] { return PUD::getIsBossDefeat(); }, 1},
        {"StageUnlock_7", [] { PUD::setIsStageUnlock(7, true); }, [] { return PUD::getIsStageUnlock(7); }, 1},
        {"StageUnlock_1", [] { PUD::setIsStageUnlock(1, false); }, [] { return PUD::getIsStageUnlock(1); }, 0},
        {"PowerDown", [] { PUD::setPowerDown(4); }, [] { return PUD::getPowerDown(); }, 4},
        {"PowerUp", [] { PUD::setPowerUp(3); }, [] { return PUD::getPowerUp(); }, 3},
        {"Power", [] { PUD::setIsUsingSuperPower(2); }, [] { return PUD::getIsUsingSuperPower(); }, 2},
        {"Diamond", [] { PUD::setDiamond(35); }, [] { return PUD::getDiamond(); }, 35},
        {"ShowAnimation", [] { PUD::setShowAnimation(true); }, [] { return PUD::getShowAnimation(); }, 1},
        {"GameClear", [] { PUD::setShowGameClear(true); }, [] { return PUD::getShowGameClear(); }, 1},
        {"ShowTutorial", [] { PUD::setShowTutorial(false); }, [] { return PUD::getShowTutorial(); }, 0},
        {"ShowEndlessTutorial", [] { PUD::setShowEndlessTutorial(false); },
         [] { return PUD::getShowEndlessTutorial(); }, 0},
        {"CurrGroup", [] { PUD::setCurrentGroup(4); }, [] { return PUD::getCurrentGroup(); }, 4},
        {"PrevGroup", [] { PUD::setPrevGroup(2); }, [] { return PUD::getPrevGroup(); }, 2},
        {"StepTutorial", [] { PUD::setTutorialStep(3); }, [] { return PUD::getTutorialStep(); }, 3},
        {"StepEndlessTutorial", [] { PUD::setTutorialEndlessStep(6); },
         [] { return PUD::getTutorialEndlessStep(); }, 6},
        {"ShowMapName", [] { PUD::setShowMapName(true); }, [] { return PUD::getShowMapName(); }, 1},
    };
    return table;
}

TEST_F(SettingsTest, EverySetterWritesItsPrefixedKeyAndFlushesAtOnce) {
    for (const auto& row : writes()) {
        // Empties the store for each row, so that one flush and one key below can be put down to
        // this setter.
        store->resetForTests();
        row.write();
        EXPECT_EQ(store->flushCount(), 1u) << row.key;
        const auto keys = store->getAllKeys();
        // Ends the test on a wrong count, since the next line reads the first key.
        ASSERT_EQ(keys.size(), 1u) << row.key;
        EXPECT_EQ(keys.begin()->first, std::string("Brindlemarsh_") + row.key);
        // Durable: a process killed right after the write keeps it.
        store->simulateCrashLosingUnflushed();
        // Read after the simulated crash, so the value comes from what was flushed.
        EXPECT_EQ(row.read(), row.expected) << row.key;
    }
}

TEST_F(SettingsTest, KeyNamesFormatTheIndexBeforeThePrefix) {
    EXPECT_EQ(PUD::getKeyName("Diamond"), "Brindlemarsh_Diamond");
    // The index replaces %d first and the prefix is put in front of the result.
    EXPECT_EQ(PUD::getKeyName("StageUnlock_%d", 7), "Brindlemarsh_StageUnlock_7");
    EXPECT_EQ(PUD::getKeyName("BestScore_Point_%d", -2), "Brindlemarsh_BestScore_Point_-2");
    // A name without a placeholder, or with a stray one, is never treated as a printf format.
    EXPECT_EQ(PUD::getKeyName("Plain", 3), "Brindlemarsh_Plain");
    // Only %d is replaced. The %s stays as plain text, where a real printf call would take the
    // index for a string pointer.
    EXPECT_EQ(PUD::getKeyName("%s_%d", 1), "Brindlemarsh_%s_1");
}

// First stored is set, then written; expected is what must be read afterwards, and writes tells
// whether the second call may touch the store.
struct GuardCase {
    const char* what;
    int stored;
    int written;
    int expected;
    bool writes;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.what; }

class StageGuardTest : public SettingsTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(StageGuardTest, CurrentAndEndlessStagesIgnoreStagesAbove50) {
    const GuardCase& c = GetParam();
    // Pairs a setter with its getter as plain function pointers, so the same case runs against
    // both stage settings.
    struct Accessor {
        void (*set)(int);
        int (*get)();
    };
    for (Accessor a : {Accessor{&PUD::setCurrentStage, &PUD::getCurrentStage},
                       Accessor{&PUD::setCurrentEndlessStage, &PUD::getCurrentEndlessStage}}) {
        // Gives the second accessor the same empty start as the first.
        store->resetForTests();
        a.set(c.stored);
        // Taken after the starting value is stored, so the difference below belongs to the second
        // write.
        const auto flushes = store->flushCount();
        a.set(c.written);
        EXPECT_EQ(a.get(), c.expected) << c.what;
        // An ignored stage must not flush either, so the count stays the same instead of rising by
        // one.
        EXPECT_EQ(store->flushCount(), flushes + (c.writes ? 1 : 0)) << c.what;
    }
}

// 50 is the last stage accepted and 51 the first ignored. Going from 12 down to 3 is allowed here,
// unlike for the unlocked stage.
INSTANTIATE_TEST_SUITE_P(Stages, StageGuardTest,
                         ::testing::Values(GuardCase{"Stage51Ignored", 12, 51, 12, false},
                                           GuardCase{"FarAboveIgnored", 12, 1000, 12, false},
                                           GuardCase{"Stage50Stored", 12, 50, 50, true},
                                           GuardCase{"LowerStored", 12, 3, 3, true}),
                         [](const auto& row) { return std::string(row.param.what); });

TEST_F(SettingsTest, UnlockedStageNeverGoesDown) {
    PUD::setUnlockedStage(5);
    const auto flushes = store->flushCount();
    PUD::setUnlockedStage(3);
    EXPECT_EQ(PUD::getUnlockedStage(), 5);
    // The lower stage is dropped before reaching the store, so there is no flush.
    EXPECT_EQ(store->flushCount(), flushes);
    PUD::setUnlockedStage(5);
    EXPECT_EQ(PUD::getUnlockedStage(), 5);
    // Writing the same stage again is not treated as lower: it goes through and flushes once.
    EXPECT_EQ(store->flushCount(), flushes + 1);
    PUD::setUnlockedStage(6);
    EXPECT_EQ(PUD::getUnlockedStage(), 6);
    // Below the default of 1 on a fresh store is ignored as well.
    store->resetForTests();
    // The guard compares with what the getter returns, and that is 1 even when no key exists, so 0
    // counts as lower and no key is created.
    PUD::setUnlockedStage(0);
    EXPECT_EQ(PUD::getUnlockedStage(), 1);
    EXPECT_TRUE(store->getAllKeys().empty());
}

// Settings that belong together reach the file in one transaction: nothing of them before the
// scope ends, all of them in its one flush, and nested scopes flush only at the outermost end.
TEST_F(SettingsTest, OneFlushStoresItsWritesTogetherAtItsEnd) {
    // Stored and flushed by itself before the baseline is taken, so the scope has an older value
    // to replace.
    PUD::setDiamond(100);
    const auto flushes = store->flushCount();
    {
        // The scope lasts as long as this variable. It needs a name, because an unnamed temporary
        // would end with its own statement and the setters below would flush one by one.
        PUD::OneFlush together;
        PUD::setDiamond(70);
        {
            PUD::OneFlush inner;
            // The sum is returned correctly inside the scopes, before anything has been flushed: 0
            // on the fresh store plus 1.
            EXPECT_EQ(PUD::addPowerUp(1), 1);
        }
        PUD::setSound(false);
        // The inner scope has already ended here, and its end must not have flushed the outer
        // one's writes.
        EXPECT_EQ(store->flushCount(), flushes);
        EXPECT_EQ(PUD::getDiamond(), 70) << "reads see the writes at once";
    }
    // Three settings were written, yet the count rises by one.
    EXPECT_EQ(store->flushCount(), flushes + 1);
    PUD::setDiamond(60);
    EXPECT_EQ(store->flushCount(), flushes + 2) << "after the scope every setter flushes again";
    {
        PUD::OneFlush nothingWritten;
    }
    EXPECT_EQ(store->flushCount(), flushes + 2) << "a scope that wrote nothing does not flush";
    // Reads from here on come from the reopened store. Power-up and sound were written only inside
    // the scopes, so finding them shows that the single flush carried them.
    store->reopen();
    EXPECT_EQ(PUD::getDiamond(), 60);
    EXPECT_EQ(PUD::getPowerUp(), 1);
    EXPECT_FALSE(PUD::getSound());
}

// A score as handed to the setter and as it should come back from the 32-bit entry.
struct ScoreCase {
    long long written;
    long long readBack;
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.written; }

class ScoreRangeTest : public SettingsTest, public ::testing::WithParamInterface<ScoreCase> {};

// A score outside the 32-bit entry saturates instead of wrapping round to a small or negative one.
TEST_P(ScoreRangeTest, ScoresSurviveOrSaturate) {
    // Normal and endless scores have separate setters and keys, so each is put through the same
    // range.
    PUD::setNormalBestScore(1, GetParam().written);
    EXPECT_EQ(PUD::getNormalBestScore(1), GetParam().readBack);
    PUD::setEndlessBestScore(2, GetParam().written);
    EXPECT_EQ(PUD::getEndlessBestScore(2), GetParam().readBack);
    // Looks at the raw entry to show that the limit is applied when storing, not just when
    // reading. The cast loses nothing, as each readBack value fits an int.
    EXPECT_EQ(store->getIntegerForKey("Brindlemarsh_BestScore_Point_1", 0), static_cast<int>(GetParam().readBack));
}

// The rows include both 32-bit limits and values beyond them. Cutting 4294967296 + 5 down to 32
// bits would leave 5, and -3000000000 would become 1294967296; saturating gives 2147483647 and
// -2147483648 instead.
INSTANTIATE_TEST_SUITE_P(Scores, ScoreRangeTest,
                         ::testing::Values(ScoreCase{0, 0}, ScoreCase{2147483647LL, 2147483647LL},
                                           ScoreCase{-2147483648LL, -2147483648LL},
                                           ScoreCase{2147483648LL, 2147483647LL},
                                           ScoreCase{4294967296LL + 5, 2147483647LL},
                                           ScoreCase{-3000000000LL, -2147483648LL}),
                         [](const auto& row) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sign is spelled out: -3000000000 becomes "Minus3000000000".
                             // Negating is done in 64 bits, where even -2147483648 has a positive
                             // counterpart.
                             const long long v = row.param.written;
                             return (v < 0 ? "Minus" : "") + std::to_string(v < 0 ? -v : v);
                         });

}  // namespace

namespace {

using PUD = PrivateUserDefault;

// Puts values into the raw store that the setters would refuse, then reads them through the
// accessors. Like SettingsTest it starts from a reset store without launching the game.
class StoredRangeTest : public ::testing::Test {
protected:
    game_test::GameBoot boot;
    eng::UserDefault* store = game_test::GameBoot::store();
};

// What a tampered store holds comes back inside each setting's range.
TEST_F(StoredRangeTest, TamperedValuesReadInsideTheirRange) {
    // The value is stored as text, so a row can hold what no integer setter could write, such as
    // "1e300" or "-inf".
    struct Row {
        const char* key;
        const char* text;
        std::function<long long()> read;
        long long expected;
    };
    // Counters read within 0 to INT_MAX and stages within 0 to 50. The default does not come into
    // it, because the key exists: a current stage of -3 reads as 0 and not as the 1 a missing key
    // would give. "1e300" ends at INT_MAX, and "-inf" ends at 0.
    const Row rows[] = {
        {"Diamond", "-5", [] { return PUD::getDiamond(); }, 0},
        {"Diamond", "1e300", [] { return PUD::getDiamond(); }, INT_MAX},
        {"playCount", "-2147483648", [] { return PUD::getPlayCount(); }, 0},
        {"PowerUp", "-1", [] { return PUD::getPowerUp(); }, 0},
        {"PowerDown", "-inf", [] { return PUD::getPowerDown(); }, 0},
        {"CurrentStageNumber", "2147483647", [] { return PUD::getCurrentStage(); }, 50},
        {"CurrentStageNumber", "-3", [] { return PUD::getCurrentStage(); }, 0},
        {"CurrentEndlessStageNumber", "-2147483648", [] { return PUD::getCurrentEndlessStage(); }, 0},
        {"UnlockedStageNumber", "999", [] { return PUD::getUnlockedStage(); }, 50},
        {"PreviousStageNumber", "-1", [] { return PUD::getPreviousStage(); }, 0},
        {"LastViewDateMoreApps", "-100", [] { return PUD::getLastViewDateMoreApps(); }, 0},
    };
    for (const auto& row : rows) {
        // Some keys occur in more than one row, so the store is emptied before each.
        store->resetForTests();
        store->setStringForKey((std::string("Brindlemarsh_") + row.key).c_str(), row.text);
        EXPECT_EQ(row.read(), row.expected) << row.key << " = " << row.text;
    }
}

// A counter is limited in three places: when the stored value is read, when the sum is formed and
// when a value is set. The four counters share these rules and are tested through one table of
// function pointers.
TEST_F(StoredRangeTest, CounterSumsSaturateAndNeverStoreANegativeCount) {
    struct Counter {
        const char* key;
        int (*add)(int);
        int (*get)();
        void (*set)(int);
    };
    for (const Counter c : {Counter{"Diamond", &PUD::addDiamond, &PUD::getDiamond, &PUD::setDiamond},
                            Counter{"playCount", &PUD::addPlayCount, &PUD::getPlayCount, &PUD::setPlayCount},
                            Counter{"PowerUp", &PUD::addPowerUp, &PUD::getPowerUp, &PUD::setPowerUp},
                            Counter{"PowerDown", &PUD::addPowerDown, &PUD::getPowerDown, &PUD::setPowerDown}}) {
        store->resetForTests();
        // One below the limit, so the first add reaches INT_MAX exactly and the next two would
        // overflow an int, which is undefined behaviour in C++ if the sum is not formed with care.
        c.set(INT_MAX - 1);
        EXPECT_EQ(c.add(1), INT_MAX) << c.key;
        EXPECT_EQ(c.add(30), INT_MAX) << c.key;
        EXPECT_EQ(c.add(INT_MAX), INT_MAX) << c.key;
        store->simulateCrashLosingUnflushed();  // each sum is stored and flushed
        EXPECT_EQ(c.get(), INT_MAX) << c.key;
        c.set(3);
        // 3 - 5 would be -2 and is stored as 0; the next line then adds INT_MIN to that 0 and must
        // stop there too.
        EXPECT_EQ(c.add(-5), 0) << c.key;
        EXPECT_EQ(c.add(INT_MIN), 0) << c.key;
        c.set(-8);
        // Reads the raw entry with a fallback of -1, so a missing key cannot pass for a stored 0.
        // The setter therefore stores the limited value and does not ignore the call, as the stage
        // setters do.
        EXPECT_EQ(store->getIntegerForKey((std::string("Brindlemarsh_") + c.key).c_str(), -1), 0) << c.key;
        // A tampered negative count plus a reward is the reward alone.
        store->setIntegerForKey((std::string("Brindlemarsh_") + c.key).c_str(), INT_MIN);
        // The stored count is raised to 0 before adding, giving 0 + 30 = 30. Adding first would
        // give a large negative sum, and limiting that would lose the reward.
        EXPECT_EQ(c.add(30), 30) << c.key;
    }
}

// The stage setters drop a value out of range and leave the old one in place; they do not move it
// to the nearest limit.
TEST_F(StoredRangeTest, OutOfRangeStagesAreNotStored) {
    PUD::setCurrentStage(7);
    PUD::setPreviousStage(6);
    const auto flushes = store->flushCount();

    // 0 is refused when writing a current stage, although a negative stored value reads back as 0.
    PUD::setCurrentStage(0);
    PUD::setCurrentEndlessStage(-4);
    // The previous stage has the same upper limit of 50, so 51 is the first value above it.
    PUD::setPreviousStage(51);
    PUD::setPreviousStage(-1);

    // Four refused calls, and none of them may flush.
    EXPECT_EQ(store->flushCount(), flushes);
    EXPECT_EQ(PUD::getCurrentStage(), 7);
    // No endless stage was ever stored, so the getter still returns its default.
    EXPECT_EQ(PUD::getCurrentEndlessStage(), 1);
    EXPECT_EQ(PUD::getPreviousStage(), 6);
}

}  // namespace
