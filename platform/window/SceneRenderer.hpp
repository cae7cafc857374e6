#pragma once
// Draws the world as the cameras see it: each enabled camera in turn (those with a target texture
// first, then by depth), into its viewport of the screen or of its target, cleared as its flags say
// (the skybox's tint, a solid colour, depth only or nothing). Every mesh and sprite renderer that the
// camera's culling mask, per-layer distances and view let through is drawn with its material's colour
// and main texture, lit by the enabled directional lights and the ambient light. Renderers sharing a
// mesh, material and texture are drawn by one instanced call, so the calls grow with the kinds of
// things in view, not with their number.
#include "platform/math/Color.hpp"
#include "platform/math/Types.hpp"
#include "platform/window/GlProgram.hpp"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qn {

class Camera;
class Renderer;
class Material;
class Mesh;
class RenderSystem;
class TextureCache;

struct DrawStats {
    int draw_calls = 0;
    int instances = 0;
    int cameras = 0;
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

    // The camera's view and projection as drawn (x right, y up, z forward in view space).
    static Mat4 view_matrix(const Camera& c);
    static Mat4 projection_matrix(const Camera& c);

 private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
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
        std::vector<Instance> items;
    };

    void draw_camera(RenderSystem& rs, const Camera& cam, GLuint screen, int width, int height);
    void collect(RenderSystem& rs, const Camera& cam, const Mat4& view_proj);
    Batch& batch(const BatchKey& key, const Mesh* mesh);
    GpuMesh& gpu_mesh(const Mesh* m);
    void submit(const Mat4& view_proj, bool gray);

    TextureCache& textures_;
    GlProgram program_;
    GLint u_view_proj_ = -1, u_tex_ = -1, u_gray_ = -1, u_lit_ = -1, u_ambient_ = -1, u_light_count_ = -1,
          u_light_dir_ = -1, u_light_color_ = -1;
    GLuint instance_vbo_ = 0;
    size_t instance_capacity_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<BatchKey, size_t, KeyHash> batch_index_;
    std::vector<Batch> batches_;
    std::vector<Instance> upload_;
    std::vector<Renderer*> candidates_;  // reused from frame to frame
    std::vector<const Camera*> order_;
    DrawStats stats_;
};

}  // namespace qn
