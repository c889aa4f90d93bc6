/*
 * Reads and writes named settings in the engine's UserDefault store. The named getters and setters
 * build a prefixed key and pass it to the getValue or setValue overload for their type; counters
 * and stages first go through helpers that keep them in range. Each setValue writes and then calls
 * flushUnlessHeld, which flushes at once or, while a OneFlush is open, only notes the write for
 * the last scope to flush. That scope state is plain global data without a lock, so settings and
 * scopes must stay on one thread.
 */
#include "Utils/PrivateUserDefault.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/base/Log.h"
#include "engine/base/Saturating.h"
#include "engine/storage/UserDefault.h"

namespace {

// Part of every key built by getKeyName: with another prefix, settings already stored would no
// longer be found and would read as their defaults.
constexpr const char* kPrefix = "Brindlemarsh_";
// Bounds the four stage-number settings. The indices of SaveSlot and StageUnlock are not checked
// against it.
constexpr int kLastStage = 50;

eng::UserDefault* store() { return eng::UserDefault::getInstance(); }

// Open OneFlush scopes, and whether a setter wrote under them; settings are written from the
// game's thread only.
int g_heldFlushes = 0;
// Lets a scope in which nothing was written end without a flush.
bool g_wroteWhileHeld = false;

// Call this after the write, since a flush made before it would leave the new value out.
void flushUnlessHeld() {
    if (g_heldFlushes == 0)
        store()->flush();
    else
        g_wroteWhileHeld = true;
}

// Stops at the nearest limit instead of wrapping: 3000000000 becomes 2147483647, where a plain
// cast would typically turn it negative.
int clampToInt32(long long value) {
    constexpr long long lo = std::numeric_limits<std::int32_t>::min();
    constexpr long long hi = std::numeric_limits<std::int32_t>::max();
    if (value < lo || value > hi) {
        eng::log("PrivateUserDefault: %lld does not fit the stored 32-bit entry, kept as %lld", value,
                 value < lo ? lo : hi);
        return static_cast<int>(value < lo ? lo : hi);
    }
    return static_cast<int>(value);
}


// A stored counter as read: a tampered negative one counts as none.
int counter(const char* name) { return std::max(0, PrivateUserDefault::getValue(PrivateUserDefault::getKeyName(name), 0)); }

// A negative count is corrected and stored, unlike a bad stage, which is refused and leaves the
// old value in place.
void setCounter(const char* name, int count) {
    if (count < 0) {
        eng::log("PrivateUserDefault: %s of %d stored as 0", name, count);
        count = 0;
    }
    PrivateUserDefault::setValue(PrivateUserDefault::getKeyName(name), count);
}

int addToCounter(const char* name, int delta) {
    // The stored count is raised to 0 before adding, so a stored -5 plus 3 gives 3. The sum is
    // limited again afterwards: 2 plus -5 gives 0. The caller gets the new total and no sign that
    // the count was too small, so a price has to be checked against the count beforehand.
    const int sum = std::max(0, eng::saturatingAdd(counter(name), delta));
    PrivateUserDefault::setValue(PrivateUserDefault::getKeyName(name), sum);
    return sum;
}

// A stage setting's stored value, kept within [0, kLastStage]: a tampered stage below 1 reads as 0,
// the stage no screen has files for, which the loading scene already treats as nothing to load.
int stage(const char* name, int defaultValue) {
    // A stored 73 reads as 50 and a stored -4 as 0. The entry itself is not rewritten.
    return std::clamp(PrivateUserDefault::getValue(PrivateUserDefault::getKeyName(name), defaultValue), 0, kLastStage);
}

// The lower bound is a parameter because the previous stage may be 0 while the others start at 1.
bool stageInRange(const char* name, int value, int lo) {
    if (value >= lo && value <= kLastStage) return true;
    eng::log("PrivateUserDefault: %s %d is not a stage from %d to %d; not stored", name, value, lo, kLastStage);
    return false;
}

std::string key(const char* name) { return PrivateUserDefault::getKeyName(name); }
std::string key(const char* format, int index) { return PrivateUserDefault::getKeyName(format, index); }

}  // namespace

