/*
 * Sets up EGL for drawing without a window: create() opens a display, picks a configuration, makes
 * a GLES 2 context and a pbuffer of the requested size, and returns with that context current on
 * the calling thread. One Egl object owns the handles from the start, so an early return releases
 * the context and surface made so far. Every failing step leaves its message in `error` and
 * returns null. After that, makeCurrent() rebinds only when another context, or none, is current.
 */
#include "engine/render/OffscreenSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

#include "engine/render/RasteriserThreads.h"

namespace eng::render {

struct OffscreenSurface::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;

    // Unbinds the context first, because EGL only marks a context for deletion while it is still
    // current. Handles still at their EGL_NO_ values are skipped, so a half-built Egl can be
    // destroyed too.
    ~Egl() {
        if (display == EGL_NO_DISPLAY) return;
        if (eglGetCurrentContext() == context) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        // The display is shared by every context of the process; leaving it initialised lets the
        // next surface start quickly and never pulls it away from another surface still in use.
    }
};

namespace {

// eglGetError() returns the calling thread's last error and resets it, so call this straight after
// the failed call. In create() the text is built before the return destroys `egl`, whose own EGL
// calls would otherwise replace the code.
std::string eglError(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
    return buf;
}

// Matches whole names in a space-separated list. Looking for "EGL_MESA_platform" in
// "EGL_MESA_platform_surfaceless" finds the text, but the next character is '_', so the search
// moves on and returns false.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Mesa's surfaceless platform needs no window system at all; the default display is the fallback.
EGLDisplay openDisplay() {
    // Without support for client extensions this query returns null, which hasExtension() takes as
    // "not there", leaving the default display.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<OffscreenSurface> OffscreenSurface::create(int pixelWidth, int pixelHeight, std::string& error) {
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        error = "an off-screen surface needs a positive size";
        return nullptr;
    }
    // Must run before openDisplay(), since Mesa reads the variable from the environment. With 2
    // cores it asks for 2 threads, with 16 for 4.
    limitRasteriserThreads();
    auto egl = std::make_unique<Egl>();
    egl->display = openDisplay();
    if (egl->display == EGL_NO_DISPLAY) {
        error = eglError("opening an EGL display");
        return nullptr;
    }
    // Selects the API that eglCreateContext() below makes a context for; the binding belongs to
    // the calling thread.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = eglError("eglBindAPI(OpenGL ES)");
        return nullptr;
    }
    // Pairs of name and value ended by EGL_NONE. The colour sizes are minimums, not exact matches.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                       EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE,      8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(egl->display, configAttributes, &config, 1, &count) || count < 1) {
        error = count < 1 ? std::string("no EGL configuration with a GLES 2 pbuffer of 8-bit RGBA")
                          : eglError("eglChooseConfig");
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    egl->context = eglCreateContext(egl->display, config, EGL_NO_CONTEXT, contextAttributes);
    if (egl->context == EGL_NO_CONTEXT) {
        error = eglError("creating a GLES 2 context");
        return nullptr;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, pixelWidth, EGL_HEIGHT, pixelHeight, EGL_NONE};
    egl->surface = eglCreatePbufferSurface(egl->display, config, surfaceAttributes);
    if (egl->surface == EGL_NO_SURFACE) {
        error = eglError("creating a pbuffer surface");
        return nullptr;
    }
    if (!eglMakeCurrent(egl->display, egl->surface, egl->surface, egl->context)) {
        error = eglError("eglMakeCurrent");
        return nullptr;
    }
    return std::unique_ptr<OffscreenSurface>(new OffscreenSurface(std::move(egl), pixelWidth, pixelHeight));
}

OffscreenSurface::OffscreenSurface(std::unique_ptr<Egl> egl, int width, int height)
    : _egl(std::move(egl)), _width(width), _height(height) {}

// Defaulted here because unique_ptr needs the complete Egl type to delete it, and the header only
// declares it.
OffscreenSurface::~OffscreenSurface() = default;

bool OffscreenSurface::makeCurrent() {
    if (eglGetCurrentContext() == _egl->context) return true;
    return eglMakeCurrent(_egl->display, _egl->surface, _egl->surface, _egl->context) == EGL_TRUE;
}

}  // namespace eng::render
