// Runs the built runner as a separate process, the way CI and scripted checks use it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <linux/capability.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include <sqlite3.h>

#include "engine/jni/JvmCanRun.h"
#include "harness/TempDir.h"

extern char** environ;

namespace {

using eng::test::jvmCanRunHere;

namespace fs = std::filesystem;
using nlohmann::json;

// A missing file gives an empty string, not an error, so a test that needs the file fails at its
// own check or in the JSON parse.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class RunnerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        dir = temp.path();
    }

    // The stream is a temporary, so the file is flushed and closed at the end of that statement,
    // before its path is handed to a runner.
    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }

    struct Launch {
        std::string runner = BM_RUNNER_PATH;
        // Root reads and writes past permission bits; this takes that power away from the runner
        // so that a directory's mode binds it as it binds a player.
        bool withoutRootOverride = false;
        // Above 0: writes past this many bytes into any file fail, as on a full disk.
        rlim_t fileSizeLimit = 0;
    };

    // Starts the runner; its stdout (where -Xcheck:jni reports) goes to `outPath`, its stderr to
    // `errPath`. -1 when it cannot be started.
    pid_t start(std::vector<std::string> args, const Launch& launch) {
        args.insert(args.begin(), launch.runner);
        // These are the headless runner's tests, whatever display the machine has.
        if (std::find(args.begin(), args.end(), "--data-dir") == args.end())
            args.insert(args.end(), {"--data-dir", (dir / "data").string()});
        args.emplace_back("--headless");
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (launch.withoutRootOverride || launch.fileSizeLimit > 0) {
            pid = fork();
            if (pid != 0) return pid;
            // Exec as root grants the bounding set, so the powers go from there.
            if (launch.withoutRootOverride && geteuid() == 0 &&
                (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                 prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
                _exit(kCannotDropPowers);
            if (launch.fileSizeLimit > 0) {
                // A full disk answers a write with an error, not a signal.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = launch.fileSizeLimit;
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
            }
            const int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
            execve(argv[0], argv.data(), environ);
            _exit(127);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    // The exit code of a started runner, once it ends; its output in `out` and `err`.
    int finish(pid_t pid) {
        if (pid < 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        out = readFile(outPath);
        err = readFile(errPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int run(std::vector<std::string> args, const Launch& launch) { return finish(start(std::move(args), launch)); }
    int run(std::vector<std::string> args) { return run(std::move(args), Launch{}); }

    // Sent by the child when it cannot give up root's powers, and turned into a skip by the
    // directory test. It must stay apart from the runner's own exit codes, or a real result would
    // be skipped.
    static constexpr int kCannotDropPowers = 99;

    eng::test::TempDir temp{"bm_runner"};
    fs::path dir;
    std::string outPath = (temp / "stdout.txt").string();
    std::string errPath = (temp / "stderr.txt").string();
    std::string out;
    std::string err;
};

// -Xcheck:jni reports misuse (a pending exception, a leaked or bad reference) as warnings and
// carries on, so a clean exit alone proves nothing.
void expectNoJniWarnings(const std::string& out, const std::string& err) {
    for (const std::string* text : {&out, &err}) {
        EXPECT_EQ(text->find("WARNING"), std::string::npos) << *text;
        EXPECT_EQ(text->find("FATAL ERROR"), std::string::npos) << *text;
    }
}

// Checks the shape of a node and then of its children, building a path as it goes: "scene/0/2" is
// the third child of the scene's first child. A fatal check returns from this call alone, so the
// siblings of a bad node are still looked at.
void expectNode(const json& node, const std::string& where) {
    ASSERT_TRUE(node.is_object()) << where;
    EXPECT_TRUE(node["class"].is_string()) << where;
    EXPECT_TRUE(node["tag"].is_number_integer()) << where;
    EXPECT_TRUE(node["z"].is_number_integer()) << where;
    EXPECT_TRUE(node["position"].is_array() && node["position"].size() == 2) << where;
    EXPECT_TRUE(node["size"].is_array() && node["size"].size() == 2) << where;
    EXPECT_TRUE(node["visible"].is_boolean()) << where;
    EXPECT_TRUE(node["opacity"].is_number_integer()) << where;
    ASSERT_TRUE(node["children"].is_array()) << where;
    for (std::size_t i = 0; i < node["children"].size(); ++i)
        expectNode(node["children"][i], where + "/" + std::to_string(i));
}

// Every line one JSON object with exactly four fields, frames never going back; `fieldsOk` checks
// the other three.
std::vector<json> readJsonLines(const fs::path& path, const std::function<bool(const json&)>& fieldsOk) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<json> lines;
    long lastFrame = 0;
    for (std::string line; std::getline(in, line);) {
        const json j = json::parse(line);
        EXPECT_EQ(j.size(), 4u) << line;
        EXPECT_TRUE(j["frame"].is_number_integer() && j["frame"] >= lastFrame) << line;
        EXPECT_TRUE(fieldsOk(j)) << line;
        lastFrame = j["frame"];
        lines.push_back(j);
    }
    return lines;
}

std::vector<json> readHostLog(const fs::path& path) {
    return readJsonLines(path, [](const json& j) {
        return j["class"].is_string() && j["method"].is_string() && j["args"].is_array();
    });
}

// The quit at frame 40 is what ends this run, as no --frames is given with it. The later touch at
// 50 shows that events after a quit are harmless.
const char* kJourney =
    "# touches, lifecycle and host results on the way\n"
    "10 down 160 240\n"
    "12 move 170 250\n"
    "14 up 170 250\n"
    "16 down 10 10\n"
    "17 cancel 10 10\n"
    "20 background\n"
    "25 foreground\n"
    "26 host videoAdCompleted 1\n"
    "27 host requestPermissionsResultExternalStorage 0\n"
    "28 host hintNormCompleted 1\n"
    "29 host tweetCompleted 0\n"
    "40 quit\n"
    "50 down 1 1   # after quit: never reached\n";

// Runs its tests twice: the parameter is true with the JVM and its JNI checks on, false with
// --no-jvm.
class RunnerModes : public RunnerProcess, public ::testing::WithParamInterface<bool> {};

TEST_P(RunnerModes, ScriptedRunWritesAValidDumpAndHostLog) {
    const bool jvm = GetParam();
    if (jvm && !jvmCanRunHere()) GTEST_SKIP() << "the JVM needs ASAN_OPTIONS=handle_segv=0";
    std::vector<std::string> args{"--script", write("journey.txt", kJourney).string(), "--dump",
                                  (dir / "dump.json").string(), "--host-log", (dir / "host.jsonl").string(),
                                  "--seed", "1", "--quiet"};
    if (jvm) args.emplace_back("--check-jni");
    else args.emplace_back("--no-jvm");
    ASSERT_EQ(run(args), 0) << err;

    const json dump = json::parse(readFile(dir / "dump.json"));
    ASSERT_TRUE(dump.contains("scene"));
    expectNode(dump["scene"], "scene");
    EXPECT_TRUE(dump["settings"].is_object());

    if (jvm) expectNoJniWarnings(out, err);
    const auto calls = readHostLog(dir / "host.jsonl");
    if (!jvm) {
        EXPECT_TRUE(calls.empty()) << "without the JVM no call reaches the host";
        return;
    }
    EXPECT_FALSE(calls.empty()) << "the launch reports the window size to the host";
    // The script quits at frame 40, so the last frame that can make a call is 39.
    for (const auto& c : calls) EXPECT_LT(c["frame"], 40) << c;
}

TEST_P(RunnerModes, ScriptedHostCallbackReachesTheGamesNative) {
    const bool jvm = GetParam();
    if (jvm && !jvmCanRunHere()) GTEST_SKIP() << "the JVM needs ASAN_OPTIONS=handle_segv=0";
    // The frames ask for one callback each and then quit, and the answers are read from stderr,
    // which is why this run does not pass --quiet.
    const auto script = write("size.txt", "0 host windowSizeX\n1 host windowSizeY\n2 quit\n");
    ASSERT_EQ(run({"--script", script.string(), jvm ? "--check-jni" : "--no-jvm"}), 0) << err;
    // The game answers with its window size in design points (320 x 480 for a 640 x 960 frame).
    EXPECT_NE(err.find("windowSizeX() = 320"), std::string::npos) << err;
    EXPECT_NE(err.find("windowSizeY() = 480"), std::string::npos) << err;
    EXPECT_EQ(err.find("no native"), std::string::npos) << err;
    if (jvm) expectNoJniWarnings(out, err);
}

TEST_P(RunnerModes, UnwritableHostLogStopsTheRunNamingTheFile) {
    const bool jvm = GetParam();
    if (jvm && !jvmCanRunHere()) GTEST_SKIP() << "the JVM needs ASAN_OPTIONS=handle_segv=0";
    const std::string log = (dir / "no-such-dir" / "host.jsonl").string();
    // The folder of the log does not exist, so the file cannot be created. The code is 1, as for
    // other output that cannot be written, and not 2, which bad options give.
    EXPECT_EQ(run({"--host-log", log, "--frames", "1", "--quiet", jvm ? "--check-jni" : "--no-jvm"}), 1);
    EXPECT_NE(err.find("host log " + log), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Modes, RunnerModes, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? std::string("Jvm") : std::string("NoJvm"); });

// From the title's story button through the stage map's start and the loading scene's start into
// the match: the loading scene's images load on a worker thread, yet two runs of one script end in
// the same state however fast the frames go.
TEST_F(RunnerProcess, ScriptedJourneyReachesTheMatchTheSameWayEveryRun) {
    const auto script = write("to-match.txt",
                              "400 down 160 196\n402 up 160 196\n"   // title: story
                              "600 down 160 88\n602 up 160 88\n"     // stage map: start
                              "900 down 160 115\n902 up 160 115\n"   // loading scene: start
                              "1000 quit\n");
    std::vector<json> dumps;
    for (int i = 0; i < 2; ++i) {
        // The second run must not find the settings saved by the first, or it would start from
        // another state and the dumps could differ for that reason.
        fs::remove_all(dir / "data");
        const fs::path dump = dir / ("dump" + std::to_string(i) + ".json");
        // Seed and clock are fixed because both could otherwise change from run to run; what is
        // left to differ is timing, such as that of the image loading.
        ASSERT_EQ(run({"--script", script.string(), "--no-jvm", "--seed", "3", "--clock", "1700000000", "--quiet",
                       "--dump", dump.string()}),
                  0)
            << err;
        dumps.push_back(json::parse(readFile(dump)));
    }
    // Shows that the taps really led to the match. Without it, two runs stuck on the title screen
    // would give equal dumps and pass the comparison below.
    EXPECT_EQ(dumps[0]["scene"]["class"], "GameScene");
    EXPECT_EQ(dumps[0], dumps[1]);
}

// A restless player: into a story match or an endless run, then thousands of frames of random
// drags, taps anywhere, trips to the background and host results. Nothing may crash or hang, and
// the run ends cleanly with a dump (the sanitized pass runs this too).
class RestlessPlayer : public RunnerProcess, public ::testing::WithParamInterface<int> {};

// Writes a whole script from the seed first and only then plays it, so the random choices do not
// depend on how the game reacts. The frame counter always moves past the last event of an action
// before the next begins, which keeps the script in time order.
TEST_P(RestlessPlayer, NeverCrashes) {
    std::mt19937 rng(static_cast<unsigned>(GetParam()));
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::ostringstream script;
    // Even seeds take the endless button, odd ones the story button. The story way has one more
    // screen, the stage map, so its loading scene is tapped at frame 900 instead of 600.
    const bool endless = GetParam() % 2 == 0;
    script << (endless ? "400 down 160 148\n402 up 160 148\n" : "400 down 160 196\n402 up 160 196\n");
    long frame = 600;
    if (!endless) {
        script << "600 down 160 88\n602 up 160 88\n";
        frame = 900;
    }
    script << frame << " down 160 115\n" << frame + 2 << " up 160 115\n";
    frame += 150;
    while (frame < 6000) {
        // Of twenty equally likely kinds, 0 is a trip to the background, 1 an advert result and 2
        // a cancelled touch. The other seventeen are drags, or taps when no moves are drawn.
        const int kind = pick(0, 19);
        float x = uniform(0.f, 320.f);
        // Kinds below 17 keep to heights up to 300, while 17 to 19 can touch the full 480.
        const float y = kind < 17 ? uniform(0.f, 300.f) : uniform(0.f, 480.f);
        if (kind == 0) {
            script << frame << " background\n" << frame + 30 << " foreground\n";
            // The return to the foreground is 30 frames on, so stepping 40 leaves it done before
            // the next action.
            frame += 40;
        } else if (kind == 1) {
            script << frame << " host videoAdCompleted " << pick(0, 1) << "\n";
            frame += 3;
        } else if (kind == 2) {
            script << frame << " down " << x << ' ' << y << "\n" << frame + 2 << " cancel " << x << ' ' << y << "\n";
            frame += 5;
        } else {
            script << frame << " down " << x << ' ' << y << "\n";
            const int moves = pick(0, 12);
            for (int i = 1; i <= moves; ++i) {
                // Each move strays at most 40 points sideways and is held within the 320-point
                // width, so a drag never leaves the screen.
                x = std::clamp(x + uniform(-40.f, 40.f), 0.f, 320.f);
                script << frame + i << " move " << x << ' ' << y << "\n";
            }
            script << frame + moves + 2 << " up " << x << ' ' << y << "\n";
            // From frame 1000 with 5 moves, the moves fall on 1001 to 1005 and the lift on 1007.
            // The next action starts between 1009 and 1048, always after the lift.
            frame += moves + 3 + pick(1, 40);
        }
    }
    // The loop can pass 6000 by a little, so the quit is set from the frame it ended on, 100
    // frames later, when the last touch is over.
    script << frame + 100 << " quit\n";
    const auto path = write("restless.txt", script.str());
    ASSERT_EQ(run({"--script", path.string(), "--no-jvm", "--quiet", "--seed", std::to_string(GetParam()), "--clock",
                   "1700000000", "--dump", (dir / "dump.json").string()}),
              0)
        << err;
    const json dump = json::parse(readFile(dir / "dump.json"));
    ASSERT_TRUE(dump["scene"].is_object());
    expectNode(dump["scene"], "scene");
}

INSTANTIATE_TEST_SUITE_P(Seeds, RestlessPlayer, ::testing::Values(1, 2, 3, 4),
                         [](const auto& row) { return "Seed" + std::to_string(row.param); });

TEST_F(RunnerProcess, BadScriptLineExitsNonZeroNamingTheLine) {
    const auto script = write("bad.txt", "# ok\n1 down 2 3\n2 hop\n3 quit\n");
    EXPECT_EQ(run({"--script", script.string(), "--no-jvm", "--dump", (dir / "dump.json").string()}), 2);
    EXPECT_NE(err.find("bad.txt:3: unknown event 'hop'"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "dump.json")) << "nothing runs after a bad script";
}

TEST_F(RunnerProcess, BadOptionsExitNonZero) {
    // The options are wrong in different ways: a malformed size, a folder that does not exist, an
    // answer that is not a boolean and an option with its value left out. Each must end in 2.
    EXPECT_EQ(run({"--no-jvm", "--frame-size", "640by960"}), 2);
    EXPECT_NE(err.find("--frame-size"), std::string::npos) << err;
    EXPECT_EQ(run({"--no-jvm", "--resources", (dir / "missing").string()}), 2);
    EXPECT_NE(err.find("missing"), std::string::npos) << err;
    EXPECT_EQ(run({"--no-jvm", "--host-answer", "isEnableShowVideoAdStir=sometimes"}), 2);
    EXPECT_EQ(run({"--no-jvm", "--frames"}), 2);
}

// A directory the runner is given that it cannot use stops the run before the game starts, with
// the exit code the README gives and a message naming the path: a session that ran on without its
// data or saved nothing would look like a good one.
struct UnusableDirectory {
    // Also becomes the name of the test case, so it may hold only letters, digits and underscores
    // and must differ from the others.
    const char* name;
    int code;
    // Sets the case up under the test's folder; gives the runner's arguments and the path named.
    std::function<std::pair<std::vector<std::string>, std::string>(const fs::path&)> make;
    // Set for the cases that depend on permission bits, which would not stop a runner started as
    // root.
    bool withoutRootOverride = false;
};

// The mode is set in a second step because create_directories takes none. It replaces all the
// bits, so what is not listed is taken away.
void makeDir(const fs::path& path, fs::perms mode) {
    fs::create_directories(path);
    fs::permissions(path, mode);
}

// Input the runner is told to read, resources and scripts, gives 2 when unusable; a data folder or
// store it cannot write gives 1. Each entry prepares its files only when its test runs, inside
// that test's own folder.
const UnusableDirectory kUnusableDirectories[] = {
    {"ResourcesMissing", 2,
     [](const fs::path& d) {
         return std::pair{std::vector<std::string>{"--resources", (d / "mods").string()}, (d / "mods").string()};
     }},
    {"ResourcesAFile", 2,
     [](const fs::path& d) {
         std::ofstream(d / "mods") << "x";
         return std::pair{std::vector<std::string>{"--resources", (d / "mods").string()}, (d / "mods").string()};
     }},
    {"ResourcesUnreadable", 2,
     [](const fs::path& d) {
         makeDir(d / "mods", fs::perms::none);
         return std::pair{std::vector<std::string>{"--resources", (d / "mods").string()}, (d / "mods").string()};
     },
     true},
    {"ResourcesNotSearchable", 2,
     [](const fs::path& d) {
         // Read without execute lets the folder's names be listed but none of its files be opened,
         // so a check that merely lists the folder would pass it.
         makeDir(d / "mods", fs::perms::owner_read);
         return std::pair{std::vector<std::string>{"--resources", (d / "mods").string()}, (d / "mods").string()};
     },
     true},
    {"ScriptAFolder", 2,
     [](const fs::path& d) {
         fs::create_directories(d / "scripts");
         return std::pair{std::vector<std::string>{"--script", (d / "scripts").string()}, (d / "scripts").string()};
     }},
    {"ScriptMissing", 2,
     [](const fs::path& d) {
         return std::pair{std::vector<std::string>{"--script", (d / "gone.txt").string()}, (d / "gone.txt").string()};
     }},
    {"ScriptUnreadable", 2,
     [](const fs::path& d) {
         std::ofstream(d / "script.txt") << "10 down 160 240\n";
         fs::permissions(d / "script.txt", fs::perms::none);
         return std::pair{std::vector<std::string>{"--script", (d / "script.txt").string()},
                          (d / "script.txt").string()};
     },
     true},
    {"DataDirUnderAFile", 1,
     [](const fs::path& d) {
         std::ofstream(d / "file") << "x";
         return std::pair{std::vector<std::string>{"--data-dir", (d / "file" / "data").string()},
                          (d / "file" / "data").string()};
     }},
    {"DataDirAFile", 1,
     [](const fs::path& d) {
         std::ofstream(d / "file") << "x";
         return std::pair{std::vector<std::string>{"--data-dir", (d / "file").string()}, (d / "file").string()};
     }},
    // Not writable by anyone, root included.
    {"DataDirInProc", 1,
     [](const fs::path&) {
         return std::pair{std::vector<std::string>{"--data-dir", "/proc/self"}, std::string("/proc/self")};
     }},
    {"DataDirReadOnly", 1,
     [](const fs::path& d) {
         // The folder can be entered and listed, but no file can be created in it.
         makeDir(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return std::pair{std::vector<std::string>{"--data-dir", (d / "ro").string()}, (d / "ro").string()};
     },
     true},
    {"StoreReadOnly", 1,
     [](const fs::path& d) {
         fs::create_directories(d / "saved");
         // SQLite takes an empty file as an empty database, so the contents are acceptable and the
         // read-only mode is the one thing wrong.
         std::ofstream(d / "saved" / "UserDefault.sqlite");
         fs::permissions(d / "saved" / "UserDefault.sqlite", fs::perms::owner_read);
         return std::pair{std::vector<std::string>{"--data-dir", (d / "saved").string()},
                          (d / "saved" / "UserDefault.sqlite").string()};
     },
     true},
    {"StoreAFolder", 1,
     [](const fs::path& d) {
         fs::create_directories(d / "saved" / "UserDefault.sqlite");
         return std::pair{std::vector<std::string>{"--data-dir", (d / "saved").string()},
                          (d / "saved" / "UserDefault.sqlite").string()};
     }},
};

class UnusableDirectories : public RunnerProcess, public ::testing::WithParamInterface<UnusableDirectory> {};

TEST_P(UnusableDirectories, StopTheRunWithTheirCodeNamingThePath) {
    auto [args, named] = GetParam().make(dir);
    // The dump is asked for so that its absence can prove that the game did not start.
    args.insert(args.end(), {"--no-jvm", "--frames", "5", "--dump", (dir / "dump.json").string()});
    Launch launch;
    launch.withoutRootOverride = GetParam().withoutRootOverride;
    const int code = run(args, launch);
    // Checked before the other results, as in this case the runner was never started and its
    // output means nothing.
    if (code == kCannotDropPowers) GTEST_SKIP() << "this root cannot give up its power over permissions";
    EXPECT_EQ(code, GetParam().code) << err;
    EXPECT_NE(err.find(named), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "dump.json")) << "the game ran";
    // Modes that would keep the folder's removal out.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableDirectories, ::testing::ValuesIn(kUnusableDirectories),
                         [](const auto& row) { return std::string(row.param.name); });

// The shipped Resources/ beside the program's folder is the one it runs on; a missing, empty or
// broken one stops the run with 2 instead of a session of blank screens.
TEST_F(RunnerProcess, ShippedResourcesMissingOrEmptyExitTwoNamingThem) {
    // Copies the installed layout, with the program in bin/ and Resources/ next to that folder, so
    // that the shipped data can be broken without touching the real one.
    const fs::path install = dir / "install";
    fs::create_directories(install / "bin");
    const fs::path runner = install / "bin" / "brindlemarsh";
    std::error_code ec;
    // A hard link costs no copying but cannot cross file systems, so a temporary folder on another
    // one falls back to a real copy.
    fs::create_hard_link(BM_RUNNER_PATH, runner, ec);
    if (ec) fs::copy_file(BM_RUNNER_PATH, runner);
    const fs::path shipped = install / "Resources";
    Launch launch;
    launch.runner = runner.string();

    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
    };
    const Case cases[] = {
        {"empty", [&] { fs::create_directories(shipped); }, "empty"},
        {"a file", [&] { std::ofstream(shipped) << "x"; }, "not a directory"},
        {"a dangling link", [&] { fs::create_symlink(install / "gone", shipped); }, "no such directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, be it folder, file or link. remove_all deletes a
        // symbolic link itself and does not follow it.
        fs::remove_all(shipped);
        c.make();
        EXPECT_EQ(run({"--no-jvm", "--frames", "1"}, launch), 2) << err;
        EXPECT_NE(err.find("shipped resources"), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // And the real data in that place plays.
    fs::remove_all(shipped);
    // The control for the cases above: same program and place, with good data, must give 0.
    // Otherwise the failures could come from the layout itself.
    fs::create_directory_symlink(BM_RESOURCES_DIR, shipped);
    EXPECT_EQ(run({"--no-jvm", "--frames", "1", "--quiet"}, launch), 0) << err;
}

// --- what is heard ------------------------------------------------------------------------------

std::vector<json> readAudioLog(const fs::path& path) {
    return readJsonLines(path, [](const json& j) {
        return j["call"].is_string() && (j["file"].is_string() || j["file"].is_null()) && j["args"].is_object();
    });
}

// From the title (the sound switched off and on again) through the stage map and the loading
// scene into a match: the log says what the game played, stopped and preloaded, frame by frame.
TEST_F(RunnerProcess, AudioLogFollowsTheGameFromTheTitleIntoAMatch) {
    const auto script = write("to-match.txt",
                              "300 down 86 86\n302 up 86 86\n"     // title: sound off
                              "340 down 86 86\n342 up 86 86\n"     // and on
                              "400 down 160 196\n402 up 160 196\n"  // title: story
                              "600 down 160 88\n602 up 160 88\n"    // stage map: start
                              "900 down 160 115\n902 up 160 115\n"  // loading scene: start
                              "1000 quit\n");
    ASSERT_EQ(run({"--script", script.string(), "--no-jvm", "--seed", "3", "--clock", "1700000000", "--quiet",
                   "--audio-log", (dir / "audio.jsonl").string(), "--dump", (dir / "dump.json").string()}),
              0)
        << err;
    ASSERT_EQ(json::parse(readFile(dir / "dump.json"))["scene"]["class"], "GameScene");
    const auto lines = readAudioLog(dir / "audio.jsonl");
    ASSERT_FALSE(lines.empty());

    auto calls = [&](const std::string& call, long from, long to) {
        std::vector<json> found;
        for (const auto& l : lines)
            if (l["call"] == call && l["frame"] >= from && l["frame"] < to) found.push_back(l);
        return found;
    };
    auto files = [](const std::vector<json>& found) {
        std::vector<std::string> names;
        names.reserve(found.size());
        for (const auto& l : found) names.push_back(l["file"].is_null() ? "" : l["file"].get<std::string>());
        return names;
    };
    const json on = {{"sound", true}, {"music", true}};
    const json off = {{"sound", false}, {"music", false}};

    // The launch, all in frame 0: the switches, the three tunes and the effects preloaded.
    EXPECT_EQ(lines.front(), (json{{"frame", 0}, {"call", "soundSwitch"}, {"file", nullptr}, {"args", on}}));
    EXPECT_EQ(files(calls("preloadBackgroundMusic", 0, 1)),
              (std::vector<std::string>{"BGM_InGame.mp3", "BGM_Result.mp3", "BGM_Title.mp3"}));
    const auto effects = files(calls("preloadEffect", 0, 1));
    ASSERT_EQ(effects.size(), 22u);
    EXPECT_EQ(effects.front(), "SE_Enter.mp3");
    EXPECT_EQ(effects.back(), "SE_win2.mp3");
    ASSERT_EQ(calls("setBackgroundMusicVolume", 0, 1).size(), 1u);
    EXPECT_EQ(calls("setBackgroundMusicVolume", 0, 1)[0]["args"], (json{{"volume", 1.0}}));

    // The title's tune, looping, then silence while the switch is off.
    const auto titleTune = calls("playBackgroundMusic", 0, 300);
    ASSERT_EQ(titleTune.size(), 1u);
    EXPECT_EQ(titleTune[0]["file"], "BGM_Title.mp3");
    EXPECT_EQ(titleTune[0]["args"], (json{{"loop", true}}));
    ASSERT_EQ(calls("soundSwitch", 300, 340).size(), 1u);
    EXPECT_EQ(calls("soundSwitch", 300, 340)[0]["args"], off);
    EXPECT_EQ(calls("stopAllEffects", 300, 340).size(), 1u);
    EXPECT_EQ(files(calls("stopBackgroundMusic", 300, 340)), std::vector<std::string>{"BGM_Title.mp3"});
    EXPECT_TRUE(calls("playEffect", 303, 342).empty());
    ASSERT_EQ(calls("soundSwitch", 340, 400).size(), 1u);
    EXPECT_EQ(calls("soundSwitch", 340, 400)[0]["args"], on);
    EXPECT_EQ(files(calls("playBackgroundMusic", 340, 400)), std::vector<std::string>{"BGM_Title.mp3"});

    // Each button's click, on the frame it was let go; then the match's tune.
    for (long frame : {402L, 602L, 902L}) {
        const auto clicks = calls("playEffect", frame, frame + 1);
        ASSERT_EQ(clicks.size(), 1u) << frame;
        EXPECT_EQ(clicks[0]["file"], "SE_Enter.mp3");
        EXPECT_EQ(clicks[0]["args"],
                  (json{{"id", clicks[0]["args"]["id"]}, {"loop", false}, {"pitch", 1.0}, {"pan", 0.0}, {"gain", 1.0}}));
    }
    EXPECT_EQ(files(calls("playBackgroundMusic", 903, 1000)), std::vector<std::string>{"BGM_InGame.mp3"});

    // Effect ids as the engine hands them out: each new, in order.
    long lastId = 0;
    for (const auto& play : calls("playEffect", 0, 1000)) {
        EXPECT_GT(play["args"]["id"].get<long>(), lastId) << play;
        lastId = play["args"]["id"];
    }
    // Queries change nothing that is heard, and are left out.
    for (const auto& l : lines) EXPECT_NE(l["call"], "isBackgroundMusicPlaying") << l;
}

// --- the settings store -----------------------------------------------------------------------

// A store holding 35 diamonds, as a player's would.
void makeStore(const fs::path& file) {
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE kv(key TEXT PRIMARY KEY, type TEXT, value TEXT);"
                 "INSERT INTO kv VALUES('Brindlemarsh_Diamond', 'int', '35');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Another process in the middle of a transaction on the store.
std::shared_ptr<void> holdStore(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    return {db, [](sqlite3* held) {
                sqlite3_exec(held, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_close(held);
            }};
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A store the runner cannot use stops the run before the game starts, naming the store, and
// leaves every file as it was: a game run on defaults would write them over the player's.
struct UnusableStore {
    const char* name;
    const char* problem;
    // Sets the case up in the data folder; gives the file that must stay as it is.
    std::function<fs::path(const fs::path& data)> make;
    bool heldByAnotherProcess = false;
    rlim_t fileSizeLimit = 0;
};
void PrintTo(const UnusableStore& c, std::ostream* os) { *os << c.name; }

const UnusableStore kUnusableStores[] = {
    {"LockedByAnotherProcess", "database is locked",
     [](const fs::path& data) {
         makeStore(data / "UserDefault.sqlite");
         return data / "UserDefault.sqlite";
     },
     true},
    {"ALinkToAStoreElsewhere", "symbolic link",
     [](const fs::path& data) {
         makeStore(data.parent_path() / "elsewhere" / "store.sqlite");
         fs::create_directories(data);
         fs::create_symlink(data.parent_path() / "elsewhere" / "store.sqlite", data / "UserDefault.sqlite");
         return data.parent_path() / "elsewhere" / "store.sqlite";
     }},
    {"NoStoreYetOnAFullDisk", "cannot be opened",
     [](const fs::path& data) {
         fs::create_directories(data);
         return fs::path();
     },
     false, 4096},
};

class UnusableStores : public RunnerProcess, public ::testing::WithParamInterface<UnusableStore> {};

TEST_P(UnusableStores, StopTheRunNamingTheStoreAndLeaveItAsItWas) {
    const fs::path data = dir / "data";
    const fs::path kept = GetParam().make(data);
    const std::string before = kept.empty() ? "" : readFile(kept);
    const auto filesBefore = filesIn(data);
    // Taken after the reads: closing any descriptor of the file drops this process's locks on it.
    std::shared_ptr<void> held = GetParam().heldByAnotherProcess ? holdStore(kept) : nullptr;
    Launch launch;
    launch.fileSizeLimit = GetParam().fileSizeLimit;

    EXPECT_EQ(run({"--no-jvm", "--frames", "5", "--dump", (dir / "dump.json").string()}, launch), 1) << err;
    held.reset();
    EXPECT_NE(err.find("brindlemarsh: the settings store " + (data / "UserDefault.sqlite").string()), std::string::npos)
        << err;
    EXPECT_NE(err.find(GetParam().problem), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "dump.json")) << "the game ran";
    EXPECT_EQ(filesIn(data), filesBefore) << "a file was made, moved aside or left behind";
    if (!kept.empty()) {
        EXPECT_EQ(readFile(kept), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableStores, ::testing::ValuesIn(kUnusableStores),
                         [](const auto& row) { return std::string(row.param.name); });

// The disk fills up under a store the player has: a run whose settings cannot be saved says so and
// exits 1, however often it retried; a run that gets the room back saves them then.
TEST_F(RunnerProcess, SettingsThatCannotBeSavedFailTheRunUntilThereIsRoom) {
    const fs::path data = dir / "data";
    const fs::path store = data / "UserDefault.sqlite";
    makeStore(store);
    const std::string before = readFile(store);
    // The title's sound switch, written and flushed when tapped.
    const auto script = write("switch.txt", "300 down 86 86\n302 up 86 86\n3000 quit\n");
    Launch full;
    full.fileSizeLimit = 4096;

    EXPECT_EQ(run({"--no-jvm", "--quiet", "--script", script.string()}, full), 1) << err;
    EXPECT_NE(err.find("the settings store " + store.string() + " could not be written"), std::string::npos) << err;
    EXPECT_NE(err.find("change(s) not saved"), std::string::npos) << err;
    EXPECT_EQ(readFile(store), before);
    EXPECT_EQ(filesIn(data), std::vector<std::string>{"UserDefault.sqlite"});

    // Room comes back while it runs: the next retry saves what is pending.
    const pid_t pid = start({"--no-jvm", "--script", script.string()}, full);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 1000 && readFile(errPath).find("kept pending") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const rlimit room{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &room, nullptr), 0);
    ASSERT_EQ(finish(pid), 0) << err;
    EXPECT_NE(err.find("succeeded after failing"), std::string::npos) << err;
    ASSERT_EQ(run({"--no-jvm", "--frames", "1", "--quiet", "--dump", (dir / "dump.json").string()}), 0) << err;
    const json settings = json::parse(readFile(dir / "dump.json"))["settings"];
    EXPECT_EQ(settings["Brindlemarsh_Diamond"], 35);
    EXPECT_EQ(settings["sound_state"], true) << "the switch tapped off";
}

// --- files written at the end ------------------------------------------------------------------

// A dump, screenshot or audio log target that is not a regular file is written where it is: a
// device or a link is never replaced by a file, and a write that fails there fails the run.
struct OutputTarget {
    const char* name;
    const char* option;
    // Makes the target under the test's folder; gives its path.
    std::function<std::string(const fs::path&)> make;
    int code;
};
void PrintTo(const OutputTarget& c, std::ostream* os) { *os << c.name; }

std::string toStdout(const fs::path&) { return "/dev/stdout"; }
std::string throughALink(const fs::path& d) {
    std::ofstream(d / "real") << "old";
    fs::create_symlink(d / "real", d / "link");
    return (d / "link").string();
}
std::string toAFullDevice(const fs::path& d) {
    fs::create_symlink("/dev/full", d / "full");
    return (d / "full").string();
}

const OutputTarget kOutputTargets[] = {
    {"DumpToStdout", "--dump", toStdout, 0},
    {"DumpThroughALink", "--dump", throughALink, 0},
    {"DumpToAFullDevice", "--dump", toAFullDevice, 1},
    {"ScreenshotToStdout", "--screenshot", toStdout, 0},
    {"ScreenshotThroughALink", "--screenshot", throughALink, 0},
    {"ScreenshotToAFullDevice", "--screenshot", toAFullDevice, 1},
    {"AudioLogToStdout", "--audio-log", toStdout, 0},
    {"AudioLogToAFullDevice", "--audio-log", toAFullDevice, 1},
};

class OutputTargets : public RunnerProcess, public ::testing::WithParamInterface<OutputTarget> {};

TEST_P(OutputTargets, AreWrittenInPlaceAndAFailedWriteFailsTheRun) {
    const OutputTarget& c = GetParam();
    const std::string target = c.make(dir);
    const fs::file_type kind = fs::symlink_status(target).type();
    const std::string option = c.option;
    EXPECT_EQ(run({"--no-jvm", "--quiet", "--frames", "2", option, option == "--screenshot" ? "1:" + target : target}),
              c.code)
        << err;
    EXPECT_EQ(fs::symlink_status(target).type(), kind) << "the target was replaced";
    if (c.code != 0) {
        EXPECT_NE(err.find(target), std::string::npos) << err;
        return;
    }
    const std::string written = target == "/dev/stdout" ? out : readFile(dir / "real");
    if (option == "--screenshot") {
        EXPECT_EQ(written.substr(0, 4), "\x89PNG");
    } else if (option == "--dump") {
        EXPECT_TRUE(json::parse(written).contains("scene"));
    } else {
        EXPECT_NE(written.find("\"call\":\"preloadEffect\""), std::string::npos) << written;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputTargets, ::testing::ValuesIn(kOutputTargets),
                         [](const auto& row) { return std::string(row.param.name); });

// The host writes its log as calls come; a line it could not write fails the run at its end.
TEST_F(RunnerProcess, AHostLogThatCannotBeWrittenFailsTheRun) {
    if (!jvmCanRunHere()) GTEST_SKIP() << "the JVM needs ASAN_OPTIONS=handle_segv=0";
    EXPECT_EQ(run({"--host-log", "/dev/full", "--frames", "5", "--quiet"}), 1) << err;
    EXPECT_NE(err.find("brindlemarsh: writing the host log /dev/full failed"), std::string::npos) << err;
}

TEST_F(RunnerProcess, MissingHostJarIsAClearError) {
    if (!jvmCanRunHere()) GTEST_SKIP() << "the runner would start a JVM";
    EXPECT_EQ(run({"--host-classpath", (dir / "nothing.jar").string(), "--frames", "1"}), 1);
    // The message is expected to mention --no-jvm, the way to run without the jar.
    EXPECT_NE(err.find("--no-jvm"), std::string::npos) << err;
}

}  // namespace
