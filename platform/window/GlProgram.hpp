#pragma once
// A linked GLSL program and its uniforms by name (looked up once, then cached).
#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace qn {

class GlProgram {
 public:
    GlProgram() = default;
    // Compiles and links; a failure logs the compiler's message and leaves the program empty.
    GlProgram(const char* vertex_source, const char* fragment_source);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& o) noexcept;
    GlProgram& operator=(GlProgram&& o) noexcept;

    // The fragment stage both the world and the UI use: the texture times the vertex colour, nearly
    // clear pixels dropped (so they leave depth alone).
    static const char* textured_fragment();

    bool valid() const { return id_ != 0; }
    void use() const { glUseProgram(id_); }
    GLint uniform(const std::string& name);

 private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace qn
