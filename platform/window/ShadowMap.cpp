/*
 * Renders scene depth from the sun's direction into a texture that later passes compare against.
 * fit() must run first, since it sets the direction, focus, radius and texel size that
 * caster_area(), lookup() and view_proj() build on. begin() then creates or resizes the depth
 * texture and sets the GL state for the casters, which the caller draws before end(). The size
 * given to fit() and begin() should be the same, or the snapping steps no longer match the texels.
 */
#include "platform/window/ShadowMap.hpp"

#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

// The model matrix arrives per vertex attribute as four columns at locations 3 to 6, so the
// caster's vertex array must feed those. GLSL wants #version first, hence no line break after the
// opening bracket.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * (mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_pos, 1.0)); }
)";

// Empty because the depth is written without it and there is no colour output.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// How far the sun's view reaches before and behind the focus, in metres.
constexpr float kDepthReach = 200;

}  // namespace

ShadowMap::ShadowMap() : program_(kDepthVertex, kDepthFragment) { u_view_proj_ = program_.uniform("u_view_proj"); }

ShadowMap::~ShadowMap() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteTextures(1, &depth_);
}

int ShadowMap::quality_from_settings() { return std::clamp(Settings::get_int("shadow_quality", 2), 0, 3); }

// Clamped so that an odd quality cannot index past the table. Quality 0 gives size 0, which
// begin() refuses.
int ShadowMap::size_for(int quality) {
    static constexpr int sizes[] = {0, 1024, 2048, 4096};
    return sizes[std::clamp(quality, 0, 3)];
}

int ShadowMap::taps_for(int quality) {
    static constexpr int taps[] = {0, 1, 4, 9};
    return taps[std::clamp(quality, 0, 3)];
}

void ShadowMap::fit(Vec3 sun_dir, Vec3 focus, float radius, int size) {
    const float len = glm::length(sun_dir);
    // A zero, tiny, infinite or NaN direction falls back to straight down; a NaN length fails the
    // first comparison.
    dir_ = len > 1e-6f && std::isfinite(len) ? sun_dir / len : Vec3{0, -1, 0};
    radius_ = std::max(radius, 1.0f);
    // The square is 2 * radius across: radius 40 at size 2048 gives 80 / 2048, about 0.039 m a
    // texel.
    texel_ = 2 * radius_ / static_cast<float>(std::max(size, 1));
    // lookAt needs an up vector that is not parallel to the view, so a nearly vertical sun uses z.
    const Vec3 up = std::fabs(dir_.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    // The eye stays at the origin, so the view depends on direction alone and the texel grid stays
    // put while the focus moves.
    const Mat4 view = glm::lookAt(Vec3{0}, dir_, up);
    Vec3 f = Vec3{view * Vec4{focus, 1}};
    f.x = std::floor(f.x / texel_) * texel_;
    f.y = std::floor(f.y / texel_) * texel_;
    focus_ = Vec3{glm::inverse(view) * Vec4{f, 1}};
    // The view looks down -z, so the focus lies at distance -f.z, midway between the near and far
    // planes.
    const Mat4 proj =
        glm::ortho(f.x - radius_, f.x + radius_, f.y - radius_, f.y + radius_, -f.z - kDepthReach, -f.z + kDepthReach);
    view_proj_ = proj * view;
}

Bounds ShadowMap::caster_area(float height) const {
    const Vec3 lo = focus_ - Vec3{radius_, 0, radius_}, hi = focus_ + Vec3{radius_, 0, radius_};
    Vec3 a{lo.x, focus_.y - 2, lo.z}, b{hi.x, focus_.y + height, hi.z};
    // The top of a tall caster stands back toward the sun from where its shadow falls.
    const Vec3 back = -dir_ * (height / std::max(-dir_.y, 0.15f));
    return Bounds::from_min_max(glm::min(a, a + back), glm::max(b, b + back));
}

Mat4 ShadowMap::lookup() const {
    // The scale acts first, then the shift: clip -1 becomes 0 and 1 becomes 1.
    const Mat4 bias = glm::scale(glm::translate(Mat4(1.0f), Vec3{0.5f}), Vec3{0.5f});
    return bias * view_proj_;
}

bool ShadowMap::begin(int size) {
    if (broken_ || !program_.valid() || size <= 0) return false;
    if (size != size_) {
        if (!fbo_) glGenFramebuffers(1, &fbo_);
        if (depth_) glDeleteTextures(1, &depth_);
        glGenTextures(1, &depth_);
        glBindTexture(GL_TEXTURE_2D, depth_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a sampler returns the result of the depth test, and linear filtering
        // blends neighbouring results.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
        // The frame buffer has no colour attachment, so colour drawing and reading are switched
        // off.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log_error("GL: the shadow map's frame buffer is incomplete; drawing without shadows");
            // Remembered for good: later calls return false at once rather than trying and logging
            // again.
            broken_ = true;
            return false;
        }
        size_ = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size, size);
    // glClear obeys both the scissor and the depth mask, so these two lines must come before it.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the sun, so that lit surfaces do not shadow
    // themselves.
    glPolygonOffset(2.0f, 4.0f);
    program_.use();
    return true;
}

// Undoes only the offset and the depth test; the frame buffer, viewport and program stay as
// begin() left them, for the caller to replace.
void ShadowMap::end() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace qn
