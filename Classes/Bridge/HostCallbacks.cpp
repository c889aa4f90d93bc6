#include "Bridge/HostCallbacks.h"

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "Bridge/NativeInterface.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/System.h"
#include "engine/scheduler/Scheduler.h"

namespace {

constexpr const char* kTag = "NativeInterface";
constexpr float kVideoDelay = 0.1f;
constexpr float kTweetDelay = 0.1f;
constexpr float kPermissionDelay = 1.f / 60.f;

std::atomic<float> g_windowWidth{0.f};
std::atomic<float> g_windowHeight{0.f};

// A fresh value for each dispatch: listeners read it during their call only.
void dispatchEvent(const std::string& eventName, eng::Value flag) {
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchCustomEvent(eventName, flag.isNull() ? nullptr : &flag);
}

// On the main thread: the delayed dispatch runs as an action of the scene running now, so it is
// dropped with that scene's actions if the scene goes away first.
void runDelayedOnScene(float delay, const std::string& eventName, const eng::Value& flag) {
    auto* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        eng::sys::platformLog(eng::sys::LOG_DEBUG, kTag, "%s: no running scene, result dropped", eventName.c_str());
        return;
    }
    auto* dispatch = eng::CallFunc::create([eventName, flag] { dispatchEvent(eventName, flag); });
    scene->runAction(eng::Sequence::create(eng::DelayTime::create(delay), dispatch, nullptr));
}

// From any thread. Never creates the director here: off the main thread that would race the
// engine's own start, and with no engine running there is nobody to hear the result anyway.
void deferToMainThread(std::function<void()> work) {
    eng::Director* director = eng::Director::getInstanceIfExists();
    if (!director) {
        eng::sys::platformLog(eng::sys::LOG_DEBUG, kTag, "no engine running, host result dropped");
        return;
    }
    director->getScheduler()->performFunctionInMainThread(std::move(work));
}

void deferEvent(float delay, const char* eventName, eng::Value flag) {
    deferToMainThread([delay, name = std::string(eventName), flag = std::move(flag)] {
        runDelayedOnScene(delay, name, flag);
    });
}

}  // namespace

void rememberWindowSize(float width, float height) {
    g_windowWidth.store(width);
    g_windowHeight.store(height);
}

void dispatchVideoCompleted(bool finished) { deferEvent(kVideoDelay, kEventVideoCompleted, eng::Value(finished)); }

extern "C" {

JNIEXPORT void JNICALL Java_com_brindlemarsh_vardelune_VardeluneManager_videoAdCompleted(JNIEnv*, jclass,
                                                                                          jboolean finished) {
    // Only exactly 1 counts as finished, as the host sends it.
    dispatchVideoCompleted(finished == 1);
}

JNIEXPORT jfloat JNICALL Java_com_brindlemarsh_game_Brindlemarsh_windowSizeX(JNIEnv*, jclass) {
    eng::sys::platformLog(eng::sys::LOG_DEBUG, kTag, "windowSizeX");
    const float width = g_windowWidth.load();
    eng::sys::platformLog(eng::sys::LOG_DEBUG, kTag, "windowSizeX %f", width);
    return width;
}

JNIEXPORT jfloat JNICALL Java_com_brindlemarsh_game_Brindlemarsh_windowSizeY(JNIEnv*, jclass) {
    eng::sys::platformLog(eng::sys::LOG_DEBUG, kTag, "windowSizeY");
    const float height = g_windowHeight.load();
    eng::sys::platformLog(eng::sys::LOG_DEBUG, kTag, "windowSizeY %f", height);
    return height;
}

JNIEXPORT void JNICALL Java_com_brindlemarsh_game_Brindlemarsh_requestPermissionsResultExternalStorage(JNIEnv*, jclass,
                                                                                                        jboolean granted) {
    deferEvent(kPermissionDelay, kEventPermissionsResultExternalStorage, eng::Value(granted != 0));
}

JNIEXPORT void JNICALL Java_com_brindlemarsh_morvantel_HintHelper_hintNormCompleted(JNIEnv*, jclass, jboolean done) {
    if (done == 0) {
        eng::sys::platformLog(eng::sys::LOG_DEBUG, kTag, "ヒントを得るためのノルマをこなしていない");
        return;
    }
    eng::sys::platformLog(eng::sys::LOG_DEBUG, kTag, "ヒントを得るためのノルマ達成");
    deferToMainThread([] { dispatchEvent("ShareDeHint", eng::Value()); });
}

JNIEXPORT void JNICALL Java_com_brindlemarsh_morvantel_TwitterRewardHelper_tweetCompleted(JNIEnv*, jclass,
                                                                                          jboolean done) {
    if (done == 0) {
        eng::sys::platformLog(eng::sys::LOG_DEBUG, kTag, "ツイートのノルマをこなしていない");
        return;
    }
    eng::sys::platformLog(eng::sys::LOG_DEBUG, kTag, "ツイート完了");
    deferEvent(kTweetDelay, "XXXXX", eng::Value());
}

}  // extern "C"
