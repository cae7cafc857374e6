/*
 * Turns the scene's cameras, renderers and lights into OpenGL calls. Each draw walks the cameras
 * in order; for each camera it may first render a shadow map, then it clears the viewport, sorts
 * the visible renderers into batches, loads the light uniforms and issues instanced draws. The
 * batch tables, candidate list and upload buffers are members reused from camera to camera, so one
 * camera must be finished before the next begins. Mesh buffers are cached by mesh address and
 * version, and freed after long disuse. Uniforms go to the program in use, so it has to be bound
 * before any light is set.
 */
#include "platform/window/SceneRenderer.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/input/Screen.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/GrayscaleEffect.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderSettings.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/window/TextureCache.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace qn {

namespace {

// Must equal the size of u_light_dir and u_light_color in the fragment shader. The lamp arrays
// there are likewise tied to kLampBudget: raising either number here alone would write past the
// uniforms.
constexpr int kMaxLights = 4;

// Lit per pixel, so that a lamp's pool of light shows on a ground of few, large triangles. The
// lamps (point and spot lights) are the nearest few to the camera; the sun's light is shaded by its
// shadow map.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_uv;
uniform mat4 u_view_proj;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
out vec3 v_normal;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    gl_Position = u_view_proj * w;
    v_world = w.xyz;
    v_normal = mat3(m) * a_normal;
    v_uv = i_uv.xy + a_uv * i_uv.zw;
    v_color = i_color;
}
)";

// Each lamp is packed into three vec4s by set_lamps: w of the position is 1 / range², w of the
// colour is the cosine of the cone's edge (-2 for a point light), w of the direction is the slope
// of the cone's soft rim. At half the range x is 0.25 and the fade 0.75² = 0.5625; at the full
// range it is 0. Points off the shadow map count as sunlit, and u_shadow_taps picks one, four or
// nine samples.
const char* kFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
in vec3 v_normal;
uniform sampler2D u_tex;
uniform bool u_gray;
uniform bool u_lit;
uniform vec3 u_emission;
uniform vec3 u_ambient;
uniform int u_light_count;
uniform vec3 u_light_dir[4];
uniform vec3 u_light_color[4];
uniform int u_lamp_count;
uniform vec4 u_lamp_pos[8];
uniform vec4 u_lamp_color[8];
uniform vec4 u_lamp_dir[8];
uniform int u_shadow_light;
uniform int u_shadow_taps;
uniform float u_shadow_texel;
uniform float u_shadow_normal_bias;
uniform mat4 u_shadow_matrix;
uniform sampler2DShadow u_shadow;
out vec4 o_color;

float sunlit(vec3 n) {
    vec4 s = u_shadow_matrix * vec4(v_world + n * u_shadow_normal_bias, 1.0);
    if (s.x <= 0.0 || s.y <= 0.0 || s.x >= 1.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    if (u_shadow_taps == 1) return texture(u_shadow, s.xyz);
    float sum = 0.0;
    if (u_shadow_taps == 4) {
        for (int i = 0; i < 4; ++i) {
            vec2 o = vec2(float(i & 1), float(i >> 1)) * 2.0 - 1.0;
            sum += texture(u_shadow, vec3(s.xy + o * u_shadow_texel, s.z));
        }
        return sum * 0.25;
    }
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) sum += texture(u_shadow, vec3(s.xy + vec2(x, y) * 1.5 * u_shadow_texel, s.z));
    return sum / 9.0;
}

void main() {
    vec4 c = texture(u_tex, v_uv) * v_color;
    if (c.a < 0.004) discard;
    vec3 light = vec3(1.0);
    if (u_lit) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        light = u_ambient;
        for (int i = 0; i < u_light_count; ++i) {
            float d = max(dot(n, -u_light_dir[i]), 0.0);
            if (i == u_shadow_light && d > 0.0) d *= sunlit(n);
            light += d * u_light_color[i];
        }
        for (int i = 0; i < u_lamp_count; ++i) {
            vec3 to = u_lamp_pos[i].xyz - v_world;
            float d2 = dot(to, to);
            float x = d2 * u_lamp_pos[i].w;
            if (x >= 1.0) continue;
            vec3 l = to * inversesqrt(max(d2, 1e-6));
            float fade = (1.0 - x) * (1.0 - x);
            if (u_lamp_color[i].w > -1.5)
                fade *= clamp((dot(-l, u_lamp_dir[i].xyz) - u_lamp_color[i].w) * u_lamp_dir[i].w, 0.0, 1.0);
            light += fade * max(dot(n, l), 0.0) * u_lamp_color[i].rgb;
        }
    }
    vec3 rgb = c.rgb * light + u_emission;
    // In grey while the camera carries an enabled grayscale effect.
    if (u_gray) rgb = vec3(dot(rgb, vec3(0.299, 0.587, 0.114)));
    o_color = vec4(rgb, c.a);
}
)";

