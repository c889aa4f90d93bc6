/*
 * Builds GL programs from shader sources and caches them by name, with two built-in ones made on
 * demand. A program keeps its sources and attribute bindings together with the number of the
 * context it was built in. When another context is live, prepare() builds it again from these.
 * With no live context, initWithByteArrays() and link() return true without touching GL, and the
 * work waits for prepare(). The order for a caller is sources, then bindings, then link().
 */
#include "engine/render/GLProgram.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/render/GLES.h"
#include "engine/render/Renderer.h"

namespace eng {
namespace {

// Made by the first getInstance() and again by the next one after destroyInstance(), then with an
// empty map.
GLProgramCache* g_cache = nullptr;

// GLSL ES fragment shaders need a default float precision; sources written without one get it.
std::string withPrecision(const std::string& fragment) {
    // GLSL wants `#version` ahead of everything but comments and blank space, so a source that has
    // it gets no prefix. The word `precision` anywhere in the text also leaves the source
    // unchanged.
    if (fragment.find("precision") != std::string::npos || fragment.find("#version") != std::string::npos)
        return fragment;
    return "#ifdef GL_ES\nprecision mediump float;\n#endif\n" + fragment;
}

// The compiler's message on one line.
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    // The search can go on from the place just replaced, since the new text holds no line break.
    // "a\nb\n" comes out as "a; b".
    for (std::size_t i = 0; (i = text.find('\n', i)) != std::string::npos;) text.replace(i, 1, "; ");
    return text;
}

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null in the length. The buffer has at least one byte even when
    // there is no log, and oneLine() strips the nulls left at the end.
    std::string text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return oneLine(text);
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return oneLine(text);
}

// Returns 0 on failure, with `log` naming the stage and the compiler's message. The failed shader
// is already deleted, so the caller has nothing to free.
GLuint compileShader(GLenum type, const std::string& source, std::string& log) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        log = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The uniform names must stay as they are here and in kFragmentPositionTextureColor, because
// link() looks them up by name.
constexpr const char* kVertexPositionTextureColor = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec2 v_texCoord;
varying vec4 v_fragmentColor;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_fragmentColor = a_color;
}
)";

constexpr const char* kFragmentPositionTextureColor = R"(
varying vec2 v_texCoord;
varying vec4 v_fragmentColor;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_fragmentColor;
}
)";

constexpr const char* kVertexPositionColor = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_fragmentColor;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// Samples no texture, so for this program link() gets -1 as the location of u_texture, a value GL
// ignores when a uniform is set.
constexpr const char* kFragmentPositionColor = R"(
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

}  // namespace

GLProgram* GLProgram::createWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource) {
    auto* program = new (std::nothrow) GLProgram();
    if (!program) return nullptr;
    if (!program->initWithByteArrays(vertexSource, fragmentSource)) {
        // Deleted directly, as it has not been given to the autorelease pool yet. A program that
        // is returned has been, so a caller who wants to keep it must retain it.
        delete program;
        return nullptr;
    }
    program->autorelease();
    return program;
}

bool GLProgram::initWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource) {
    releaseGl();
    _vertexSource = vertexSource;
    _fragmentSource = fragmentSource;
    // Clearing `_failed` gives a program that could not be built another chance with its new
    // sources. Attribute bindings are kept.
    _linkRequested = _linked = _failed = false;
    _errorLog.clear();
    if (render::Renderer::liveContext() == 0) return true;  // checked when first drawn
    // Compiled now so that a bad source is reported by the call that built it.
    std::string log;
    if (!compile(log)) {
        _errorLog = log;
        eng::log("GLProgram: %s", log.c_str());
        return false;
    }
    return true;
}

GLProgram::~GLProgram() { releaseGl(); }

void GLProgram::releaseGl() {
    // GL names mean something only in the context that made them. After a context change the same
    // number could belong to another program, so it is forgotten without being deleted.
    if (_program && _generation == render::Renderer::liveContext()) glDeleteProgram(_program);
    _program = 0;
    _generation = 0;
    _mvpLocation = _textureLocation = -1;
    uploadedProjection = 0;
}

void GLProgram::bindAttribLocation(const std::string& attributeName, unsigned index) {
    // A second binding of the same name replaces the first. GL applies bindings at link time, so
    // one made after link() has no effect until the next link.
    for (auto& a : _attributes)
        if (a.first == attributeName) {
            a.second = index;
            return;
        }
    _attributes.emplace_back(attributeName, index);
}

