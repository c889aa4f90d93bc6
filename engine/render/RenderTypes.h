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

// The node-space rectangle from (x0, y0) to (x1, y1) as a quad in world space, corners in the
// order bottom-left, bottom-right, top-left, top-right; u0/u1 are the left and right texture
// columns, vBottom/vTop the rows at the bottom and top edges.
struct QuadCorners {
    float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
    float u0 = 0.f, vBottom = 0.f, u1 = 0.f, vTop = 0.f;
};
inline void setQuad(Vertex (&quad)[4], const AffineTransform& toWorld, const QuadCorners& c, const Color3B& color,
                    std::uint8_t opacity) {
    const float xs[4] = {c.x0, c.x1, c.x0, c.x1}, ys[4] = {c.y0, c.y0, c.y1, c.y1};
    const float us[4] = {c.u0, c.u1, c.u0, c.u1}, vs[4] = {c.vBottom, c.vBottom, c.vTop, c.vTop};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toWorld.apply(Vec2(xs[i], ys[i]));
        quad[i].x = p.x;
        quad[i].y = p.y;
        quad[i].u = us[i];
        quad[i].v = vs[i];
        setVertexColor(quad[i], color, opacity);
    }
}

}  // namespace eng::render
