/*
 * Puts an off-screen render target behind a scene node, making it on first use and working without
 * a renderer too. begin() pushes the target on the renderer and end() pops it. _drawing follows
 * the begin/end pair, while _pushed is set only when a push really took place and a pop is due.
 * clear() records its colour even when nothing can be drawn, and ensureTarget() and saveToFile()
 * rely on that record.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/render/Capture.h"
#include "engine/render/PngFile.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Texture2D.h"

namespace eng {
namespace {

float unit(float v) {
    if (!(v > 0.f)) return 0.f;  // NaN too
    return std::min(v, 1.f);
}

// Rounds to nearest: 0.5 gives 127.5 and so 128, while 255 is clamped to 1 and gives 255.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(unit(v) * 255.f)); }

// Asked afresh at each use and never creates a director, so nodes can outlive the director or run
// without one.
render::Renderer* liveRenderer() {
    Director* director = Director::getInstanceIfExists();
    render::Renderer* renderer = director ? director->getRenderer() : nullptr;
    return renderer && renderer->isReady() ? renderer : nullptr;
}

}  // namespace

RenderTexture::RenderTexture() = default;
// Pops a target left pushed by a begin() without end(). _target is a member and is destroyed after
// this body, so it still exists during the pop.
RenderTexture::~RenderTexture() {
    if (_pushed)
        if (render::Renderer* renderer = liveRenderer()) renderer->popTarget();
}

RenderTexture* RenderTexture::create(int pixelWidth, int pixelHeight) {
    auto* target = new (std::nothrow) RenderTexture();
    return finishCreate(target, target && target->initWithSize(pixelWidth, pixelHeight));
}

bool RenderTexture::initWithSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > MAX_SIDE || pixelHeight > MAX_SIDE) {
        log("RenderTexture: cannot create a %d x %d target (sides must be 1 to %d)", pixelWidth, pixelHeight,
            MAX_SIDE);
        return false;
    }
    if (!Node::init()) return false;
    _pixelWidth = pixelWidth;
    _pixelHeight = pixelHeight;
    const Director* director = Director::getInstanceIfExists();
    const float scale = director ? director->getContentScaleFactor() : 1.f;
    // The size in the tree is in points: 200 pixels at a content scale of 2 give 100.
    setContentSize(Size(static_cast<float>(pixelWidth) / scale, static_cast<float>(pixelHeight) / scale));
    return true;
}

// Makes the target on first need, and again when its texture no longer has an image; a replacement
// starts from the clear colour, without the earlier drawing. True means that both a live renderer
// and _target exist.
bool RenderTexture::ensureTarget() {
    render::Renderer* renderer = liveRenderer();
    if (!renderer) return false;
    if (!_target || !_target->texture() || !_target->texture()->hasImage()) {
        _target = renderer->createTarget(_pixelWidth, _pixelHeight);
        // A fresh target holds the clear colour set so far.
        if (_target && !(_clearColor == Color4B(0, 0, 0, 0))) {
            renderer->pushTarget(*_target, 1.f);
            renderer->clearTarget(Color4F(_clearColor));
            renderer->popTarget();
        }
    }
    return _target != nullptr;
}

void RenderTexture::begin() {
    if (_drawing) {
        log("RenderTexture: begin() while already drawing");
        return;
    }
    _drawing = true;
    if (ensureTarget()) {
        const Director* director = Director::getInstanceIfExists();
        // liveRenderer() cannot be null here, since ensureTarget() has just succeeded with it.
        liveRenderer()->pushTarget(*_target, director ? director->getContentScaleFactor() : 1.f);
        _pushed = true;
    }
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Recorded before the renderer is looked up, so a headless clear still decides what
    // saveToFile() writes.
    _clearColor = Color4B(channel(r), channel(g), channel(b), channel(a));
    render::Renderer* renderer = liveRenderer();
    if (!renderer || !ensureTarget()) return;
    const Color4F colour(unit(r), unit(g), unit(b), unit(a));
    if (_pushed) {
        renderer->clearTarget(colour);
    } else {
        // Outside begin() and end() the target is pushed just for the clear, then popped so that
        // later drawing goes where it went before.
        renderer->pushTarget(*_target, 1.f);
        renderer->clearTarget(colour);
        renderer->popTarget();
    }
}

void RenderTexture::end() {
    if (!_drawing) {
        log("RenderTexture: end() without begin()");
        return;
    }
    _drawing = false;
    if (_pushed) {
        // Reset even if the renderer has gone, so the destructor does not pop a second time.
        _pushed = false;
        if (render::Renderer* renderer = liveRenderer()) renderer->popTarget();
    }
}

std::string RenderTexture::outputPath(const std::string& filename) { return utils::captureOutputPath(filename); }

bool RenderTexture::saveToFile(const std::string& filename, bool isRGBA) {
    if (filename.empty()) {
        log("RenderTexture: saveToFile needs a file name");
        return false;
    }
    render::Renderer* renderer = liveRenderer();
    if (renderer && _target) {
        std::vector<std::uint8_t> pixels;
        if (renderer->readTarget(*_target, pixels))
            return png::writeRgba(outputPath(filename), _pixelWidth, _pixelHeight, pixels.data(), isRGBA);
    }
    // Reached with no live renderer, no target yet or no pixels read back: the image is then the
    // last clear colour throughout.
    return png::writeSolid(outputPath(filename), _pixelWidth, _pixelHeight, _clearColor, isRGBA);
}

void RenderTexture::draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) {
    // While pushed, the target is being drawn into, and sampling its texture at the same time is
    // undefined in OpenGL ES.
    if (!_target || _pushed || _displayedOpacity == 0) return;
    // The target's rows are stored bottom first.
    render::Vertex quad[4];
    // The rectangle spans the content size from the node's origin, with texture coordinates from 0
    // to 1 covering the whole target.
    render::setQuad(quad, nodeToWorld, {0.f, 0.f, _contentSize.width, _contentSize.height, 0.f, 0.f, 1.f, 1.f},
                    _displayedColor, _displayedOpacity);
    renderer.addQuad(render::DrawState{_target->texture(), _glProgram.get(), {}}, quad);
}

}  // namespace eng