// A point p is on the inner side when dot(n, p) + d >= 0. The normal is not of unit length, so
// this sum has the right sign but is not a distance.
struct Plane {
    Vec3 n;
    float d;
};

// The six planes of a view-projection matrix, facing inward.
void frustum_planes(const Mat4& m, Plane out[6]) {
    // GLM stores matrices by column, m[column][row], so a row has to be gathered from four
    // columns.
    auto row = [&](int i) { return Vec4{m[0][i], m[1][i], m[2][i], m[3][i]}; };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is in view when -w <= x, y, z <= w in clip space. With w = r3·p and x = r0·p, the
    // test -w <= x becomes (r3 + r0)·p >= 0, and the other five follow the same way: left, right,
    // bottom, top, near, far.
    const Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) out[i] = {Vec3{p[i]}, p[i].w};
}

// The reach is how far the box extends along the plane's normal, so the test is true only when
// even the nearest corner is outside. Both sides carry the length of the normal, so it needs no
// normalising. A box beyond a corner of the frustum may fail no single plane and be kept, which
// costs a draw but never loses anything visible.
bool box_outside(const Plane& p, const Bounds& b) {
    const Vec3 e = b.extents();
    const float reach = std::fabs(p.n.x) * e.x + std::fabs(p.n.y) * e.y + std::fabs(p.n.z) * e.z;
    return glm::dot(p.n, b.center) + p.d + reach < 0;
}

