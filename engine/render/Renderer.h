#pragma once
// The OpenGL ES 2 back-end: the only code that talks to GL. The director owns one; nodes hand it
// quads and triangles (RenderTypes.h) while the director visits the running scene, and it batches
// consecutive submissions of equal texture, program and blend state into one draw call. Its
// vertex and index buffers are reused from frame to frame, so a steady frame allocates nothing.
//
// Each frame is drawn at the frame size in pixels (the view's frame size), so screenshots and
// captures always have that size: straight into a window's own framebuffer when it has that size,
// else into a target of its own that is then scaled onto the window's framebuffer (a window's
// drawable may be smaller) and presented. Without a surface, or when GL cannot be set up on it,
// nothing is drawn and the engine runs on headless.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/RenderTypes.h"

namespace eng {
class GLView;
class Texture2D;
}  // namespace eng

namespace eng::render {

class RenderSurface;

// An off-screen colour target of its own size in pixels (what a render texture draws into).
class RenderTarget {
public:
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    [[nodiscard]] int width() const { return _width; }
    [[nodiscard]] int height() const { return _height; }
    // The target's pixels as a texture (rows bottom first, as GL keeps them).
    [[nodiscard]] Texture2D* texture() const { return _texture.get(); }

private:
    friend class Renderer;
    RenderTarget() = default;
    unsigned _framebuffer = 0;
    std::uint64_t _context = 0;
    int _width = 0;
    int _height = 0;
    RefPtr<Texture2D> _texture;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The surface to draw on (not owned; null detaches the current one and frees what was made in
    // its context). False, with one log line and the reason in `error`, when GL cannot be set up
    // on it; the renderer then stays without a surface.
    bool setSurface(RenderSurface* surface, std::string* error = nullptr);
    [[nodiscard]] RenderSurface* getSurface() const { return _surface; }
    // A surface is set and its context works: frames are drawn.
    [[nodiscard]] bool isReady() const { return _ready; }

    // --- the frame (the director) ------------------------------------------------------------
    // Binds the frame target (frame size in pixels), clears it to the clear colour and sets the
    // view's projection: the design area at the viewport the fit policy gives, clipped to it, so
    // letterbox bars keep the clear colour.
    void beginFrame(const GLView& view);
    // Flushes, fulfils the read-backs asked for this frame, scales the frame onto the surface and
    // presents it. The stats of this frame then become getLastFrameStats().
    void endFrame();
    [[nodiscard]] bool isInFrame() const { return _inFrame; }
    // On demand, frames are built and counted as usual but rasterised only when something will
    // read them (a capture, readNextFrame, requestFrame()); render targets always are. For an
    // off-screen surface nobody sees, as in the headless runner, where a software rasteriser
    // would otherwise spend most of each frame on pictures no one looks at. Off by default.
    void setDrawOnDemand(bool onDemand) { _onDemand = onDemand; }
    [[nodiscard]] bool isDrawOnDemand() const { return _onDemand; }
    // The next frame is rasterised even on demand, and kept for readFrame().
    void requestFrame() { _frameRequested = true; }
    void setClearColor(const Color4F& color) { _clearColor = color; }

    // --- submission (vertices already in design points) -----------------------------------------
    void addQuad(const DrawState& state, const Vertex (&quad)[4]);
    // Indexed triangles (indices into `vertices`).
    void addTriangles(const DrawState& state, const Vertex* vertices, int vertexCount, const std::uint16_t* indices,
                      int indexCount);
    // Sends what is batched so far.
    void flush();

    // --- render targets ------------------------------------------------------------------------
    // Null (logged) when the renderer is not ready or the GPU refuses the size.
    std::unique_ptr<RenderTarget> createTarget(int pixelWidth, int pixelHeight);
    // Drawing goes into `target`, with design points mapped at the content scale (a point is
    // `pointScale` pixels, the origin at the target's bottom left), until popTarget().
    void pushTarget(RenderTarget& target, float pointScale);
    void popTarget();
    [[nodiscard]] bool isDrawingIntoTarget() const { return !_targets.empty(); }
    void clearTarget(const Color4F& color);
    // The pixels of a target, upright RGBA with straight alpha.
    bool readTarget(RenderTarget& target, std::vector<std::uint8_t>& rgba);

    // --- read-back ---------------------------------------------------------------------------
    // The last finished frame, upright RGBA with straight alpha, of the frame size. False when
    // no frame has been drawn (on demand: the last frame that was rasterised), and when the frame
    // went straight into a window and was not asked for with requestFrame() before it was drawn.
    bool readFrame(std::vector<std::uint8_t>& rgba, int& width, int& height);
    // `done` gets the pixels of the next frame drawn, when that frame ends (before it is shown).
    using ReadCallback = std::function<void(const std::vector<std::uint8_t>& rgba, int width, int height)>;
    void readNextFrame(ReadCallback done);
    // Waits until the GPU has finished every command sent (the rasteriser's own time, measured
    // apart from submission by the benchmarks).
    void finish();

    // --- figures -----------------------------------------------------------------------------
    [[nodiscard]] const FrameStats& getLastFrameStats() const { return _lastStats; }
    // The director fills in the update time of the frame being drawn.
    void setFrameUpdateSeconds(double seconds) { _stats.updateSeconds = seconds; }
    [[nodiscard]] int getMaxTextureSize() const { return _maxTextureSize; }

    // --- for textures and programs ---------------------------------------------------------
    // The context live on the main thread (a number that changes with each context; 0: none).
    // GL names made under another number are stale.
    [[nodiscard]] static std::uint64_t liveContext();
    [[nodiscard]] static int liveMaxTextureSize();
    // A renderer is set up on a surface whose context can be made current: uploads happen now.
    [[nodiscard]] static bool canUploadNow();
    // Uploads the texture's pixels now if a context is live (an image whose load just completed).
    static void uploadIfLive(Texture2D* texture);
    // Uploads a new texture's pixels (premultiplied RGBA) now, a band of rows at a time as they are
    // decoded, keeping no copy: begin (false when no context is live or the GPU refuses the size,
    // logged), the rows top first, then finish (false, logged, when the GPU refused them).
    static bool beginUpload(Texture2D* texture);
    static void uploadRows(Texture2D* texture, int firstRow, int rows, const std::uint8_t* premultipliedRgba);
    static bool finishUpload(Texture2D* texture);
    // Deletes a texture name if it belongs to the live context.
    static void releaseTexture(unsigned name, std::uint64_t context);

private:
    struct Batch {
        unsigned texture = 0;
        unsigned program = 0;
        int mvp = -1;
        int sampler = -1;
        GLProgram* programObject = nullptr;
        BlendFunc blend;
        int firstIndex = 0;
        int indexCount = 0;
    };
    struct TargetState {
        unsigned framebuffer = 0;
        int width = 0;
        int height = 0;
        float projection[4] = {1.f, 1.f, 0.f, 0.f};  // scale x, scale y, offset x, offset y (to NDC)
        bool scissor = false;
        int scissorRect[4] = {0, 0, 0, 0};
    };

    bool setUpGl(std::string& error);
    void tearDownGl();
    bool ensureFrameTarget(int width, int height);
    void releaseFrameTarget();
    // The frame can go straight into the surface's own framebuffer.
    [[nodiscard]] bool drawsDirectly(int width, int height) const;
    void bindTarget(const TargetState& state);
    // The GL name to draw `texture` with, uploading it first if needed; 0: draw nothing.
    unsigned textureName(Texture2D* texture);
    static bool upload(Texture2D* texture);
    static bool uploadFrom(Texture2D* texture, const std::uint8_t* rgba);
    static bool checkUpload(Texture2D* texture);
    // Finds the program and the batch for a submission; false: draw nothing.
    bool beginSubmission(const DrawState& state, int vertexCount, int indexCount);
    void presentFrame();
    void readFramebuffer(unsigned framebuffer, int width, int height, std::vector<std::uint8_t>& rgba);

    RenderSurface* _surface = nullptr;
    bool _ready = false;
    bool _inFrame = false;
    bool _onDemand = false;
    bool _frameRequested = false;
    bool _rasterising = true;  // the frame being built goes to GL
    Color4F _clearColor{0.f, 0.f, 0.f, 1.f};
    int _maxTextureSize = 0;

    // Reused every frame.
    std::vector<Vertex> _vertices;
    std::vector<std::uint16_t> _indices;
    std::vector<Batch> _batches;
    std::vector<TargetState> _targets;
    TargetState _frameState;
    unsigned _vertexBuffer = 0;
    unsigned _indexBuffer = 0;
    std::size_t _vertexBufferBytes = 0;
    std::size_t _indexBufferBytes = 0;
    std::uint64_t _projectionSerial = 1;  // changes with each projection set

    // The frame target and presenting it.
    unsigned _frameBuffer = 0;
    unsigned _frameTexture = 0;
    int _frameWidth = 0;
    int _frameHeight = 0;
    bool _frameDrawn = false;
    bool _direct = false;             // this frame goes straight into the surface's framebuffer
    bool _surfaceTrueColour = false;  // the surface's framebuffer keeps 8 bits a colour
    bool _keepFrame = false;          // this frame is copied to _readBuffer before it is shown
    bool _kept = false;               // _readBuffer holds the last frame drawn directly
    unsigned _blitProgram = 0;
    RefPtr<GLProgram> _texturedProgram;  // the standard programs
    RefPtr<GLProgram> _colouredProgram;
    unsigned _whiteTexture = 0;

    // Current GL state, to skip redundant calls.
    unsigned _boundProgram = 0;
    unsigned _boundTexture = ~0u;
    BlendFunc _boundBlend{0, 0};

    std::vector<ReadCallback> _pendingReads;
    std::vector<std::uint8_t> _readBuffer;
    FrameStats _stats;
    FrameStats _lastStats;
    std::uint64_t _uploadsAtFrameStart = 0;  // the upload count when the last frame ended
    std::int64_t _frameStartNanos = 0;
};

}  // namespace eng::render
