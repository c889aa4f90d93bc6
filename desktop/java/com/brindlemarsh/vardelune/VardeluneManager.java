package com.brindlemarsh.vardelune;

import com.brindlemarsh.host.HostConfig;
import com.brindlemarsh.host.HostLog;
import com.brindlemarsh.host.HostNatives;

/** Stands in for the host's rewarded-video manager. The finished video is reported by a script. */
public final class VardeluneManager {
    private static final String NAME = "VardeluneManager";

    static {
        HostNatives.link();
    }

    private VardeluneManager() {}

    public static native void videoAdCompleted(boolean finished);

    public static boolean showVideoAdStir() {
        HostLog.record(NAME, "showVideoAdStir");
        return HostConfig.answerBoolean("showVideoAdStir");
    }

    public static boolean isEnableShowVideoAdStir() {
        HostLog.record(NAME, "isEnableShowVideoAdStir");
        return HostConfig.answerBoolean("isEnableShowVideoAdStir");
    }

    public static String getVardeluneVideoAdType() {
        HostLog.record(NAME, "getVardeluneVideoAdType");
        return HostConfig.answerString("getVardeluneVideoAdType");
    }
}
