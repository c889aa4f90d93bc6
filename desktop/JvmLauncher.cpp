/*
 * Creates the process's JVM under a mutex and keeps the outcome of the first attempt in the
 * globals below. startJvm builds the options, creates the JVM and passes it to eng::setJavaVM;
 * runningJvm reads the same state. When Java loads the program as a library, the JNI_OnLoad
 * function passes the JVM to the engine too.
 */
#include "desktop/JvmLauncher.h"

#include <mutex>
#include <vector>

#include "engine/jni/JniHelper.h"

namespace desktop {
namespace {
std::mutex g_mutex;
JavaVM* g_vm = nullptr;
bool g_tried = false;
std::string g_firstError;
}  // namespace

JavaVM* startJvm(const JvmSettings& settings, std::string* error) {
    std::lock_guard lock(g_mutex);
    if (g_tried) {
        if (!g_vm && error) *error = g_firstError;
        return g_vm;
    }
    // Set before the attempt, so a failure is final as well: later calls return nullptr with
    // g_firstError.
    g_tried = true;

    std::vector<std::string> options{"-Djava.class.path=" + settings.classPath, "-Xrs",
                                     "-Djava.awt.headless=true"};
    if (settings.checkJni) options.emplace_back("-Xcheck:jni");
    std::vector<JavaVMOption> jvmOptions(options.size());
    for (std::size_t i = 0; i < options.size(); ++i) {
        // These are bare pointers into options, which must not grow or go away before
        // JNI_CreateJavaVM returns.
        jvmOptions[i].optionString = options[i].data();
        jvmOptions[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(jvmOptions.size());
    args.options = jvmOptions.data();
    // An option the JVM does not know makes creation fail instead of being dropped silently.
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint rc = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK || !vm) {
        g_firstError = "JNI_CreateJavaVM failed with code " + std::to_string(rc);
        if (error) *error = g_firstError;
        return nullptr;
    }
    g_vm = vm;
    eng::setJavaVM(vm);
    return vm;
}

JavaVM* runningJvm() {
    std::lock_guard lock(g_mutex);
    return g_vm;
}

std::string defaultHostJar() {
#ifdef BM_HOST_JAR
    return BM_HOST_JAR;
#else
    return "host_stand_in.jar";
#endif
}

}  // namespace desktop

// Marks this program as the built-in JNI library "brindlemarsh_natives" (see HostNatives.java):
// once Java has loaded it, its class loader finds the program's exported Java_* symbols.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad_brindlemarsh_natives(JavaVM* vm, void* /*reserved*/) {
    eng::setJavaVM(vm);
    return JNI_VERSION_1_8;
}