Vec4 to_vec(Color c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

// The multiplier keeps mesh and material from being interchangeable in the exclusive or, where
// equal or swapped addresses would otherwise collide.
size_t SceneRenderer::KeyHash::operator()(const BatchKey& k) const {
    const size_t a = std::hash<const void*>()(k.mesh), b = std::hash<const void*>()(k.material);
    return a ^ (b * 0x9e3779b97f4a7c15ull) ^ (static_cast<size_t>(k.texture) << 7);
}

// Needs a current GL context. Uniform locations are looked up once here, since they stay fixed for
// a linked program.
SceneRenderer::SceneRenderer(TextureCache& textures) : textures_(textures), program_(kVertex, kFragment) {
    u_view_proj_ = program_.uniform("u_view_proj");
    u_tex_ = program_.uniform("u_tex");
    u_gray_ = program_.uniform("u_gray");
    u_lit_ = program_.uniform("u_lit");
    u_ambient_ = program_.uniform("u_ambient");
    u_light_count_ = program_.uniform("u_light_count");
    u_light_dir_ = program_.uniform("u_light_dir");
    u_light_color_ = program_.uniform("u_light_color");
    u_emission_ = program_.uniform("u_emission");
    u_lamp_count_ = program_.uniform("u_lamp_count");
    u_lamp_pos_ = program_.uniform("u_lamp_pos");
    u_lamp_color_ = program_.uniform("u_lamp_color");
    u_lamp_dir_ = program_.uniform("u_lamp_dir");
    u_shadow_light_ = program_.uniform("u_shadow_light");
    u_shadow_taps_ = program_.uniform("u_shadow_taps");
    u_shadow_texel_ = program_.uniform("u_shadow_texel");
    u_shadow_normal_bias_ = program_.uniform("u_shadow_normal_bias");
    u_shadow_matrix_ = program_.uniform("u_shadow_matrix");
    u_shadow_ = program_.uniform("u_shadow");
    // Only the names are made here. The capacities start at 0, so the first upload to each buffer
    // allocates its storage.
    glGenBuffers(1, &instance_vbo_);
    glGenBuffers(1, &caster_vbo_);
}

// The GL context must still be current, or the deletes have nothing to act on.
SceneRenderer::~SceneRenderer() {
    for (auto& [m, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    glDeleteBuffers(1, &instance_vbo_);
    glDeleteBuffers(1, &caster_vbo_);
}

// The inverse of the camera's placement, from position and rotation only: scale is left out, so a
// scaled camera object does not stretch the picture.
Mat4 SceneRenderer::view_matrix(const Camera& c) {
    const Transform* t = c.transform();
    return glm::inverse(glm::translate(Mat4(1.0f), t->position()) * glm::mat4_cast(t->rotation()));
}

// Maps view space with z forward to GL clip space, where depth runs from -1 at the near plane to 1
// at the far one. In the perspective form w is the view depth: at z = n the third row gives -n,
// and -n / n = -1; at z = f it gives f, and f / f = 1.
Mat4 SceneRenderer::projection_matrix(const Camera& c) {
    // The near distance has to be positive for the perspective divide, and the far one has to lie
    // beyond it because both forms divide by f - n.
    const float n = std::max(c.nearClipPlane, 1e-4f);
    const float f = std::max(c.farClipPlane, n + 1e-3f);
    const float aspect = c.aspect();
    Mat4 p(0.0f);
    if (c.orthographic) {
        // The size is half the height of the view: 5 with an aspect of 2 shows 10 units high and
        // 20 wide. A size next to zero is replaced so that the divisions stay finite.
        const float size = std::fabs(c.orthographicSize) > 1e-6f ? c.orthographicSize : 1e-6f;
        p[0][0] = 1.0f / (size * aspect);
        p[1][1] = 1.0f / size;
        p[2][2] = 2.0f / (f - n);
        p[3][2] = -(f + n) / (f - n);
        p[3][3] = 1;
    } else {
        // A field of view that is not finite falls back to 60 degrees, and the clamp keeps the
        // tangent away from zero and from infinity. At 90 degrees k is 1.
        const float fov = std::isfinite(c.fieldOfView) ? std::clamp(c.fieldOfView, 1e-3f, 179.9f) : 60.0f;
        const float k = 1.0f / std::tan(fov * 0.5f * kDeg2Rad);
        p[0][0] = k / aspect;
        p[1][1] = k;
        p[2][2] = (f + n) / (f - n);
        p[2][3] = 1;
        p[3][2] = -2 * f * n / (f - n);
    }
    return p;
}

// Returns the GL buffers of a mesh, uploading only when it is new or its version has changed. The
// reference stays good while other meshes are added, since an unordered_map does not move its
// elements; only the clean-up in draw erases them.
SceneRenderer::GpuMesh& SceneRenderer::gpu_mesh(const Mesh* m) {
    auto [it, fresh] = meshes_.try_emplace(m);
    GpuMesh& g = it->second;
    // Stamped even when nothing is uploaded, as this is what keeps a mesh in use from being freed
    // by draw.
    g.used = draws_;
    if (!fresh && g.version == m->version) return g;
    if (fresh) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    // A fresh mesh, or one whose vertices were rebuilt (a dented body; or another mesh now at the
    // address of one that is gone).
    g.version = m->version;
    // The vertex array records the attribute pointers and the index buffer bound below, so it must
    // be bound first and released before other code binds an index buffer.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(MeshVertex)), m->vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)), m->indices.data(), GL_STATIC_DRAW);
    g.count = static_cast<GLsizei>(m->indices.size());
    // Locations 3 to 8 advance once per instance instead of once per vertex. Their pointers are
    // not set here because they depend on where a batch starts in the shared instance buffer.
    for (GLuint a = 3; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return g;
}

// Finds the batch of a key or adds an empty one. The reference is good only until the next call,
// which may grow the vector and move its contents. The index maps keys to positions, so batches_
// must not be reordered or shortened without clearing batch_index_ too.
SceneRenderer::Batch& SceneRenderer::batch(const BatchKey& key, const Mesh* mesh) {
    auto [it, fresh] = batch_index_.try_emplace(key, batches_.size());
    if (fresh) batches_.emplace_back();
    Batch& b = batches_[it->second];
    b.mesh = mesh;
    b.texture = key.texture;
    return b;
}

// Fills batches_ with one instance for each renderer that passes the layer, frustum and layer
// distance tests. It must run before submit, which draws whatever the batches then hold.
void SceneRenderer::collect(RenderSystem& rs, const Camera& cam, const Mat4& view_proj) {
    // Only the instances are dropped. The batches stay with their allocated memory, so a steady
    // scene does not allocate again for every camera.
    for (Batch& b : batches_) b.items.clear();
    // Keys hold material addresses: forget them once in a while so that the table cannot grow without end.
    if (batch_index_.size() > 4096) batch_index_.clear(), batches_.clear();

    Plane planes[6];
    frustum_planes(view_proj, planes);
    const Vec3 eye = cam.transform()->position();
    const Vec3 forward = cam.transform()->forward();
    const Mesh* quad = Mesh::primitive(PrimitiveType::Quad);

    rs.candidates(cam, candidates_);
    for (Renderer* r : candidates_) {
        const int layer = r->game_object()->layer();
        if (!cam.sees_layer(layer)) continue;
        const Mesh* mesh = nullptr;
        const SpriteRenderer* sprite = nullptr;
        if (auto* mr = dynamic_cast<const MeshRenderer*>(r)) {
            mesh = mr->mesh();
        } else if (auto* skin = dynamic_cast<const SkinnedMeshRenderer*>(r)) {
            // A sprite renderer without a sprite matches none of these branches, so its mesh stays
            // null and it is skipped below.
            mesh = skin->mesh();
        } else if ((sprite = dynamic_cast<const SpriteRenderer*>(r)) && sprite->sprite) {
            mesh = quad;
        }
        if (!mesh) continue;

        const Bounds box = r->bounds();
        bool outside = false;
        for (const Plane& p : planes)
            if ((outside = box_outside(p, box))) break;
        if (outside) continue;
        // The extra plane faces back at the camera, and its value is far - dot(forward, p - eye).
        // With far = 100, a box centred 130 ahead with a reach of 20 gives 100 - 130 + 20 = -10
        // and is dropped; at 115 ahead it gives 5 and is kept. Distance is measured along the view
        // direction, not around the eye.
        const float far = cam.far_for_layer(layer);
        if (far < cam.farClipPlane && box_outside({-forward, glm::dot(forward, eye) + far}, box)) continue;

        const Material* m = r->shared_material();
        Color color = m ? m->color() : Color::white();
        const Mat4& world = r->transform()->local_to_world_matrix();
        if (sprite) {
            const Sprite* s = sprite->sprite.get();
            const Texture2D* tex = s->texture.get();
            const GLuint gl_tex = textures_.texture(tex);
            // All sprites share the quad and are drawn unlit and blended. Culling is off for them
            // because a flip on one axis reverses the winding.
            Batch& b = batch({quad, m, gl_tex}, quad);
            b.lit = false;
            b.emission = Vec3{0};
            b.two_sided = true;
            color = color * sprite->color;
            b.blend = true;
            const Vec2 size = s->world_size();
            // Puts the pivot on the object's origin: a size of 2 x 4 with the pivot at (0.5, 0)
            // moves the centre to (0, 2). A flip negates the offset as well as the scale, so the
            // picture turns about its pivot and not about its middle.
            Vec2 centre = (Vec2{0.5f, 0.5f} - s->pivot) * size;
            Vec2 scale = size;
            if (sprite->flipX) centre.x = -centre.x, scale.x = -scale.x;
            if (sprite->flipY) centre.y = -centre.y, scale.y = -scale.y;
            const Mat4 model = glm::scale(glm::translate(world, Vec3{centre, 0}), Vec3{scale, 1});
            Vec4 uv{0, 0, 1, 1};
            // The sprite's rectangle is in texture pixels and the shader wants fractions: x = 64
            // and width = 32 in a texture 256 wide give 0.25 and 0.125. Without a texture, or with
            // an empty one, the full range stays and nothing is divided by zero.
            if (tex && tex->width() > 0 && tex->height() > 0) {
                const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
                uv = {s->rect.x / tw, s->rect.y / th, s->rect.width / tw, s->rect.height / th};
            }
            b.items.push_back({model, to_vec(color), uv});
        } else {
            const GLuint gl_tex = textures_.texture(m && m->HasProperty("_MainTex") ? m->main_texture() : nullptr);
            Batch& b = batch({mesh, m, gl_tex}, mesh);
            b.lit = true;
            // Batches outlive the frame, so the glow is reset before it is read; otherwise a
            // material without the property would keep an older value.
            b.emission = Vec3{0};
            if (m && m->HasProperty("_EmissionColor")) {
                const Color e = m->GetColor("_EmissionColor");
                b.emission = Vec3{e.r, e.g, e.b};
            }
            // These flat meshes have no back faces of their own, so they are drawn from both
            // sides; the shader turns the normal towards the viewer.
            b.two_sided = mesh == quad || mesh == Mesh::primitive(PrimitiveType::Plane);
            // Only the material's alpha decides this, not the texture's. In the opaque pass,
            // texels with almost no alpha are still cut out by the shader's discard.
            b.blend = color.a < 0.999f;
            b.items.push_back({world, to_vec(color), {0, 0, 1, 1}});
        }
    }
}

// Puts the instances of all batches end to end in one buffer, then draws each batch from its own
// stretch of it. Light and shadow uniforms must already be set by draw_camera.
void SceneRenderer::submit(const Mat4& view_proj, bool gray) {
    upload_.clear();
    for (const Batch& b : batches_) upload_.insert(upload_.end(), b.items.begin(), b.items.end());
    if (upload_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    const size_t bytes = upload_.size() * sizeof(Instance);
    // Grows to at least double, so slowly rising counts do not reallocate every frame: from 10 KB,
    // a need of 12 KB gives 20 KB and a need of 50 KB gives 50 KB.
    if (bytes > instance_capacity_) {
        instance_capacity_ = std::max(bytes, instance_capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());

    program_.use();
    glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, glm::value_ptr(view_proj));
    // Texture unit 0 holds the batch's picture and unit 1 the shadow map, which draw_camera has
    // already bound.
    glUniform1i(u_tex_, 0);
    glUniform1i(u_gray_, gray ? 1 : 0);
    glUniform1i(u_shadow_, 1);
    glActiveTexture(GL_TEXTURE0);

    // Opaque batches first, then the see-through ones over them without writing depth.
    for (int pass = 0; pass < 2; ++pass) {
        const bool blended = pass == 1;
        if (blended) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        size_t offset = 0;
        for (const Batch& b : batches_) {
            // The offset advances for skipped batches too, since their instances are in the buffer
            // as well. Batches of 3, 0 and 5 instances start at 0, 3 and 3.
            const size_t first = offset;
            offset += b.items.size();
            if (b.items.empty() || b.blend != blended) continue;
            // Has to come before the binds below: an upload inside it binds other buffers and
            // leaves no vertex array bound.
            GpuMesh& g = gpu_mesh(b.mesh);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
            const size_t base = first * sizeof(Instance);
            // A mat4 attribute takes four locations, one per column. The batch's start goes into
            // the pointers because GL 3.3 instanced draws always begin at instance 0.
            for (GLuint col = 0; col < 4; ++col)
                glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(base + offsetof(Instance, model) + col * sizeof(Vec4)));
            glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, color)));
            glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, uv)));
            glUniform1i(u_lit_, b.lit ? 1 : 0);
            glUniform3f(u_emission_, b.emission.x, b.emission.y, b.emission.z);
            if (b.two_sided) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.items.size()));
            ++stats_.draw_calls;
            stats_.instances += static_cast<int>(b.items.size());
        }
    }
    // The depth mask must be given back, as a later depth clear would do nothing while it is off.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

