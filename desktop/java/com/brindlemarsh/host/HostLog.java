package com.brindlemarsh.host;

import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;

/**
 * The host log: one JSON object per line for every call the host stand-in receives,
 * {"frame": N, "class": "...", "method": "...", "args": [...]}. Each line is flushed at once, so
 * the file is complete whenever the process stops.
 */
public final class HostLog {
    private static OutputStream out;
    private static String path;
    // The first write that failed, kept for the runner's exit code: a log with lines missing
    // must not pass for a whole one.
    private static String failure;

    private HostLog() {}

    static synchronized String open(String logPath) {
        close();
        failure = null;
        if (logPath == null || logPath.isEmpty()) return null;
        try {
            out = new FileOutputStream(logPath, false);
            path = logPath;
            return null;
        } catch (IOException e) {
            return "cannot open the host log " + logPath + ": " + e.getMessage();
        }
    }

    static synchronized void close() {
        if (out == null) return;
        try {
            out.close();
        } catch (IOException e) {
            fail("closing", e);
        }
        out = null;
    }

    /** Closes the log; null when every line was written, else what went wrong first. */
    static synchronized String finish() {
        close();
        String problem = failure;
        failure = null;
        return problem;
    }

    private static void fail(String what, IOException e) {
        if (failure != null) return;
        failure = what + " the host log " + path + " failed: " + e.getMessage();
        System.err.println("host: " + failure);
    }

    public static synchronized void record(String className, String method, Object... args) {
        StringBuilder line = new StringBuilder(96);
        line.append("{\"frame\": ").append(HostConfig.getFrame());
        line.append(", \"class\": ");
        appendString(line, className);
        line.append(", \"method\": ");
        appendString(line, method);
        line.append(", \"args\": [");
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) line.append(", ");
            appendValue(line, args[i]);
        }
        line.append("]}\n");
        if (out == null) return;
        try {
            out.write(line.toString().getBytes(StandardCharsets.UTF_8));
            out.flush();
        } catch (IOException e) {
            fail("writing", e);
        }
    }

    private static void appendValue(StringBuilder sb, Object value) {
        if (value == null) {
            sb.append("null");
        } else if (value instanceof String) {
            appendString(sb, (String) value);
        } else if (value instanceof Float || value instanceof Double) {
            double d = ((Number) value).doubleValue();
            // JSON has no NaN or infinity.
            if (Double.isNaN(d) || Double.isInfinite(d)) sb.append("null");
            else if (value instanceof Float) sb.append(Float.toString((Float) value));
            else sb.append(Double.toString(d));
        } else if (value instanceof Number || value instanceof Boolean) {
            sb.append(value);
        } else {
            appendString(sb, value.toString());
        }
    }

    private static void appendString(StringBuilder sb, String s) {
        sb.append('"');
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            boolean pairedHigh = Character.isHighSurrogate(c) && i + 1 < s.length()
                    && Character.isLowSurrogate(s.charAt(i + 1));
            if (pairedHigh) {
                sb.append(c).append(s.charAt(++i));
            } else if (c == '"' || c == '\\') {
                sb.append('\\').append(c);
            } else if (c == '\n') {
                sb.append("\\n");
            } else if (c == '\r') {
                sb.append("\\r");
            } else if (c == '\t') {
                sb.append("\\t");
            } else if (c < 0x20 || Character.isSurrogate(c)) {
                // Control characters and lone surrogates, which UTF-8 cannot carry.
                sb.append(String.format("\\u%04x", (int) c));
            } else {
                sb.append(c);
            }
        }
        sb.append('"');
    }
}
