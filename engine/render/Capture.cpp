#include "engine/render/Capture.h"

#include <atomic>
#include <memory>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Node.h"
#include "engine/render/PngFile.h"
#include "engine/scheduler/Scheduler.h"

#include "engine/resources/FileUtils.h"

namespace eng::utils {
namespace {

std::atomic<bool> g_failCaptures{false};

// The clear colour: nothing is drawn yet, so the picture is what an empty frame shows.
constexpr Color4B kClearColor{0, 0, 0, 255};

struct Request {
    CaptureCallback callback;
    std::string path;
    int width = 0;
    int height = 0;
    bool reported = false;  // the failure was already logged at the request
};

void complete(const std::shared_ptr<Request>& request) {
    bool ok = false;
    if (g_failCaptures.load())
        log("captureScreen: capture into '%s' failed (failure injected)", request->path.c_str());
    else if (request->width <= 0 || request->height <= 0) {
        if (!request->reported)
            log("captureScreen: capture into '%s' failed: nothing to capture (%d x %d pixels)",
                request->path.c_str(), request->width, request->height);
    } else
        ok = png::writeSolid(request->path, request->width, request->height, kClearColor);
    if (request->callback) request->callback(ok, request->path);
}

// First hop: the start of the next frame, which then renders; second hop: the start of the frame
// after it, once that render has happened.
void enqueue(std::shared_ptr<Request> request) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (!scheduler) {
        log("captureScreen: no scheduler; capture into '%s' completes at once", request->path.c_str());
        complete(request);
        return;
    }
    scheduler->performFunctionInMainThread([request] {
        Scheduler* s = Director::getInstance()->getScheduler();
        if (s)
            s->performFunctionInMainThread([request] { complete(request); });
        else
            complete(request);
    });
}

// Whole pixels, truncated; the small bias keeps 639.99997 from becoming 639.
int pixelCount(float v) { return v > 0.f ? static_cast<int>(v + 1e-3f) : 0; }

void start(int width, int height, CaptureCallback afterCaptured, const std::string& filename,
           bool reported = false) {
    auto request = std::make_shared<Request>();
    request->reported = reported;
    request->callback = std::move(afterCaptured);
    request->path = captureOutputPath(filename);
    request->width = width;
    request->height = height;
    enqueue(std::move(request));
}

}  // namespace

std::string captureOutputPath(const std::string& filename) {
    if (!filename.empty() && filename.front() == '/') return filename;
    return FileUtils::getInstance()->getWritablePath() + filename;
}

void captureScreen(CaptureCallback afterCaptured, const std::string& filename) {
    const Size pixels = Director::getInstance()->getWinSizeInPixels();
    start(pixelCount(pixels.width), pixelCount(pixels.height), std::move(afterCaptured), filename);
}

void captureNode(Node* node, CaptureCallback afterCaptured, const std::string& filename) {
    if (!node) {
        log("captureNode: no node to capture into '%s'", captureOutputPath(filename).c_str());
        start(0, 0, std::move(afterCaptured), filename, true);
        return;
    }
    // The size is taken now: the node may be gone by the time the frame has rendered.
    const Size pixels = node->getContentSize() * Director::getInstance()->getContentScaleFactor();
    start(pixelCount(pixels.width), pixelCount(pixels.height), std::move(afterCaptured), filename);
}

void setCaptureFailureForTests(bool fail) { g_failCaptures.store(fail); }

}  // namespace eng::utils
