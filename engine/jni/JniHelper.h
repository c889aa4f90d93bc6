#pragma once
// JNI support: the process's JavaVM, the calling thread's JNIEnv, static-method lookup and string
// conversion. With no JavaVM set, every lookup fails at once, so every host call takes its fallback.
//
// Where the JavaVM comes from:
// - a library loaded by a JVM (the game's shared library) gets it in JNI_OnLoad, which
//   engine/jni/JniOnLoad.cpp defines by forwarding to jniOnLoad(); the static engine library only
//   brings that object into a link that asks for it (e.g. `-Wl,-u,JNI_OnLoad`), so the runner and
//   the tests, which create the JVM themselves, never carry it;
// - the desktop runner and the tests create the JVM and call setJavaVM().
#include <jni.h>

#include <string>

namespace eng {

void setJavaVM(JavaVM* vm);
[[nodiscard]] JavaVM* getJavaVM();

// What JNI_OnLoad does: keeps the VM and answers the JNI version the engine needs.
jint jniOnLoad(JavaVM* vm);

// The calling thread's JNIEnv, attaching the thread first if needed; a thread attached here is
// detached when it exits. nullptr without a JavaVM or when attaching fails.
[[nodiscard]] JNIEnv* getEnv();

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference: the caller deletes it after the call
    jmethodID methodID = nullptr;
};

// Looks up a static method by class path ("com/example/Foo"), name and JNI signature. On failure
// returns false with no pending Java exception and no local reference left behind. An exception
// already pending is logged and cleared first.
[[nodiscard]] bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                       const char* signature);

// Java string to UTF-8 (standard UTF-8, so characters outside the BMP come out as 4-byte
// sequences, not the JVM's modified form); nullptr gives "".
[[nodiscard]] std::string jstring2string(jstring str);
[[nodiscard]] std::string jstring2string(JNIEnv* env, jstring str);

// UTF-8 to a new local Java string. Built through UTF-16 rather than NewStringUTF, which expects
// modified UTF-8 and mangles emoji; invalid bytes become U+FFFD. nullptr if env is null.
[[nodiscard]] jstring newStringUTF(JNIEnv* env, const std::string& utf8);

// Logs and clears a pending Java exception; true if there was one.
bool clearException(JNIEnv* env);

// Deletes a local reference when the scope ends.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject ref) : _env(env), _ref(ref) {}
    ~LocalRef() {
        if (_env && _ref) _env->DeleteLocalRef(_ref);
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    [[nodiscard]] jobject get() const { return _ref; }

private:
    JNIEnv* _env;
    jobject _ref;
};

// UTF-8 <-> UTF-16 conversions, exposed for tests.
[[nodiscard]] std::u16string utf8ToUtf16(const std::string& utf8);
[[nodiscard]] std::string utf16ToUtf8(const std::u16string& utf16);

}  // namespace eng