const Light* SceneRenderer::shadow_sun(RenderSystem& rs) const {
    for (const Light* l : rs.lights())
        if (l->type == LightType::Directional && l->shadows != LightShadows::None && l->intensity > 0 &&
            l->is_active_and_enabled())
            return l;
    return nullptr;
}

// Fits the map around an area ahead of the camera, gathers the casters by mesh and draws them from
// the light's side. It borrows candidates_, which collect fills again afterwards for the camera's
// own view.
bool SceneRenderer::draw_shadows(RenderSystem& rs, const Camera& cam, const Light& sun, int quality) {
    const int size = ShadowMap::size_for(quality);
    const Transform* t = cam.transform();
    // At most 45, less when the far plane is nearer, and never under 1. The centre lies 0.6 of the
    // radius ahead, 27 at full size, so most of the map is spent on what is in front of the
    // camera.
    const float radius = std::min(kShadowRadius, std::max(cam.farClipPlane, 1.0f));
    shadow_.fit(sun.transform()->forward(), t->position() + t->forward() * (radius * 0.6f), radius, size);

    for (CasterBatch& b : casters_) b.models.clear();
    Plane planes[6];
    frustum_planes(shadow_.view_proj(), planes);
    rs.candidates_in(shadow_.caster_area(60), candidates_);
    for (Renderer* r : candidates_) {
        if (!cam.sees_layer(r->game_object()->layer())) continue;
        const Mesh* mesh = nullptr;
        if (const auto* mr = dynamic_cast<const MeshRenderer*>(r)) mesh = mr->mesh();
        else if (const auto* skin = dynamic_cast<const SkinnedMeshRenderer*>(r)) mesh = skin->mesh();
        if (!mesh) continue;
        const Material* m = r->shared_material();
        // The same limit as for blending in collect, so what is drawn as see-through casts no
        // shadow. Sprites have already dropped out for want of a mesh.
        if (m && m->color().a < 0.999f) continue;
        const Bounds box = r->bounds();
        // Ground, roads and pavements: slabs whose shadow would fall only on themselves.
        if (box.size.y < 1.0f && box.size.y < 0.05f * std::max(box.size.x, box.size.z)) continue;
        bool outside = false;
        for (const Plane& p : planes)
            if ((outside = box_outside(p, box))) break;
        if (outside) continue;
        // The mesh alone is the key: colour and texture play no part here, so objects of different
        // materials share a call.
        auto it = std::find_if(casters_.begin(), casters_.end(), [&](const CasterBatch& b) { return b.mesh == mesh; });
        if (it == casters_.end()) it = casters_.insert(casters_.end(), CasterBatch{mesh, {}});
        it->models.push_back(r->transform()->local_to_world_matrix());
        ++stats_.shadow_casters;
    }
    caster_upload_.clear();
    for (const CasterBatch& b : casters_) caster_upload_.insert(caster_upload_.end(), b.models.begin(), b.models.end());

    // On failure the caller gets false and lights the scene without shadows; end is reached only
    // after a successful begin.
    if (!shadow_.begin(size)) return false;
    glUniformMatrix4fv(shadow_.u_view_proj(), 1, GL_FALSE, glm::value_ptr(shadow_.view_proj()));
    if (!caster_upload_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, caster_vbo_);
        const size_t bytes = caster_upload_.size() * sizeof(Mat4);
        if (bytes > caster_capacity_) {
            caster_capacity_ = std::max(bytes, caster_capacity_ * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(caster_capacity_), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), caster_upload_.data());
        size_t offset = 0;
        for (const CasterBatch& b : casters_) {
            const size_t first = offset;
            offset += b.models.size();
            if (b.models.empty()) continue;
            GpuMesh& g = gpu_mesh(b.mesh);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, caster_vbo_);
            // Only the matrix columns are fed here, tightly packed, at the locations that gpu_mesh
            // made per-instance.
            for (GLuint col = 0; col < 4; ++col)
                glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                      reinterpret_cast<void*>(first * sizeof(Mat4) + col * sizeof(Vec4)));
            glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(b.models.size()));
            ++stats_.shadow_draw_calls;
        }
        glBindVertexArray(0);
    }
    shadow_.end();
    return true;
}

