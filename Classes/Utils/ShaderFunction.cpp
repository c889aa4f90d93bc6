/*
 * Reads the two grey shader sources, checks them and links them into a program that replaces the
 * sprite's own. createGrayProgram only gathers text and attribute slots, while graySprite does the
 * GL work and touches the sprite last, once every step before has succeeded. Nothing is kept
 * between calls, so each one reads the files and builds a program again.
 */
#include "Utils/ShaderFunction.h"

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLProgram.h"
#include "engine/resources/FileUtils.h"

namespace {

bool readSource(const char* file, std::string& out) {
    // A shader of the game's kind is a few hundred bytes.
    constexpr std::size_t kMaxShaderBytes = std::size_t{64} * 1024;
    out = eng::FileUtils::getInstance()->getStringFromFile(file, kMaxShaderBytes);
    // A plain text search: an entry point with two spaces after void is refused too.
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
    program.attributes = {{eng::GLProgram::ATTRIBUTE_NAME_POSITION, eng::GLProgram::VERTEX_ATTRIB_POSITION},
                          {eng::GLProgram::ATTRIBUTE_NAME_COLOR, eng::GLProgram::VERTEX_ATTRIB_COLOR},
                          {eng::GLProgram::ATTRIBUTE_NAME_TEX_COORD, eng::GLProgram::VERTEX_ATTRIB_TEX_COORD}};
    return program;
}

bool ShaderFunction::graySprite(eng::Sprite* sprite) {
    if (!sprite) {
        eng::log("ShaderFunction::graySprite: no sprite");
        return false;
    }
    const auto sources = createGrayProgram();
    if (!sources) return false;
    eng::GLProgram* program = eng::GLProgram::createWithByteArrays(sources->vertexSource, sources->fragmentSource);
    if (!program) return false;
    // Bindings take effect only at link time, so they must come before link(); uniform locations
    // exist only after it.
    for (const auto& [name, index] : sources->attributes) program->bindAttribLocation(name, static_cast<unsigned>(index));
    if (!program->link()) return false;
    program->updateUniforms();
    sprite->setGLProgram(program);
    return true;
}
