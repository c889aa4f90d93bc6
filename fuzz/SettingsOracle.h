#pragma once
// Reads every setting of the game from whatever store is open and checks each is inside its range,
// then does the sums a match does over them and checks again: a value out of range aborts, so the
// fuzzer reports it.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Utils/PrivateUserDefault.h"
#include "engine/storage/UserDefault.h"

namespace fuzz {

inline void expectWithin(const char* what, long long v, long long lo, long long hi) {
    if (v >= lo && v <= hi) return;
    std::fprintf(stderr, "setting %s = %lld outside [%lld, %lld]\n", what, v, lo, hi);
    std::abort();
}

inline void checkEverySetting() {
    using P = PrivateUserDefault;
    auto counters = [] {
        expectWithin("playCount", P::getPlayCount(), 0, INT_MAX);
        expectWithin("Diamond", P::getDiamond(), 0, INT_MAX);
        expectWithin("PowerUp", P::getPowerUp(), 0, INT_MAX);
        expectWithin("PowerDown", P::getPowerDown(), 0, INT_MAX);
        expectWithin("LastViewDateMoreApps", P::getLastViewDateMoreApps(), 0, INT_MAX);
        expectWithin("CurrentStageNumber", P::getCurrentStage(), 0, 50);
        expectWithin("CurrentEndlessStageNumber", P::getCurrentEndlessStage(), 0, 50);
        expectWithin("UnlockedStageNumber", P::getUnlockedStage(), 0, 50);
        expectWithin("PreviousStageNumber", P::getPreviousStage(), 0, 50);
    };
    counters();
    // Reads of every other kind must not trip the sanitizers either.
    (void)P::getSound();
    (void)P::getCurrentScore();
    for (int rank = 1; rank <= 3; ++rank) {
        (void)P::getNormalBestScore(rank);
        (void)P::getEndlessBestScore(rank);
        (void)P::getPremiumBestScore(rank);
    }
    (void)P::getSelectionMode();
    (void)P::getIsUsingSuperPower();
    (void)P::getIsFirstGame();
    (void)P::getIsBossDefeat();
    for (int stage = 1; stage <= 50; stage += 7) {
        (void)P::getSaveSlot(stage);
        (void)P::getIsStageUnlock(stage);
    }
    (void)P::getShowTutorial();
    (void)P::getTutorialStep();
    (void)P::getTutorialEndlessStep();
    (void)P::getCurrentGroup();
    (void)P::getValue(P::getKeyName("Volume"), 0.5f);

    // A match end and a count-up on top of whatever was stored.
    P::addPlayCount(1);
    P::addDiamond(30);
    P::addDiamond(INT_MAX);
    P::addPowerUp(1);
    P::addPowerDown(-1);
    P::setUnlockedStage(P::getCurrentStage());
    counters();
    auto* store = eng::UserDefault::getInstance();
    expectWithin("stored Diamond", store->getIntegerForKey("Brindlemarsh_Diamond", 0), 0, INT_MAX);
    expectWithin("stored playCount", store->getIntegerForKey("Brindlemarsh_playCount", 0), 0, INT_MAX);
    (void)store->getAllKeys();
}

}  // namespace fuzz
