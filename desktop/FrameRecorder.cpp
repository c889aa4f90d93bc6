/*
 * Follows a run frame by frame, saving the requested screenshots and collecting figures for a
 * closing table. start must come first, since it settles whether there is a surface to draw on;
 * frameDone then follows each frame in order, and finish closes the run. Screenshots wait in a
 * queue sorted by frame, so only its front is ever compared with the current frame. A frame to be
 * read back is requested before it runs, which is why frameDone looks one frame ahead. Screenshot
 * failures are collected and reported at the end, without stopping the run.
 */
#include "desktop/FrameRecorder.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/OffscreenSurface.h"
#include "engine/render/PngFile.h"
#include "engine/render/Renderer.h"

namespace desktop {
namespace {

// Takes its own copy because nth_element reorders it. With an even count this is the upper of the
// two middle values: 1, 2, 3, 4 gives 3.
template <class T>
T median(std::vector<T> values) {
    if (values.empty()) return T{};
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

template <class T, class F>
std::vector<T> column(const std::vector<eng::render::FrameStats>& frames, F field) {
    std::vector<T> out;
    out.reserve(frames.size());
    for (const auto& f : frames) out.push_back(field(f));
    return out;
}

}  // namespace

// The options are held by reference and must outlive the recorder. The stable sort keeps requests
// for the same frame in the order they were given.
FrameRecorder::FrameRecorder(const RunnerOptions& options) : _options(options), _pending(options.screenshots) {
    std::stable_sort(_pending.begin(), _pending.end(),
                     [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.frame < b.frame; });
}

FrameRecorder::~FrameRecorder() {
    if (_surface) {
        // The director may already be gone, and asking for it here must not create a new one. The
        // surface is detached only if it is still the one in use, so another owner's surface stays
        // attached.
        if (auto* director = eng::Director::getInstanceIfExists(); director && director->getRenderSurface() == _surface.get())
            director->setRenderSurface(nullptr);
    }
}

int FrameRecorder::start(std::ostream& err) {
    auto* director = eng::Director::getInstance();
    std::string error;
    if (director->getRenderSurface()) {
        _drawing = true;  // a window's
    } else {
        _surface = eng::render::OffscreenSurface::create(_options.frameWidth, _options.frameHeight, error);
        // Drawing needs both the surface and the director's acceptance of it. If the director
        // refuses, the surface is dropped at once.
        _drawing = _surface && director->setRenderSurface(_surface.get(), &error);
        if (!_drawing) _surface.reset();
    }
    const bool needed = !_options.screenshots.empty() || _options.stats;
    if (!_drawing) {
        if (needed) {
            err << "brindlemarsh: no OpenGL ES drawing (" << error << "): "
                << (_options.screenshots.empty() ? "--stats" : "--screenshot") << " needs it\n";
            return 1;
        }
        err << "brindlemarsh: no OpenGL ES drawing (" << error << "); running on without drawing\n";
        return 0;
    }
    // Reserves room for the known frame count, capped at 1,048,576, or for 4096 when the run has
    // no limit. This is capacity only; a longer run still grows the vector.
    if (_options.stats) _frames.reserve(_options.frames ? static_cast<std::size_t>(std::min(*_options.frames, 1L << 20)) : 4096);
    // Nobody sees an off-screen frame: only those read back are rasterised, unless the figures
    // of every frame are asked for.
    if (_surface && !_options.stats) director->getRenderer()->setDrawOnDemand(true);
    // Frame 0 has no earlier frameDone to request it, so it is asked for here.
    requestIfDue(0);
    return 0;
}

void FrameRecorder::requestIfDue(long frame) {
    if (_drawing && !_pending.empty() && _pending.front().frame == frame)
        eng::Director::getInstance()->getRenderer()->requestFrame();
}

void FrameRecorder::frameDone(long frame) {
    if (!_drawing) return;
    auto* director = eng::Director::getInstance();
    if (_options.stats) _frames.push_back(director->getFrameStats());
    if (_pending.empty() || _pending.front().frame != frame) {
        requestIfDue(frame + 1);
        return;
    }
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    // The pixels are read once and shared by every request for this frame.
    const bool read = director->getRenderer()->readFrame(pixels, width, height);
    while (!_pending.empty() && _pending.front().frame == frame) {
        // A copy, because the erase below destroys the queue's front. Each request leaves the
        // queue whether or not it succeeds, so a failed one cannot block later frames.
        const ScreenshotRequest request = _pending.front();
        _pending.erase(_pending.begin());
        if (!read) {
            _failures.push_back("--screenshot " + std::to_string(frame) + ": frame " + std::to_string(frame) +
                                " was not drawn");
        } else if (!eng::png::writeRgba(request.file, width, height, pixels.data())) {
            _failures.push_back("--screenshot " + std::to_string(frame) + ": cannot write " + request.file);
        } else {
            eng::log("runner: frame %ld written to %s", frame, request.file.c_str());
        }
    }
    requestIfDue(frame + 1);
}

bool FrameRecorder::finish(std::ostream& out, std::ostream& err) {
    // Whatever is still queued names a frame the run never reached, and each such request counts
    // as a failure.
    for (const auto& request : _pending)
        _failures.push_back("--screenshot " + std::to_string(request.frame) + ": the run ended before frame " +
                            std::to_string(request.frame));
    _pending.clear();
    if (_options.stats) {
        char line[128];
        out << "frames drawn: " << _frames.size() << "\n";
        std::snprintf(line, sizeof line, "%-16s %10s %10s\n", "per frame", "median", "max");
        out << line;
        auto counts = [&](const char* name, auto field) {
            auto values = column<int>(_frames, field);
            // With no frames max_element returns the end iterator, which must not be read, so the
            // row shows 0.
            const int most = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
            std::snprintf(line, sizeof line, "%-16s %10d %10d\n", name, median(values), most);
            out << line;
        };
        auto times = [&](const char* name, auto field) {
            auto values = column<double>(_frames, field);
            const double most = values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
            // Seconds become milliseconds: 0.0042 prints as 4.200.
            std::snprintf(line, sizeof line, "%-16s %10.3f %10.3f\n", name, median(values) * 1e3, most * 1e3);
            out << line;
        };
        counts("draw calls", [](const eng::render::FrameStats& f) { return f.drawCalls; });
        counts("quads", [](const eng::render::FrameStats& f) { return f.quads; });
        counts("texture uploads", [](const eng::render::FrameStats& f) { return f.textureUploads; });
        times("update ms", [](const eng::render::FrameStats& f) { return f.updateSeconds; });
        times("draw ms", [](const eng::render::FrameStats& f) { return f.drawSeconds; });
        times("present ms", [](const eng::render::FrameStats& f) { return f.presentSeconds; });
    }
    for (const auto& failure : _failures) err << "brindlemarsh: " << failure << '\n';
    return _failures.empty();
}

}  // namespace desktop
