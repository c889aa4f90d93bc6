/*
 * Turns plain functions into static JNI calls on the host's main class and its video class. A
 * typical wrapper builds a HostCall on the stack, which looks the method up, then packs its
 * arguments into jvalues and makes the call; the destructor releases the references. Small helpers
 * cover the common signatures, and the other wrappers do the same steps inline. Strings may be
 * packed only after found() is true, because that uses the JNI environment from the lookup.
 * Nothing is cached between calls, so each one repeats the lookup.
 */
#include "Bridge/NativeInterface.h"

#include <jni.h>

#include <array>

#include "Bridge/HostCallbacks.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/System.h"

namespace {

constexpr const char* kTag = "NativeInterface";
constexpr const char* kMainClass = "com/brindlemarsh/game/Brindlemarsh";
constexpr const char* kVideoClass = "com/brindlemarsh/vardelune/VardeluneManager";

// One static call into the host. Every local reference it makes (the class and the Java strings
// it creates or receives) is deleted when it goes out of scope, so calls in bursts never fill the
// local-reference table; a pending Java exception is cleared and the call reports failure.
class HostCall {
public:
    HostCall(const char* classPath, const char* method, const char* signature) : _method(method) {
        _found = eng::getStaticMethodInfo(_info, classPath, method, signature);
        if (!_found) eng::sys::platformLog(eng::sys::LOG_DEBUG, kTag, "%s: no host method, skipped", method);
    }
    ~HostCall() {
        if (!_found) return;
        for (std::size_t i = 0; i < _localCount; ++i) _info.env->DeleteLocalRef(_locals[i]);
        _info.env->DeleteLocalRef(_info.classID);
    }
    // A copy would delete the same local references a second time.
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

    [[nodiscard]] bool found() const { return _found; }

    // A null text goes to the host as "".
    jvalue string(const char* text) {
        jvalue value{};
        jstring str = eng::newStringUTF(_info.env, text ? text : "");
        if (!str) {
            // The JVM could not make the string (out of memory): nothing may be left pending.
            eng::clearException(_info.env);
            // Makes ready() false, so the host is not called with a null in place of the text. The
            // exception is already cleared, so JNI still allows a next argument string to be made.
            _argumentFailed = true;
            return value;
        }
        keep(str);
        value.l = str;
        return value;
    }

    bool callVoid(const jvalue* args = nullptr) {
        if (!ready()) return false;
        _info.env->CallStaticVoidMethodA(_info.classID, _info.methodID, args);
        return !failed();
    }
    bool callBool(const jvalue* args = nullptr) {
        if (!ready()) return false;
        const jboolean result = _info.env->CallStaticBooleanMethodA(_info.classID, _info.methodID, args);
        // failed() comes first so that an exception is cleared whatever the result; after a throw
        // the returned value means nothing and false is given.
        return !failed() && result == JNI_TRUE;
    }
    // A null Java string reads as "".
    std::string callString(const jvalue* args = nullptr) {
        if (!ready()) return {};
        auto str = static_cast<jstring>(_info.env->CallStaticObjectMethodA(_info.classID, _info.methodID, args));
        // Kept before the exception check, so the destructor releases it on each way out. The text
        // is copied into the returned std::string while the reference is still alive.
        if (str) keep(str);
        if (failed() || !str) return {};
        return eng::jstring2string(_info.env, str);
    }

private:
    bool ready() const { return _found && !_argumentFailed; }
    // Has to run straight after the Java call, because JNI allows only a few clean-up functions
    // while an exception is pending.
    bool failed() {
        if (!eng::clearException(_info.env)) return false;
        eng::sys::platformLog(eng::sys::LOG_DEBUG, kTag, "%s: the host threw, fallback taken", _method);
        return true;
    }
    void keep(jobject ref) {
        if (_localCount < _locals.size()) {
            _locals[_localCount++] = ref;
        } else {
            _info.env->DeleteLocalRef(ref);
        }
    }

    // Only the pointer is kept, for the log line in failed(); the callers here pass string
    // literals, which outlive the call.
    const char* _method;
    eng::JniMethodInfo _info;
    bool _found = false;
    bool _argumentFailed = false;
    // Three slots are enough: the wrappers here keep at most two argument strings or one returned
    // string. Local references belong to the thread that made them, so a HostCall has to be built,
    // used and destroyed on one thread.
    std::array<jobject, 3> _locals{};
    std::size_t _localCount = 0;
};

void callVoid(const char* classPath, const char* method, const char* signature) {
    HostCall call(classPath, method, signature);
    // Needs no found() check: there are no arguments to build, and the member function tests
    // ready() itself.
    call.callVoid();
}

void callVoidWithInt(const char* method, const char* signature, jint value) {
    HostCall call(kMainClass, method, signature);
    if (!call.found()) return;
    jvalue args[1];
    // The union member set must match the letter in the signature: i for I, j for J, f for F, l
    // for an object.
    args[0].i = value;
    call.callVoid(args);
}

void callVoidWithString(const char* method, const char* text) {
    HostCall call(kMainClass, method, "(Ljava/lang/String;)V");
    if (!call.found()) return;
    jvalue args[1] = {call.string(text)};
    call.callVoid(args);
}

void callVoidWithTwoStrings(const char* method, const char* first, const char* second) {
    HostCall call(kMainClass, method, "(Ljava/lang/String;Ljava/lang/String;)V");
    if (!call.found()) return;
    // If the first string fails the second is still made, but ready() is then false and the host
    // never sees half the arguments.
    jvalue args[2] = {call.string(first), call.string(second)};
    call.callVoid(args);
}

bool callBool(const char* classPath, const char* method) {
    HostCall call(classPath, method, "()Z");
    return call.callBool();
}

}  // namespace

