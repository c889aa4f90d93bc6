/*
 * Turns rendered frames into pixel arrays that tests can probe, compare, load and save, and makes
 * flat-coloured sprite sheets as input. Pictures are tightly packed, four bytes per pixel, row by
 * row, and the PNG functions, the probes and the sheet writer all rely on that layout.
 * OffscreenDrawing attaches a surface to the shared director, reads frames back through its
 * renderer and detaches on destruction.
 */
#include "harness/RenderHarness.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/render/OffscreenSurface.h"
#include "engine/render/Renderer.h"

namespace eng::test {

Color4B Picture::at(int x, int y) const {
    // A probe outside the picture gives transparent black, the same value as a fully transparent
    // pixel inside it.
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // With width 10, the point (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::size_t Picture::pixelsUnlike(Color4B colour) const {
    std::size_t n = 0;
    // Each pixel is compared with the colour passed in, exactly and with alpha included.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (!near({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]}, colour, 0)) ++n;
    return n;
}

std::size_t Picture::differingPixels(const Picture& other) const {
    // Pictures of unlike size count as wholly different, measured by this picture's pixels, so the
    // result can depend on which one the call is made on.
    if (width != other.width || height != other.height) return static_cast<std::size_t>(width) * height;
    std::size_t n = 0;
    // The three colour differences are summed and alpha is ignored: 2 + 2 + 2 = 6 still matches, 3
    // + 2 + 2 = 7 counts.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (std::abs(rgba[i] - other.rgba[i]) + std::abs(rgba[i + 1] - other.rgba[i + 1]) +
                std::abs(rgba[i + 2] - other.rgba[i + 2]) >
            6)
            ++n;
    return n;
}

Picture readPicture(const std::string& path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    // Set between the two read calls, this makes libpng convert the file's layout to RGBA.
    // PNG_IMAGE_SIZE depends on it, so it must come first.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> data(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, data.data(), 0, nullptr)) return p;
    // The result is filled only after the whole read succeeded, so a file broken halfway still
    // gives an empty picture.
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgba = std::move(data);
    return p;
}

bool writePicture(const std::string& path, const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    // The zero stride means packed rows; rgba must hold width * height * 4 bytes, which is not
    // checked here.
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
}

bool writeSheet(const std::string& dir, const std::string& name, const std::vector<SheetFrame>& frames) {
    int width = 0, height = 0;
    for (const auto& f : frames) {
        // Frames 10 and 20 wide give 12 + 22 = 34 and start at x = 0 and 12; the last gap stays as
        // a transparent margin.
        width += f.width + 2;
        height = std::max(height, f.height);
    }
    Picture sheet;
    // A PNG cannot have a zero side, so an empty frame list still yields a 1 by 1 sheet.
    sheet.width = std::max(width, 1);
    sheet.height = std::max(height, 1);
    sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 0);
    std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    int x = 0;
    for (const auto& f : frames) {
        for (int yy = 0; yy < f.height; ++yy)
            for (int xx = 0; xx < f.width; ++xx) {
                std::uint8_t* p = sheet.rgba.data() + (static_cast<std::size_t>(yy) * sheet.width + x + xx) * 4;
                Color4B c = f.colour;
                // Halves round down: a frame 5 high has its top colour on rows 0 and 1, and one 5
                // wide has its right colour from column 2 on.
                if (f.topColour.a == 255 && yy < f.height / 2) c = f.topColour;
                else if (f.rightColour.a == 255 && xx >= f.width / 2) c = f.rightColour;
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        plist += "<key>" + f.name + "</key>\n<dict>\n<key>frame</key>\n<string>{{" + std::to_string(x) + ",0},{" +
                 std::to_string(f.width) + "," + std::to_string(f.height) +
                 "}}</string>\n<key>offset</key>\n<string>{0,0}</string>\n<key>rotated</key>\n<false/>\n"
                 "<key>sourceSize</key>\n<string>{" +
                 std::to_string(f.width) + "," + std::to_string(f.height) + "}</string>\n</dict>\n";
        // Must advance by the same step as the width sum above, or the pixel writes would leave
        // the buffer.
        x += f.width + 2;
    }
    plist += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key>\n<integer>2</integer>\n"
             "<key>textureFileName</key>\n<string>" +
             name + ".png</string>\n</dict>\n</dict>\n</plist>\n";
    if (!writePicture(dir + "/" + name + ".png", sheet)) return false;
    FILE* file = std::fopen((dir + "/" + name + ".plist").c_str(), "w");
    if (!file) return false;
    const bool ok = std::fwrite(plist.data(), 1, plist.size(), file) == plist.size();
    // The file is closed even after a short write, and closing can itself report a failed flush.
    return std::fclose(file) == 0 && ok;
}

bool near(Color4B a, Color4B b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

OffscreenDrawing::OffscreenDrawing(Size frameSize) {
    _surface = render::OffscreenSurface::create(static_cast<int>(frameSize.width), static_cast<int>(frameSize.height),
                                                _error);
    // Ready needs both the surface and the director's consent; either step can fill _error.
    if (_surface) _ready = Director::getInstance()->setRenderSurface(_surface.get(), &_error);
}

OffscreenDrawing::~OffscreenDrawing() {
    // The director may already be gone or hold another surface, so only this object's own is
    // detached, while _surface is still alive.
    if (Director* director = Director::getInstanceIfExists(); director && _surface &&
                                                               director->getRenderSurface() == _surface.get())
        director->setRenderSurface(nullptr);
}

Picture OffscreenDrawing::lastFrame() const {
    Picture p;
    if (!_ready) return p;
    Director::getInstance()->getRenderer()->readFrame(p.rgba, p.width, p.height);
    return p;
}

Color4B OffscreenDrawing::atDesign(const Picture& picture, const Vec2& designPoint) {
    const Vec2 screen = Director::getInstance()->getOpenGLView()->convertDesignToScreen(designPoint);
    // A plain cast would turn -0.5 into 0 and read the edge pixel; floor gives -1, which at()
    // treats as outside.
    return picture.at(static_cast<int>(std::floor(screen.x)), static_cast<int>(std::floor(screen.y)));
}

}  // namespace eng::test
