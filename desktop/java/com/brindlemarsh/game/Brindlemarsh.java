package com.brindlemarsh.game;

import com.brindlemarsh.host.HostConfig;
import com.brindlemarsh.host.HostLog;
import com.brindlemarsh.host.HostNatives;

/** Stands in for the host's main activity: records every call, answers from HostConfig. */
public final class Brindlemarsh {
    private static final String NAME = "Brindlemarsh";

    static {
        HostNatives.link();
    }

    private Brindlemarsh() {}

    // Implemented by the game's native library.
    public static native float windowSizeX();
    public static native float windowSizeY();
    public static native void requestPermissionsResultExternalStorage(boolean granted);

    public static void setWindowSize(float width, float height) { HostLog.record(NAME, "setWindowSize", width, height); }
    public static void onSceneEnter(int code) { HostLog.record(NAME, "onSceneEnter", code); }
    public static void rankingShowLeaderBoard(int board) { HostLog.record(NAME, "rankingShowLeaderBoard", board); }
    public static void rankingReportScore(long value, int board) {
        HostLog.record(NAME, "rankingReportScore", value, board);
    }
    public static void launchWebView(String name) { HostLog.record(NAME, "launchWebView", name); }
    public static void addWebView(String name) { HostLog.record(NAME, "addWebView", name); }
    public static void closeWebView() { HostLog.record(NAME, "closeWebView"); }
    public static void launchTwitterWithMessage(String text) { HostLog.record(NAME, "launchTwitterWithMessage", text); }
    public static void launchTwitterWithImage(String text, String imagePath) {
        HostLog.record(NAME, "launchTwitterWithImage", text, imagePath);
    }
    public static void showReviewPopup() { HostLog.record(NAME, "showReviewPopup"); }
    public static void showReview() { HostLog.record(NAME, "showReview"); }
    public static void reportFlurryWithGameCount(int count) { HostLog.record(NAME, "reportFlurryWithGameCount", count); }
    public static void reportFlurryWithEvent(String name) { HostLog.record(NAME, "reportFlurryWithEvent", name); }
    public static void showOptionalAd(int count) { HostLog.record(NAME, "showOptionalAd", count); }
    public static void showOptionalAdRank() { HostLog.record(NAME, "showOptionalAdRank"); }
    public static void showIndicator() { HostLog.record(NAME, "showIndicator"); }
    public static void hideIndicator() { HostLog.record(NAME, "hideIndicator"); }
    public static void showHintAlert(String text, int value) { HostLog.record(NAME, "showHintAlert", text, value); }
    public static void showPopAdInterstitialWithTag(String tag) {
        HostLog.record(NAME, "showPopAdInterstitialWithTag", tag);
    }
    public static boolean showPopAdReviewRequestWithTag(String tag) {
        HostLog.record(NAME, "showPopAdReviewRequestWithTag", tag);
        return HostConfig.answerBoolean("showPopAdReviewRequestWithTag");
    }
    public static void oauthLaunchTwitterWithMessage(String text) {
        HostLog.record(NAME, "oauthLaunchTwitterWithMessage", text);
    }
    public static void oauthLaunchTwitterWithImage(String text, String imagePath) {
        HostLog.record(NAME, "oauthLaunchTwitterWithImage", text, imagePath);
    }
    public static boolean getIsConnected() {
        HostLog.record(NAME, "getIsConnected");
        return HostConfig.answerBoolean("getIsConnected");
    }
    public static boolean permissionCheckExternalStorage() {
        HostLog.record(NAME, "permissionCheckExternalStorage");
        return HostConfig.answerBoolean("permissionCheckExternalStorage");
    }
    public static boolean requestPermissionExternalStorage() {
        HostLog.record(NAME, "requestPermissionExternalStorage");
        return HostConfig.answerBoolean("requestPermissionExternalStorage");
    }
}
