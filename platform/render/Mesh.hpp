#pragma once
// Triangle meshes built in code: the primitives that scene data names on a MeshRenderer ("Box",
// "Sphere", "Capsule", "Cylinder", "Plane", "Quad"). Sizes follow the usual unit shapes: a box of side
// 1, a sphere of diameter 1, a capsule and a cylinder 2 high and 1 across, a plane of 10 x 10 facing up
// (+y), a quad of 1 x 1 facing -z. Seen from outside, a triangle's corners run counter-clockwise on the
// screen.
#include "platform/render/Bounds.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qn {

enum class PrimitiveType { None, Box, Sphere, Capsule, Cylinder, Plane, Quad };

// "Box", "Sphere" ... ; None for an unknown name.
PrimitiveType primitive_from_name(std::string_view name);
std::string_view primitive_name(PrimitiveType type);

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

class Mesh {
 public:
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    Bounds bounds;
    // Changes whenever the vertices are rebuilt (a dented copy), so that drawing uploads them again;
    // unique across meshes.
    uint64_t version = next_version();
    static uint64_t next_version();

    // Built once per process and shared; none for PrimitiveType::None.
    static const Mesh* primitive(PrimitiveType type);

    // Appends a triangle, wound so that it faces along `outward`.
    void add_triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward);
    void compute_bounds();
};

}  // namespace qn
