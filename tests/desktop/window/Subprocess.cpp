/*
 * Runs external programs for the window tests and collects their exit code and output. runTool is
 * the whole path: spawnProcess starts the child with its output going to a file, waitForExit polls
 * it up to a time limit, killProcess ends it if no status came, and readWholeFile fetches the
 * text. A caller that uses spawnProcess directly owns the pid and must reap it through waitForExit
 * or killProcess, or a zombie stays behind.
 */
#include "desktop/window/Subprocess.h"
#include "harness/TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace desktop::test {
namespace {

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// A change without '=' removes the variable: "A" drops an inherited A=1. The last change of a name
// decides, so {"A=1", "A"} also leaves A unset.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& c : changes) replaced = replaced || nameOf(c) == nameOf(entry);
        if (!replaced) out.push_back(entry);
    }
    // A later change of the same name wins.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        bool later = false;
        for (std::size_t j = i + 1; j < changes.size(); ++j) later = later || nameOf(changes[j]) == nameOf(changes[i]);
        if (!later && changes[i].find('=') != std::string::npos) out.push_back(changes[i]);
    }
    return out;
}

}  // namespace

pid_t spawnProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& outPath, const std::string& errPath) {
    // posix_spawnp wants pointers to writable strings. The stores are filled completely before any
    // pointer is taken, since growing them later could move the text.
    std::vector<std::string> argStore = args;
    std::vector<std::string> envStore = mergedEnvironment(env);
    std::vector<char*> argv, envp;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Gives the exit code, or 128 plus the signal number, so a child ended by SIGKILL (9) gives 137. A
// timeout gives -1 and leaves the child running.
int waitForExit(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void killProcess(pid_t pid) {
    // kill treats 0 and negative pids as process groups or, for -1, as every process it may
    // signal.
    if (pid <= 0) return;
    // A result of 0 means still running; a child that has already ended is reaped by this very
    // call.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

int runTool(const std::vector<std::string>& args, const std::vector<std::string>& env, std::string& out,
            double seconds) {
    eng::test::TempDir temp("bm_tool");
    if (!temp.ok()) return -1;
    const std::string outPath = (temp / "out.txt").string();
    const pid_t pid = spawnProcess(args, env, outPath, "/dev/null");
    int code = -1;
    if (pid > 0) {
        code = waitForExit(pid, seconds);
        if (code < 0) killProcess(pid);
    }
    // Read even after a timeout, so the caller gets what the tool had written until then.
    out = readWholeFile(outPath);
    return code;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace desktop::test
