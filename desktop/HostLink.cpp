/*
 * Settles on one of two routes to the host when a HostLink is built and keeps to it: Java classes
 * in the JVM, or the game's exported natives looked up by name. The class handles set by the
 * constructor are the shared state that decides, so the public calls test usesJvm() first. On the
 * Java route, the calls that can fail go through one helper that turns a thrown exception or a
 * returned line into `error`. Configuring comes before the frames, finishing after them.
 */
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

// FindClass gives a local reference, which does not outlast the current native frame, so the class
// is kept as a global one. The caller must delete it. Null means not found, with no exception left
// pending.
jclass globalClass(JNIEnv* env, const char* path) {
    jclass local = env->FindClass(path);
    // The exception is cleared first: a failed FindClass leaves one pending, and few JNI calls are
    // allowed until it is gone.
    if (eng::clearException(env) || !local) {
        eng::log("runner: host stand-in class %s not found", path);
        return nullptr;
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// Calls a static method of the host stand-in that answers null when all went well, else one line
// saying what did not. The two arguments are local references, deleted here.
bool callForProblem(JNIEnv* env, jclass cls, const char* what, const char* method, const char* signature,
                    jobject first, jobject second, std::string& error) {
    // Wrapped before anything can fail, so the early returns release both arguments too.
    const eng::LocalRef firstRef(env, first);
    const eng::LocalRef secondRef(env, second);
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (eng::clearException(env) || !id) {
        error = std::string("the host stand-in has no ") + what;
        return false;
    }
    // Both arguments are passed whatever the signature. The JVM reads only as many as it names, so
    // finish's two nulls go unread under ().
    const eng::LocalRef result(env, env->CallStaticObjectMethod(cls, id, first, second));
    if (eng::clearException(env)) {
        error = std::string(what) + " threw";
        return false;
    }
    // Success rests on a null answer coming out as empty text, which also wipes whatever `error`
    // held before.
    error = eng::jstring2string(env, static_cast<jstring>(result.get()));
    return error.empty();
}

}  // namespace

HostLink::HostLink() {
    JNIEnv* env = eng::getEnv();
    if (!env) return;
    jclass config = globalClass(env, kHostConfigClass);
    jclass callbacks = globalClass(env, kHostCallbacksClass);
    jmethodID setFrame = config ? env->GetStaticMethodID(config, "setFrame", "(J)V") : nullptr;
    // clearException stands first so that it runs even when a class is missing. It is all or
    // nothing: usesJvm() looks at _configClass alone, so that must stay null unless the other two
    // can be used as well.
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
    // _setFrame is a method ID, not a reference, so it has nothing to release.
    if (_configClass) env->DeleteGlobalRef(static_cast<jclass>(_configClass));
    if (_callbacksClass) env->DeleteGlobalRef(static_cast<jclass>(_callbacksClass));
}

bool HostLink::configure(const std::string& logPath, const std::vector<std::string>& answers, std::string& error) {
    if (!usesJvm()) {
        if (logPath.empty()) return true;
        // Truncating empties a log left by an earlier run. The stream closes on return, so finish
        // has nothing to do on this route.
        std::ofstream log(logPath, std::ios::trunc);
        if (!log) {
            error = "cannot create the host log " + logPath;
            return false;
        }
        return true;
    }
    JNIEnv* env = eng::getEnv();
    jclass stringClass = env->FindClass("java/lang/String");
    if (eng::clearException(env) || !stringClass) {
        error = "the JVM has no java.lang.String";
        return false;
    }
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(answers.size()), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    for (std::size_t i = 0; array && i < answers.size(); ++i) {
        // The array holds its own reference to each string, so the local one can go at the end of
        // every turn and a long list does not pile them up.
        eng::LocalRef s(env, eng::newStringUTF(env, answers[i]));
        env->SetObjectArrayElement(array, static_cast<jsize>(i), s.get());
    }
    if (eng::clearException(env) || !array) {
        // Deleted by hand only here: past this point callForProblem releases the array.
        if (array) env->DeleteLocalRef(array);
        error = "cannot hand the host answers to the JVM";
        return false;
    }
    return callForProblem(env, static_cast<jclass>(_configClass), "HostConfig.configure", "configure",
                          "(Ljava/lang/String;[Ljava/lang/String;)Ljava/lang/String;", eng::newStringUTF(env, logPath),
                          array, error);
}

void HostLink::setFrame(long frame) {
    if (!usesJvm()) return;
    JNIEnv* env = eng::getEnv();
    env->CallStaticVoidMethod(static_cast<jclass>(_configClass), static_cast<jmethodID>(_setFrame),
                              static_cast<jlong>(frame));
    // The caller is told nothing, but an exception left pending would spoil the next JNI call.
    eng::clearException(env);
}

bool HostLink::finish(std::string& error) {
    if (!usesJvm()) return true;
    JNIEnv* env = eng::getEnv();
    return callForProblem(env, static_cast<jclass>(_configClass), "HostConfig.finish", "finish",
                          "()Ljava/lang/String;", nullptr, nullptr, error);
}

bool HostLink::deliver(const std::string& method, const std::string& arg, std::string& error) {
    if (!usesJvm()) return deliverDirect(method, arg, error);
    JNIEnv* env = eng::getEnv();
    return callForProblem(env, static_cast<jclass>(_callbacksClass), "HostCallbacks.deliverFromHostThread",
                          "deliverFromHostThread", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                          eng::newStringUTF(env, method), eng::newStringUTF(env, arg), error);
}

bool HostLink::deliverDirect(const std::string& method, const std::string& arg, std::string& error) {
    const HostCallbackName* callback = findHostCallback(method);
    if (!callback) {
        error = "no host callback named '" + method + "'";
        return false;
    }
    // RTLD_DEFAULT searches the program and its globally loaded libraries, so the native must be
    // exported from one of them.
    void* symbol = dlsym(RTLD_DEFAULT, callback->symbol);
    if (!symbol) {
        error = std::string("the game has no native ") + callback->symbol;
        return false;
    }
    if (callback->takesFlag) {
        // An empty argument gives -1 as well, so the flag cannot be left out.
        const int flag = parseFlag(arg);
        if (flag < 0) {
            error = method + " needs 0/1 or true/false, not '" + arg + "'";
            return false;
        }
        // dlsym gives an untyped address, so takesFlag in the table must match the native's real
        // signature. Both JNI arguments are passed as null.
        auto fn = reinterpret_cast<void (*)(JNIEnv*, jclass, jboolean)>(symbol);
        std::thread([fn, flag] { fn(nullptr, nullptr, static_cast<jboolean>(flag)); }).join();
    } else {
        auto fn = reinterpret_cast<jfloat (*)(JNIEnv*, jclass)>(symbol);
        jfloat value = 0.f;
        // join() returns before `value` is read or goes out of scope, which is what lets the
        // thread write to it by reference.
        std::thread([fn, &value] { value = fn(nullptr, nullptr); }).join();
        eng::log("runner: %s() = %f", method.c_str(), static_cast<double>(value));
    }
    return true;
}

}  // namespace desktop
