/*
 * Re-executes the running binary through /proc/self/exe, filtered to the current test, and turns
 * the child's exit status and captured output into the calling test's result. An environment
 * marker holding the test's name makes the child go on instead of spawning again. The parent
 * blocks until the child ends.
 */
#include "harness/FreshProcess.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/TempDir.h"

extern char** environ;

namespace eng::test {

namespace {

constexpr const char* kMarker = "BM_FRESH_PROCESS_TEST";

std::string currentTestName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

}  // namespace

bool inFreshProcess() {
    const std::string name = currentTestName();
    if (name.empty()) return true;
    if (const char* marker = std::getenv(kMarker); marker && name == marker) return true;
    // Compares text, not matches: a filter such as "Suite.*" still spawns, even if it selects just
    // this test.
    if (GTEST_FLAG_GET(filter) == name) return true;

    TempDir dir("bm_fresh");
    const std::string out = (dir / "out.txt").string();
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=" + name};
    std::vector<std::string> env;
    // An inherited marker is dropped, so the child finds one entry, naming this test.
    for (char** e = environ; e && *e; ++e)
        if (std::string(*e).rfind(std::string(kMarker) + "=", 0) != 0) env.emplace_back(*e);
    env.push_back(std::string(kMarker) + "=" + name);

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // These pointers reach into the strings of args, which must stay unchanged until posix_spawn
    // returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Runs after the open, so stderr shares stdout's file offset and neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "could not start a fresh process for " << name;
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << name << " failed in its own process:\n" << text.str();
    // A skipped test also exits with 0, so only the output shows it. GTEST_SKIP contains a void
    // return, which this bool function cannot use.
    if (passed && text.str().find("[  SKIPPED ]") != std::string::npos)
        testing::internal::AssertHelper(testing::TestPartResult::kSkip, __FILE__, __LINE__, "skipped in its own process") =
            testing::Message();
    return false;
}

}  // namespace eng::test
