/*
 * Builds GL programs from shader sources, sets texture sampling, inserts defines into shader text
 * and collects GL errors. Linking compiles both stages first and hands back either a finished
 * program, which the caller then owns, or 0 with the log of the stage that failed. The GL calls
 * act on the current context, so one must be current.
 */
#include "GlUtil.hpp"

#include <cstdio>
#include <vector>

namespace engine::sdl {

namespace {

GLuint compile(GLenum kind, const char* source, std::string& error)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The extra zero byte keeps the log a valid C string even when the driver reports a length
        // of 0.
        std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GLuint linkProgram(const char* vertexSource, const char* fragmentSource, std::string& error)
{
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (vs == 0) {
        return 0;
    }
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fs == 0) {
        // No program holds the vertex shader yet, so it must be deleted here or it would leak.
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Detached, the shaders really go: still attached, a delete only marks them, and the driver keeps both
    // compiled sources (a few MiB each for the batch's programs) for as long as the program lives.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    // The link result belongs to the program, so it can still be read after the shaders are gone.
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void sampleOneLevel()
{
    // These settings are stored in the texture bound to the active unit, so that texture must be
    // bound first.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

std::string withDefines(const std::string& source, const std::string& names)
{
    std::string defines;
    size_t start = 0;
    while (start < names.size()) {
        size_t end = names.find(' ', start);
        if (end == std::string::npos) {
            end = names.size();
        }
        // Repeated spaces make empty names, which are skipped: "A  B" gives two define lines.
        if (end > start) {
            defines += "#define " + names.substr(start, end - start) + "\n";
        }
        start = end + 1;
    }
    // GLSL wants its version line before anything else, so the defines follow the first line,
    // which is assumed to be that one. A source without a line break comes back unchanged.
    const size_t line = source.find('\n');
    if (line == std::string::npos || defines.empty()) {
        return source;
    }
    return source.substr(0, line + 1) + defines + source.substr(line + 1);
}

std::string takeGlErrors()
{
    std::string names;
    // GL can hold several error flags and returns one per call. The limit ends the loop even if
    // the calls keep reporting an error, as can happen without a context.
    for (int guard = 0; guard < 16; ++guard) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) {
            break;
        }
        char buffer[32];
        // The names are hex codes separated by spaces, such as 0x0500 for an invalid enum.
        std::snprintf(buffer, sizeof buffer, "0x%04x", e);
        if (!names.empty()) {
            names += ' ';
        }
        names += buffer;
    }
    return names;
}

} // namespace engine::sdl