// Keeps lamps whose sphere of light touches the view, picks the nearest and packs them for the
// shader. The scene program must be in use when it is called.
void SceneRenderer::set_lamps(RenderSystem& rs, const Camera& cam, const Mat4& view_proj) {
    Plane planes[6];
    frustum_planes(view_proj, planes);
    const Vec3 eye = cam.transform()->position();
    lamp_pick_.clear();
    for (const Light* l : rs.lights()) {
        // Written as negated comparisons so that NaN is turned away too. A positive range is also
        // needed for the 1 / range² below.
        if ((l->type != LightType::Point && l->type != LightType::Spot) || !(l->range > 0) || !(l->intensity > 0) ||
            !l->is_active_and_enabled())
            continue;
        const Vec3 p = l->transform()->position();
        bool outside = false;
        for (const Plane& pl : planes) {
            // The planes are not normalised: scale the reach by the normal's length.
            if ((outside = glm::dot(pl.n, p) + pl.d < -l->range * glm::length(pl.n))) break;
        }
        if (outside) continue;
        const Vec3 d = p - eye;
        // Squared distances sort the same as real ones and spare the root.
        lamp_pick_.emplace_back(glm::dot(d, d), l);
    }
    const size_t n = std::min<size_t>(lamp_pick_.size(), kLampBudget);
    // Only the first n need to be in order; lamps beyond the budget are left out for this camera.
    std::partial_sort(lamp_pick_.begin(), lamp_pick_.begin() + static_cast<std::ptrdiff_t>(n), lamp_pick_.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
    Vec4 pos[kLampBudget], color[kLampBudget], dir[kLampBudget];
    for (size_t i = 0; i < n; ++i) {
        const Light* l = lamp_pick_[i].second;
        // A range of 10 gives 0.01, so at a distance of 5 the shader gets 25 * 0.01 = 0.25. The -2
        // in the colour's w marks a point light: no cosine goes below -1, and the shader applies
        // the cone only above -1.5.
        pos[i] = Vec4{l->transform()->position(), 1.0f / (l->range * l->range)};
        color[i] = Vec4{l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, -2.0f};
        dir[i] = Vec4{0};
        if (l->type == LightType::Spot) {
            // The angle is the full cone, and light is at full strength out to 80% of its half.
            // For 60 degrees the edge is cos 30° = 0.866 and the inner rim cos 24° = 0.914, so at
            // 27° the shader gets (0.891 - 0.866) / 0.0475, about 0.53. The floor of 1e-4 bounds
            // the slope for very narrow cones.
            const float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
            const float outer = std::cos(half), inner = std::cos(half * 0.8f);
            color[i].w = outer;
            dir[i] = Vec4{l->transform()->forward(), 1.0f / std::max(inner - outer, 1e-4f)};
        }
    }
    glUniform1i(u_lamp_count_, static_cast<GLint>(n));
    // With no lamps the arrays hold nothing set, so they are not sent; the count of 0 keeps the
    // shader from reading old ones.
    if (n) {
        glUniform4fv(u_lamp_pos_, static_cast<GLsizei>(n), glm::value_ptr(pos[0]));
        glUniform4fv(u_lamp_color_, static_cast<GLsizei>(n), glm::value_ptr(color[0]));
        glUniform4fv(u_lamp_dir_, static_cast<GLsizei>(n), glm::value_ptr(dir[0]));
    }
    stats_.lamps = std::max(stats_.lamps, static_cast<int>(n));
}

void SceneRenderer::draw_camera(RenderSystem& rs, const Camera& cam, GLuint screen, int width, int height) {
    const RenderTexture* target = cam.targetTexture.get();
    // The sun's shadows are drawn for the views of the world on the screen, not for maps and pictures.
    const Light* sun = shadow_sun(rs);
    // A quality of 0 means no shadows. The shadow pass comes before the camera's own frame buffer
    // and viewport are set, because it draws into a map of its own.
    const int quality = sun && !target && !cam.orthographic ? ShadowMap::quality_from_settings() : 0;
    const bool shadowed = quality > 0 && draw_shadows(rs, cam, *sun, quality);

    glBindFramebuffer(GL_FRAMEBUFFER, target ? textures_.framebuffer(target) : screen);
    // The camera's pixels are in the settings' screen size; the frame buffer may differ (a screenshot).
    const Rect px = cam.pixel_rect();
    // With settings of 1280 x 720 and a frame buffer of 2560 x 1440 both factors are 2, so a view
    // starting at x = 640 starts at 1280. A render texture is used at its own size, with factors
    // of 1.
    float sx = 1, sy = 1;
    if (!target) {
        sx = static_cast<float>(width) / static_cast<float>(std::max(1, Screen::width()));
        sy = static_cast<float>(height) / static_cast<float>(std::max(1, Screen::height()));
    }
    const GLint x = static_cast<GLint>(std::lround(px.x * sx)), y = static_cast<GLint>(std::lround(px.y * sy));
    const GLsizei w = static_cast<GLsizei>(std::lround(px.width * sx)), h = static_cast<GLsizei>(std::lround(px.height * sy));
    // An empty view leaves before clearing and is not counted in the statistics.
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // glClear ignores the viewport and obeys only the scissor, so without it one camera's clear
    // would wipe the views beside it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    GLbitfield clear = 0;
    Color bg = cam.backgroundColor;
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox: {
            // The sky is one flat colour: its tint if it has one, else the material's colour, else
            // the camera's background when no skybox is set.
            const Material* sky = RenderSettings::skybox();
            if (sky && sky->HasProperty("_SkyTint")) bg = sky->GetColor("_SkyTint");
            else if (sky) bg = sky->color();
            clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
            break;
        }
        case CameraClearFlags::SolidColor: clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT; break;
        case CameraClearFlags::Depth: clear = GL_DEPTH_BUFFER_BIT; break;
        case CameraClearFlags::Nothing: break;
    }
    if (clear) {
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(clear);
    }
    glDisable(GL_SCISSOR_TEST);

    const Mat4 view_proj = projection_matrix(cam) * view_matrix(cam);
    collect(rs, cam, view_proj);

    program_.use();
    const Color amb = RenderSettings::ambient_sky_color();
    const float ai = RenderSettings::ambient_intensity();
    glUniform3f(u_ambient_, amb.r * ai, amb.g * ai, amb.b * ai);
    Vec3 dirs[kMaxLights], colors[kMaxLights];
    int n = 0, sun_index = -1;
    // Takes the first four enabled directional lights. If the sun is not among them sun_index
    // stays -1, which matches no light in the shader, and the shadow map goes unused.
    for (const Light* l : rs.lights()) {
        if (n == kMaxLights) break;
        if (l->type != LightType::Directional || !l->is_active_and_enabled()) continue;
        if (l == sun && shadowed) sun_index = n;
        // The direction in which the light travels; the shader negates it to point at the source.
        dirs[n] = l->transform()->forward();
        colors[n] = Vec3{l->color.r, l->color.g, l->color.b} * l->intensity;
        ++n;
    }
    glUniform1i(u_light_count_, n);
    if (n) {
        glUniform3fv(u_light_dir_, n, glm::value_ptr(dirs[0]));
        glUniform3fv(u_light_color_, n, glm::value_ptr(colors[0]));
    }
    glUniform1i(u_shadow_light_, sun_index);
    glUniform1i(u_shadow_taps_, sun_index >= 0 ? ShadowMap::taps_for(quality) : 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sun_index >= 0 ? shadow_.texture() : 0);
    // Unit 0 must be active again, since texture binds act on the active unit and other code
    // expects it there.
    glActiveTexture(GL_TEXTURE0);
    if (sun_index >= 0) {
        const Mat4 lookup = shadow_.lookup();
        glUniformMatrix4fv(u_shadow_matrix_, 1, GL_FALSE, glm::value_ptr(lookup));
        glUniform1f(u_shadow_texel_, 1.0f / static_cast<float>(ShadowMap::size_for(quality)));
        // Moves the looked-up point one and a half shadow texels along the normal, so that a lit
        // surface does not speckle itself with its own shadow.
        glUniform1f(u_shadow_normal_bias_, shadow_.texel_world() * 1.5f);
    }
    set_lamps(rs, cam, view_proj);

    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a surface drawn later at the same depth covers the earlier one.
    glDepthFunc(GL_LEQUAL);
    // A negative orthographic size mirrors the picture, and so the way triangles wind.
    glFrontFace(cam.orthographic && cam.orthographicSize < 0 ? GL_CW : GL_CCW);
    glCullFace(GL_BACK);
    const GrayscaleEffect* gray = cam.game_object()->get_component<GrayscaleEffect>();
    submit(view_proj, gray && gray->enabled());
    // Puts back the state that later drawing relies on. The shadow map is unbound too, so the next
    // camera's shadow pass does not draw into a texture still bound for reading.
    glFrontFace(GL_CCW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    ++stats_.cameras;
}

// Draws one frame. The statistics start from zero, so they sum over the frame's cameras, and the
// draw counter serves as the clock for the mesh cache.
void SceneRenderer::draw(RenderSystem& rs, GLuint screen, int width, int height) {
    stats_ = {};
    // Meshes not drawn for a while (dented copies of cars long gone) give their buffers back.
    if (++draws_ % 600 == 0) {
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            // At draw 1200 a mesh last used at 601 is kept (599) and one last used at 600 is
            // freed. As the check runs every 600 draws, an unused mesh can linger for up to 1199.
            // A freed mesh that shows up again is simply uploaded anew.
            if (draws_ - it->second.used < 600) {
                ++it;
                continue;
            }
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        }
    }
    order_.assign(rs.cameras().begin(), rs.cameras().end());
    // Cameras with a target go first, so that their pictures are finished before a screen camera
    // may show them. The sort is stable: cameras of equal depth keep the order of the system's
    // list. Working on a copy leaves that list alone.
    std::stable_sort(order_.begin(), order_.end(), [](const Camera* a, const Camera* b) {
        const bool ta = static_cast<bool>(a->targetTexture), tb = static_cast<bool>(b->targetTexture);
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });
    for (const Camera* c : order_)
        if (c->is_active_and_enabled()) draw_camera(rs, *c, screen, width, height);
    // Leaves the whole screen bound as the target, since the last camera may have set a smaller
    // view or a texture.
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glViewport(0, 0, width, height);
}

}  // namespace qn
