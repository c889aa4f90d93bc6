/*
 * Gathers the vertices and indices of submissions into batches and turns them into GL ES draw
 * calls, either in an off-screen frame texture or straight in the surface's framebuffer. A frame
 * runs from beginFrame through addQuad and addTriangles to endFrame, which flushes, serves the
 * requested read-backs and presents; pushTarget and popTarget send the submissions between them to
 * a render target instead. Batches wait in shared arrays until a flush, so the methods that switch
 * or clear a target flush first. The bound program, texture and blend state are mirrored in
 * members, and code that binds one of them behind flush has to keep its mirror true. The numbered
 * live context at file level tells textures and render targets whether a GL name of theirs still
 * means anything.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "engine/base/Log.h"
#include "engine/director/GLView.h"
#include "engine/render/GLES.h"
#include "engine/render/GLProgram.h"
#include "engine/render/OffscreenSurface.h"
#include "engine/render/RenderSurface.h"
#include "engine/resources/Image.h"
#include "engine/resources/Texture2D.h"

namespace eng::render {
namespace {

// The live context: one renderer draws at a time, on the main thread.
std::uint64_t g_liveContext = 0;
// Counts up and is not reset, so two contexts do not share a number; the first gets 1, which
// leaves 0 to mean that no context is live.
std::uint64_t g_contextCounter = 0;
int g_liveMaxTextureSize = 0;
Renderer* g_liveRenderer = nullptr;
// A running total over all frames. A frame's figure is the difference from _uploadsAtFrameStart.
std::uint64_t g_uploads = 0;

// 16-bit indices: a batch run holds at most this many vertices before it is flushed.
constexpr std::size_t kMaxVertices = 65535;

// The steady clock, because only differences are used and the wall clock may jump between two
// readings.
std::int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// No matrix here: presentFrame gives corners already in clip space, from -1 to 1. Only x and y are
// supplied, and GL fills in z = 0 and w = 1.
constexpr const char* kBlitVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
    gl_Position = a_position;
    v_texCoord = a_texCoord;
}
)";

constexpr const char* kBlitFragment = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// Returns 0 with the reason in error when a shader does not compile or the program does not link,
// and deletes what it had made by then. On success the new program is left in use.
GLuint buildBlitProgram(std::string& error) {
    auto compile = [&error](GLenum type, const char* source) -> GLuint {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE) {
            error = "the presenting shader does not compile";
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, kBlitVertex);
    // Compiled only after the vertex shader succeeded, so a failure of the first is reported
    // without a second attempt.
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kBlitFragment) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at linking, so they are bound before it. They are the ones
    // setVertexAttributes uses, which lets one attribute setup serve this program and the batches.
    glBindAttribLocation(program, GLProgram::VERTEX_ATTRIB_POSITION, "a_position");
    glBindAttribLocation(program, GLProgram::VERTEX_ATTRIB_TEX_COORD, "a_texCoord");
    glLinkProgram(program);
    // GL only marks an attached shader for deletion; it goes when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "the presenting shader does not link";
        glDeleteProgram(program);
        return 0;
    }
    // A sampler's unit is stored in the program and can be set only while that program is in use.
    // Set here to unit 0, it needs no repeating in presentFrame.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    return program;
}

// GL takes an offset into the bound vertex or index buffer in a pointer parameter.
const void* bufferOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): GL's form of an offset
}

// GL records the buffer bound to GL_ARRAY_BUFFER in each pointer call, so the vertex buffer must
// be bound before this is called.
void setVertexAttributes() {
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          bufferOffset(offsetof(Vertex, x)));
    // GL_TRUE maps the bytes 0 to 255 to 0.0 to 1.0 in the shader.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          bufferOffset(offsetof(Vertex, r)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          bufferOffset(offsetof(Vertex, u)));
}

// Rows bottom first to top first, and premultiplied to straight alpha.
void toUprightStraight(std::vector<std::uint8_t>& rgba, int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Swaps rows from the outside in. With 5 rows, 0 swaps with 4 and 1 with 3, and the middle row
    // stays where it is.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        // Full alpha needs no change, and zero alpha would divide by zero; such a pixel keeps the
        // colour it has.
        if (a == 255 || a == 0) continue;
        // Adding a / 2 rounds to the nearest value: colour 64 at alpha 128 gives (16320 + 64) /
        // 128 = 128. The cap is for colours greater than their alpha, which additive blending can
        // produce.
        for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<std::uint8_t>(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
    }
}

}  // namespace

// The framebuffer's number means something only in the context that made it. In a later context
// the same number may belong to another object, so it is left alone there.
RenderTarget::~RenderTarget() {
    if (_framebuffer && _context == g_liveContext && g_liveContext != 0) glDeleteFramebuffers(1, &_framebuffer);
}

// Only reserves memory; GL work starts in setSurface. The sizes fit together: 4096 vertices are
// 1024 quads, which need 6144 indices.
Renderer::Renderer() {
    _vertices.reserve(4096);
    _indices.reserve(6144);
    _batches.reserve(64);
    _targets.reserve(4);
    _pendingReads.reserve(4);
}

Renderer::~Renderer() { setSurface(nullptr); }

std::uint64_t Renderer::liveContext() { return g_liveContext; }

int Renderer::liveMaxTextureSize() { return g_liveMaxTextureSize; }

// Detaches the old surface before trying the new one, so after a failure the renderer has no
// surface and is not ready, rather than falling back to the old one. A null surface just detaches.
// Passing the current surface again reports whether it can be drawn on.
bool Renderer::setSurface(RenderSurface* surface, std::string* error) {
    if (surface == _surface) return _ready || !surface;
    if (_surface) {
        // Deleting GL objects needs their context current, so the clean-up depends on this call
        // succeeding.
        if (_surface->makeCurrent()) tearDownGl();
        else {
            // The context is gone already: its names go with it.
            _ready = false;
            g_liveContext = 0;
            g_liveRenderer = nullptr;
        }
        _surface = nullptr;
    }
    if (!surface) return true;
    std::string reason;
    // The check for another live renderer comes first, so that its context is not replaced as the
    // current one. If setUpGl fails half-way, tearDownGl deletes what was already made; each
    // failure leaves a reason, and the test below relies on that.
    if (g_liveRenderer && g_liveRenderer != this) reason = "another renderer is drawing";
    else if (!surface->makeCurrent()) reason = "its GL context cannot be made current";
    else if (!setUpGl(reason)) tearDownGl();
    if (!reason.empty()) {
        log("Renderer: cannot draw on the surface: %s; nothing is drawn", reason.c_str());
        if (error) *error = reason;
        return false;
    }
    _surface = surface;
    return true;
}

// Expects the surface's context to be current already, and _surface is still unset while it runs.
// When it returns false the caller has to call tearDownGl.
bool Renderer::setUpGl(std::string& error) {
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) {
        error = "no OpenGL ES context is current";
        return false;
    }
    // A new number even when a surface seen before comes back: textures that recorded an earlier
    // number count as stale and are uploaded again when next drawn.
    g_liveContext = ++g_contextCounter;
    g_liveRenderer = this;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    _maxTextureSize = maxSize;
    g_liveMaxTextureSize = maxSize;

    glGenBuffers(1, &_vertexBuffer);
    glGenBuffers(1, &_indexBuffer);
    _vertexBufferBytes = _indexBufferBytes = 0;
    _blitProgram = buildBlitProgram(error);
    if (!_blitProgram) return false;
    // Frames can go straight into a surface's own framebuffer only when it keeps 8 bits a colour.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // These queries describe the framebuffer bound at the moment, hence the binding of 0 just
    // before. A surface with 5, 6 and 5 bits fails the test and gets its frames through the frame
    // target.
    GLint bits[3] = {0, 0, 0};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    _surfaceTrueColour = bits[0] == 8 && bits[1] == 8 && bits[2] == 8;
    _direct = false;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Start values that make the first batch set its own program, texture and usual blending. The
    // presenting program is in fact still in use here, and 0 for the program forces a switch away
    // from it.
    _boundProgram = 0;
    _boundTexture = ~0u;
    _boundBlend = BlendFunc{0, 0};
    _frameDrawn = false;
    _uploadsAtFrameStart = g_uploads;
    _ready = true;
    return true;
}

// Also cleans up after a setup that stopped half-way: names that are still 0 are skipped. The
// deletions come before the live context is cleared below, because they are made conditional on
// it. Reads still waiting are dropped without their callbacks being called.
void Renderer::tearDownGl() {
    if (g_liveContext != 0 && g_liveRenderer == this) {
        if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
        if (_indexBuffer) glDeleteBuffers(1, &_indexBuffer);
        if (_frameBuffer) glDeleteFramebuffers(1, &_frameBuffer);
        if (_frameTexture) glDeleteTextures(1, &_frameTexture);
        if (_blitProgram) glDeleteProgram(_blitProgram);
    }
    _vertexBuffer = _indexBuffer = _frameBuffer = _frameTexture = _blitProgram = 0;
    _texturedProgram.reset();
    _colouredProgram.reset();
    _frameWidth = _frameHeight = 0;
    _vertices.clear();
    _indices.clear();
    _batches.clear();
    _targets.clear();
    _pendingReads.clear();
    _ready = false;
    _inFrame = false;
    // A renderer that is not the live one leaves the other's globals alone.
    if (g_liveRenderer == this) {
        g_liveContext = 0;
        g_liveMaxTextureSize = 0;
        g_liveRenderer = nullptr;
    }
}

// Drawing directly skips the scaling step of presentFrame, so the frame and the surface must match
// to the pixel.
bool Renderer::drawsDirectly(int width, int height) const {
    // Nobody sees an off-screen surface; drawn into directly it would only save nothing.
    if (!_surfaceTrueColour || dynamic_cast<OffscreenSurface*>(_surface)) return false;
    // An opaque clear keeps every pixel's alpha at 1 in the frame target, as in a framebuffer
    // without alpha, so read-backs are the same either way.
    return _surface->pixelWidth() == width && _surface->pixelHeight() == height && _clearColor.a >= 1.f;
}

// Leaves _frameWidth and _frameHeight to the caller. With _frameBuffer at 0, ensureFrameTarget
// makes a new target later even if the size is the same.
void Renderer::releaseFrameTarget() {
    if (_frameBuffer) glDeleteFramebuffers(1, &_frameBuffer);
    if (_frameTexture) glDeleteTextures(1, &_frameTexture);
    _frameBuffer = _frameTexture = 0;
}

bool Renderer::ensureFrameTarget(int width, int height) {
    // The common case: an unchanged size keeps the target and the picture in it.
    if (_frameBuffer && width == _frameWidth && height == _frameHeight) return true;
    if (_frameBuffer) glDeleteFramebuffers(1, &_frameBuffer);
    if (_frameTexture) glDeleteTextures(1, &_frameTexture);
    _frameBuffer = _frameTexture = 0;
    _frameWidth = _frameHeight = 0;
    // The old picture went with its texture, so readFrame refuses until another frame has been
    // drawn.
    _frameDrawn = false;
    if (width <= 0 || height <= 0 || width > _maxTextureSize || height > _maxTextureSize) {
        log("Renderer: cannot draw a frame of %d x %d pixels", width, height);
        return false;
    }
    glGenTextures(1, &_frameTexture);
    glBindTexture(GL_TEXTURE_2D, _frameTexture);
    // GL's default minification filter expects mipmaps, and without them the texture would be
    // incomplete. ES 2 also asks for clamping on sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture was bound without going through flush, so the mirror is made invalid and the
    // next textured batch binds its own.
    _boundTexture = ~0u;
    glGenFramebuffers(1, &_frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _frameTexture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log("Renderer: the frame target of %d x %d pixels is not complete", width, height);
        glDeleteFramebuffers(1, &_frameBuffer);
        glDeleteTextures(1, &_frameTexture);
        _frameBuffer = _frameTexture = 0;
        return false;
    }
    _frameWidth = width;
    _frameHeight = height;
    return true;
}

void Renderer::bindTarget(const TargetState& state) {
    glBindFramebuffer(GL_FRAMEBUFFER, state.framebuffer);
    glViewport(0, 0, state.width, state.height);
    if (state.scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(state.scissorRect[0], state.scissorRect[1], state.scissorRect[2], state.scissorRect[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // A new serial marks the matrix held by each program as out of date; flush then uploads the
    // projection once to each program it uses.
    ++_projectionSerial;
}

// Settles where the frame is drawn, how design points map to its pixels and whether it is
// rasterised at all, then clears it. After an early return _inFrame stays false, so submissions
// outside a pushed target are refused and endFrame does nothing.
void Renderer::beginFrame(const GLView& view) {
    if (!_ready) return;
    if (_inFrame) endFrame();
    _frameStartNanos = nowNanos();
    // The update's time is carried over the reset of the figures, because the update runs before
    // this call.
    const double update = _stats.updateSeconds;
    _stats = FrameStats{};
    _stats.updateSeconds = update;
    if (!_surface->makeCurrent()) {
        log("Renderer: the surface's context cannot be made current; frame skipped");
        return;
    }
    const Size frame = view.getFrameSize();
    const int width = static_cast<int>(std::lround(frame.width));
    const int height = static_cast<int>(std::lround(frame.height));
    _direct = width > 0 && height > 0 && drawsDirectly(width, height);
    if (_direct) {
        // A frame of another size can no longer be read back under the new measurements.
        if (width != _frameWidth || height != _frameHeight) _frameDrawn = false;
        releaseFrameTarget();
        _frameWidth = width;
        _frameHeight = height;
    } else if (!ensureFrameTarget(width, height)) {
        return;
    }

    // The design area lands where the fit policy puts it (pixels, origin bottom-left).
    const Rect vp = view.getViewPortRect();
    const float vx = vp.origin.x;
    // The view's rectangle is measured from the top and GL's from the bottom. In a frame 1000
    // pixels high, an area 800 high that starts 50 from the top starts 150 from the bottom.
    const float vy = static_cast<float>(height) - vp.origin.y - vp.size.height;
    TargetState& s = _frameState;
    s.framebuffer = _direct ? 0 : _frameBuffer;
    s.width = width;
    s.height = height;
    // Two scales and two offsets from design points to clip space. With a width of 1000, a scale
    // of 2 and vx = 100, the scale is 0.004 and the offset -0.8: point 0 lands at -0.8, which is
    // pixel 100, and point 400 at 0.8, which is pixel 900.
    s.projection[0] = 2.f * view.getScaleX() / static_cast<float>(width);
    s.projection[1] = 2.f * view.getScaleY() / static_cast<float>(height);
    s.projection[2] = 2.f * vx / static_cast<float>(width) - 1.f;
    s.projection[3] = 2.f * vy / static_cast<float>(height) - 1.f;
    // The edges are rounded and clamped one by one, and the size is taken from their difference.
    // An area from -50 to 1050 in a frame 1000 wide becomes 0 to 1000; if the height fills the
    // frame too, no scissor is needed.
    const int x0 = std::clamp(static_cast<int>(std::lround(vx)), 0, width);
    const int y0 = std::clamp(static_cast<int>(std::lround(vy)), 0, height);
    const int x1 = std::clamp(static_cast<int>(std::lround(vx + vp.size.width)), 0, width);
    const int y1 = std::clamp(static_cast<int>(std::lround(vy + vp.size.height)), 0, height);
    s.scissor = !(x0 == 0 && y0 == 0 && x1 == width && y1 == height);
    s.scissorRect[0] = x0;
    s.scissorRect[1] = y0;
    s.scissorRect[2] = x1 - x0;
    s.scissorRect[3] = y1 - y0;

    _targets.clear();
    // With _onDemand set, a frame that nobody asked for is still built and counted, but flush
    // sends none of its batches to GL.
    _rasterising = !_onDemand || _frameRequested || !_pendingReads.empty();
    // Drawn into the surface's own framebuffer, a frame is gone once shown: one that will be read
    // is copied before.
    _keepFrame = _direct && _frameRequested;
    // Used up here, so a request made from now on makes the following frame rasterise.
    _frameRequested = false;
    if (!_rasterising) {
        _inFrame = true;
        const std::int64_t started = nowNanos();
        _stats.presentSeconds = static_cast<double>(started - _frameStartNanos) * 1e-9;
        _frameStartNanos = started;
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor, which would leave the bars around the design area uncleared.
    // bindTarget below turns it on again where it is needed.
    glDisable(GL_SCISSOR_TEST);
    // Multiplied by alpha because the frame holds premultiplied colours.
    glClearColor(_clearColor.r * _clearColor.a, _clearColor.g * _clearColor.a, _clearColor.b * _clearColor.a,
                 _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
    bindTarget(s);
    _inFrame = true;
    // The clear waits while the rasteriser is still busy with the last frame: that is its time.
    const std::int64_t cleared = nowNanos();
    _stats.presentSeconds = static_cast<double>(cleared - _frameStartNanos) * 1e-9;
    _frameStartNanos = cleared;
}

// The order matters: pending batches and open targets are finished first, read-backs come next
// while the picture still exists, and presenting comes last.
void Renderer::endFrame() {
    if (!_inFrame) return;
    flush();
    // Splits the frame's time: up to here it counts as drawing, after it as presenting.
    const std::int64_t flushed = nowNanos();
    while (!_targets.empty()) popTarget();
    _inFrame = false;
    // Nothing was drawn, so there is nothing to read or show. _frameDrawn keeps its value, and an
    // earlier frame in the frame target stays readable.
    if (!_rasterising) {
        _stats.textureUploads = static_cast<int>(g_uploads - _uploadsAtFrameStart);
        _uploadsAtFrameStart = g_uploads;
        _stats.drawSeconds = static_cast<double>(flushed - _frameStartNanos) * 1e-9;
        _lastStats = _stats;
        _stats.updateSeconds = 0.0;
        _rasterising = true;
        return;
    }
    _frameDrawn = true;
    _kept = false;
    // One read serves every waiting callback and the copy for readFrame. Only a direct frame needs
    // that copy, because the frame target can still be read after presenting.
    if (_keepFrame || !_pendingReads.empty()) {
        readFramebuffer(_frameState.framebuffer, _frameWidth, _frameHeight, _readBuffer);
        _kept = _direct;
    }
    if (!_pendingReads.empty()) {
        // Moved out first: a callback may ask for the next frame again.
        std::vector<ReadCallback> reads;
        reads.swap(_pendingReads);
        // The callbacks run before the frame is shown and with _inFrame already false. An empty
        // callback is allowed and skipped.
        for (auto& done : reads)
            if (done) done(_readBuffer, _frameWidth, _frameHeight);
    }
    presentFrame();
    // Since the last frame: images whose loads completed during the update count too.
    _stats.textureUploads = static_cast<int>(g_uploads - _uploadsAtFrameStart);
    _uploadsAtFrameStart = g_uploads;
    _stats.drawSeconds = static_cast<double>(flushed - _frameStartNanos) * 1e-9;
    // Added to the wait for the clear that beginFrame measured.
    _stats.presentSeconds += static_cast<double>(nowNanos() - flushed) * 1e-9;
    _lastStats = _stats;
    _stats.updateSeconds = 0.0;
}

// The frame target scaled onto the surface's own framebuffer.
void Renderer::presentFrame() {
    const int sw = _surface->pixelWidth(), sh = _surface->pixelHeight();
    // Nobody sees an off-screen surface: the frame target is all there is. The flush lets the
    // rasteriser start on the frame while the next one is updated.
    if (dynamic_cast<OffscreenSurface*>(_surface)) {
        glFlush();
        return;
    }
    // The picture is already in the surface's own framebuffer, so it only has to be shown.
    if (_direct) {
        _surface->present();
        return;
    }
    if (sw <= 0 || sh <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, sw, sh);
    glDisable(GL_SCISSOR_TEST);
    // The frame replaces what the surface holds instead of blending over it. Blending is turned on
    // again below because flush expects it to be on.
    glDisable(GL_BLEND);
    glUseProgram(_blitProgram);
    _boundProgram = _blitProgram;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _frameTexture);
    _boundTexture = _frameTexture;
    // Clip-space corners in strip order. The frame texture was drawn by GL and has its bottom row
    // at v = 0, unlike an image, whose top row is there.
    const Vertex quad[4] = {{-1.f, -1.f, 255, 255, 255, 255, 0.f, 0.f},
                            {1.f, -1.f, 255, 255, 255, 255, 1.f, 0.f},
                            {-1.f, 1.f, 255, 255, 255, 255, 0.f, 1.f},
                            {1.f, 1.f, 255, 255, 255, 255, 1.f, 1.f}};
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    setVertexAttributes();
    // The presenting program reads no colour; the next flush enables the array again.
    glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glEnable(GL_BLEND);
    _surface->present();
}

// Gives the last finished frame, top row first and with straight alpha. Returns false before the
// first frame, after a change of size, and for a direct frame that was not copied in time.
bool Renderer::readFrame(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!_ready || !_frameDrawn) return false;
    if (_direct) {
        // What the surface shows now is not to be read back: only a frame copied before it was shown.
        if (!_kept) return false;
        rgba = _readBuffer;
        width = _frameWidth;
        height = _frameHeight;
        return true;
    }
    if (!_frameBuffer || !_surface->makeCurrent()) return false;
    readFramebuffer(_frameBuffer, _frameWidth, _frameHeight, rgba);
    width = _frameWidth;
    height = _frameHeight;
    return true;
}

// Also makes the next frame rasterise when frames are drawn on demand. If the renderer is not
// ready, the callback is dropped and not called.
void Renderer::readNextFrame(ReadCallback done) {
    if (!_ready) return;
    _frameRequested = true;
    _pendingReads.push_back(std::move(done));
}

void Renderer::readFramebuffer(unsigned framebuffer, int width, int height, std::vector<std::uint8_t>& rgba) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    toUprightStraight(rgba, width, height);
    // Puts back the target that drawing was going to. Outside a frame with no target pushed, the
    // framebuffer just read stays bound.
    if (!_targets.empty()) bindTarget(_targets.back());
    else if (_inFrame) bindTarget(_frameState);
}

void Renderer::finish() {
    if (_ready) glFinish();
}

// --- submission ----------------------------------------------------------------------------------

unsigned Renderer::textureName(Texture2D* texture) {
    // A result of 0 means the texture cannot be drawn, and beginSubmission then drops the
    // submission.
    if (!texture || !texture->_hasImage) return 0;
    // The name is reused only if it belongs to the live context and the pixels have not changed
    // since; otherwise the texture is uploaded at this point, in the middle of the submissions.
    if (texture->_glName && texture->_glContext == g_liveContext && !texture->_pixelsChanged) return texture->_glName;
    if (texture->_renderTarget) return 0;  // made in a context that is gone
    return upload(texture) ? texture->_glName : 0;
}

// Not a mere question: it also makes the live renderer's context current, which the GL calls that
// follow depend on.
bool Renderer::canUploadNow() {
    return g_liveContext != 0 && g_liveRenderer && g_liveRenderer->_surface && g_liveRenderer->_surface->makeCurrent();
}

void Renderer::uploadIfLive(Texture2D* texture) {
    if (!texture || !texture->_hasImage || !canUploadNow()) return;
    upload(texture);
}

// A name from an earlier context is ignored, because its number may now belong to another texture.
void Renderer::releaseTexture(unsigned name, std::uint64_t context) {
    if (name && context != 0 && context == g_liveContext) glDeleteTextures(1, &name);
}

bool Renderer::upload(Texture2D* texture) {
    // A failure is remembered, so a bad texture is not decoded and logged again each time it is
    // drawn.
    if (texture->_uploadFailed) return false;
    if (texture->_glContext != g_liveContext) texture->_glName = 0;  // stale: a name of an old context
    if (texture->_pixels.empty()) {
        // Loaded with no renderer live, or uploaded in an earlier context: read the image again.
        Image image;
        std::string error;
        // The size must match as well: GL is told to read _pixelsWide by _pixelsHigh pixels, and a
        // smaller image would be read past its end.
        if (!texture->_fromFile || !image.decodeFile(texture->_name, Texture2D::getMaxTextureSide(), error, true) ||
            image.getWidth() != texture->_pixelsWide || image.getHeight() != texture->_pixelsHigh) {
            log("Renderer: the pixels of '%s' are gone; it draws nothing", texture->_name.c_str());
            texture->_uploadFailed = true;
            return false;
        }
        texture->_pixels = image.takeData();
    }
    return uploadFrom(texture, texture->_pixels.data());
}

// A null rgba with a fresh name only reserves the storage, as beginUpload does. An existing name
// is updated in place and keeps its size and filters.
bool Renderer::uploadFrom(Texture2D* texture, const std::uint8_t* rgba) {
    if (texture->_uploadFailed) return false;
    const bool fresh = texture->_glName == 0;
    if (fresh) glGenTextures(1, &texture->_glName);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->_glName);
    if (g_liveRenderer) g_liveRenderer->_boundTexture = texture->_glName;
    // Clears errors left by earlier calls, so that the one checkUpload looks for comes from this
    // upload.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (fresh) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->_pixelsWide, texture->_pixelsHigh, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->_pixelsWide, texture->_pixelsHigh, GL_RGBA, GL_UNSIGNED_BYTE,
                        rgba);
    }
    return checkUpload(texture);
}

bool Renderer::checkUpload(Texture2D* texture) {
    if (glGetError() != GL_NO_ERROR) {
        log("Renderer: the GPU refused the %d x %d texture '%s'; it draws nothing", texture->_pixelsWide,
            texture->_pixelsHigh, texture->_name.c_str());
        glDeleteTextures(1, &texture->_glName);
        texture->_glName = 0;
        texture->_uploadFailed = true;
        return false;
    }
    texture->_glContext = g_liveContext;
    texture->_pixelsChanged = false;
    // Swapping with an empty vector gives the memory back, which clear() would not. If the pixels
    // are needed again, upload decodes the file.
    if (!texture->_keepPixels) std::vector<std::uint8_t>().swap(texture->_pixels);
    ++g_uploads;
    return true;
}

// First step of an upload in pieces: uploadRows follows as often as needed, then finishUpload. It
// takes only a texture that has no GL name yet.
bool Renderer::beginUpload(Texture2D* texture) {
    if (!texture || !texture->_hasImage || texture->_glName || !canUploadNow()) return false;
    // The storage first (counted as the upload), the rows into it as they come.
    return uploadFrom(texture, nullptr);
}

// firstRow counts from the image's top row. Errors are not checked here; finishUpload does that
// once for all the rows.
void Renderer::uploadRows(Texture2D* texture, int firstRow, int rows, const std::uint8_t* premultipliedRgba) {
    if (!texture || !texture->_glName || texture->_uploadFailed) return;
    glBindTexture(GL_TEXTURE_2D, texture->_glName);
    if (g_liveRenderer) g_liveRenderer->_boundTexture = texture->_glName;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, texture->_pixelsWide, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                    premultipliedRgba);
}

bool Renderer::finishUpload(Texture2D* texture) {
    if (!texture || !texture->_glName || texture->_uploadFailed) return false;
    if (glGetError() == GL_NO_ERROR) return true;
    log("Renderer: the GPU refused the rows of the %d x %d texture '%s'; it draws nothing", texture->_pixelsWide,
        texture->_pixelsHigh, texture->_name.c_str());
    glDeleteTextures(1, &texture->_glName);
    texture->_glName = 0;
    texture->_uploadFailed = true;
    --g_uploads;  // counted when its storage was made
    return false;
}

// Finds or opens the batch that a submission belongs to. On true the batch's index count is
// already raised, so the caller must append exactly the vertices and indices it announced; on
// false it must append nothing.
bool Renderer::beginSubmission(const DrawState& state, int vertexCount, int indexCount) {
    if (!_ready || (!_inFrame && _targets.empty()) || vertexCount <= 0 || indexCount <= 0) return false;
    if (static_cast<std::size_t>(vertexCount) > kMaxVertices) return false;
    unsigned texture = 0;
    if (state.texture) {
        texture = textureName(state.texture);
        if (!texture) return false;
    }
    GLProgram* program = state.program;
    // A custom program that cannot be prepared gives way to the standard one, so the node is still
    // drawn.
    if (program && !program->prepare()) program = nullptr;  // its failure is logged once
    if (!program) {
        RefPtr<GLProgram>& standard = state.texture ? _texturedProgram : _colouredProgram;
        if (!standard)
            standard = GLProgramCache::getInstance()->getGLProgram(state.texture ? GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR
                                                                                  : GLProgram::SHADER_NAME_POSITION_COLOR);
        program = standard.get();
        if (!program || !program->prepare()) return false;
    }
    // Must happen before the callers take their base index from the size of _vertices. At 65535
    // vertices the highest index is 65534, which fits in 16 bits.
    if (_vertices.size() + static_cast<std::size_t>(vertexCount) > kMaxVertices) flush();
    const unsigned name = program->getProgramName();
    // Only the last batch is compared, because joining an older one would change what is drawn
    // over what: textures A, B, A take three draw calls.
    if (_batches.empty() || _batches.back().texture != texture || _batches.back().program != name ||
        !(_batches.back().blend == state.blend)) {
        Batch b;
        b.texture = texture;
        b.program = name;
        // A plain pointer that flush uses, so the program has to live until then.
        b.programObject = program;
        b.mvp = program->getMvpLocation();
        b.sampler = program->getTextureLocation();
        b.blend = state.blend;
        b.firstIndex = static_cast<int>(_indices.size());
        _batches.push_back(b);
    }
    _batches.back().indexCount += indexCount;
    return true;
}

void Renderer::addQuad(const DrawState& state, const Vertex (&quad)[4]) {
    if (!beginSubmission(state, 4, 6)) return;
    // Read after beginSubmission, which may have flushed and emptied the array.
    const auto base = static_cast<std::uint16_t>(_vertices.size());
    _vertices.insert(_vertices.end(), quad, quad + 4);
    // Corners in the order bottom-left, bottom-right, top-left, top-right.
    const std::uint16_t idx[6] = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                  static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 1),
                                  static_cast<std::uint16_t>(base + 3)};
    // Two triangles that share the diagonal, with corners 0, 1, 2 and 2, 1, 3.
    _indices.insert(_indices.end(), idx, idx + 6);
    ++_stats.quads;
}

// The indices count from the caller's own first vertex and are moved to the place those vertices
// get in the shared array.
void Renderer::addTriangles(const DrawState& state, const Vertex* vertices, int vertexCount,
                            const std::uint16_t* indices, int indexCount) {
    if (!vertices || !indices) return;
    if (!beginSubmission(state, vertexCount, indexCount)) return;
    const auto base = static_cast<std::uint16_t>(_vertices.size());
    _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
    for (int i = 0; i < indexCount; ++i) {
        // An index out of range falls back to the submission's first vertex, so it cannot reach
        // another node's. With base 100 and 3 vertices, index 7 becomes 100.
        const std::uint16_t index = indices[i] < vertexCount ? indices[i] : 0;
        _indices.push_back(static_cast<std::uint16_t>(base + index));
    }
}

// Draws the waiting batches in the order they were submitted, into the innermost pushed target or
// else the frame, and empties the arrays on every path.
void Renderer::flush() {
    if (!_ready || _batches.empty()) {
        _vertices.clear();
        _indices.clear();
        _batches.clear();
        return;
    }
    const TargetState& target = _targets.empty() ? _frameState : _targets.back();
    // Only the frame itself is skipped. Pushed targets are still drawn, since their textures can
    // be used in later frames.
    if (_targets.empty() && !_rasterising) {
        // Built and counted, not rasterised: nobody will read this frame.
        _stats.drawCalls += static_cast<int>(_batches.size());
        _vertices.clear();
        _indices.clear();
        _batches.clear();
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    // A fresh store each time (orphaning the one the GPU may still read) rather than an update in
    // place, which would wait for the previous draws to finish.
    const std::size_t vbytes = _vertices.size() * sizeof(Vertex);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), _vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    const std::size_t ibytes = _indices.size() * sizeof(std::uint16_t);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), _indices.data(), GL_STREAM_DRAW);
    setVertexAttributes();
    glActiveTexture(GL_TEXTURE0);

    // Column by column, as GL expects: the scales sit at 0 and 5, the offsets at 12 and 13.
    const GLfloat mvp[16] = {target.projection[0], 0.f, 0.f, 0.f, 0.f, target.projection[1], 0.f, 0.f,
                             0.f,                  0.f, 1.f, 0.f, target.projection[2], target.projection[3], 0.f, 1.f};
    for (const Batch& b : _batches) {
        if (b.program != _boundProgram) {
            glUseProgram(b.program);
            _boundProgram = b.program;
            if (b.sampler >= 0) glUniform1i(b.sampler, 0);
        }
        // Uniform values stay with their program, so each one remembers the projection it last
        // received. This has to follow glUseProgram, because the upload goes to the program in
        // use.
        if (b.programObject->uploadedProjection != _projectionSerial) {
            if (b.mvp >= 0) glUniformMatrix4fv(b.mvp, 1, GL_FALSE, mvp);
            b.programObject->uploadedProjection = _projectionSerial;
        }
        // A batch without a texture leaves the binding as it is.
        if (b.texture && b.texture != _boundTexture) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            _boundTexture = b.texture;
        }
        if (!(b.blend == _boundBlend)) {
            // Alpha has its own factors: over an opaque pixel the result is a + 1 * (1 - a) = 1,
            // even when the colours are added.
            glBlendFuncSeparate(b.blend.src, b.blend.dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            _boundBlend = b.blend;
        }
        // The offset is in bytes: a batch that starts at index 6 starts at byte 12.
        glDrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_SHORT,
                       bufferOffset(static_cast<std::size_t>(b.firstIndex) * sizeof(std::uint16_t)));
        ++_stats.drawCalls;
    }
    _vertices.clear();
    _indices.clear();
    _batches.clear();
}

// --- render targets --------------------------------------------------------------------------

std::unique_ptr<RenderTarget> Renderer::createTarget(int pixelWidth, int pixelHeight) {
    // Returns null on failure. It may be called in the middle of a frame: waiting batches stay
    // queued and still reach their own target, which is bound again at the end.
    if (!_ready) return nullptr;
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > _maxTextureSize || pixelHeight > _maxTextureSize) {
        log("Renderer: cannot make a %d x %d render target", pixelWidth, pixelHeight);
        return nullptr;
    }
    if (!_surface->makeCurrent()) return nullptr;
    std::unique_ptr<RenderTarget> target(new RenderTarget());
    auto* texture = new Texture2D();
    texture->init("render target", pixelWidth, pixelHeight);
    texture->_renderTarget = true;
    texture->_hasImage = true;
    // With the live context's number, textureName hands out the name without trying to upload
    // pixels, of which this texture has none.
    texture->_glContext = g_liveContext;
    target->_texture = RefPtr<Texture2D>::adopt(texture);
    target->_context = g_liveContext;
    target->_width = pixelWidth;
    target->_height = pixelHeight;
    glGenTextures(1, &texture->_glName);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->_glName);
    _boundTexture = texture->_glName;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixelWidth, pixelHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &target->_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target->_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->_glName, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // New storage has undefined content, so all of it is cleared to transparent, with the
        // scissor off.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.f, 0.f, 0.f, 0.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!_targets.empty()) bindTarget(_targets.back());
    else if (_inFrame) bindTarget(_frameState);
    // Returning destroys target, and its destructor deletes the framebuffer; for that _context had
    // to be set beforehand.
    if (!complete) {
        log("Renderer: the %d x %d render target is not complete", pixelWidth, pixelHeight);
        return nullptr;
    }
    return target;
}

// Redirects submissions until popTarget, and works outside a frame too. A target from an earlier
// context is not pushed.
void Renderer::pushTarget(RenderTarget& target, float pointScale) {
    if (!_ready || target._context != g_liveContext) return;
    // What has been submitted so far belongs to the previous target.
    flush();
    TargetState s;
    s.framebuffer = target._framebuffer;
    s.width = target._width;
    s.height = target._height;
    // pointScale is pixels per point, with the origin at the bottom left. At 200 pixels and a
    // scale of 2 the factor is 0.02, so point 100 lands on 1, the right edge.
    s.projection[0] = 2.f * pointScale / static_cast<float>(target._width);
    s.projection[1] = 2.f * pointScale / static_cast<float>(target._height);
    s.projection[2] = -1.f;
    s.projection[3] = -1.f;
    _targets.push_back(s);
    bindTarget(s);
}

void Renderer::popTarget() {
    if (_targets.empty()) return;
    // Before the pop, because flush draws into the last entry of _targets.
    flush();
    _targets.pop_back();
    if (!_targets.empty()) bindTarget(_targets.back());
    else if (_inFrame) bindTarget(_frameState);
}

void Renderer::clearTarget(const Color4F& color) {
    if (!_ready || _targets.empty()) return;
    // Earlier submissions must be drawn before the clear wipes them; left waiting, they would
    // appear on top of it.
    flush();
    glDisable(GL_SCISSOR_TEST);
    // Takes a straight colour and premultiplies it, as the frame's clear does.
    glClearColor(color.r * color.a, color.g * color.a, color.b * color.a, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    bindTarget(_targets.back());
}

bool Renderer::readTarget(RenderTarget& target, std::vector<std::uint8_t>& rgba) {
    if (!_ready || target._context != g_liveContext) return false;
    // Brings in what was submitted to the target so far, so it may be read while it is still
    // pushed.
    flush();
    readFramebuffer(target._framebuffer, target._width, target._height, rgba);
    return true;
}

}  // namespace eng::render
