/*
 * Builds the primitive meshes from two kinds of part: flat faces, and rings turned about the y
 * axis, closed by discs for the cylinder. Every part appends vertices first and then calls
 * add_triangle, which settles the winding. Mesh::primitive makes the whole set on first use, with
 * bounds, and hands out shared read-only pointers.
 */
#include "platform/render/Mesh.hpp"

#include "platform/math/Math.hpp"

#include <array>
#include <cmath>
#include <memory>

namespace qn {

namespace {

// Indexed by PrimitiveType, so the order must match the enum; so must the slots filled in
// Mesh::primitive.
constexpr std::array<std::string_view, 7> kNames{"", "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};

uint32_t add_vertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back({p, n, uv});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// A flat rectangle: corner `o`, edges `u` and `v`, facing `n`.
void add_face(Mesh& m, Vec3 o, Vec3 u, Vec3 v, Vec3 n) {
    // Each face gets its own four vertices, since corners shared between faces would need one
    // normal for both.
    const uint32_t a = add_vertex(m, o, n, {0, 0});
    const uint32_t b = add_vertex(m, o + u, n, {1, 0});
    const uint32_t c = add_vertex(m, o + u + v, n, {1, 1});
    const uint32_t d = add_vertex(m, o + v, n, {0, 1});
    m.add_triangle(a, b, c, n);
    m.add_triangle(a, c, d, n);
}

Mesh make_box() {
    Mesh m;
    const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    const float h = 0.5f;
    add_face(m, {-h, -h, -h}, y, x, -z);
    add_face(m, {-h, -h, h}, x, y, z);
    add_face(m, {-h, -h, -h}, z, y, -x);
    add_face(m, {h, -h, -h}, y, z, x);
    add_face(m, {-h, -h, -h}, x, z, -y);
    add_face(m, {-h, h, -h}, z, x, y);
    return m;
}

// A surface of revolution about y: rings from bottom to top, each a radius and a height, with normals.
struct Ring {
    float radius, y;
    Vec3 normal_xz_y;  // (radial part, y part, unused)
};

// Each ring has segments + 1 vertices: the last repeats the first position so that u can run from
// 0 to 1 across the seam. Needs at least two rings, as v divides by rings.size() - 1.
void add_revolved(Mesh& m, const std::vector<Ring>& rings, int segments) {
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (size_t r = 0; r < rings.size(); ++r) {
        for (int s = 0; s <= segments; ++s) {
            const float a = (2 * kPi) * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::cos(a), sz = std::sin(a);
            const Vec3 p{rings[r].radius * cx, rings[r].y, rings[r].radius * sz};
            const Vec3 n = normalize(Vec3{rings[r].normal_xz_y.x * cx, rings[r].normal_xz_y.y, rings[r].normal_xz_y.x * sz});
            add_vertex(m, p, n, {static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < rings.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // With 16 segments a row is 17: ring 1, segment 2 from base 0 gives a = 19, b = 20, c
            // = 36, d = 37, with c and d one ring up.
            const uint32_t a = base + r * row + s, b = a + 1, c = a + row, d = c + 1;
            const Vec3 out = m.vertices[a].normal + m.vertices[d].normal;
            if (m.vertices[a].position != m.vertices[b].position) m.add_triangle(a, b, d, out);
            if (m.vertices[c].position != m.vertices[d].position) m.add_triangle(a, d, c, out);
        }
    }
}

// The disc has its own rim vertices with normal n, so a cylinder keeps a sharp edge between side
// and cap.
void add_disc(Mesh& m, float radius, float y, Vec3 n, int segments) {
    const uint32_t centre = add_vertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        const float a = (2 * kPi) * static_cast<float>(s) / static_cast<float>(segments);
        add_vertex(m, {radius * std::cos(a), y, radius * std::sin(a)}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s) m.add_triangle(centre, centre + 1 + s, centre + 2 + s, n);
}

// Rings of a hemisphere of radius r centred at height cy, from its pole to its equator (upper when
// `top`), in bottom-to-top order.
std::vector<Ring> hemisphere(float r, float cy, bool top, int steps) {
    std::vector<Ring> out;
    for (int i = 0; i <= steps; ++i) {
        // With 4 steps, i = 1 gives t = 0.25: phi is 22.5 degrees on top and -67.5 below.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float phi = top ? t * kPi * 0.5f : (t - 1) * kPi * 0.5f;  // -90..0 below, 0..90 above
        out.push_back({r * std::cos(phi), cy + r * std::sin(phi), {std::cos(phi), std::sin(phi), 0}});
    }
    return out;
}

Mesh make_sphere() {
    Mesh m;
    std::vector<Ring> rings = hemisphere(0.5f, 0, false, 6);
    std::vector<Ring> upper = hemisphere(0.5f, 0, true, 6);
    // The first upper ring repeats the lower one's equator, so it is skipped: 7 + 6 = 13 rings.
    rings.insert(rings.end(), upper.begin() + 1, upper.end());
    add_revolved(m, rings, 16);
    return m;
}

Mesh make_capsule() {
    Mesh m;
    std::vector<Ring> rings = hemisphere(0.5f, -0.5f, false, 4);
    std::vector<Ring> upper = hemisphere(0.5f, 0.5f, true, 4);
    // Both equators stay here: they lie at -0.5 and 0.5, and the band between them is the straight
    // side.
    rings.insert(rings.end(), upper.begin(), upper.end());
    add_revolved(m, rings, 16);
    return m;
}

Mesh make_cylinder() {
    Mesh m;
    add_revolved(m, {{0.5f, -1, {1, 0, 0}}, {0.5f, 1, {1, 0, 0}}}, 16);
    add_disc(m, 0.5f, 1, {0, 1, 0}, 16);
    add_disc(m, 0.5f, -1, {0, -1, 0}, 16);
    return m;
}

Mesh make_plane() {
    Mesh m;
    add_face(m, {-5, 0, -5}, {0, 0, 10}, {10, 0, 0}, {0, 1, 0});
    return m;
}

Mesh make_quad() {
    Mesh m;
    add_face(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    return m;
}

}  // namespace

PrimitiveType primitive_from_name(std::string_view name) {
    for (size_t i = 1; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<PrimitiveType>(i);
    return PrimitiveType::None;
}

std::string_view primitive_name(PrimitiveType type) { return kNames[static_cast<size_t>(type)]; }

// The caller may pass the corners in either order, but their vertices must exist already. For the
// plane's first triangle the edges (0, 0, 10) and (10, 0, 10) cross to (0, 100, 0), which agrees
// with the outward +y, so 0, 1, 2 is stored as 0, 2, 1.
void Mesh::add_triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    const Vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
    // In a left-handed frame, corners running counter-clockwise on the screen give an edge cross product
    // pointing away from the viewer, into the shape.
    if (dot(cross(pb - pa, pc - pa), outward) > 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

// The first number is 1. Copying a Mesh copies its version, so a copy that is then changed needs a
// new one.
uint64_t Mesh::next_version() {
    static uint64_t v = 0;
    return ++v;
}

void Mesh::compute_bounds() {
    if (vertices.empty()) return;
    Vec3 lo = vertices[0].position, hi = lo;
    for (const MeshVertex& v : vertices) lo = min(lo, v.position), hi = max(hi, v.position);
    bounds = {(lo + hi) * 0.5f, hi - lo};
}

const Mesh* Mesh::primitive(PrimitiveType type) {
    // Slot 0 stays null, which is what None returns. Bounds are set before sharing, as the meshes
    // are handed out const.
    static const std::array<std::unique_ptr<Mesh>, 7> meshes = [] {
        std::array<std::unique_ptr<Mesh>, 7> a;
        a[1] = std::make_unique<Mesh>(make_box());
        a[2] = std::make_unique<Mesh>(make_sphere());
        a[3] = std::make_unique<Mesh>(make_capsule());
        a[4] = std::make_unique<Mesh>(make_cylinder());
        a[5] = std::make_unique<Mesh>(make_plane());
        a[6] = std::make_unique<Mesh>(make_quad());
        for (auto& m : a)
            if (m) m->compute_bounds();
        return a;
    }();
    return meshes[static_cast<size_t>(type)].get();
}

}  // namespace qn
