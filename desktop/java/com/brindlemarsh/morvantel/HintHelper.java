package com.brindlemarsh.morvantel;

import com.brindlemarsh.host.HostNatives;

/** Stands in for the host's hint reward helper: only its callback into the game. */
public final class HintHelper {
    static {
        HostNatives.link();
    }

    private HintHelper() {}

    public static native void hintNormCompleted(boolean done);
}
