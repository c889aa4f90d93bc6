#pragma once
// The runner's drawing: an off-screen EGL surface when no window has given the director one, the
// screenshots asked for with --screenshot (written after their frame is drawn, as PNGs of the
// frame size), and the per-frame figures printed by --stats. Off-screen, every frame is built and
// counted but only frames that are read back (screenshots, the game's captures) are rasterised,
// unless --stats asks for the figures of every frame.
#include <iosfwd>
#include <memory>
#include <vector>

#include "desktop/RunnerOptions.h"
#include "engine/render/RenderTypes.h"

namespace eng::render {
class OffscreenSurface;
}

namespace desktop {

class FrameRecorder {
public:
    explicit FrameRecorder(const RunnerOptions& options);
    // Detaches and destroys the off-screen surface it made.
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    // 0 to run on (drawing, or without drawing after one line on `err` when GL is missing and
    // nothing needs it); 1 with a message on `err` when --screenshot or --stats needs drawing that
    // cannot be had.
    int start(std::ostream& err);
    // After the director's frame `frame` (counted from 0) has run and been drawn.
    void frameDone(long frame);
    // The statistics on `out`; false with a message on `err` when a screenshot was not written.
    bool finish(std::ostream& out, std::ostream& err);

private:
    void requestIfDue(long frame);

    const RunnerOptions& _options;
    std::unique_ptr<eng::render::OffscreenSurface> _surface;
    bool _drawing = false;
    std::vector<ScreenshotRequest> _pending;  // by frame
    std::vector<std::string> _failures;
    std::vector<eng::render::FrameStats> _frames;
};

}  // namespace desktop
