// The window peer: a plain SDL2 program drawing the game's title screen straight into its window
// with OpenGL ES 2, as a program made for that one scene would. It loads the sheets named on its
// command line (libpng's simplified API), finds the scene's frames in their frame lists, and each
// frame clears, draws the scene's quads in order (one draw call per run of one sheet), presents,
// and keeps 60 frames a second by sleeping to each frame's deadline as the runner does (--unpaced:
// not at all). At the end it prints the frame intervals and each frame's own time (from its events
// to its present) as the runner's --stats does. bench/window.sh runs it beside the runner.
//
//   peer_window [--frames N] [--unpaced] [--screenshot FILE] SCENE SHEET.png...
// SCENE: one quad a line, "FRAME CENTRE_X CENTRE_Y" in the game's design points (320 x 480,
// origin bottom-left, 2 pixels a point), each at its frame's size.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PeerProgram.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sheet {
    GLuint texture = 0;
    int width = 0, height = 0;
};

struct FrameRect {
    int sheet = -1;
    int x = 0, y = 0, w = 0, h = 0;
};

struct Quad {
    int sheet = 0;
    GLfloat v[16];  // x, y, u, v for four corners
};

bool loadSheet(const std::string& png, Sheet& sheet) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
    sheet.width = static_cast<int>(image.width);
    sheet.height = static_cast<int>(image.height);
    glGenTextures(1, &sheet.texture);
    glBindTexture(GL_TEXTURE_2D, sheet.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sheet.width, sheet.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return true;
}

// The frame rectangles of a frame list beside the sheet's picture ("{{x,y},{w,h}}" after "frame").
void readFrames(const std::string& plist, int sheet, std::map<std::string, FrameRect>& frames) {
    std::ifstream in(plist);
    std::stringstream text;
    text << in.rdbuf();
    static const std::regex entry(R"(<key>([^<]+\.png)</key>\s*<dict>\s*<key>frame</key>\s*<string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}</string>)");
    const std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), entry), end; it != end; ++it)
        frames[(*it)[1]] = {sheet, std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]), std::stoi((*it)[5])};
}

GLuint buildProgram() {
    const char* vs = "attribute vec2 a_position; attribute vec2 a_texCoord; varying vec2 v_texCoord;"
                     "void main() { v_texCoord = a_texCoord; gl_Position = vec4(a_position, 0.0, 1.0); }";
    const char* fs = "precision mediump float; varying vec2 v_texCoord; uniform sampler2D u_texture;"
                     "void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }";
    return linkPeerProgram(vs, fs, {"a_position", "a_texCoord"});
}

// GL takes an offset into the bound vertex or index buffer in a pointer parameter.
const void* bufferOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): GL's form of an offset
}

void printSpread(const char* name, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    const double median = values[values.size() / 2];
    const double p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    std::printf("%-20s %8.3f %8.3f %8.3f\n", name, median * 1e3, p99 * 1e3, values.back() * 1e3);
}

