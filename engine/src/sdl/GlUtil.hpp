#pragma once
// Small helpers over OpenGL ES 3.0.

#include <GLES3/gl3.h>

#include <string>

namespace engine::sdl {

// Compiles and links a program; 0 with the log in `error` when it fails.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// Reads and clears the GL error flags; the names of the errors raised since the last call, empty when none.
std::string takeGlErrors();

} // namespace engine::sdl
