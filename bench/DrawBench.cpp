// Draw submission of a synthetic frame: sprites of one sheet, sprites of several sheets in
// interleaved order, and labels. The main time is the CPU side of a frame (visiting the scene,
// building quads and batches, sending them to GL); "rasteriser_ms" is the GPU's own time, here
// Mesa's software rasteriser, measured apart by waiting for it (glFinish) after submission.
// Counters: "budget" is the submission time as a fraction of a 16.7 ms frame, "visit_budget" the
// part spent in the engine building quads and batches (the rest is in the GL driver, which for a
// software rasteriser also sets up and bins the triangles), "draw_calls" and "quads" per frame. Sprites of one sheet batch into one draw call whatever their number;
// interleaving sheets costs a call per change of sheet, which is why a screen keeps to few sheets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <png.h>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/OffscreenSurface.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"

namespace {

using namespace eng;
namespace fs = std::filesystem;

constexpr double kFrameBudget = 1.0 / 60.0;

// A sheet of `count` flat 32 x 32 frames named PREFIX_N.png.
void writeSheet(const fs::path& dir, const std::string& name, int count, std::uint8_t shade) {
    const int w = count * 34, h = 32;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, shade);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, (dir / (name + ".png")).c_str(), 0, rgba.data(), 0, nullptr);
    std::string plist = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (int i = 0; i < count; ++i)
        plist += "<key>" + name + "_" + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{" +
                 std::to_string(i * 34) + ",0},{32,32}}</string><key>offset</key><string>{0,0}</string>"
                 "<key>rotated</key><false/><key>sourceSize</key><string>{32,32}</string></dict>";
    plist += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>" +
             name + ".png</string></dict></dict></plist>\n";
    FILE* f = std::fopen((dir / (name + ".plist")).c_str(), "w");
    std::fputs(plist.c_str(), f);
    std::fclose(f);
}

struct Stage {
    Stage() {
        setLogToStderr(false);
        char pattern[] = "/tmp/bm_bench_XXXXXX";
        dir = mkdtemp(pattern);
        FileUtils::getInstance()->setResourceRoots({BM_RESOURCES_DIR});
        FileUtils::getInstance()->setSearchPaths({"fonts"});
        Director* d = Director::getInstance();
        d->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, 640, 960)));
        d->getOpenGLView()->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_WIDTH);
        d->setContentScaleFactor(2.f);
        std::string error;
        surface = render::OffscreenSurface::create(640, 960, error);
        ready = surface && d->setRenderSurface(surface.get(), &error);
        for (int s = 0; s < 4; ++s) {
            writeSheet(dir, "sheet" + std::to_string(s), 8, static_cast<std::uint8_t>(60 + s * 40));
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile((dir / ("sheet" + std::to_string(s) + ".plist")).string());
        }
        scene = Scene::create();
        d->runWithScene(scene);
    }
    ~Stage() {
        Director::destroyInstance();
        surface.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    std::unique_ptr<render::OffscreenSurface> surface;
    bool ready = false;
    Scene* scene = nullptr;
};

enum Kind { kOneSheet, kSeveralSheets, kLabels };

void build(Stage& stage, Kind kind) {
    if (kind == kLabels) {
        for (int i = 0; i < 20; ++i) {
            auto* score = Label::createWithBMFont("main_font_score.fnt", std::to_string(1000 + i * 37));
            const int column = i % 4, row = i / 4;
            score->setPosition(40.f + static_cast<float>(column) * 70.f, 40.f + static_cast<float>(row) * 40.f);
            stage.scene->addChild(score);
            auto* text = Label::createWithTTF("卓球ファイター " + std::to_string(i), "PixelMplus12.ttf", 12.f);
            text->setPosition(160.f, 250.f + static_cast<float>(i) * 11.f);
            stage.scene->addChild(text);
        }
        return;
    }
    // 300 sprites: the ball pools, effects and HUD of a busy rally, and then some.
    for (int i = 0; i < 300; ++i) {
        const int sheet = kind == kOneSheet ? 0 : i % 4;
        auto* s = Sprite::createWithSpriteFrameName("sheet" + std::to_string(sheet) + "_" + std::to_string(i % 8) + ".png");
        const int column = i % 20, row = i / 20;
        s->setPosition(static_cast<float>(column) * 16.f + 8.f, static_cast<float>(row) * 30.f + 15.f);
        s->setRotation(static_cast<float>(i % 7) * 10.f);
        s->setOpacity(static_cast<std::uint8_t>(155 + i % 100));
        stage.scene->addChild(s);
    }
}

void BM_DrawSubmission(benchmark::State& state) {
    Stage stage;
    if (!stage.ready) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    build(stage, static_cast<Kind>(state.range(0)));
    AutoreleasePool::getInstance().clear();
    Director* director = Director::getInstance();
    render::Renderer& renderer = *director->getRenderer();
    for (int i = 0; i < 5; ++i) director->mainLoop(1.f / 60.f);  // uploads and glyph pages
    renderer.finish();

    double submitted = 0.0, rasterised = 0.0, visited = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        renderer.beginFrame(*director->getOpenGLView());
        const auto v0 = Clock::now();
        stage.scene->visit(renderer, AffineTransform::IDENTITY);
        visited += std::chrono::duration<double>(Clock::now() - v0).count();
        renderer.endFrame();
        const auto t1 = Clock::now();
        renderer.finish();
        const auto t2 = Clock::now();
        const double submit = std::chrono::duration<double>(t1 - t0).count();
        submitted += submit;
        rasterised += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(submit);
    }
    const auto frames = static_cast<double>(state.iterations());
    const render::FrameStats& stats = renderer.getLastFrameStats();
    state.counters["budget"] = submitted / frames / kFrameBudget;
    state.counters["visit_budget"] = visited / frames / kFrameBudget;
    state.counters["rasteriser_ms"] = rasterised / frames * 1e3;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["quads"] = stats.quads;
}
BENCHMARK(BM_DrawSubmission)
    ->ArgName("scene")
    ->Arg(kOneSheet)
    ->Arg(kSeveralSheets)
    ->Arg(kLabels)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
