#pragma once
// What the host calls back. The exported JNI functions run on whatever thread the host uses; each
// hands its work to the engine's main-thread queue, and there the result is dispatched as a custom
// event after a short delayed action on the running scene. A result that arrives with no running
// scene is dropped.
#include <jni.h>

// Kept at launch so the host's window-size questions never read the director off the main thread.
void rememberWindowSize(float width, float height);

// "Video_Completed" with the flag as user data, 0.1 s later on the running scene.
void dispatchVideoCompleted(bool finished);

extern "C" {
JNIEXPORT void JNICALL Java_com_brindlemarsh_vardelune_VardeluneManager_videoAdCompleted(JNIEnv* env, jclass cls,
                                                                                          jboolean finished);
JNIEXPORT jfloat JNICALL Java_com_brindlemarsh_game_Brindlemarsh_windowSizeX(JNIEnv* env, jclass cls);
JNIEXPORT jfloat JNICALL Java_com_brindlemarsh_game_Brindlemarsh_windowSizeY(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_brindlemarsh_game_Brindlemarsh_requestPermissionsResultExternalStorage(JNIEnv* env,
                                                                                                        jclass cls,
                                                                                                        jboolean granted);
JNIEXPORT void JNICALL Java_com_brindlemarsh_morvantel_HintHelper_hintNormCompleted(JNIEnv* env, jclass cls,
                                                                                     jboolean done);
JNIEXPORT void JNICALL Java_com_brindlemarsh_morvantel_TwitterRewardHelper_tweetCompleted(JNIEnv* env, jclass cls,
                                                                                          jboolean done);
}