// Compiles both shaders into a fresh program object (not linked).
bool GLProgram::compile(std::string& log) {
    releaseGl();
    GLuint vs = compileShader(GL_VERTEX_SHADER, _vertexSource, log);
    if (!vs) return false;
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, withPrecision(_fragmentSource), log);
    if (!fs) {
        // The vertex shader is not attached to a program yet, so it has to be freed here.
        glDeleteShader(vs);
        return false;
    }
    _program = glCreateProgram();
    _generation = render::Renderer::liveContext();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    // Flagged for deletion now; they go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return true;
}

bool GLProgram::link() {
    _linkRequested = true;
    if (render::Renderer::liveContext() == 0) return true;  // checked when first drawn
    // A program compiled by initWithByteArrays() in this context is used as it is. One from an
    // earlier context, or one released after a failed link, is compiled again first.
    if (!_program || _generation != render::Renderer::liveContext()) {
        std::string log;
        if (!compile(log)) {
            _errorLog = log;
            eng::log("GLProgram: %s", log.c_str());
            return false;
        }
    }
    // The standard names go to the standard slots unless the caller placed them.
    auto bound = [this](const char* name) {
        for (const auto& a : _attributes)
            if (a.first == name) return true;
        return false;
    };
    // All bindings have to be in place before glLinkProgram(), which fixes the attribute slots.
    if (!bound(ATTRIBUTE_NAME_POSITION)) glBindAttribLocation(_program, VERTEX_ATTRIB_POSITION, ATTRIBUTE_NAME_POSITION);
    if (!bound(ATTRIBUTE_NAME_COLOR)) glBindAttribLocation(_program, VERTEX_ATTRIB_COLOR, ATTRIBUTE_NAME_COLOR);
    if (!bound(ATTRIBUTE_NAME_TEX_COORD)) glBindAttribLocation(_program, VERTEX_ATTRIB_TEX_COORD, ATTRIBUTE_NAME_TEX_COORD);
    for (const auto& [name, index] : _attributes) glBindAttribLocation(_program, index, name.c_str());
    glLinkProgram(_program);
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        _errorLog = "link: " + programLog(_program);
        eng::log("GLProgram: %s", _errorLog.c_str());
        releaseGl();
        _linked = false;
        return false;
    }
    _mvpLocation = glGetUniformLocation(_program, "u_MVPMatrix");
    _textureLocation = glGetUniformLocation(_program, "u_texture");
    // Linking sets all uniforms back to zero, so the record of what was uploaded starts again too.
    uploadedProjection = 0;
    _linked = true;
    return true;
}

// Returns true only with a program linked in the live context. If it was built in context 1 and
// context 2 is now live, the numbers differ and it is compiled and linked anew; otherwise the call
// costs just a few comparisons.
bool GLProgram::prepare() {
    const std::uint64_t live = render::Renderer::liveContext();
    if (live == 0 || _failed) return false;
    if (_program && _generation == live && _linked) return true;
    _linked = false;
    std::string log;
    if (!compile(log)) {
        _errorLog = log;
        eng::log("GLProgram: %s (drawn with the standard program)", log.c_str());
        // Remembered so that a bad source is not compiled and logged again on every draw.
        _failed = true;
        return false;
    }
    if (!link()) {
        _failed = true;
        return false;
    }
    return true;
}

// --- cache -------------------------------------------------------------------------------------

GLProgramCache* GLProgramCache::getInstance() {
    if (!g_cache) g_cache = new GLProgramCache();
    return g_cache;
}

void GLProgramCache::destroyInstance() {
    delete g_cache;
    g_cache = nullptr;
}

GLProgram* GLProgramCache::getGLProgram(const std::string& name) {
    if (auto it = _programs.find(name); it != _programs.end()) return it->second.get();
    const char* vs = nullptr;
    const char* fs = nullptr;
    if (name == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR) {
        vs = kVertexPositionTextureColor;
        fs = kFragmentPositionTextureColor;
    } else if (name == GLProgram::SHADER_NAME_POSITION_COLOR) {
        vs = kVertexPositionColor;
        fs = kFragmentPositionColor;
    } else {
        eng::log("GLProgramCache: no program named '%s'", name.c_str());
        // The empty entry makes the next lookup of this name return null from the map, so the
        // message is logged once rather than on each request.
        _programs.emplace(name, RefPtr<GLProgram>());
        return nullptr;
    }
    auto program = RefPtr<GLProgram>::adopt(new GLProgram());
    // With no live context this call and link() only record what is wanted, so a built-in program
    // can be fetched before there is a surface.
    program->initWithByteArrays(vs, fs);
    program->link();
    return _programs.emplace(name, std::move(program)).first->second.get();
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& name) {
    if (!program || name.empty()) return;
    // Assignment replaces an entry already there, including the empty one left when the name was
    // asked for before it was added.
    _programs[name] = RefPtr<GLProgram>(program);
}

}  // namespace eng
