#pragma once
// The game's persistent progress and settings. Every setting lives in the engine's key-value store
// under "Brindlemarsh_" plus its name; every getter carries the setting's default (a read never
// writes) and every setter writes and flushes at once (or at the end of a OneFlush), so nothing
// is cached here.
//
// The store may have been tampered with or damaged, so every getter of a setting with a range keeps
// the value read inside it (counters from 0, stages up to 50), and
// no setter stores a value outside it. Sums over stored counters go through the add* helpers,
// which saturate instead of overflowing.
#include <string>

class PrivateUserDefault final {
public:
    PrivateUserDefault() = delete;

    // While one is alive the setters write without flushing; when the last ends it flushes once.
    // A flush is one transaction, so settings that only make sense together (a price and what it
    // bought, a table of best scores) are stored together or not at all, even if the game is
    // killed in between.
    class OneFlush final {
    public:
        OneFlush();
        ~OneFlush();
        OneFlush(const OneFlush&) = delete;
        OneFlush& operator=(const OneFlush&) = delete;
    };

    static std::string getKeyName(const std::string& name);
    // `format` holds one "%d", replaced by the index.
    static std::string getKeyName(const std::string& format, int index);

    // Full keys (already prefixed). 64-bit values share the store's 32-bit integer entry: a write
    // saturates at the 32-bit range, a read is sign-extended.
    static std::string getValue(const std::string& key, const std::string& defaultValue);
    static bool getValue(const std::string& key, bool defaultValue);
    static long long getValue(const std::string& key, long long defaultValue);
    static int getValue(const std::string& key, int defaultValue);
    static float getValue(const std::string& key, float defaultValue);
    static void setValue(const std::string& key, const std::string& value);
    static void setValue(const std::string& key, bool value);
    static void setValue(const std::string& key, long long value);
    static void setValue(const std::string& key, int value);
    static void setValue(const std::string& key, float value);

    // Counters: 0 to INT_MAX. A write below 0 stores 0, the add* helpers saturate at INT_MAX (and
    // at 0 for a negative `delta`); they store and flush the sum and return it.
    static int getPlayCount();
    static void setPlayCount(int count);
    static int addPlayCount(int delta);
    // Seconds since the epoch, 0 to INT_MAX.
    static int getLastViewDateMoreApps();
    static void setLastViewDateMoreApps(int seconds);
    static bool getSound();
    static void setSound(bool on);
    static long long getCurrentScore();
    static void setCurrentScore(long long score);

    // Best-score tables, ranks 1 to 3.
    static long long getNormalBestScore(int rank);
    static void setNormalBestScore(int rank, long long score);
    static long long getEndlessBestScore(int rank);
    static void setEndlessBestScore(int rank, long long score);
    static long long getPremiumBestScore(int rank);
    static void setPremiumBestScore(int rank, long long score);

    // Stages 1 to 50 (the previous stage 0 to 50): the setters ignore a stage outside the range, and
    // the unlocked stage never goes down. A stored stage above 50 reads as 50, one below 1 as 0 (no stage).
    static int getCurrentStage();
    static void setCurrentStage(int stage);
    static int getCurrentEndlessStage();
    static void setCurrentEndlessStage(int stage);
    static int getUnlockedStage();
    static void setUnlockedStage(int stage);
    static int getPreviousStage();
    static void setPreviousStage(int stage);

    // 4 story, 5 endless, 0 before the first choice.
    static int getSelectionMode();
    static void setSelectionMode(int mode);
    static bool getSaveSlot(int stage);
    static void setSaveSlot(int stage, bool saved);
    static bool getIsFirstGame();
    static void setIsFirstGame(bool first);
    static bool getIsBossDefeat();
    static void setIsBossDefeat(bool defeated);
    // Stage 1 is unlocked from the start.
    static bool getIsStageUnlock(int stage);
    static void setIsStageUnlock(int stage, bool unlocked);

    static int getPowerDown();
    static void setPowerDown(int count);
    static int addPowerDown(int delta);
    static int getPowerUp();
    static void setPowerUp(int count);
    static int addPowerUp(int delta);
    // 0 none, 1 power-down item, 2 power-up item (any other value plays as the power-up item).
    static int getIsUsingSuperPower();
    static void setIsUsingSuperPower(int power);
    static int getDiamond();
    static void setDiamond(int diamonds);
    static int addDiamond(int delta);

    static bool getShowAnimation();
    static void setShowAnimation(bool show);
    static bool getShowGameClear();
    static void setShowGameClear(bool show);
    static bool getShowTutorial();
    static void setShowTutorial(bool show);
    static bool getShowEndlessTutorial();
    static void setShowEndlessTutorial(bool show);
    static int getCurrentGroup();
    static void setCurrentGroup(int group);
    static int getPrevGroup();
    static void setPrevGroup(int group);
    static int getTutorialStep();
    static void setTutorialStep(int step);
    static int getTutorialEndlessStep();
    static void setTutorialEndlessStep(int step);
    static bool getShowMapName();
    static void setShowMapName(bool show);
};
