package com.brindlemarsh.host;

import com.brindlemarsh.game.Brindlemarsh;
import com.brindlemarsh.morvantel.HintHelper;
import com.brindlemarsh.morvantel.TwitterRewardHelper;
import com.brindlemarsh.vardelune.VardeluneManager;

/**
 * Calls the game's native callbacks the way the host does: from a thread of the host's own.
 * deliverFromHostThread waits for that thread, so a scripted callback has run before the frame
 * that follows it.
 */
public final class HostCallbacks {
    private HostCallbacks() {}

    /** Returns null when delivered, otherwise one line saying why not. */
    public static String deliverFromHostThread(String method, String arg) {
        final String[] problem = {null};
        final Runnable call;
        try {
            call = callFor(method, arg);
        } catch (IllegalArgumentException e) {
            return e.getMessage();
        }
        Thread thread = new Thread(() -> {
            try {
                call.run();
            } catch (UnsatisfiedLinkError e) {
                problem[0] = "the game has no native " + method + " (" + e.getMessage() + ")";
            } catch (Throwable e) {
                problem[0] = "callback " + method + " threw " + e;
            }
        }, "host-callback-" + method);
        thread.setDaemon(true);
        thread.start();
        try {
            thread.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return "interrupted while delivering " + method;
        }
        return problem[0];
    }

    private static Runnable callFor(String method, String arg) {
        switch (method == null ? "" : method) {
            case "videoAdCompleted": {
                boolean v = flag(method, arg);
                return () -> VardeluneManager.videoAdCompleted(v);
            }
            case "requestPermissionsResultExternalStorage": {
                boolean v = flag(method, arg);
                return () -> Brindlemarsh.requestPermissionsResultExternalStorage(v);
            }
            case "hintNormCompleted": {
                boolean v = flag(method, arg);
                return () -> HintHelper.hintNormCompleted(v);
            }
            case "tweetCompleted": {
                boolean v = flag(method, arg);
                return () -> TwitterRewardHelper.tweetCompleted(v);
            }
            case "windowSizeX":
                return () -> System.err.println("host: windowSizeX() = " + Brindlemarsh.windowSizeX());
            case "windowSizeY":
                return () -> System.err.println("host: windowSizeY() = " + Brindlemarsh.windowSizeY());
            default:
                throw new IllegalArgumentException("no host callback named '" + method + "'");
        }
    }

    private static boolean flag(String method, String arg) {
        Boolean v = HostConfig.parseBoolean(arg);
        if (v == null) throw new IllegalArgumentException(method + " needs 0/1 or true/false, not '" + arg + "'");
        return v;
    }
}