// Scopes are counted, so they can nest: the end of an inner one leaves the flush to the outer one.
PrivateUserDefault::OneFlush::OneFlush() { ++g_heldFlushes; }

PrivateUserDefault::OneFlush::~OneFlush() {
    // The count must drop before anything else is tested, because every scope that ends has to
    // give up its hold even when it does not flush.
    if (--g_heldFlushes > 0 || !g_wroteWhileHeld) return;
    g_wroteWhileHeld = false;
    store()->flush();
}

std::string PrivateUserDefault::getKeyName(const std::string& name) { return kPrefix + name; }

std::string PrivateUserDefault::getKeyName(const std::string& format, int index) {
    // Replaced by hand so that a name is never used as a printf format.
    std::string name = format;
    // Only the first "%d" is replaced: "SaveSlot_%d" with 7 gives "Brindlemarsh_SaveSlot_7".
    // Without a "%d" the index is dropped, and all indices would share one entry.
    if (auto at = name.find("%d"); at != std::string::npos) name.replace(at, 2, std::to_string(index));
    return getKeyName(name);
}

// The type of the default picks the overload. A bare string literal would pick the bool one,
// because a pointer converts to bool ahead of std::string, so pass a std::string.
std::string PrivateUserDefault::getValue(const std::string& key, const std::string& defaultValue) {
    return store()->getStringForKey(key.c_str(), defaultValue);
}
bool PrivateUserDefault::getValue(const std::string& key, bool defaultValue) {
    return store()->getBoolForKey(key.c_str(), defaultValue);
}
long long PrivateUserDefault::getValue(const std::string& key, long long defaultValue) {
    // The default gets the same 32-bit limit as a stored value, because the store takes an int
    // here.
    return static_cast<long long>(store()->getIntegerForKey(key.c_str(), clampToInt32(defaultValue)));
}
int PrivateUserDefault::getValue(const std::string& key, int defaultValue) {
    return store()->getIntegerForKey(key.c_str(), defaultValue);
}
float PrivateUserDefault::getValue(const std::string& key, float defaultValue) {
    return store()->getFloatForKey(key.c_str(), defaultValue);
}

void PrivateUserDefault::setValue(const std::string& key, const std::string& value) {
    store()->setStringForKey(key.c_str(), value);
    flushUnlessHeld();
}
void PrivateUserDefault::setValue(const std::string& key, bool value) {
    store()->setBoolForKey(key.c_str(), value);
    flushUnlessHeld();
}
void PrivateUserDefault::setValue(const std::string& key, long long value) {
    store()->setIntegerForKey(key.c_str(), clampToInt32(value));
    flushUnlessHeld();
}
void PrivateUserDefault::setValue(const std::string& key, int value) {
    store()->setIntegerForKey(key.c_str(), value);
    flushUnlessHeld();
}
void PrivateUserDefault::setValue(const std::string& key, float value) {
    store()->setFloatForKey(key.c_str(), value);
    flushUnlessHeld();
}

int PrivateUserDefault::getPlayCount() { return counter("playCount"); }
void PrivateUserDefault::setPlayCount(int count) { setCounter("playCount", count); }
int PrivateUserDefault::addPlayCount(int delta) { return addToCounter("playCount", delta); }
int PrivateUserDefault::getLastViewDateMoreApps() { return counter("LastViewDateMoreApps"); }
void PrivateUserDefault::setLastViewDateMoreApps(int seconds) { setCounter("LastViewDateMoreApps", seconds); }
bool PrivateUserDefault::getSound() { return getValue(key("Sound"), true); }
void PrivateUserDefault::setSound(bool on) { setValue(key("Sound"), on); }
// The LL suffix picks the 64-bit overload; a plain 0 would pick the int one. Scores have no lower
// bound of 0 as counters do.
long long PrivateUserDefault::getCurrentScore() { return getValue(key("CurrentScore"), 0LL); }
void PrivateUserDefault::setCurrentScore(long long score) { setValue(key("CurrentScore"), score); }

