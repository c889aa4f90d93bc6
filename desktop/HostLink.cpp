#include "desktop/HostLink.h"

#include <dlfcn.h>
#include <jni.h>

#include <fstream>
#include <thread>

#include "desktop/HostNames.h"
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"

namespace desktop {
namespace {

jclass globalClass(JNIEnv* env, const char* path) {
    jclass local = env->FindClass(path);
    if (eng::clearException(env) || !local) {
        eng::log("runner: host stand-in class %s not found", path);
        return nullptr;
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

}  // namespace

HostLink::HostLink() {
    JNIEnv* env = eng::getEnv();
    if (!env) return;
    jclass config = globalClass(env, kHostConfigClass);
    jclass callbacks = globalClass(env, kHostCallbacksClass);
    jmethodID setFrame = config ? env->GetStaticMethodID(config, "setFrame", "(J)V") : nullptr;
    if (eng::clearException(env) || !config || !callbacks || !setFrame) {
        if (config) env->DeleteGlobalRef(config);
        if (callbacks) env->DeleteGlobalRef(callbacks);
        eng::log("runner: the host stand-in is incomplete; host callbacks go to the natives directly");
        return;
    }
    _configClass = config;
    _callbacksClass = callbacks;
    _setFrame = setFrame;
}

HostLink::~HostLink() {
    JNIEnv* env = eng::getEnv();
    if (!env) return;
    if (_configClass) env->DeleteGlobalRef(static_cast<jclass>(_configClass));
    if (_callbacksClass) env->DeleteGlobalRef(static_cast<jclass>(_callbacksClass));
}

bool HostLink::configure(const std::string& logPath, const std::vector<std::string>& answers, std::string& error) {
    if (!usesJvm()) {
        if (logPath.empty()) return true;
        std::ofstream log(logPath, std::ios::trunc);
        if (!log) {
            error = "cannot create the host log " + logPath;
            return false;
        }
        return true;
    }
    JNIEnv* env = eng::getEnv();
    auto config = static_cast<jclass>(_configClass);
    jmethodID configureId =
        env->GetStaticMethodID(config, "configure", "(Ljava/lang/String;[Ljava/lang/String;)Ljava/lang/String;");
    if (eng::clearException(env) || !configureId) {
        error = "the host stand-in has no HostConfig.configure";
        return false;
    }
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(answers.size()), stringClass, nullptr);
    for (std::size_t i = 0; array && i < answers.size(); ++i) {
        jstring s = eng::newStringUTF(env, answers[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), s);
        if (s) env->DeleteLocalRef(s);
    }
    jstring path = eng::newStringUTF(env, logPath);
    auto result = static_cast<jstring>(env->CallStaticObjectMethod(config, configureId, path, array));
    const bool threw = eng::clearException(env);
    const std::string problem = eng::jstring2string(env, result);
    if (result) env->DeleteLocalRef(result);
    if (path) env->DeleteLocalRef(path);
    if (array) env->DeleteLocalRef(array);
    if (stringClass) env->DeleteLocalRef(stringClass);
    if (threw || !problem.empty()) {
        error = threw ? "HostConfig.configure threw" : problem;
        return false;
    }
    return true;
}

void HostLink::setFrame(long frame) {
    if (!usesJvm()) return;
    JNIEnv* env = eng::getEnv();
    env->CallStaticVoidMethod(static_cast<jclass>(_configClass), static_cast<jmethodID>(_setFrame),
                              static_cast<jlong>(frame));
    eng::clearException(env);
}

bool HostLink::deliver(const std::string& method, const std::string& arg, std::string& error) {
    if (!usesJvm()) return deliverDirect(method, arg, error);
    JNIEnv* env = eng::getEnv();
    auto callbacks = static_cast<jclass>(_callbacksClass);
    jmethodID deliverId = env->GetStaticMethodID(callbacks, "deliverFromHostThread",
                                                 "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    if (eng::clearException(env) || !deliverId) {
        error = "the host stand-in has no HostCallbacks.deliverFromHostThread";
        return false;
    }
    jstring jmethod = eng::newStringUTF(env, method);
    jstring jarg = eng::newStringUTF(env, arg);
    auto result = static_cast<jstring>(env->CallStaticObjectMethod(callbacks, deliverId, jmethod, jarg));
    const bool threw = eng::clearException(env);
    const std::string problem = eng::jstring2string(env, result);
    if (result) env->DeleteLocalRef(result);
    if (jarg) env->DeleteLocalRef(jarg);
    if (jmethod) env->DeleteLocalRef(jmethod);
    if (threw || !problem.empty()) {
        error = threw ? "delivering " + method + " threw" : problem;
        return false;
    }
    return true;
}

bool HostLink::deliverDirect(const std::string& method, const std::string& arg, std::string& error) {
    const HostCallbackName* callback = findHostCallback(method);
    if (!callback) {
        error = "no host callback named '" + method + "'";
        return false;
    }
    void* symbol = dlsym(RTLD_DEFAULT, callback->symbol);
    if (!symbol) {
        error = std::string("the game has no native ") + callback->symbol;
        return false;
    }
    if (callback->takesFlag) {
        const int flag = parseFlag(arg);
        if (flag < 0) {
            error = method + " needs 0/1 or true/false, not '" + arg + "'";
            return false;
        }
        auto fn = reinterpret_cast<void (*)(JNIEnv*, jclass, jboolean)>(symbol);
        std::thread([fn, flag] { fn(nullptr, nullptr, static_cast<jboolean>(flag)); }).join();
    } else {
        auto fn = reinterpret_cast<jfloat (*)(JNIEnv*, jclass)>(symbol);
        jfloat value = 0.f;
        std::thread([fn, &value] { value = fn(nullptr, nullptr); }).join();
        eng::log("runner: %s() = %f", method.c_str(), static_cast<double>(value));
    }
    return true;
}

}  // namespace desktop
