#pragma once
// What nodes hand the renderer: vertices in design points, a texture, a program and a blend
// state. No GL type appears here; the blend factors are GL's numbers.
#include <cstdint>

#include "engine/base/Types.h"

namespace eng {
class GLProgram;
class Texture2D;
}  // namespace eng

namespace eng::render {

// Position in design points (after the node's transform), premultiplied colour, texture
// coordinate (0, 0 is the image's top-left corner).
struct Vertex {
    float x = 0.f, y = 0.f;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0.f, v = 0.f;
};

// Colour blend factors as GL numbers. Textures and vertex colours are premultiplied, so the
// usual blend is ONE, ONE_MINUS_SRC_ALPHA; alpha always blends as "over", so the screen stays
// opaque.
struct BlendFunc {
    static constexpr std::uint32_t ZERO = 0;
    static constexpr std::uint32_t ONE = 1;
    static constexpr std::uint32_t SRC_ALPHA = 0x0302;
    static constexpr std::uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
    std::uint32_t src = ONE;
    std::uint32_t dst = ONE_MINUS_SRC_ALPHA;
    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    static constexpr BlendFunc premultiplied() { return {ONE, ONE_MINUS_SRC_ALPHA}; }
    static constexpr BlendFunc additive() { return {ONE, ONE}; }
};

// One submission's state: consecutive submissions with equal state share a draw call. A null
// program means the kind's standard one (position-texture-colour with a texture, position-colour
// without).
struct DrawState {
    Texture2D* texture = nullptr;
    GLProgram* program = nullptr;
    BlendFunc blend;
};

// A frame's figures, for the runner's statistics and the benchmarks.
struct FrameStats {
    int drawCalls = 0;        // draw calls of the scene (presenting the frame on the surface not counted)
    int quads = 0;            // quads submitted (sprites, layers, glyphs, particles, bars)
    int textureUploads = 0;   // images and glyph pages sent to the GPU
    double updateSeconds = 0.0;  // the frame's update: queued functions, actions, updates, timers
    double drawSeconds = 0.0;    // the frame's draw submission, without waiting for the rasteriser
    double presentSeconds = 0.0; // waiting for the rasteriser and showing the frame on the surface
};

// Premultiplies a straight colour and opacity into a vertex colour.
inline void setVertexColor(Vertex& v, const Color3B& c, std::uint8_t opacity) {
    v.r = static_cast<std::uint8_t>(c.r * opacity / 255);
    v.g = static_cast<std::uint8_t>(c.g * opacity / 255);
    v.b = static_cast<std::uint8_t>(c.b * opacity / 255);
    v.a = opacity;
}

}  // namespace eng::render