extern "C" {

bool showVideoAdStir() { return callBool(kVideoClass, "showVideoAdStir"); }
bool isEnableShowVideoAdStir() { return callBool(kVideoClass, "isEnableShowVideoAdStir"); }

void setWindowSize(float width, float height) {
    // Stored first, so windowSizeX and windowSizeY give the new size even if the host lacks this
    // method or asks during the call.
    rememberWindowSize(width, height);
    HostCall call(kMainClass, "setWindowSize", "(FF)V");
    if (!call.found()) return;
    jvalue args[2];
    args[0].f = width;
    args[1].f = height;
    call.callVoid(args);
}

void onSceneEnter(int code) { callVoidWithInt("onSceneEnter", "(I)V", code); }

void rankingShowLeaderBoard(int board) { callVoidWithInt("rankingShowLeaderBoard", "(I)V", board); }

void rankingReportScore(long long value, int board) {
    HostCall call(kMainClass, "rankingReportScore", "(JI)V");
    if (!call.found()) return;
    jvalue args[2];
    // J is a 64-bit Java long, so a value such as 3000000000, too large for an int, arrives whole.
    args[0].j = static_cast<jlong>(value);
    args[1].i = board;
    call.callVoid(args);
}

void launchWebView(const char* name) { callVoidWithString("launchWebView", name); }
void addWebViewJNI(const char* name) { callVoidWithString("addWebView", name); }
void closeWebViewJNI() { callVoid(kMainClass, "closeWebView", "()V"); }

void launchTwitterWithMessage(const char* text) { callVoidWithString("launchTwitterWithMessage", text); }
void launchTwitterWithImage(const char* text, const char* imagePath) {
    callVoidWithTwoStrings("launchTwitterWithImage", text, imagePath);
}
void oauthLaunchTwitterWithMessage(const char* text) { callVoidWithString("oauthLaunchTwitterWithMessage", text); }
void oauthLaunchTwitterWithImage(const char* text, const char* imagePath) {
    callVoidWithTwoStrings("oauthLaunchTwitterWithImage", text, imagePath);
}

void showReviewPopup() { callVoid(kMainClass, "showReviewPopup", "()V"); }
void showReviewWithoutPopup() { callVoid(kMainClass, "showReview", "()V"); }

void reportFlurryWithGameCount(int count) { callVoidWithInt("reportFlurryWithGameCount", "(I)V", count); }
void reportFlurryWithEvent(const char* name) { callVoidWithString("reportFlurryWithEvent", name); }

// The Java name differs from the C name here and in the next function; renaming the C side must
// leave the string alone.
void showInterstitialAdWithCount(int count) { callVoidWithInt("showOptionalAd", "(I)V", count); }
void showInterstitialAdEveryTime() { callVoid(kMainClass, "showOptionalAdRank", "()V"); }
// Answered without asking the host, so it is true even when there is none.
bool getIsNeedToDisplay() { return true; }
void showPopAdInterstitialWithTag(const char* tag) { callVoidWithString("showPopAdInterstitialWithTag", tag); }

bool showPopAdReviewRequestWithTag(const char* tag) {
    HostCall call(kMainClass, "showPopAdReviewRequestWithTag", "(Ljava/lang/String;)Z");
    if (!call.found()) return false;
    jvalue args[1] = {call.string(tag)};
    return call.callBool(args);
}

void showIndicator() { callVoid(kMainClass, "showIndicator", "()V"); }
void hideIndicator() { callVoid(kMainClass, "hideIndicator", "()V"); }

void showHintAlert(const char* text, int value) {
    HostCall call(kMainClass, "showHintAlert", "(Ljava/lang/String;I)V");
    if (!call.found()) return;
    jvalue args[2] = {call.string(text), {}};
    // Set by name, because a value in the initialiser list would go to the union's first member,
    // the boolean.
    args[1].i = value;
    call.callVoid(args);
}

bool getIsConnected() { return callBool(kMainClass, "getIsConnected"); }
bool permissionCheckExternalStorage() { return callBool(kMainClass, "permissionCheckExternalStorage"); }
bool requestPermissionExternalStorage() { return callBool(kMainClass, "requestPermissionExternalStorage"); }

}  // extern "C"

std::string getVardeluneVideoAdType() {
    HostCall call(kVideoClass, "getVardeluneVideoAdType", "()Ljava/lang/String;");
    // A failed lookup, a throw and a null Java string all give "", so the caller cannot tell them
    // apart.
    return call.callString();
}
