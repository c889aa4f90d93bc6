// The start-up peer: what any program that shows these sheets must do, done plainly. It opens an
// off-screen OpenGL ES 2 context as the headless runner does (EGL, Mesa's surfaceless platform),
// decodes each PNG named on its command line with libpng's simplified API, uploads it and frees
// the decoded copy, draws one frame with a quad of each texture, waits for the rasteriser and
// exits. bench/startup.sh runs it with the sheets the game has loaded by its first frame.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PeerProgram.h"

namespace {

// Returns false whatever the message, so a caller can report and give up in one return statement.
bool fail(const char* what) {
    std::fprintf(stderr, "peer_startup: %s\n", what);
    return false;
}

// Leaves the new context current on the calling thread, which every GL call in this program relies
// on. The display isn't handed back; main gets it again from the current context.
bool openContext(int width, int height) {
    EGLDisplay display = EGL_NO_DISPLAY;
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // Asking with no display lists the client extensions. The answer is null where EGL has no such
    // list, so it is tested before strstr reads it.
    if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
        auto platformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (platformDisplay) display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    // Reached with no display when the extension, its entry point or the platform display is
    // lacking; the default display is then tried.
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return fail("no EGL display");
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed and match nothing, so the count is checked as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) return fail("no EGL config");
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context))
        return fail("no GLES 2 context");
    return true;
}

// Needs a current context. Returns 0 on failure, a name glGenTextures never hands out, so main can
// test for it.
GLuint loadTexture(const char* path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "peer_startup: %s: %s\n", path, image.message);
        return 0;
    }
    // Set between the two read calls: libpng converts to this format, and PNG_IMAGE_SIZE depends
    // on it. At 4 bytes a pixel, a 100 x 50 picture takes 20000 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "peer_startup: %s: %s\n", path, image.message);
        return 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Only level 0 is uploaded, and the default minifying filter would need mipmaps. Clamping lets
    // ES 2 sample sizes that aren't powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL copies the pixels during this call, so the vector may go when the function returns.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return name;
}

GLuint program() {
    // Texture coordinates come from the position: -1 maps to 0 and 1 to 1, so one attribute is
    // enough.
    const char* vs = "attribute vec2 p; varying vec2 t; void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fs = "precision mediump float; varying vec2 t; uniform sampler2D s;"
                     "void main() { gl_FragColor = texture2D(s, t); }";
    return linkPeerProgram(vs, fs, {"p"});
}

}  // namespace

int main(int argc, char** argv) {
    int width = 640, height = 960;
    int first = 1;
    // The option counts only as the first argument, with a value such as 800x600; sheet paths then
    // start at argument 3.
    if (argc > 2 && std::strcmp(argv[1], "--frame-size") == 0 && std::sscanf(argv[2], "%dx%d", &width, &height) == 2)
        first = 3;
    if (!openContext(width, height)) return 1;
    std::vector<GLuint> textures;
    for (int i = first; i < argc; ++i) {
        const GLuint t = loadTexture(argv[i]);
        if (!t) return 1;
        textures.push_back(t);
    }
    glViewport(0, 0, width, height);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program());
    // Four corners in strip order, covering the whole frame. No buffer is bound, so GL reads this
    // array at each draw and it must outlive the loop.
    const GLfloat quad[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glEnableVertexAttribArray(0);
    for (GLuint t : textures) {
        glBindTexture(GL_TEXTURE_2D, t);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // Blocks until the drawing is done, so the run's time includes it.
    glFinish();
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    eglTerminate(eglGetCurrentDisplay());
    return 0;
}
