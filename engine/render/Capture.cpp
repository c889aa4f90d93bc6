/*
 * Writes PNG pictures of the screen or of one node and reports the outcome through a callback.
 * Both entry points build a shared Request and pass it to enqueue(), which waits two scheduler
 * hops before complete() writes the file. A node's pixels are read at the time of the request,
 * while those of the screen arrive between the hops. Requests that cannot succeed take the same
 * route, so their callback also gets an answer.
 */
#include "engine/render/Capture.h"

#include <atomic>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/nodes/Node.h"
#include "engine/render/PngFile.h"
#include "engine/render/Renderer.h"
#include "engine/scheduler/Scheduler.h"

#include "engine/resources/FileUtils.h"

namespace eng::utils {
namespace {

// Read when a capture completes, not when it is requested, so a change also affects captures still
// waiting.
std::atomic<bool> g_failCaptures{false};

// Headless, the picture is what an empty frame shows: the clear colour.
constexpr Color4B kClearColor{0, 0, 0, 255};

// Shared by the queued lambdas, which keep it alive until the last has run. Empty `pixels` with a
// valid size means nothing was read back, and complete() then writes the solid colour.
struct Request {
    CaptureCallback callback;
    std::string path;
    int width = 0;
    int height = 0;
    bool reported = false;  // the failure was already logged at the request
    bool fromScreen = false;  // read from the next drawn frame
    std::vector<std::uint8_t> pixels;  // upright RGBA once read
};

// A renderer that is not ready counts as none, so callers need only one null test.
render::Renderer* liveRenderer() {
    render::Renderer* renderer = Director::getInstance()->getRenderer();
    return renderer && renderer->isReady() ? renderer : nullptr;
}

// The order of the tests matters: an injected failure wins over everything, and a size of zero is
// refused before any file is written. Each branch leads to the callback, if one was given.
void complete(const std::shared_ptr<Request>& request) {
    bool ok = false;
    if (g_failCaptures.load())
        log("captureScreen: capture into '%s' failed (failure injected)", request->path.c_str());
    else if (request->width <= 0 || request->height <= 0) {
        if (!request->reported)
            log("captureScreen: capture into '%s' failed: nothing to capture (%d x %d pixels)",
                request->path.c_str(), request->width, request->height);
    } else if (!request->pixels.empty())
        ok = png::writeRgba(request->path, request->width, request->height, request->pixels.data());
    else
        ok = png::writeSolid(request->path, request->width, request->height, kClearColor);
    if (request->callback) request->callback(ok, request->path);
}

// First hop: the start of the next frame, which then renders; second hop: the start of the frame
// after it, once that render has happened.
void enqueue(const std::shared_ptr<Request>& request) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (!scheduler) {
        log("captureScreen: no scheduler; capture into '%s' completes at once", request->path.c_str());
        complete(request);
        return;
    }
    scheduler->performFunctionInMainThread([request] {
        if (request->fromScreen)
            if (render::Renderer* renderer = liveRenderer())
                renderer->readNextFrame([request](const std::vector<std::uint8_t>& rgba, int w, int h) {
                    if (w != request->width || h != request->height) return;  // the frame was resized
                    request->pixels = rgba;
                });
        // Looked up again because this runs a frame later than the request. If the scheduler has
        // gone, the request completes now instead of being lost.
        Scheduler* s = Director::getInstance()->getScheduler();
        if (s)
            s->performFunctionInMainThread([request] { complete(request); });
        else
            complete(request);
    });
}

// Whole pixels, truncated; the small bias keeps 639.99997 from becoming 639.
int pixelCount(float v) { return v > 0.f ? static_cast<int>(v + 1e-3f) : 0; }

std::shared_ptr<Request> makeRequest(int width, int height, CaptureCallback afterCaptured,
                                     const std::string& filename, bool reported = false) {
    auto request = std::make_shared<Request>();
    request->reported = reported;
    request->callback = std::move(afterCaptured);
    // The path is fixed here, so the log lines, the file and the callback all use the same one.
    request->path = captureOutputPath(filename);
    request->width = width;
    request->height = height;
    return request;
}

}  // namespace

std::string captureOutputPath(const std::string& filename) {
    if (!filename.empty() && filename.front() == '/') return filename;
    return FileUtils::getInstance()->getWritablePath() + filename;
}

void captureScreen(CaptureCallback afterCaptured, const std::string& filename) {
    const GLView* view = Director::getInstance()->getOpenGLView();
    // Without a view the size is zero, which complete() reports as nothing to capture.
    const Size pixels = view ? view->getFrameSize() : Size::ZERO;
    auto request = makeRequest(pixelCount(pixels.width), pixelCount(pixels.height), std::move(afterCaptured), filename);
    request->fromScreen = true;
    enqueue(request);
}

void captureNode(Node* node, CaptureCallback afterCaptured, const std::string& filename) {
    if (!node) {
        log("captureNode: no node to capture into '%s'", captureOutputPath(filename).c_str());
        // The size of 0 x 0 makes complete() fail, and the last argument stops it from logging a
        // second time.
        enqueue(makeRequest(0, 0, std::move(afterCaptured), filename, true));
        return;
    }
    // Drawn now: the node may be gone by the time the frame has rendered.
    const float scale = Director::getInstance()->getContentScaleFactor();
    // A node of 100.5 x 40 points at scale 1.5 is 150.75 x 60 pixels and gives a picture of 150 x
    // 60.
    const Size pixels = node->getContentSize() * scale;
    auto request = makeRequest(pixelCount(pixels.width), pixelCount(pixels.height), std::move(afterCaptured), filename);
    render::Renderer* renderer = liveRenderer();
    if (renderer && request->width > 0 && request->height > 0) {
        // If no target can be made, the pixels stay empty and the file gets the solid colour.
        if (auto target = renderer->createTarget(request->width, request->height)) {
            renderer->pushTarget(*target, scale);
            // Passing the inverse of the node's own transform as its parent's cancels its
            // position, scale and rotation, so its content starts at the target's corner.
            node->visit(*renderer, node->getNodeToParentTransform().inverted());
            renderer->popTarget();
            renderer->readTarget(*target, request->pixels);
        }
    }
    enqueue(request);
}

void setCaptureFailureForTests(bool fail) { g_failCaptures.store(fail); }

}  // namespace eng::utils