// The rank is not checked and simply becomes part of the key: rank 2 reads
// "Brindlemarsh_BestScore_Point_2".
long long PrivateUserDefault::getNormalBestScore(int rank) { return getValue(key("BestScore_Point_%d", rank), 0LL); }
void PrivateUserDefault::setNormalBestScore(int rank, long long score) {
    setValue(key("BestScore_Point_%d", rank), score);
}
// Each table has its own key family, so the same rank in two tables never shares an entry.
long long PrivateUserDefault::getEndlessBestScore(int rank) {
    return getValue(key("BestScore_Endless_Point_%d", rank), 0LL);
}
void PrivateUserDefault::setEndlessBestScore(int rank, long long score) {
    setValue(key("BestScore_Endless_Point_%d", rank), score);
}
long long PrivateUserDefault::getPremiumBestScore(int rank) {
    return getValue(key("BestScore_Premium_Point_%d", rank), 0LL);
}
void PrivateUserDefault::setPremiumBestScore(int rank, long long score) {
    setValue(key("BestScore_Premium_Point_%d", rank), score);
}

int PrivateUserDefault::getCurrentStage() { return stage("CurrentStageNumber", 1); }
void PrivateUserDefault::setCurrentStage(int stage) {
    if (stage > kLastStage) return;  // the game asks past the last stage after winning it
    // Stages past the last one have already returned silently, so what is refused and logged here
    // is a stage below 1.
    if (!stageInRange("CurrentStageNumber", stage, 1)) return;
    setValue(key("CurrentStageNumber"), stage);
}
int PrivateUserDefault::getCurrentEndlessStage() { return stage("CurrentEndlessStageNumber", 1); }
void PrivateUserDefault::setCurrentEndlessStage(int stage) {
    // Dropped without a log line, as in setCurrentStage.
    if (stage > kLastStage) return;
    if (!stageInRange("CurrentEndlessStageNumber", stage, 1)) return;
    setValue(key("CurrentEndlessStageNumber"), stage);
}
int PrivateUserDefault::getUnlockedStage() { return stage("UnlockedStageNumber", 1); }
void PrivateUserDefault::setUnlockedStage(int stage) {
    // With 12 unlocked, 9 is dropped silently, 12 is written again and 13 raises it. The
    // comparison uses the limited value, so a stored 73 counts as 50.
    if (stage < getUnlockedStage()) return;
    // Still needed for the lower end: if a damaged entry reads as 0, a stage of 0 passes the test
    // above and is refused here.
    if (!stageInRange("UnlockedStageNumber", stage, 1)) return;
    setValue(key("UnlockedStageNumber"), stage);
}
// The default is 0 and not 1, so a new store reports no previous stage.
int PrivateUserDefault::getPreviousStage() { return stage("PreviousStageNumber", 0); }
void PrivateUserDefault::setPreviousStage(int stage) {
    // 0 is accepted, so the previous stage can be cleared. A stage above 50 is logged here, as
    // there is no silent return before it.
    if (!stageInRange("PreviousStageNumber", stage, 0)) return;
    setValue(key("PreviousStageNumber"), stage);
}

// Stored and read as it is, without a range check; the same holds for the super power, group and
// tutorial step settings below.
int PrivateUserDefault::getSelectionMode() { return getValue(key("SelectionSceneMode"), 0); }
void PrivateUserDefault::setSelectionMode(int mode) { setValue(key("SelectionSceneMode"), mode); }
bool PrivateUserDefault::getSaveSlot(int stage) { return getValue(key("SaveSlot_%d", stage), false); }
void PrivateUserDefault::setSaveSlot(int stage, bool saved) { setValue(key("SaveSlot_%d", stage), saved); }
// Reads true until false is stored, so the caller has to clear it.
bool PrivateUserDefault::getIsFirstGame() { return getValue(key("IsFirstGame"), true); }
void PrivateUserDefault::setIsFirstGame(bool first) { setValue(key("IsFirstGame"), first); }
bool PrivateUserDefault::getIsBossDefeat() { return getValue(key("BossDefeat"), false); }
void PrivateUserDefault::setIsBossDefeat(bool defeated) { setValue(key("BossDefeat"), defeated); }
// The default depends on the index: without an entry, stage 1 reads true and stage 2 false. A
// stored value wins, even for stage 1.
bool PrivateUserDefault::getIsStageUnlock(int stage) { return getValue(key("StageUnlock_%d", stage), stage == 1); }
// These flags are separate from UnlockedStageNumber: writing one does not change the other.
void PrivateUserDefault::setIsStageUnlock(int stage, bool unlocked) {
    setValue(key("StageUnlock_%d", stage), unlocked);
}

