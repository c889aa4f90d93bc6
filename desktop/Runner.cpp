#include "desktop/Runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>

#include "desktop/AudioLog.h"
#include "desktop/Dump.h"
#include "desktop/FrameRecorder.h"
#include "desktop/HostLink.h"
#include "desktop/JvmLauncher.h"
#include "desktop/Script.h"
#include "desktop/WindowRun.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/jni/JniHelper.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Application.h"
#include "engine/platform/System.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"
#include "engine/storage/UserDefault.h"

// Weak, so the runner links and runs an empty scene before the game exists.
extern "C" __attribute__((weak)) void game_app_init(void* env);

namespace desktop {
namespace {

namespace fs = std::filesystem;

// The step is fixed, so game time depends on the number of frames and not on how long they took.
constexpr float kFrameStep = 1.f / 60.f;
constexpr long kFramesPerSecond = 60;
// At 60 frames a second this is 10 seconds of game time.
constexpr long kDefaultFrames = 600;

// The frame being run, for a wall clock that follows the frame loop (host threads read it too).
std::atomic<long> g_frame{0};
// SIGUSR1 asks for the dump now, between two frames, so a running session can be looked at.
volatile std::sig_atomic_t g_dumpAsked = 0;

// Scripts give design coordinates while the view's handlers take screen ones, hence the
// conversion. The handlers take arrays, here of length 1. The default case is Cancel, the one
// touch kind left that applyEvent sends here. The director must already have its view.
void applyTouch(const ScriptEvent& event) {
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    const eng::Vec2 screen = view->convertDesignToScreen(eng::Vec2(event.x, event.y));
    const int id = event.touchId;
    const float x = screen.x;
    const float y = screen.y;
    switch (event.kind) {
        case ScriptEvent::Kind::Down: view->handleTouchesBegin(1, &id, &x, &y); break;
        case ScriptEvent::Kind::Move: view->handleTouchesMove(1, &id, &x, &y); break;
        case ScriptEvent::Kind::Up: view->handleTouchesEnd(1, &id, &x, &y); break;
        default: view->handleTouchesCancel(1, &id, &x, &y); break;
    }
}

// Returns false for quit.
bool applyEvent(const ScriptEvent& event, HostLink& host, const std::string& scriptName) {
    // Null when no game is linked in; only the lifecycle events need it, and they are then logged
    // and skipped.
    eng::Application* app = eng::Application::getInstance();
    switch (event.kind) {
        case ScriptEvent::Kind::Down:
        case ScriptEvent::Kind::Move:
        case ScriptEvent::Kind::Up:
        case ScriptEvent::Kind::Cancel: applyTouch(event); break;
        case ScriptEvent::Kind::Background:
        case ScriptEvent::Kind::Foreground:
            if (!app) {
                eng::log("runner: %s:%d: no application object; lifecycle event ignored", scriptName.c_str(),
                         event.line);
            } else if (event.kind == ScriptEvent::Kind::Background) {
                app->applicationDidEnterBackground();
            } else {
                app->applicationWillEnterForeground();
            }
            break;
        case ScriptEvent::Kind::Host: {
            std::string error;
            // A callback that fails is logged with its script line and the run goes on; it does
            // not change the exit code.
            if (!host.deliver(event.method, event.arg, error))
                eng::log("runner: %s:%d: host %s: %s", scriptName.c_str(), event.line, event.method.c_str(),
                         error.c_str());
            break;
        }
        case ScriptEvent::Kind::Quit: return false;
    }
    return true;
}

// Reads the link the kernel keeps, so the working directory and the way the program was started do
// not matter. Empty when the link cannot be read.
std::string executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string errnoText(int error) { return std::strerror(error); }

}  // namespace

// With the program at /opt/game/bin/run, /opt/game/Resources is tried first; the path set at build
// time, or a plain relative one, serves only when nothing is there.
std::string shippedResourcesDir() {
    std::error_code ec;
    if (const std::string dir = executableDir(); !dir.empty()) {
        // Anything by that name is what ships with this program, even a broken one: better refused
        // than silently replaced by the source tree's.
        const fs::path beside = fs::path(dir) / ".." / "Resources";
        // symlink_status does not follow the link, so a dangling one still counts as present and
        // is refused later by resourceDirProblem.
        if (fs::symlink_status(beside, ec).type() != fs::file_type::not_found)
            return fs::weakly_canonical(beside, ec).string();
    }
#ifdef BM_RESOURCES_DIR
    return BM_RESOURCES_DIR;
#else
    return "Resources";
#endif
}

// Emptiness is reported apart from the problems because only the shipped directory must have
// something in it; an empty --resources directory is accepted.
std::string resourceDirProblem(const std::string& dir, bool* empty) {
    if (empty) *empty = false;
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    // Tested before ec, which can be set for a missing path too; this order gives that case its
    // plainer message.
    if (status.type() == fs::file_type::not_found) return "no such directory";
    if (ec) return ec.message();
    if (!fs::is_directory(status)) return "not a directory";
    // Files are opened below it (search permission) and looked up by listing it (read permission).
    if (::faccessat(AT_FDCWD, dir.c_str(), R_OK | X_OK, AT_EACCESS) != 0)
        return "cannot be read (" + errnoText(errno) + ")";
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return "cannot be listed (" + errnoText(errno) + ")";
    std::size_t entries = 0;
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // must be 0 before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++entries;
        errno = 0;
    }
    // Saved now because closedir may change errno.
    const int listError = errno;
    ::closedir(listing);
    if (listError != 0) return "cannot be listed (" + errnoText(listError) + ")";
    if (empty) *empty = entries == 0;
    return {};
}

