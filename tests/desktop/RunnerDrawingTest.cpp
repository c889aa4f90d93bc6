// The runner's drawing options as a script or CI uses them: screenshots of chosen frames, the
// per-frame figures, the dump's render figures, and what happens when GL cannot be had.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/RenderHarness.h"
#include "harness/TempDir.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, which then fails the text searches and the
// JSON parse that use it.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Starts the built runner as a child process and keeps its output for the checks. Each test has
// its own folder, but the runs within one test share its data directory, stdout.txt and
// stderr.txt, so `out` and `err` describe the latest finished run.
class RunnerDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        dir = temp.path();
    }

    // The exit code; stdout in `out`, stderr in `err`. `extraEnv` entries are NAME=VALUE.
    int run(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {}) {
        // The program's path comes first, as a child expects in argv[0].
        args.insert(args.begin(), BM_RUNNER_PATH);
        // The headless runner's drawing, whatever display the machine has.
        args.insert(args.end(), {"--no-jvm", "--seed", "3", "--data-dir", (dir / "data").string(), "--headless"});
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        // These pointers lead into the strings of `args`, which must not change from here until
        // the child is started. The same goes for `env` below. Both lists end in a null pointer,
        // which is how posix_spawn finds their end.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The extra entries go before the inherited ones. If a name appears twice, a lookup that
        // scans from the front finds the extra one.
        std::vector<std::string> env(extraEnv);
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> envp;
        envp.reserve(env.size() + 1);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string outPath = (dir / "stdout.txt").string(), errPath = (dir / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // A runner that could not be started gives -1, which no exit code can equal; `out` and
        // `err` then keep their former text.
        if (rc != 0) return -1;
        int status = 0;
        // The files are read only after the child has ended, when its output is complete.
        waitpid(pid, &status, 0);
        out = readFile(outPath);
        err = readFile(errPath);
        // Death by a signal gives 128 plus its number, as in a shell: signal 11 gives 139, which
        // cannot be taken for the runner's 0, 1 or 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    eng::test::TempDir temp{"bm_drawing"};
    fs::path dir;
    std::string out;
    std::string err;
};

// Without any vendor library, EGL has no display to give.
const std::string kNoGl = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json";

TEST_F(RunnerDrawing, ScreenshotsStatsAndTheDumpShowWhatWasDrawn) {
    const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string();
    // Frames count from 0, so 39 is the last of 40.
    ASSERT_EQ(run({"--frames", "40", "--quiet", "--screenshot", "5:" + a, "--screenshot", "39:" + b, "--stats",
                   "--frame-size", "320x480", "--dump", (dir / "dump.json").string()}),
              0)
        << err;
    for (const std::string& file : {a, b}) {
        const eng::test::Picture p = eng::test::readPicture(file);
        ASSERT_EQ(p.width, 320) << file;
        ASSERT_EQ(p.height, 480) << file;
        // A picture of a single colour has no pixel unlike its corner; here more than 1000 of the
        // 320 x 480 = 153600 must be.
        EXPECT_GT(p.pixelsUnlike(p.at(0, 0)), 1000u) << file;
    }
    for (const char* row : {"frames drawn: 40", "draw calls", "quads", "texture uploads", "update ms", "draw ms"})
        EXPECT_NE(out.find(row), std::string::npos) << row << " in\n" << out;
    const auto dump = nlohmann::json::parse(readFile(dir / "dump.json"));
    ASSERT_TRUE(dump["render"].is_object());
    EXPECT_GT(dump["render"]["drawCalls"].get<int>(), 0);
    EXPECT_GT(dump["render"]["quads"].get<int>(), 0);

    // Without --stats only the frames read back are rasterised: the same pictures and figures.
    const std::string again = (dir / "again.png").string();
    // The seed, frame count and size are those of the first run, so the picture and figures of
    // frame 39 can be compared exactly.
    ASSERT_EQ(run({"--frames", "40", "--quiet", "--screenshot", "39:" + again, "--frame-size", "320x480", "--dump",
                   (dir / "dump2.json").string()}),
              0)
        << err;
    EXPECT_EQ(eng::test::readPicture(again).differingPixels(eng::test::readPicture(b)), 0u);
    EXPECT_EQ(nlohmann::json::parse(readFile(dir / "dump2.json"))["render"], dump["render"]);
}

TEST_F(RunnerDrawing, AScreenshotThatCannotBeWrittenOrIsNeverReachedFailsTheRun) {
    // Exit code 1 is for a run that started and failed to deliver its picture; the malformed
    // arguments further down give 2.
    EXPECT_EQ(run({"--frames", "3", "--screenshot", "2:" + (dir / "no/such/dir/x.png").string()}), 1);
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
    // Three frames are numbered 0 to 2, so frame 7 never comes.
    EXPECT_EQ(run({"--frames", "3", "--screenshot", "7:" + (dir / "late.png").string()}), 1);
    EXPECT_NE(err.find("ended before frame 7"), std::string::npos) << err;
    EXPECT_EQ(run({"--frames", "3", "--screenshot", "seven:x.png"}), 2);
    EXPECT_EQ(run({"--frames", "3", "--screenshot", "7"}), 2);
}

TEST_F(RunnerDrawing, WithoutGlTheRunGoesOnUnlessDrawingFiguresWereAsked) {
    // A dump alone does not require drawing: the run succeeds, says on stderr that it draws
    // nothing, and still writes its render figures, with zero draw calls.
    ASSERT_EQ(run({"--frames", "5", "--quiet", "--dump", (dir / "dump.json").string()}, {kNoGl}), 0) << err;
    EXPECT_NE(err.find("no OpenGL ES drawing"), std::string::npos) << err;
    EXPECT_NE(err.find("running on without drawing"), std::string::npos) << err;
    const auto dump = nlohmann::json::parse(readFile(dir / "dump.json"));
    EXPECT_EQ(dump["render"]["drawCalls"], 0);

    // Screenshots and --stats have no meaning without drawing, so each turns the same lack of GL
    // into a failure that names the option.
    EXPECT_EQ(run({"--frames", "5", "--screenshot", "1:" + (dir / "x.png").string()}, {kNoGl}), 1);
    EXPECT_NE(err.find("--screenshot needs it"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
    EXPECT_EQ(run({"--frames", "5", "--stats"}, {kNoGl}), 1);
    EXPECT_NE(err.find("--stats needs it"), std::string::npos) << err;
}

}  // namespace
