#pragma once
// Draws the world as the cameras see it: each enabled camera in turn (those with a target texture
// first, then by depth), into its viewport of the screen or of its target, cleared as its flags say
// (the skybox's tint, a solid colour, depth only or nothing). Every mesh and sprite renderer that the
// camera's culling mask, per-layer distances and view let through is drawn with its material's colour
// and main texture (plus its "_EmissionColor", a glow of its own), lit per pixel by the ambient light,
// the enabled directional lights (the first one that casts shadows shaded by the sun's shadow map) and
// the nearest few point and spot lights in view. Renderers sharing a mesh, material and texture are
// drawn by one instanced call, so the calls grow with the kinds of things in view, not with their
// number.
#include "platform/math/Color.hpp"
#include "platform/math/Types.hpp"
#include "platform/window/GlProgram.hpp"
#include "platform/window/ShadowMap.hpp"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qn {

class Camera;
class Light;
class Renderer;
class Material;
class Mesh;
class RenderSystem;
class TextureCache;

struct DrawStats {
    int draw_calls = 0;
    int instances = 0;
    int cameras = 0;
    int lamps = 0;              // point and spot lights of the camera that drew the most (not the minimap's)
    int shadow_draw_calls = 0;  // into the sun's shadow map
    int shadow_casters = 0;
};

class SceneRenderer {
 public:
    explicit SceneRenderer(TextureCache& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // `screen` is the frame buffer of the screen (0 for the window), `width` x `height` its pixels.
    void draw(RenderSystem& rs, GLuint screen, int width, int height);
    const DrawStats& stats() const { return stats_; }

    // Point and spot lights drawn at once, the nearest to the camera first.
    static constexpr int kLampBudget = 8;
    // Metres around the camera's focus that the sun's shadow map covers.
    static constexpr float kShadowRadius = 45;

    // The camera's view and projection as drawn (x right, y up, z forward in view space).
    static Mat4 view_matrix(const Camera& c);
    static Mat4 projection_matrix(const Camera& c);

 private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        uint64_t version = 0;
        int64_t used = 0;  // the draw it was last used in
    };
    struct Instance {
        Mat4 model;
        Vec4 color;
        Vec4 uv;  // offset xy, scale zw
    };
    struct BatchKey {
        const void* mesh;
        const void* material;
        GLuint texture;
        bool operator==(const BatchKey&) const = default;
    };
    struct KeyHash {
        size_t operator()(const BatchKey& k) const;
    };
    struct Batch {
        const Mesh* mesh = nullptr;
        GLuint texture = 0;
        bool lit = true;
        bool blend = false;
        bool two_sided = false;
        Vec3 emission{0};
        std::vector<Instance> items;
    };
    struct CasterBatch {
        const Mesh* mesh = nullptr;
        std::vector<Mat4> models;
    };

    void draw_camera(RenderSystem& rs, const Camera& cam, GLuint screen, int width, int height);
    void collect(RenderSystem& rs, const Camera& cam, const Mat4& view_proj);
    Batch& batch(const BatchKey& key, const Mesh* mesh);
    GpuMesh& gpu_mesh(const Mesh* m);
    void submit(const Mat4& view_proj, bool gray);
    // The lamps in the camera's view, nearest first, into the program's uniforms.
    void set_lamps(RenderSystem& rs, const Camera& cam, const Mat4& view_proj);
    // The first directional light that casts shadows, or none.
    const Light* shadow_sun(RenderSystem& rs) const;
    // Draws the shadow map for `cam`; false when there is none to draw.
    bool draw_shadows(RenderSystem& rs, const Camera& cam, const Light& sun, int quality);

    TextureCache& textures_;
    GlProgram program_;
    GLint u_view_proj_ = -1, u_tex_ = -1, u_gray_ = -1, u_lit_ = -1, u_ambient_ = -1, u_light_count_ = -1, u_light_dir_ = -1,
          u_light_color_ = -1, u_emission_ = -1, u_lamp_count_ = -1, u_lamp_pos_ = -1, u_lamp_color_ = -1,
          u_lamp_dir_ = -1, u_shadow_light_ = -1, u_shadow_taps_ = -1, u_shadow_texel_ = -1, u_shadow_normal_bias_ = -1,
          u_shadow_matrix_ = -1, u_shadow_ = -1;
    GLuint instance_vbo_ = 0;
    size_t instance_capacity_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<BatchKey, size_t, KeyHash> batch_index_;
    std::vector<Batch> batches_;
    std::vector<Instance> upload_;
    std::vector<Renderer*> candidates_;  // reused from frame to frame
    std::vector<const Camera*> order_;
    std::vector<std::pair<float, const Light*>> lamp_pick_;
    ShadowMap shadow_;
    GLuint caster_vbo_ = 0;
    size_t caster_capacity_ = 0;
    std::vector<CasterBatch> casters_;
    std::vector<Mat4> caster_upload_;
    DrawStats stats_;
    int64_t draws_ = 0;
};

}  // namespace qn
