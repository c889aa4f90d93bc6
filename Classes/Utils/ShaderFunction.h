#pragma once
// Grey rendering of a sprite from the shader sources "gray.vsh" and "gray.fsh". The headless
// engine has no GPU programs, so the program is built as its description (sources and attribute
// locations) and the sprite itself is left as it is.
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
    // True when the grey program could be built for the sprite; a null sprite gives false.
    static bool graySprite(eng::Sprite* sprite);
};