std::string dataDirProblem(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot be created (" + ec.message() + ")";
    if (!fs::is_directory(dir, ec)) return "is not a directory";
    // A real write, not the permission bits: root passes those, yet a read-only or full file
    // system, or a directory of /proc, still refuses the store.
    // An unnamed file leaves nothing behind even when the process is killed here; where the file
    // system has none, a named one.
    std::string probe;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        probe = (fs::path(dir) / (".write-check-" + std::to_string(::getpid()))).string();
        fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (fd < 0) return "cannot be written (" + errnoText(errno) + ")";
    const bool wrote = ::write(fd, "x", 1) == 1;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (!probe.empty()) ::unlink(probe.c_str());
    if (!wrote) return "cannot be written (" + errnoText(writeError) + ")";
    if (!closed) return "cannot be written (" + errnoText(closeError) + ")";
    // Only a file of its own is opened here: the store refuses anything else by itself.
    const fs::path store = fs::path(dir) / "UserDefault.sqlite";
    if (fs::symlink_status(store, ec).type() == fs::file_type::regular) {
        const int storeFd = ::open(store.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (storeFd < 0) return "holds a settings store " + store.string() + " that cannot be written (" +
                                errnoText(errno) + ")";
        ::close(storeFd);
    }
    return {};
}

namespace {

// One run, its steps in the order they happen. Each step but the frames gives 0 to go on, else the
// exit code. Members are declared in the order they are made, so the host goes first at the end.
class Session {
public:
    Session(const RunnerOptions& options, std::ostream& err) : _options(options), _err(err) {}

    // The script, the resource roots and the data directory checked, the engine pointed at them,
    // the seed and the clock set, the settings store read, the view, the window and the drawing
    // made.
    int prepare() {
        eng::setLogToStderr(!_options.quiet);
        if (!_options.dumpPath.empty()) std::signal(SIGUSR1, [](int) { g_dumpAsked = 1; });
        if (const int code = loadInputs(); code != 0) return code;
        seedAndClock();
        if (const int code = openStore(); code != 0) return code;
        return openView();
    }

    // The JVM with the host stand-in (unless --no-jvm), then the game's entry and launch handler.
    int startHost() {
        if (!_options.noJvm) {
            JvmSettings jvm;
            jvm.classPath = hostClassPath();
            jvm.checkJni = _options.checkJni;
            if (std::string error; !startJvm(jvm, &error)) {
                _err << "brindlemarsh: cannot start the JVM with " << jvm.classPath << ": " << error
                     << " (--no-jvm runs without the host)\n";
                return 1;
            }
        }
        _host = std::make_unique<HostLink>();
        if (!_options.noJvm && !_host->usesJvm()) {
            _err << "brindlemarsh: the host stand-in's classes are not on the class path " << hostClassPath()
                 << " (--no-jvm runs without the host)\n";
            return 1;
        }
        if (std::string error; !_host->configure(_options.hostLog, _options.hostAnswers, error)) {
            _err << "brindlemarsh: " << error << '\n';
            return 1;
        }
        _host->setFrame(0);
        launchGame();
        return 0;
    }

    void runFrames() {
        const long limit = frameLimit();
        auto* director = eng::Director::getInstance();
        std::size_t next = 0;
        for (long frame = 0; frame < limit; ++frame) {
            _frame = frame;
            g_frame = frame;
            _host->setFrame(frame);
            if (_window && !_window->beginFrame()) break;
            bool quit = false;
            for (; next < _script.events.size() && _script.events[next].frame == frame; ++next) {
                if (!applyEvent(_script.events[next], *_host, _options.scriptPath)) {
                    quit = true;
                    break;
                }
            }
            if (quit) break;
            // Frames run faster than real time here: image loads started last frame finish before
            // this one, so a run is the same however fast the machine is.
            eng::TextureCache::getInstance()->waitForPendingLoads();
            director->mainLoop(kFrameStep);
            _recorder->frameDone(frame);
            _audioLog.frameDone(frame);
            // A flush that failed (a full disk, another process holding the store) is tried again
            // once a second, so the changes are saved as soon as they can be.
            if (frame % kFramesPerSecond == kFramesPerSecond - 1) eng::UserDefault::getInstance()->retryFailedFlush();
            if (director->isEnded()) break;
            if (_window) _window->endFrame();
            if (g_dumpAsked) {
                g_dumpAsked = 0;
                if (std::string error; !writeDump(_options.dumpPath, error)) eng::log("runner: %s", error.c_str());
            }
        }
    }

    // The window's clean end, the settings saved, the dump, the logs', the screenshots' and the
    // store's verdicts, and the figures. Every failure is reported.
    int tearDown() {
        if (_window) _window->finish();
        // What the last frame's script lines called before a quit.
        _audioLog.frameDone(_frame);
        // A run that ends cleanly saves, headless too.
        auto* store = eng::UserDefault::getInstance();
        store->flush();
        bool ok = true;
        auto fail = [&](const std::string& message) {
            _err << "brindlemarsh: " << message << '\n';
            ok = false;
        };
        if (std::string error; !_options.dumpPath.empty() && !writeDump(_options.dumpPath, error)) fail(error);
        if (std::string error; !_host->finish(error)) fail(error);
        if (std::string error; !_audioLog.finish(error)) fail(error);
        if (!_recorder->finish(std::cout, _err)) ok = false;
        if (const std::size_t pending = store->pendingCount(); pending > 0)
            fail("the settings store " + eng::UserDefault::getStorePath() + " could not be written (" +
                 store->getFlushProblem() + "): " + std::to_string(pending) + " change(s) not saved");
        return ok ? 0 : 1;
    }

private:
    int loadInputs() {
        if (std::string error; hasScript() && !loadScript(_options.scriptPath, _script, error)) {
            _err << "brindlemarsh: " << error << '\n';
            return 2;
        }

        std::error_code ec;
        std::vector<std::string> roots;
        for (const auto& dir : _options.resourceDirs) {
            if (const std::string problem = resourceDirProblem(dir); !problem.empty()) {
                _err << "brindlemarsh: --resources " << dir << ": " << problem << '\n';
                return 2;
            }
            roots.push_back(fs::absolute(dir, ec).string());
        }
        // Without its own data the game would run on blank screens and silence.
        const std::string shipped = shippedResourcesDir();
        bool shippedEmpty = false;
        if (const std::string problem = resourceDirProblem(shipped, &shippedEmpty); !problem.empty() || shippedEmpty) {
            _err << "brindlemarsh: the shipped resources " << shipped << ": " << (shippedEmpty ? "empty" : problem)
                 << '\n';
            return 2;
        }
        roots.push_back(shipped);

        const std::string dataDir = _options.dataDir.empty() ? defaultDataDir() : _options.dataDir;
        if (const std::string problem = dataDirProblem(dataDir); !problem.empty()) {
            _err << "brindlemarsh: the data directory " << dataDir << ' ' << problem << '\n';
            return 1;
        }
        const std::string writable = fs::absolute(dataDir, ec).string();

        auto* files = eng::FileUtils::getInstance();
        files->setResourceRoots(roots);
        files->setWritablePath(writable);
        eng::UserDefault::setStorePath((fs::path(writable) / "UserDefault.sqlite").string());
        return 0;
    }

    // The game must not run on defaults in place of a store that could not be read: its writes
    // would replace the player's settings.
    int openStore() {
        if (const std::string problem = eng::UserDefault::getInstance()->getOpenProblem(); !problem.empty()) {
            _err << "brindlemarsh: the settings store " << eng::UserDefault::getStorePath() << ' ' << problem << '\n';
            return 1;
        }
        return 0;
    }

    void seedAndClock() const {
        const std::uint64_t seed =
            _options.seed ? *_options.seed
                          : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        eng::sys::seedRandom(seed);
        if (!_options.seed) eng::log("runner: seed %llu", static_cast<unsigned long long>(seed));
        // Frames, not the director's time: the wall clock goes on while the game is in the background.
        g_frame = 0;
        if (_options.clockStart) {
            const std::int64_t start = *_options.clockStart;
            eng::sys::setClock([start] { return start + g_frame.load() / kFramesPerSecond; });
        }
    }

    int openView() {
        eng::Director::getInstance()->setOpenGLView(eng::GLView::createWithRect(
            "brindlemarsh", eng::Rect(0, 0, static_cast<float>(_options.frameWidth),
                                      static_cast<float>(_options.frameHeight))));
        if (std::string error; !_audioLog.open(_options.audioLog, error)) {
            _err << "brindlemarsh: " << error << '\n';
            return 1;
        }
        _window = WindowRun::open(_options);
        // Before the game starts, so that images go to the GPU as their loads complete.
        _recorder = std::make_unique<FrameRecorder>(_options);
        return _recorder->start(_err);
    }

    static void launchGame() {
        if (game_app_init) game_app_init(eng::getEnv());
        if (eng::Application* app = eng::Application::getInstance()) {
            if (!app->applicationDidFinishLaunching()) eng::log("runner: the launch handler reported failure");
        } else {
            eng::log("runner: no game in this program; running an empty scene");
        }
        auto* director = eng::Director::getInstance();
        if (!director->getRunningScene() && !director->getNextScene()) director->runWithScene(eng::Scene::create());
    }

    [[nodiscard]] long frameLimit() const {
        if (_options.frames) return *_options.frames;
        if (_script.quitFrame || _window) return LONG_MAX;
        if (hasScript()) return std::max(kDefaultFrames, _script.lastFrame() + 1);
        return kDefaultFrames;
    }

    [[nodiscard]] bool hasScript() const { return !_options.scriptPath.empty(); }
    [[nodiscard]] std::string hostClassPath() const {
        return _options.hostClassPath.empty() ? defaultHostJar() : _options.hostClassPath;
    }

    const RunnerOptions& _options;
    std::ostream& _err;
    Script _script;
    long _frame = 0;
    AudioLog _audioLog;
    std::unique_ptr<WindowRun> _window;
    std::unique_ptr<FrameRecorder> _recorder;
    std::unique_ptr<HostLink> _host;
};

}  // namespace

int runGame(const RunnerOptions& options, std::ostream& err) {
    Session session(options, err);
    if (const int code = session.prepare(); code != 0) return code;
    if (const int code = session.startHost(); code != 0) return code;
    session.runFrames();
    return session.tearDown();
}

}  // namespace desktop
