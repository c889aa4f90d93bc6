#pragma once
// Starts the one JVM a process may have (a JVM cannot be created again, even after it is
// destroyed) with the host stand-in on its class path, and hands it to the engine's JNI support.
#include <jni.h>

#include <string>

namespace desktop {

struct JvmSettings {
    std::string classPath;
    // -Xcheck:jni: the JVM checks every JNI call and reports misuse (tests always ask for it).
    bool checkJni = false;
};

// The JVM, started on the first call and returned again on later ones (their settings are then
// ignored). nullptr with `error` filled when it cannot start. The JVM runs with -Xrs, so it leaves
// SIGINT, SIGTERM, SIGHUP and SIGQUIT to the program; it still uses SIGSEGV internally, which is
// why sanitizers must be told not to take that signal.
JavaVM* startJvm(const JvmSettings& settings, std::string* error = nullptr);

// The JVM started by startJvm, or nullptr.
[[nodiscard]] JavaVM* runningJvm();

// The host stand-in's jar built alongside this program.
[[nodiscard]] std::string defaultHostJar();

}  // namespace desktop
