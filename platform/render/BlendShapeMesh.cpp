/*
 * Builds two procedural meshes from subdivided boxes and deforms copies of them by weighted
 * offsets. The makers first finish the base, then walk its vertices to derive the offsets, so base
 * and shapes must keep one vertex order. Lookup by name hands out shared const instances, and
 * blending reads them while writing only to the caller's mesh.
 */
#include "platform/render/BlendShapeMesh.hpp"

#include "platform/math/Math.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qn {

namespace {

// A grid of quads over one face: corner `o`, edges `u` and `v` cut into `nu` x `nv`, facing `n`.
void add_grid(Mesh& m, Vec3 o, Vec3 u, Vec3 v, Vec3 n, int nu, int nv) {
    // Grids are appended to one mesh, so indices start after the vertices already there; faces
    // share none, which lets each keep its own normal.
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const float a = static_cast<float>(i) / static_cast<float>(nu),
                        b = static_cast<float>(j) / static_cast<float>(nv);
            m.vertices.push_back({o + u * a + v * b, n, {a, b}});
        }
    const uint32_t row = static_cast<uint32_t>(nu + 1);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // With nu = 4 a row holds 5 vertices, so the quad at i = 1, j = 2 starts at first + 11
            // and its other corners are k + 1, k + 6 and k + 5.
            const uint32_t k = first + static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
            m.add_triangle(k, k + 1, k + row + 1, n);
            m.add_triangle(k, k + row + 1, k + row, n);
        }
}

// A unit box centred on the origin, each face a grid (x, y, z cuts).
Mesh cut_box(int nx, int ny, int nz, float y0, float y1) {
    Mesh m;
    // x and z span -0.5 to 0.5, but y runs from y0 to y1, so 0 and 1 stand the box on its base.
    const float h = 0.5f, hy = y1 - y0;
    const Vec3 X{1, 0, 0}, Y{0, hy, 0}, Z{0, 0, 1};
    add_grid(m, {-h, y0, h}, X, Y, {0, 0, 1}, nx, ny);
    add_grid(m, {-h, y0, -h}, X, Y, {0, 0, -1}, nx, ny);
    add_grid(m, {h, y0, -h}, Z, Y, {1, 0, 0}, nz, ny);
    add_grid(m, {-h, y0, -h}, Z, Y, {-1, 0, 0}, nz, ny);
    add_grid(m, {-h, y1, -h}, X, Z, {0, 1, 0}, nx, nz);
    add_grid(m, {-h, y0, -h}, X, Z, {0, -1, 0}, nx, nz);
    m.compute_bounds();
    return m;
}

float ramp(float v, float from, float to) { return std::clamp((v - from) / (to - from), 0.0f, 1.0f); }

BlendShapeMesh make_car_body() {
    BlendShapeMesh b;
    b.base = cut_box(4, 3, 12, -0.5f, 0.5f);
    b.shape_names = {"Front", "Front_crumple", "Left", "Right", "Rear", "Rear_crumple"};
    b.shapes.assign(6, std::vector<Vec3>(b.base.vertices.size(), Vec3{0}));
    for (size_t i = 0; i < b.base.vertices.size(); ++i) {
        const Vec3 p = b.base.vertices[i].position;
        const float front = ramp(p.z, 0.15f, 0.5f), rear = ramp(-p.z, 0.15f, 0.5f);
        const float top = ramp(p.y, -0.5f, 0.5f);
        // A crushed end: pushed in, the top sagging, the corners folding toward the middle.
        b.shapes[0][i] = {-p.x * 0.12f * front, -0.12f * front * top, -0.16f * front * front};
        // The sine is odd in x, so the sheet buckles up on one side and down on the other: about
        // 0.047 at x = 0.25 with front = 1, and -0.047 at x = -0.25.
        b.shapes[1][i] = {-p.x * 0.1f * front * front, 0.06f * front * std::sin(p.x * 9.0f), -0.06f * front};
        b.shapes[4][i] = {-p.x * 0.12f * rear, -0.12f * rear * top, 0.16f * rear * rear};
        b.shapes[5][i] = {-p.x * 0.1f * rear * rear, 0.06f * rear * std::sin(p.x * 9.0f), 0.06f * rear};
        // Strongest at z = 0 and down to about 5% at either end (exp(-3)); the bottom edge gets
        // 0.3 of what the top gets.
        const float mid = std::exp(-p.z * p.z * 12.0f) * (0.3f + 0.7f * top);
        if (p.x < 0) b.shapes[2][i] = {0.18f * mid * ramp(-p.x, 0.2f, 0.5f), 0, 0};
        if (p.x > 0) b.shapes[3][i] = {-0.18f * mid * ramp(p.x, 0.2f, 0.5f), 0, 0};
    }
    return b;
}

BlendShapeMesh make_street_light() {
    BlendShapeMesh b;
    b.base = cut_box(1, 10, 1, 0.0f, 1.0f);
    b.shape_names = {"Bend_forward", "Bend_right", "Bend_back", "Bend_left"};
    b.shapes.assign(4, std::vector<Vec3>(b.base.vertices.size(), Vec3{0}));
    for (size_t i = 0; i < b.base.vertices.size(); ++i) {
        // Bent over from the base; in the post's own units (a thin post is scaled far more in y).
        const float y = b.base.vertices[i].position.y, k = 3.0f * y * y;
        // The square of the height keeps the foot still: k is 0.75 at half height and 3 at the
        // top.
        b.shapes[0][i] = {0, -0.1f * y * y, k};
        b.shapes[1][i] = {k, -0.1f * y * y, 0};
        b.shapes[2][i] = {0, -0.1f * y * y, -k};
        b.shapes[3][i] = {-k, -0.1f * y * y, 0};
    }
    return b;
}

}  // namespace

const std::vector<std::string_view>& BlendShapeMesh::names() {
    static const std::vector<std::string_view> n{"Car_body", "Street_light"};
    return n;
}

const BlendShapeMesh* BlendShapeMesh::named(std::string_view name) {
    // Both meshes are built on the first call, whichever name is asked for, and the pointers stay
    // valid until the process exits.
    static const std::unique_ptr<BlendShapeMesh> car = std::make_unique<BlendShapeMesh>(make_car_body());
    static const std::unique_ptr<BlendShapeMesh> post = std::make_unique<BlendShapeMesh>(make_street_light());
    if (name == "Car_body") return car.get();
    if (name == "Street_light") return post.get();
    return nullptr;
}

void BlendShapeMesh::blend(const std::vector<float>& weights, Mesh& out) const {
    out.vertices = base.vertices;
    // Blending never changes the triangles, so a reused mesh keeps its indices. Only the count is
    // compared: pass an `out` that is empty or was last filled from this same base.
    if (out.indices.size() != base.indices.size()) out.indices = base.indices;
    for (size_t s = 0; s < shapes.size() && s < weights.size(); ++s) {
        // Weights are not clamped: 150 overshoots to 1.5 times the offset and -50 reverses half of
        // it. A weight that is not finite counts as 0.
        const float w = std::isfinite(weights[s]) ? weights[s] / 100.0f : 0.0f;
        if (w == 0) continue;
        for (size_t i = 0; i < out.vertices.size(); ++i) out.vertices[i].position += shapes[s][i] * w;
    }
    // Offsets can carry vertices outside the base's box, so the bounds are taken again from the
    // moved positions.
    out.compute_bounds();
    out.version = Mesh::next_version();
}

}  // namespace qn
