#pragma once
// Grey rendering of a sprite from the shader sources "gray.vsh" and "gray.fsh": a GLSL ES
// program with the engine's standard attribute locations, set as the sprite's program.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class Sprite;
}

class ShaderFunction {
public:
    struct Program {
        std::string vertexSource;
        std::string fragmentSource;
        // The engine's standard attributes: position 0, colour 1, texture coordinate 2.
        std::vector<std::pair<std::string, int>> attributes;
    };

    // Nothing (logged) when a source is missing or has no entry point.
    [[nodiscard]] static std::optional<Program> createGrayProgram();
    // True when the grey program was built and set on the sprite. A null sprite, a missing source
    // or one that fails to compile (the compiler's message is logged) leaves the sprite as it was.
    static bool graySprite(eng::Sprite* sprite);
};
