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
#include "platform/render/SpriteRenderer.hpp"
#include "platform/window/TextureCache.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace qn {

namespace {

constexpr int kMaxLights = 4;

// Lit per vertex: the primitives are flat-faced or smooth enough that this looks the same as per pixel,
// and software GL spends its time on pixels.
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
uniform bool u_lit;
uniform vec3 u_ambient;
uniform int u_light_count;
uniform vec3 u_light_dir[4];
uniform vec3 u_light_color[4];
out vec2 v_uv;
out vec4 v_color;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    gl_Position = u_view_proj * (m * vec4(a_pos, 1.0));
    vec3 light = vec3(1.0);
    if (u_lit) {
        vec3 n = normalize(mat3(m) * a_normal);
        light = u_ambient;
        for (int i = 0; i < u_light_count; ++i) light += max(dot(n, -u_light_dir[i]), 0.0) * u_light_color[i];
    }
    v_uv = i_uv.xy + a_uv * i_uv.zw;
    v_color = vec4(i_color.rgb * light, i_color.a);
}
)";

// The scene's fragments, in grey while the camera carries an enabled grayscale effect.
const char* kFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
uniform bool u_gray;
out vec4 o_color;
void main() {
    vec4 c = texture(u_tex, v_uv) * v_color;
    if (c.a < 0.004) discard;
    if (u_gray) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
    o_color = c;
}
)";

struct Plane {
    Vec3 n;
    float d;
};

// The six planes of a view-projection matrix, facing inward.
void frustum_planes(const Mat4& m, Plane out[6]) {
    auto row = [&](int i) { return Vec4{m[0][i], m[1][i], m[2][i], m[3][i]}; };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) out[i] = {Vec3{p[i]}, p[i].w};
}

bool box_outside(const Plane& p, const Bounds& b) {
    const Vec3 e = b.extents();
    const float reach = std::fabs(p.n.x) * e.x + std::fabs(p.n.y) * e.y + std::fabs(p.n.z) * e.z;
    return glm::dot(p.n, b.center) + p.d + reach < 0;
}

Vec4 to_vec(Color c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

size_t SceneRenderer::KeyHash::operator()(const BatchKey& k) const {
    const size_t a = std::hash<const void*>()(k.mesh), b = std::hash<const void*>()(k.material);
    return a ^ (b * 0x9e3779b97f4a7c15ull) ^ (static_cast<size_t>(k.texture) << 7);
}

SceneRenderer::SceneRenderer(TextureCache& textures) : textures_(textures), program_(kVertex, kFragment) {
    u_view_proj_ = program_.uniform("u_view_proj");
    u_tex_ = program_.uniform("u_tex");
    u_gray_ = program_.uniform("u_gray");
    u_lit_ = program_.uniform("u_lit");
    u_ambient_ = program_.uniform("u_ambient");
    u_light_count_ = program_.uniform("u_light_count");
    u_light_dir_ = program_.uniform("u_light_dir");
    u_light_color_ = program_.uniform("u_light_color");
    glGenBuffers(1, &instance_vbo_);
}

SceneRenderer::~SceneRenderer() {
    for (auto& [m, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    glDeleteBuffers(1, &instance_vbo_);
}

Mat4 SceneRenderer::view_matrix(const Camera& c) {
    const Transform* t = c.transform();
    return glm::inverse(glm::translate(Mat4(1.0f), t->position()) * glm::mat4_cast(t->rotation()));
}

Mat4 SceneRenderer::projection_matrix(const Camera& c) {
    const float n = std::max(c.nearClipPlane, 1e-4f);
    const float f = std::max(c.farClipPlane, n + 1e-3f);
    const float aspect = c.aspect();
    Mat4 p(0.0f);
    if (c.orthographic) {
        const float size = std::fabs(c.orthographicSize) > 1e-6f ? c.orthographicSize : 1e-6f;
        p[0][0] = 1.0f / (size * aspect);
        p[1][1] = 1.0f / size;
        p[2][2] = 2.0f / (f - n);
        p[3][2] = -(f + n) / (f - n);
        p[3][3] = 1;
    } else {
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

SceneRenderer::GpuMesh& SceneRenderer::gpu_mesh(const Mesh* m) {
    auto [it, fresh] = meshes_.try_emplace(m);
    GpuMesh& g = it->second;
    if (!fresh) return g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(MeshVertex)), m->vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)), m->indices.data(), GL_STATIC_DRAW);
    g.count = static_cast<GLsizei>(m->indices.size());
    for (GLuint a = 3; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return g;
}

SceneRenderer::Batch& SceneRenderer::batch(const BatchKey& key, const Mesh* mesh) {
    auto [it, fresh] = batch_index_.try_emplace(key, batches_.size());
    if (fresh) batches_.emplace_back();
    Batch& b = batches_[it->second];
    b.mesh = mesh;
    b.texture = key.texture;
    return b;
}

void SceneRenderer::collect(RenderSystem& rs, const Camera& cam, const Mat4& view_proj) {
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
        } else if ((sprite = dynamic_cast<const SpriteRenderer*>(r)) && sprite->sprite) {
            mesh = quad;
        }
        if (!mesh) continue;

        const Bounds box = r->bounds();
        bool outside = false;
        for (const Plane& p : planes)
            if ((outside = box_outside(p, box))) break;
        if (outside) continue;
        const float far = cam.far_for_layer(layer);
        if (far < cam.farClipPlane && box_outside({-forward, glm::dot(forward, eye) + far}, box)) continue;

        const Material* m = r->shared_material();
        Color color = m ? m->color() : Color::white();
        const Mat4& world = r->transform()->local_to_world_matrix();
        if (sprite) {
            const Sprite* s = sprite->sprite.get();
            const Texture2D* tex = s->texture.get();
            const GLuint gl_tex = textures_.texture(tex);
            Batch& b = batch({quad, m, gl_tex}, quad);
            b.lit = false;
            b.two_sided = true;
            color = color * sprite->color;
            b.blend = true;
            const Vec2 size = s->world_size();
            Vec2 centre = (Vec2{0.5f, 0.5f} - s->pivot) * size;
            Vec2 scale = size;
            if (sprite->flipX) centre.x = -centre.x, scale.x = -scale.x;
            if (sprite->flipY) centre.y = -centre.y, scale.y = -scale.y;
            const Mat4 model = glm::scale(glm::translate(world, Vec3{centre, 0}), Vec3{scale, 1});
            Vec4 uv{0, 0, 1, 1};
            if (tex && tex->width() > 0 && tex->height() > 0) {
                const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
                uv = {s->rect.x / tw, s->rect.y / th, s->rect.width / tw, s->rect.height / th};
            }
            b.items.push_back({model, to_vec(color), uv});
        } else {
            const GLuint gl_tex = textures_.texture(m && m->HasProperty("_MainTex") ? m->main_texture() : nullptr);
            Batch& b = batch({mesh, m, gl_tex}, mesh);
            b.lit = true;
            b.two_sided = mesh == quad || mesh == Mesh::primitive(PrimitiveType::Plane);
            b.blend = color.a < 0.999f;
            b.items.push_back({world, to_vec(color), {0, 0, 1, 1}});
        }
    }
}

