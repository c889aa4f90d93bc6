package com.brindlemarsh.morvantel;

import com.brindlemarsh.host.HostNatives;

/** Stands in for the host's tweet reward helper: only its callback into the game. */
public final class TwitterRewardHelper {
    static {
        HostNatives.link();
    }

    private TwitterRewardHelper() {}

    public static native void tweetCompleted(boolean done);
}
