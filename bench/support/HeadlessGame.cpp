/*
 * Hosts the real game without a window for the benchmarks. Construction points the engine at a
 * temporary store and a view, launch starts the application, and step then drives the director by
 * a fixed time per frame. The engine's singletons are the shared state, and the destructor tears
 * them down, so two instances must not be alive at once.
 */
#include "support/HeadlessGame.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "Utils/SoundManager.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/platform/Application.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/storage/UserDefault.h"
#include "support/Player.h"

extern "C" void game_app_init(void* env);

namespace bench {

HeadlessGame::HeadlessGame() : HeadlessGame(Options{}) {}

HeadlessGame::HeadlessGame(Options options) : _options(options) {
    eng::setLogToStderr(false);
    // In memory where there is such a place: the settings store syncs on every write, and a
    // restarted screen writes to it.
    std::error_code ec;
    // The error-code overload gives false instead of throwing when the path cannot be examined.
    const bool inMemory = std::filesystem::is_directory("/dev/shm", ec);
    std::string pattern = std::string(inMemory ? "/dev/shm" : "/tmp") + "/bm_bench_XXXXXX";
    // mkdtemp rewrites the X's in place, hence the mutable buffer. If it fails, the directory
    // stays empty, which skips both the path set-up below and the removal in the destructor.
    if (char* dir = mkdtemp(pattern.data())) _writableDir = std::string(dir) + "/";

    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setResourceRoots({BM_RESOURCES_DIR});
    if (!_writableDir.empty()) {
        files->setWritablePath(_writableDir);
        eng::UserDefault::setStorePath(_writableDir + "UserDefault.sqlite");
    }
    auto* view = eng::GLView::createWithRect("bench", eng::Rect(0.f, 0.f, options.frame.width, options.frame.height));
    eng::Director::getInstance()->setOpenGLView(view);
}

HeadlessGame::~HeadlessGame() {
    eng::AutoreleasePool::getInstance().clear();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    eng::Director::destroyInstance();
    SoundManager::destroyInstance();
    eng::SimpleAudioEngine::end();
    eng::UserDefault::destroyInstance();
    eng::FileUtils::destroyInstance();
    // Releases whatever the teardown above has put into the pool. The temporary directory goes
    // last, after the settings store that lives in it has been closed down.
    eng::AutoreleasePool::getInstance().clear();
    std::error_code ec;
    if (!_writableDir.empty()) std::filesystem::remove_all(_writableDir, ec);
}

bool HeadlessGame::launch() {
    // As in the runner: a long session nobody inspects keeps no record of its sounds.
    eng::SimpleAudioEngine::getInstance()->setRecording(false);
    // Switched off before the application starts, so its first screen already runs without sound.
    if (!_options.sound) {
        SoundManager::getInstance()->setSoundEnable(false);
        SoundManager::getInstance()->setBackgroundMusicEnable(false);
    }
    game_app_init(nullptr);
    auto* app = eng::Application::getInstance();
    return app && app->applicationDidFinishLaunching() && runningScene() != nullptr;
}

void HeadlessGame::step(int frames) {
    auto* director = eng::Director::getInstance();
    for (int i = 0; i < frames; ++i) director->mainLoop(kFrameSeconds);
}

// Rounds to the nearest frame, because a float quotient of 59.9999 would be truncated to 59.
void HeadlessGame::advance(float seconds) { step(static_cast<int>(std::lround(seconds / kFrameSeconds))); }

// The bench:: qualifier reaches the free function; without it the member would call itself
// endlessly.
void HeadlessGame::touchDown(int id, const eng::Vec2& p) { bench::touchDown(id, p); }
void HeadlessGame::touchMove(int id, const eng::Vec2& p) { bench::touchMove(id, p); }
void HeadlessGame::touchUp(int id, const eng::Vec2& p) { bench::touchUp(id, p); }

eng::Scene* HeadlessGame::runningScene() const { return eng::Director::getInstance()->getRunningScene(); }

}  // namespace bench
