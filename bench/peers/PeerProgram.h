#pragma once
// The one shader program each peer draws with, compiled and linked the plain way a program made
// for one scene would: the two sources and the attribute names bound to locations 0, 1, ...
#include <GLES2/gl2.h>

#include <initializer_list>

inline GLuint linkPeerProgram(const char* vertex, const char* fragment, std::initializer_list<const char*> attributes) {
    const GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    glShaderSource(shaders[0], 1, &vertex, nullptr);
    glShaderSource(shaders[1], 1, &fragment, nullptr);
    const GLuint program = glCreateProgram();
    for (GLuint s : shaders) {
        glCompileShader(s);
        glAttachShader(program, s);
    }
    GLuint location = 0;
    for (const char* name : attributes) glBindAttribLocation(program, location++, name);
    glLinkProgram(program);
    return program;
}
