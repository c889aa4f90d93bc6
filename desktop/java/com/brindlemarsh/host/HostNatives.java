package com.brindlemarsh.host;

/**
 * Links the host classes' native methods to the game. On the desktop the game is linked into the
 * program that starts the JVM, which exports its JNI symbols and a JNI_OnLoad_brindlemarsh_natives
 * entry: loading that built-in library lets this class loader resolve the natives by symbol name.
 * The system property brindlemarsh.nativeLibrary names a shared library to load instead.
 */
public final class HostNatives {
    public static final String BUILTIN_LIBRARY = "brindlemarsh_natives";
    private static boolean tried;

    private HostNatives() {}

    public static synchronized void link() {
        if (tried) return;
        tried = true;
        String path = System.getProperty("brindlemarsh.nativeLibrary");
        try {
            if (path != null && !path.isEmpty()) System.load(path);
            else System.loadLibrary(BUILTIN_LIBRARY);
        } catch (UnsatisfiedLinkError e) {
            System.err.println("host: the game's natives are not linked: " + e.getMessage());
        }
    }
}