void SceneRenderer::submit(const Mat4& view_proj, bool gray) {
    upload_.clear();
    for (const Batch& b : batches_) upload_.insert(upload_.end(), b.items.begin(), b.items.end());
    if (upload_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    const size_t bytes = upload_.size() * sizeof(Instance);
    if (bytes > instance_capacity_) {
        instance_capacity_ = std::max(bytes, instance_capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());

    program_.use();
    glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform1i(u_tex_, 0);
    glUniform1i(u_gray_, gray ? 1 : 0);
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
            const size_t first = offset;
            offset += b.items.size();
            if (b.items.empty() || b.blend != blended) continue;
            GpuMesh& g = gpu_mesh(b.mesh);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
            const size_t base = first * sizeof(Instance);
            for (GLuint col = 0; col < 4; ++col)
                glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(base + offsetof(Instance, model) + col * sizeof(Vec4)));
            glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, color)));
            glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, uv)));
            glUniform1i(u_lit_, b.lit ? 1 : 0);
            if (b.two_sided) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.items.size()));
            ++stats_.draw_calls;
            stats_.instances += static_cast<int>(b.items.size());
        }
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void SceneRenderer::draw_camera(RenderSystem& rs, const Camera& cam, GLuint screen, int width, int height) {
    const RenderTexture* target = cam.targetTexture.get();
    glBindFramebuffer(GL_FRAMEBUFFER, target ? textures_.framebuffer(target) : screen);
    // The camera's pixels are in the settings' screen size; the frame buffer may differ (a screenshot).
    const Rect px = cam.pixel_rect();
    float sx = 1, sy = 1;
    if (!target) {
        sx = static_cast<float>(width) / static_cast<float>(std::max(1, Screen::width()));
        sy = static_cast<float>(height) / static_cast<float>(std::max(1, Screen::height()));
    }
    const GLint x = static_cast<GLint>(std::lround(px.x * sx)), y = static_cast<GLint>(std::lround(px.y * sy));
    const GLsizei w = static_cast<GLsizei>(std::lround(px.width * sx)), h = static_cast<GLsizei>(std::lround(px.height * sy));
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    GLbitfield clear = 0;
    Color bg = cam.backgroundColor;
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox: {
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
    int n = 0;
    for (const Light* l : rs.lights()) {
        if (n == kMaxLights) break;
        if (l->type != LightType::Directional || !l->is_active_and_enabled()) continue;
        dirs[n] = l->transform()->forward();
        colors[n] = Vec3{l->color.r, l->color.g, l->color.b} * l->intensity;
        ++n;
    }
    glUniform1i(u_light_count_, n);
    if (n) {
        glUniform3fv(u_light_dir_, n, glm::value_ptr(dirs[0]));
        glUniform3fv(u_light_color_, n, glm::value_ptr(colors[0]));
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // A negative orthographic size mirrors the picture, and so the way triangles wind.
    glFrontFace(cam.orthographic && cam.orthographicSize < 0 ? GL_CW : GL_CCW);
    glCullFace(GL_BACK);
    const GrayscaleEffect* gray = cam.game_object()->get_component<GrayscaleEffect>();
    submit(view_proj, gray && gray->enabled());
    glFrontFace(GL_CCW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    ++stats_.cameras;
}

void SceneRenderer::draw(RenderSystem& rs, GLuint screen, int width, int height) {
    stats_ = {};
    order_.assign(rs.cameras().begin(), rs.cameras().end());
    std::stable_sort(order_.begin(), order_.end(), [](const Camera* a, const Camera* b) {
        const bool ta = static_cast<bool>(a->targetTexture), tb = static_cast<bool>(b->targetTexture);
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });
    for (const Camera* c : order_)
        if (c->is_active_and_enabled()) draw_camera(rs, *c, screen, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glViewport(0, 0, width, height);
}

}  // namespace qn
