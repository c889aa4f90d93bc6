#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/render/Capture.h"
#include "engine/render/PngFile.h"

namespace eng {
namespace {

std::uint8_t channel(float v) {
    if (!(v > 0.f)) return 0;  // NaN too
    return static_cast<std::uint8_t>(std::lround(std::min(v, 1.f) * 255.f));
}

}  // namespace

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
    setContentSize(Size(static_cast<float>(pixelWidth) / scale, static_cast<float>(pixelHeight) / scale));
    return true;
}

void RenderTexture::begin() {
    if (_drawing) log("RenderTexture: begin() while already drawing");
    _drawing = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    _clearColor = Color4B(channel(r), channel(g), channel(b), channel(a));
}

void RenderTexture::end() {
    if (!_drawing) log("RenderTexture: end() without begin()");
    _drawing = false;
}

std::string RenderTexture::outputPath(const std::string& filename) { return utils::captureOutputPath(filename); }

bool RenderTexture::saveToFile(const std::string& filename, bool isRGBA) {
    if (filename.empty()) {
        log("RenderTexture: saveToFile needs a file name");
        return false;
    }
    return png::writeSolid(outputPath(filename), _pixelWidth, _pixelHeight, _clearColor, isRGBA);
}

}  // namespace eng
