#pragma once
// Compiling and linking a translated program in a test's GL context.

#include <string>

#include "Engine/Gr/D3d9/Gl/GlFuncs.h"

inline GLuint GlTestCompileShader(const GlFuncs& gl, GLenum kind, const char* text, std::string* log) {
    const GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        gl.GetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
        *log += buffer;
    }
    return shader;
}

// The linked program of two GLSL sources; 0, with the driver's log and the
// sources in *log, when either stage fails to compile or the link fails.
inline GLuint GlTestLinkProgram(const GlFuncs& gl, const char* vsText, const char* psText, std::string* log) {
    const GLuint program = gl.CreateProgram();
    const GLuint vs = GlTestCompileShader(gl, GL_VERTEX_SHADER, vsText, log);
    const GLuint ps = GlTestCompileShader(gl, GL_FRAGMENT_SHADER, psText, log);
    gl.AttachShader(program, vs);
    gl.AttachShader(program, ps);
    gl.LinkProgram(program);
    gl.DeleteShader(vs);
    gl.DeleteShader(ps);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        gl.GetProgramInfoLog(program, sizeof(buffer), nullptr, buffer);
        *log += buffer;
    }
    if (log->empty())
        return program;
    *log += std::string("\n") + vsText + "\n" + psText;
    gl.DeleteProgram(program);
    return 0;
}