int PrivateUserDefault::getPowerDown() { return counter("PowerDown"); }
void PrivateUserDefault::setPowerDown(int count) { setCounter("PowerDown", count); }
int PrivateUserDefault::addPowerDown(int delta) { return addToCounter("PowerDown", delta); }
int PrivateUserDefault::getPowerUp() { return counter("PowerUp"); }
void PrivateUserDefault::setPowerUp(int count) { setCounter("PowerUp", count); }
int PrivateUserDefault::addPowerUp(int delta) { return addToCounter("PowerUp", delta); }
// One entry holds the choice, so choosing one item replaces the other. Storing it does not change
// the PowerDown or PowerUp counts.
int PrivateUserDefault::getIsUsingSuperPower() { return getValue(key("Power"), 0); }
void PrivateUserDefault::setIsUsingSuperPower(int power) { setValue(key("Power"), power); }
int PrivateUserDefault::getDiamond() { return counter("Diamond"); }
void PrivateUserDefault::setDiamond(int diamonds) { setCounter("Diamond", diamonds); }
// With 100 stored, a delta of -30 stores and returns 70. Open a OneFlush around this and the write
// of what was bought, or each is flushed separately.
int PrivateUserDefault::addDiamond(int delta) { return addToCounter("Diamond", delta); }

bool PrivateUserDefault::getShowAnimation() { return getValue(key("ShowAnimation"), false); }
void PrivateUserDefault::setShowAnimation(bool show) { setValue(key("ShowAnimation"), show); }
bool PrivateUserDefault::getShowGameClear() { return getValue(key("GameClear"), false); }
void PrivateUserDefault::setShowGameClear(bool show) { setValue(key("GameClear"), show); }
// Both tutorial switches default to true, so a new store asks for the tutorials until they are
// turned off.
bool PrivateUserDefault::getShowTutorial() { return getValue(key("ShowTutorial"), true); }
void PrivateUserDefault::setShowTutorial(bool show) { setValue(key("ShowTutorial"), show); }
bool PrivateUserDefault::getShowEndlessTutorial() { return getValue(key("ShowEndlessTutorial"), true); }
void PrivateUserDefault::setShowEndlessTutorial(bool show) { setValue(key("ShowEndlessTutorial"), show); }
// The defaults of the current and previous group differ, 1 and 0, so the two are unequal in a new
// store.
int PrivateUserDefault::getCurrentGroup() { return getValue(key("CurrGroup"), 1); }
void PrivateUserDefault::setCurrentGroup(int group) { setValue(key("CurrGroup"), group); }
int PrivateUserDefault::getPrevGroup() { return getValue(key("PrevGroup"), 0); }
void PrivateUserDefault::setPrevGroup(int group) { setValue(key("PrevGroup"), group); }
// The story and endless steps have separate entries, so progress in one leaves the other where it
// was.
int PrivateUserDefault::getTutorialStep() { return getValue(key("StepTutorial"), 0); }
void PrivateUserDefault::setTutorialStep(int step) { setValue(key("StepTutorial"), step); }
int PrivateUserDefault::getTutorialEndlessStep() { return getValue(key("StepEndlessTutorial"), 0); }
void PrivateUserDefault::setTutorialEndlessStep(int step) { setValue(key("StepEndlessTutorial"), step); }
bool PrivateUserDefault::getShowMapName() { return getValue(key("ShowMapName"), false); }
void PrivateUserDefault::setShowMapName(bool show) { setValue(key("ShowMapName"), show); }
