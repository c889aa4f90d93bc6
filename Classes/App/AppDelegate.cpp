#include "App/AppDelegate.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Bridge/NativeInterface.h"
#include "Match/GameScene.h"
#include "Screens/TitleLayer.h"
#include "Utils/DataHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "Utils/TimerHelper.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/storage/UserDefault.h"

namespace {

// "key_time_off" is a 32-bit int, so from 2038 it holds the time's low 32 bits. Taken modulo 2^32
// the difference is right for absences of up to 68 years either way and reads the stamps of today's
// stores unchanged; a missing stamp (0) still counts from 1970.
std::int64_t secondsAway(std::int64_t now, std::int32_t timeOff) {
    if (timeOff == 0) return now;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(timeOff));
}

constexpr const char* kTotalTimerKey = DataHelper::kTotalTimerKey;
constexpr const char* kTimeOffKey = "key_time_off";
// Three hours or more away make the rewarded-video offer due at once.
constexpr std::int64_t kLongAbsenceSeconds = 10799;
// One second above the threshold, because that test is a strict "greater than": 10799 seconds away
// change nothing, 10800 set this value.
constexpr float kLongAbsenceTimer = 10800.f;

constexpr std::array kMusic = {"BGM_InGame.mp3", "BGM_Result.mp3", "BGM_Title.mp3"};
// "SE_Coin" and "SE_Jump" stand in the list twice, and both entries are preloaded.
constexpr std::array kEffects = {
    "SE_Enter.mp3",     "SE_Jump.mp3",       "SE_Coin.mp3",         "SE_clear.mp3",    "SE_countup.mp3",
    "SE_ITEMef.mp3",    "SE_ITEMget.mp3",    "SE_Move_1.mp3",       "SE_sc_chance.mp3", "SE_Shot.mp3",
    "SE_smash_charge.mp3", "SE_smash.mp3",   "SE_Boss.mp3",         "SE_Bound.mp3",    "SE_Cheer.mp3",
    "SE_Coin.mp3",      "SE_Fall.mp3",       "SE_Flame_Loop.mp3",   "SE_Hit.mp3",      "SE_Jump.mp3",
    "SE_Lose3.mp3",     "SE_win2.mp3",
};
constexpr std::array kSheets = {
    "main_select_2.plist",   "main_select_3.plist",   "main_select.plist",     "help_gameimage.plist",
    "main_gameimage1.plist", "main_gameimage2.plist", "main_gameimage3.plist", "animation_gameimage.plist",
};

// A started match that is not over or decided; before the start tap or after the rally has
// decided it, it is left alone.
GameScene* runningMatch() {
    // The cast gives null for a missing scene and for a scene of another kind, so callers need
    // only test the pointer.
    auto* scene = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
    if (scene && scene->getIsGameStart() && !scene->getIsGameOver() && !scene->getIsMatchDecided()) return scene;
    return nullptr;
}

}  // namespace

// Order matters here: the view must exist before its frame size is asked, and the search paths
// must be set before the preloads look up bare file names.
bool AppDelegate::applicationDidFinishLaunching() {
    auto* director = eng::Director::getInstance();
    auto* view = director->getOpenGLView();
    // A view that is already set on the director is kept; one is created only when there is none.
    if (!view) {
        view = eng::GLView::create("Game");
        director->setOpenGLView(view);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.f / 60.f);

    const eng::Size frame = view->getFrameSize();
    const bool portrait = frame.width < frame.height;
    const eng::Size design = portrait ? eng::Size(320.f, 480.f) : eng::Size(480.f, 320.f);
    view->setDesignResolutionSize(design.width, design.height, eng::ResolutionPolicy::FIXED_WIDTH);
    // Both orientations come out at the same factor: 960 / 480 = 2 in portrait and 640 / 320 = 2
    // in landscape. A changed design height needs its numerator changed with it.
    director->setContentScaleFactor((portrait ? 960.f : 640.f) / design.height);

    eng::FileUtils::getInstance()->setSearchPaths({"particle", "images", "data", "fonts", "sounds"});

    // Read after the design resolution is set, so the size passed on to the host is in design
    // points rather than frame pixels.
    const eng::Size window = director->getWinSize();
    eng::log("windowSize %f x %f", window.width, window.height);
    setWindowSize(window.width, window.height);

    if (auto* audio = eng::SimpleAudioEngine::getInstance()) {
        for (const char* music : kMusic) audio->preloadBackgroundMusic(music);
        for (const char* effect : kEffects) SoundManager::getInstance()->preLoadSound(effect);
    }
    if (auto* frames = eng::SpriteFrameCache::getInstance()) {
        for (const char* sheet : kSheets) frames->addSpriteFramesWithFile(sheet);
    }

    PrivateUserDefault::setPreviousStage(PrivateUserDefault::getCurrentStage());
    SoundManager::getInstance()->setBackgroundMusicVolume(1.f);
    PrivateUserDefault::setShowAnimation(true);

    // Without a title scene the failure is only logged, and launch still reports success.
    if (auto* title = TitleLayer::scene()) {
        director->runWithScene(title);
    } else {
        eng::log("AppDelegate: the title scene could not be built");
    }
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // The match is paused before the director stops, so its pause is in place by the time the
    // player comes back.
    if (auto* match = runningMatch()) match->pauseGame(false);

    auto* director = eng::Director::getInstance();
    director->pause();
    director->stopAnimation();
    SoundManager::getInstance()->pauseAll();

    // Flushed here: a phone often ends the process while it is in the background.
    auto* store = eng::UserDefault::getInstance();
    // The live timer is copied from DataHelper into the store, because the return path reads the
    // store and not DataHelper.
    store->setFloatForKey(kTotalTimerKey, DataHelper::getInstance()->getTotalTimer());
    store->setIntegerForKey(kTimeOffKey, static_cast<int>(TimerHelper::getTimeInSecond()));
    store->flush();
}

void AppDelegate::applicationWillEnterForeground() {
    auto* director = eng::Director::getInstance();
    if (runningMatch()) {
        // The match stays frozen and silent under its pause overlay until the player resumes it.
        director->pause();
    } else {
        director->resume();
        SoundManager::getInstance()->resumeAll();
    }
    director->startAnimation();

    const std::int64_t now = TimerHelper::getTimeInSecond();
    eng::log("---- ON TIME %d", static_cast<int>(now));

    auto* store = eng::UserDefault::getInstance();
    // Signed, so a clock set back leaves the timer alone.
    if (secondsAway(now, store->getIntegerForKey(kTimeOffKey, 0)) > kLongAbsenceSeconds) {
        store->setFloatForKey(kTotalTimerKey, kLongAbsenceTimer);
        store->flush();
    }
    DataHelper::getInstance()->setTotalTimer(DataHelper::sanitizedTimer(store->getFloatForKey(kTotalTimerKey, 0.f)));
}
