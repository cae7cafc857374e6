#pragma once
// The sun's shadow: one depth map seen from the sun over a square of the ground around what the camera
// looks at. Its size and how softly it is read follow a quality level (the "shadow_quality" setting:
// 0 none, 1 low, 2 medium, 3 high).
#include "platform/math/Types.hpp"
#include "platform/render/Bounds.hpp"
#include "platform/window/GlProgram.hpp"

namespace qn {

class ShadowMap {
 public:
    ShadowMap();
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    static int quality_from_settings();
    // Texels a side, and depth samples per pixel read; 0 for quality 0.
    static int size_for(int quality);
    static int taps_for(int quality);

    // Aims the sun's view (along `sun_dir`) at a square of `radius` metres around `focus`, in steps of
    // whole texels so that shadows do not shimmer as the camera moves.
    void fit(Vec3 sun_dir, Vec3 focus, float radius, int size);
    // The world box that casters into the square can lie in (up to `height` metres tall).
    Bounds caster_area(float height) const;
    const Mat4& view_proj() const { return view_proj_; }
    // World to depth-map coordinates in [0, 1].
    Mat4 lookup() const;
    // A world distance of one texel.
    float texel_world() const { return texel_; }

    // Binds the depth map as the frame buffer, cleared, with the depth program in use; false when the
    // GL has no such frame buffer.
    bool begin(int size);
    void end();
    GLuint texture() const { return depth_; }
    GLint u_view_proj() const { return u_view_proj_; }

 private:
    GlProgram program_;
    GLint u_view_proj_ = -1;
    GLuint fbo_ = 0, depth_ = 0;
    int size_ = 0;
    bool broken_ = false;
    Mat4 view_proj_{1.0f};
    Vec3 focus_{0}, dir_{0, -1, 0};
    float radius_ = 1, texel_ = 0.05f;
};

}  // namespace qn
