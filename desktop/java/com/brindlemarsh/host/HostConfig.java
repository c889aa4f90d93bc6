package com.brindlemarsh.host;

import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/**
 * What the host stand-in answers and the frame its log lines carry. The runner (or a test) calls
 * configure() once after starting the JVM and setFrame() before every frame.
 *
 * Unset answers are false and "": no video ready, no network, no permission, so the game takes the
 * same paths as on a phone whose services all say no.
 */
public final class HostConfig {
    private static final String[] BOOLEAN_ANSWERS = {
        "showVideoAdStir", "isEnableShowVideoAdStir", "showPopAdReviewRequestWithTag",
        "getIsConnected", "permissionCheckExternalStorage", "requestPermissionExternalStorage",
    };
    private static final String[] STRING_ANSWERS = {"getVardeluneVideoAdType"};

    private static final Map<String, String> answers = new ConcurrentHashMap<>();
    private static volatile long frame = 0;

    private HostConfig() {}

    /**
     * Opens the host log (empty or null: no log) and sets the answers, each "NAME=VALUE".
     * Returns null when all is well, otherwise one line saying what was wrong; valid answers are
     * kept either way.
     */
    public static synchronized String configure(String logPath, String[] answerList) {
        answers.clear();
        String error = HostLog.open(logPath);
        if (answerList != null) {
            for (String entry : answerList) {
                String problem = addAnswer(entry);
                if (problem != null && error == null) error = problem;
            }
        }
        return error;
    }

    /** Closes the host log at the end of the run; null when it is whole, else what failed. */
    public static String finish() { return HostLog.finish(); }

    /** Sets one answer; returns null or what is wrong with it. */
    public static String addAnswer(String entry) {
        if (entry == null) return "null host answer";
        int eq = entry.indexOf('=');
        if (eq <= 0) return "host answer '" + entry + "' is not NAME=VALUE";
        String name = entry.substring(0, eq);
        String value = entry.substring(eq + 1);
        if (contains(BOOLEAN_ANSWERS, name)) {
            Boolean parsed = parseBoolean(value);
            if (parsed == null) return "host answer " + name + " needs true or false, not '" + value + "'";
            answers.put(name, parsed.toString());
            return null;
        }
        if (contains(STRING_ANSWERS, name)) {
            answers.put(name, value);
            return null;
        }
        return "no host method answers '" + name + "'";
    }

    public static void setFrame(long value) { frame = value; }

    public static long getFrame() { return frame; }

    public static boolean answerBoolean(String method) { return "true".equals(answers.get(method)); }

    public static String answerString(String method) { return answers.getOrDefault(method, ""); }

    /** "1"/"true" and "0"/"false"; anything else null. */
    public static Boolean parseBoolean(String value) {
        if ("1".equals(value) || "true".equalsIgnoreCase(value)) return Boolean.TRUE;
        if ("0".equals(value) || "false".equalsIgnoreCase(value)) return Boolean.FALSE;
        return null;
    }

    private static boolean contains(String[] names, String name) {
        for (String n : names) {
            if (n.equals(name)) return true;
        }
        return false;
    }
}
