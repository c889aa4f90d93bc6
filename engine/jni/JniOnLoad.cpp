// The entry a JVM calls when it loads the game's shared library. It lives in its own object so
// that only a link that asks for it (`-Wl,-u,JNI_OnLoad`) carries it: the runner and the tests
// create the JVM themselves and hand it over with eng::setJavaVM.
#include "engine/jni/JniHelper.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) { return eng::jniOnLoad(vm); }
