/*
 * Compiles two shaders, links them and owns the resulting program, with id 0 standing for an empty
 * one throughout. A failure at either stage ends with id 0, which valid() and the destructor rely
 * on. Uniform locations belong to one linked program, so the cache moves along with its id.
 */
#include "platform/window/GlProgram.hpp"

#include "platform/log/Log.hpp"

#include <utility>

namespace qn {

namespace {

GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetShaderInfoLog(s, sizeof text, nullptr, text);
        log_error("GL: a shader does not compile: {}", text);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

const char* GlProgram::textured_fragment() {
    // The #version line follows the opening quote directly because nothing but blanks and comments
    // may come before it. In 8-bit alpha the 0.004 cut drops 0 and 1 (1/255 = 0.0039) and keeps 2.
    return R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
    vec4 c = texture(u_tex, v_uv) * v_color;
    if (c.a < 0.004) discard;
    o_color = c;
}
)";
}

GlProgram::GlProgram(const char* vertex_source, const char* fragment_source) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source);
    // Compiled even if the vertex stage failed, so one run logs the errors of both.
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source);
    if (vs && fs) {
        id_ = glCreateProgram();
        glAttachShader(id_, vs);
        glAttachShader(id_, fs);
        glLinkProgram(id_);
        GLint ok = 0;
        glGetProgramiv(id_, GL_LINK_STATUS, &ok);
        if (!ok) {
            char text[2048] = {};
            glGetProgramInfoLog(id_, sizeof text, nullptr, text);
            log_error("GL: a program does not link: {}", text);
            glDeleteProgram(id_);
            id_ = 0;
        }
    }
    // A linked program no longer needs its shader objects; while attached they are only marked,
    // and go with the program.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

// The source is left with id 0, so its destructor deletes nothing.
GlProgram::GlProgram(GlProgram&& o) noexcept : id_(std::exchange(o.id_, 0)), uniforms_(std::move(o.uniforms_)) {}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = std::exchange(o.id_, 0);
        uniforms_ = std::move(o.uniforms_);
    }
    return *this;
}

GLint GlProgram::uniform(const std::string& name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const GLint loc = glGetUniformLocation(id_, name.c_str());
    // A name the program lacks is cached as -1, which glUniform calls ignore.
    uniforms_.emplace(name, loc);
    return loc;
}

}  // namespace qn
