#pragma once
// Child processes for the window tests: started with a chosen environment and their output in
// files, waited for with a deadline so that a hang fails a test instead of stalling it.
#include <sys/types.h>

#include <string>
#include <vector>

namespace desktop::test {

// Starts `args` (args[0] a path, or a name found on PATH). `env` entries NAME=VALUE replace
// inherited ones, and a bare NAME removes one. -1 when it cannot start.
pid_t spawnProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& outPath, const std::string& errPath);

// The exit code (128 + the signal when one ended it), or -1 when it still runs after `seconds`.
int waitForExit(pid_t pid, double seconds);

// Kills it (SIGKILL) if it still runs, and reaps it.
void killProcess(pid_t pid);

// Runs a tool to its end within `seconds` (killed after): its exit code, its stdout in `out`.
int runTool(const std::vector<std::string>& args, const std::vector<std::string>& env, std::string& out,
            double seconds = 20.0);

[[nodiscard]] std::string readWholeFile(const std::string& path);

}  // namespace desktop::test
