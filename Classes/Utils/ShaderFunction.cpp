#include "Utils/ShaderFunction.h"

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

namespace {

bool readSource(const char* file, std::string& out) {
    // A shader of the game's kind is a few hundred bytes.
    constexpr std::size_t kMaxShaderBytes = 64 * 1024;
    out = eng::FileUtils::getInstance()->getStringFromFile(file, kMaxShaderBytes);
    if (out.find("void main") == std::string::npos) {
        eng::log("ShaderFunction: %s is missing or has no main()", file);
        return false;
    }
    return true;
}

}  // namespace

std::optional<ShaderFunction::Program> ShaderFunction::createGrayProgram() {
    Program program;
    if (!readSource("gray.vsh", program.vertexSource) || !readSource("gray.fsh", program.fragmentSource))
        return std::nullopt;
    program.attributes = {{"a_position", 0}, {"a_color", 1}, {"a_texCoord", 2}};
    return program;
}

bool ShaderFunction::graySprite(eng::Sprite* sprite) {
    if (!sprite) {
        eng::log("ShaderFunction::graySprite: no sprite");
        return false;
    }
    return createGrayProgram().has_value();
}
