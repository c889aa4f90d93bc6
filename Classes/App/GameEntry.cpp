// The entry the platform glue calls once, before the engine starts the application.
#include <jni.h>

#include "App/AppDelegate.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/System.h"

namespace {
// Never deleted: the delegate is the engine's application object until the process ends.
AppDelegate* g_appDelegate = nullptr;
}

extern "C" void game_app_init(void* env) {
    eng::sys::platformLog(eng::sys::LOG_DEBUG, "main", "game_app_init: creating the application");
    if (env && !eng::getJavaVM()) {
        JavaVM* vm = nullptr;
        if (static_cast<JNIEnv*>(env)->GetJavaVM(&vm) == JNI_OK) eng::setJavaVM(vm);
    }
    if (g_appDelegate) {
        eng::sys::platformLog(eng::sys::LOG_DEBUG, "main", "game_app_init: the application exists already");
        return;
    }
    g_appDelegate = new AppDelegate();
}
