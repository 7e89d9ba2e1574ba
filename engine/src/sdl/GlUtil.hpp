#pragma once
// Small helpers over OpenGL ES 3.0.

#include <GLES3/gl3.h>

#include <string>

// The image mask of a program, compiled in where MASKED is defined: the vertex part maps content positions to
// mask coordinates, the fragment part gives maskCoverage() (1 without a mask; 0 outside the mask image).
#define VORLUNE_GLSL_MASK_VERTEX                                                                                       \
    "#ifdef MASKED\n"                                                                                                  \
    "uniform vec3 u_maskU;\n"                                                                                          \
    "uniform vec3 u_maskV;\n"                                                                                          \
    "out vec2 v_maskUv;\n"                                                                                             \
    "void placeMask(vec2 p) { v_maskUv = vec2(dot(u_maskU, vec3(p, 1.0)), dot(u_maskV, vec3(p, 1.0))); }\n"            \
    "#else\n"                                                                                                          \
    "void placeMask(vec2 p) {}\n"                                                                                      \
    "#endif\n"
#define VORLUNE_GLSL_MASK_FRAGMENT                                                                                     \
    "#ifdef MASKED\n"                                                                                                  \
    "uniform sampler2D u_mask;\n"                                                                                      \
    "in vec2 v_maskUv;\n"                                                                                              \
    "float maskCoverage() {\n"                                                                                         \
    "    if (any(lessThan(v_maskUv, vec2(0.0))) || any(greaterThan(v_maskUv, vec2(1.0)))) return 0.0;\n"               \
    "    return dot(texture(u_mask, v_maskUv).rgb, vec3(0.299, 0.587, 0.114));\n"                                      \
    "}\n"                                                                                                              \
    "#else\n"                                                                                                          \
    "float maskCoverage() { return 1.0; }\n"                                                                           \
    "#endif\n"

namespace engine::sdl {

// Compiles and links a program; 0 with the log in `error` when it fails.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// The bound texture samples its one level, linearly, clamped at its edges. Set before its pixels go up: a
// driver sizing the storage then keeps no room for smaller levels (a third more) that never come.
void sampleOneLevel();

// The source with `#define NAME` lines for each name, placed after its #version line.
std::string withDefines(const std::string& source, const std::string& names);

// Reads and clears the GL error flags; the names of the errors raised since the last call, empty when none.
std::string takeGlErrors();

} // namespace engine::sdl