int run(int argc, char** argv) {
    long frames = 600;
    bool paced = true;
    std::string screenshot;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--unpaced") == 0) paced = false;
        else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
        else files.emplace_back(argv[i]);
    }
    if (files.size() < 2) {
        std::fprintf(stderr, "usage: peer_window [--frames N] [--unpaced] [--screenshot FILE] SCENE SHEET.png...\n");
        return 2;
    }
    const int width = 640, height = 960;
    const float frameW = width, frameH = height;
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "peer_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "peer_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(paced ? 1 : 0);

    std::vector<Sheet> sheets;
    std::map<std::string, FrameRect> rects;
    for (std::size_t i = 1; i < files.size(); ++i) {
        Sheet sheet;
        if (!loadSheet(files[i], sheet)) {
            std::fprintf(stderr, "peer_window: cannot read %s\n", files[i].c_str());
            return 1;
        }
        readFrames(files[i].substr(0, files[i].size() - 4) + ".plist", static_cast<int>(sheets.size()), rects);
        sheets.push_back(sheet);
    }
    // Design points to clip space: 2 pixels a point, the design area's bottom at the frame's.
    std::vector<Quad> scene;
    std::ifstream in(files[0]);
    std::string name;
    float cx = 0, cy = 0;
    while (in >> name >> cx >> cy) {
        const auto it = rects.find(name);
        if (it == rects.end()) {
            std::fprintf(stderr, "peer_window: no frame %s in the sheets\n", name.c_str());
            return 1;
        }
        const FrameRect& r = it->second;
        const Sheet& s = sheets[static_cast<std::size_t>(r.sheet)];
        const float hw = static_cast<float>(r.w) / 4.f, hh = static_cast<float>(r.h) / 4.f;  // half the size in points
        const float x0 = (cx - hw) * 2.f / frameW * 2.f - 1.f, x1 = (cx + hw) * 2.f / frameW * 2.f - 1.f;
        const float y0 = (cy - hh) * 2.f / frameH * 2.f - 1.f, y1 = (cy + hh) * 2.f / frameH * 2.f - 1.f;
        const float sheetW = static_cast<float>(s.width), sheetH = static_cast<float>(s.height);
        const float u0 = static_cast<float>(r.x) / sheetW, u1 = static_cast<float>(r.x + r.w) / sheetW;
        const float v0 = static_cast<float>(r.y + r.h) / sheetH, v1 = static_cast<float>(r.y) / sheetH;
        scene.push_back({r.sheet, {x0, y0, u0, v0, x1, y0, u1, v0, x0, y1, u0, v1, x1, y1, u1, v1}});
    }

    const GLuint program = buildProgram();
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, width, height);
    std::vector<GLfloat> vertices;
    std::vector<GLushort> indices;
    GLuint buffers[2];
    glGenBuffers(2, buffers);

    std::vector<double> intervals, busy;
    intervals.reserve(static_cast<std::size_t>(frames));
    busy.reserve(static_cast<std::size_t>(frames));
    const auto step = std::chrono::nanoseconds(1'000'000'000 / 60);
    auto deadline = Clock::now();
    Clock::time_point lastShown{};
    bool open = true;
    for (long f = 0; f < frames && open; ++f) {
        const auto start = Clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) open = false;
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Runs of one sheet in one draw call, from one buffer filled anew each frame.
        vertices.clear();
        indices.clear();
        for (const Quad& q : scene) {
            const auto base = static_cast<GLushort>(vertices.size() / 4);
            vertices.insert(vertices.end(), q.v, q.v + 16);
            for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<GLushort>(base + k));
        }
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GLfloat)), vertices.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                     indices.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), bufferOffset(2 * sizeof(GLfloat)));
        std::size_t first = 0;
        while (first < scene.size()) {
            std::size_t end = first;
            while (end < scene.size() && scene[end].sheet == scene[first].sheet) ++end;
            glBindTexture(GL_TEXTURE_2D, sheets[static_cast<std::size_t>(scene[first].sheet)].texture);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - first) * 6), GL_UNSIGNED_SHORT,
                           bufferOffset(first * 6 * sizeof(GLushort)));
            first = end;
        }
        if (!screenshot.empty() && f == frames - 1) {
            // The last frame as the window shows it (rows bottom first).
            std::vector<png_byte> rgba(static_cast<std::size_t>(width) * height * 4);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            png_image out{};
            out.version = PNG_IMAGE_VERSION;
            out.width = width;
            out.height = height;
            out.format = PNG_FORMAT_RGBA;
            png_image_write_to_file(&out, screenshot.c_str(), 0, rgba.data(), -width * 4,
                                    nullptr);
        }
        SDL_GL_SwapWindow(window);
        const auto presented = Clock::now();
        busy.push_back(std::chrono::duration<double>(presented - start).count());
        if (paced) {
            deadline += step;
            if (presented > deadline + std::chrono::milliseconds(250)) deadline = presented;
            else if (presented < deadline) {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
                timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
                while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
                }
            }
        }
        const auto shown = Clock::now();
        if (lastShown != Clock::time_point{}) intervals.push_back(std::chrono::duration<double>(shown - lastShown).count());
        lastShown = shown;
    }
    std::printf("%-20s %8s %8s %8s\n", "window", "median", "p99", "max");
    printSpread("frame interval ms", intervals);
    printSpread("frame's own ms", busy);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // An unreadable number in a frame list ends the run with its message rather than an abort.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peer_window: %s\n", e.what());
        return 1;
    }
}
