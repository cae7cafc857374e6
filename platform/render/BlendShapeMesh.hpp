#pragma once
// Deformable meshes built in code, with blend shapes: per-vertex offsets that a weight of 100 applies
// in full. "Car_body" is a car's body, a unit box cut finely enough to dent (shapes 0 and 1 crush the
// front, 2 and 3 push in the left and right sides, 4 and 5 crush the rear); "Street_light" a lamp
// post one unit tall standing on its base (shape 0 bends it forward, 1 to the right, 2 back, 3 to the
// left).
#include "platform/render/Mesh.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace qn {

class BlendShapeMesh {
 public:
    Mesh base;
    std::vector<std::string> shape_names;
    std::vector<std::vector<Vec3>> shapes;  // per shape, an offset per vertex of `base`

    // Built once per process and shared; none for an unknown name.
    static const BlendShapeMesh* named(std::string_view name);
    static const std::vector<std::string_view>& names();

    // `out` becomes the base with each shape added by its weight ÷ 100 (weights past the shapes ignored).
    void blend(const std::vector<float>& weights, Mesh& out) const;
};

}  // namespace qn
