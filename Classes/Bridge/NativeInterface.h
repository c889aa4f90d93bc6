#pragma once
// The game's calls into the host application: one function per static Java method of the host's
// main activity class or its rewarded-video manager. Without the host (no JVM, class or method
// missing) or when the host throws, each call does nothing and returns its fallback: false, "" or
// nothing. Results the host reports later arrive as custom events on the main thread (see
// HostCallbacks.h).
#include <string>

// Custom event names the screens listen for; the user data is an eng::Value holding a bool.
inline constexpr const char* kEventVideoCompleted = "Video_Completed";
inline constexpr const char* kEventPermissionsResultExternalStorage = "PermissionsResultExternalStorage";

// Host scene codes for onSceneEnter.
enum HostSceneCode {
    HostSceneMatch = 0,
    HostSceneTitle = 1,
    HostSceneResult = 2,
    HostSceneHelp = 3,
    HostScenePause = 4,
    HostSceneSelect = 5,
    HostSceneLoading = 6,
};

extern "C" {

// Rewarded video.
bool showVideoAdStir();
bool isEnableShowVideoAdStir();

// Window size in design points; also kept for the host's windowSizeX/windowSizeY questions.
void setWindowSize(float width, float height);
void onSceneEnter(int code);

// Board 1 holds the story stage, board 2 the endless score.
void rankingShowLeaderBoard(int board);
void rankingReportScore(long long value, int board);

void launchWebView(const char* name);
void addWebViewJNI(const char* name);
void closeWebViewJNI();

void launchTwitterWithMessage(const char* text);
void launchTwitterWithImage(const char* text, const char* imagePath);
void oauthLaunchTwitterWithMessage(const char* text);
void oauthLaunchTwitterWithImage(const char* text, const char* imagePath);

void showReviewPopup();
void showReviewWithoutPopup();

void reportFlurryWithGameCount(int count);
void reportFlurryWithEvent(const char* name);

void showInterstitialAdWithCount(int count);
void showInterstitialAdEveryTime();
bool getIsNeedToDisplay();
void showPopAdInterstitialWithTag(const char* tag);
bool showPopAdReviewRequestWithTag(const char* tag);

void showIndicator();
void hideIndicator();
void showHintAlert(const char* text, int value);

bool getIsConnected();
bool permissionCheckExternalStorage();
// The player's answer arrives later as kEventPermissionsResultExternalStorage.
bool requestPermissionExternalStorage();

}  // extern "C"

// The host's rewarded-video type; the layers offer a video only for "S". Not a C function: it
// returns a C++ string.
std::string getVardeluneVideoAdType();
