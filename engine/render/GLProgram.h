#pragma once
// A GLSL ES shader program, and the cache of the engine's named programs. Vertex attributes go to
// the engine's standard locations (position 0, colour 1, texture coordinate 2); the renderer sets
// the uniforms "u_MVPMatrix" (design points to the screen) and "u_texture" (unit 0).
//
// With a GL context current, initWithByteArrays() compiles at once and link() links at once, so a
// failure is known (and logged with the compiler's message) when the program is built. Without
// one (headless, before a surface is given) both only record the sources; the program is built
// when first drawn, and a failure then draws with the node kind's standard program.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class GLProgram : public Ref {
public:
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
    static constexpr const char* SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
    static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
    static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
    static constexpr unsigned VERTEX_ATTRIB_POSITION = 0;
    static constexpr unsigned VERTEX_ATTRIB_COLOR = 1;
    static constexpr unsigned VERTEX_ATTRIB_TEX_COORD = 2;

    // Null (with the compiler's message logged) when a source fails to compile.
    static GLProgram* createWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource);
    bool initWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource);
    ~GLProgram() override;

    void bindAttribLocation(const std::string& attributeName, unsigned index);
    // False (with the linker's message logged) when the program does not link.
    bool link();
    // The renderer sets the uniforms at each use; kept for the usual building sequence.
    void updateUniforms() {}

    [[nodiscard]] bool isLinked() const { return _linked; }
    // The last compiler or linker message ("" when all went well).
    [[nodiscard]] const std::string& getErrorLog() const { return _errorLog; }
    [[nodiscard]] const std::string& getVertexSource() const { return _vertexSource; }
    [[nodiscard]] const std::string& getFragmentSource() const { return _fragmentSource; }

    // --- for the renderer ---------------------------------------------------------------------
    // Builds the program in the current context if needed; false when it cannot be built.
    bool prepare();
    [[nodiscard]] unsigned getProgramName() const { return _program; }
    [[nodiscard]] int getMvpLocation() const { return _mvpLocation; }
    [[nodiscard]] int getTextureLocation() const { return _textureLocation; }
    // The projection last set on it, so that an unchanged one is not sent again.
    std::uint64_t uploadedProjection = 0;

private:
    bool compile(std::string& log);
    void releaseGl();

    std::string _vertexSource;
    std::string _fragmentSource;
    std::vector<std::pair<std::string, unsigned>> _attributes;
    unsigned _program = 0;
    std::uint64_t _generation = 0;  // the context the name belongs to
    int _mvpLocation = -1;
    int _textureLocation = -1;
    bool _linkRequested = false;
    bool _linked = false;
    bool _failed = false;  // a deferred build failed: logged once, never retried
    std::string _errorLog;
};

// The engine's named programs, made on first request.
class GLProgramCache {
public:
    static GLProgramCache* getInstance();
    static void destroyInstance();

    // Null (logged once) for a name the engine does not know.
    GLProgram* getGLProgram(const std::string& name);
    void addGLProgram(GLProgram* program, const std::string& name);

private:
    GLProgramCache() = default;
    std::unordered_map<std::string, RefPtr<GLProgram>> _programs;
};

}  // namespace eng
