// The game's shared library as a host loads it: a separate JVM loads it and reaches its natives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/bridge/BridgeFixture.h"
#include "harness/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Writes a small Java program to a temporary directory, runs it in a separate JVM process with the
// library's path as a system property, and judges the run by its exit status and captured output.
// The launcher under JAVA_HOME is tried before the fixed path, and an empty result makes the test
// fail before anything is run.
std::string javaLauncher() {
    const char* home = std::getenv("JAVA_HOME");
    for (const fs::path& candidate : {fs::path(home ? home : "") / "bin" / "java",
                                      fs::path("/usr/lib/jvm/java-17-openjdk-amd64/bin/java")}) {
        if (!candidate.empty() && fs::exists(candidate)) return candidate.string();
    }
    return {};
}

TEST(SharedLibraryTest, AJvmLoadsTheLibraryAndCallsItsNatives) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The skip returns from the test, so under these sanitizers the rest is compiled but not run.
    GTEST_SKIP() << "a JVM cannot run under AddressSanitizer or ThreadSanitizer";
#endif
    const char* binary = std::getenv("BM_BINARY_DIR");
    // The environment variable takes precedence over the compiled-in directory; unset or empty
    // falls back to it.
    const fs::path build(binary && *binary ? binary : BM_BINARY_DIR);
    const fs::path library = build / "lib" / "libgame.so";
    const std::string java = javaLauncher();
    ASSERT_TRUE(fs::exists(library)) << library;
    ASSERT_FALSE(java.empty());

    const eng::test::TempDir temp("bm_shared");
    ASSERT_TRUE(temp.ok());
    const fs::path& dir = temp.path();
    // The stream is a temporary, closed at the end of this statement, so the source is complete on
    // disk before java reads it.
    std::ofstream(dir / "Main.java") << R"(public class Main {
    public static void main(String[] args) {
        for (String[] call : new String[][] {{"windowSizeX", ""}, {"windowSizeY", ""}, {"videoAdCompleted", "1"},
                                             {"requestPermissionsResultExternalStorage", "0"},
                                             {"hintNormCompleted", "1"}, {"tweetCompleted", "1"}}) {
            String problem = com.brindlemarsh.host.HostCallbacks.deliverFromHostThread(call[0], call[1]);
            if (problem != null) { System.out.println("PROBLEM " + problem); System.exit(3); }
        }
        System.out.println("ALL DELIVERED");
    }
}
)";
    const fs::path out = dir / "out.txt";
    // The options must stand before Main.java, since anything after the source file is passed to
    // the program. Standard error joins the same file, so JNI check warnings are searched as well.
    const std::string command = java + " -Xcheck:jni -cp " + game_test::hostJarPath() +
                                " -Dbrindlemarsh.nativeLibrary=" + library.string() + " " +
                                (dir / "Main.java").string() + " > " + out.string() + " 2>&1";
    const int rc = std::system(command.c_str());
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A reported problem ends the program with status 3, and the captured text then shows which
    // one.
    EXPECT_EQ(rc, 0) << text;
    EXPECT_NE(text.find("ALL DELIVERED"), std::string::npos) << text;
    EXPECT_EQ(text.find("not linked"), std::string::npos) << text;
    EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
}

}  // namespace
