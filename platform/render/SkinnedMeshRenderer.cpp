/*
 * Keeps a renderer's blend shape weights and turns them into a mesh to draw. set_mesh picks the
 * shapes, SetBlendShapeWeight only stores numbers, and the bending waits for mesh(), which reuses
 * its result until a weight changes. Weights can also come from scene data or through the public
 * vector, past the setter's checks, so mesh() allows for extra and non-finite ones.
 */
#include "platform/render/SkinnedMeshRenderer.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void SkinnedMeshRenderer::bind(Binder<SkinnedMeshRenderer>& b) {
    b.inherit<Renderer>()
        .field("blendShapeNames", &SkinnedMeshRenderer::blendShapeNames)
        .field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
    b.property<std::string>(
        "mesh", [](const SkinnedMeshRenderer& r) { return r.mesh_name_; },
        [](SkinnedMeshRenderer& r, std::string name) { r.set_mesh(name); });
    b.op("SetBlendShapeWeight", &SkinnedMeshRenderer::SetBlendShapeWeight);
    b.op("GetBlendShapeWeight", &SkinnedMeshRenderer::GetBlendShapeWeight);
}

void SkinnedMeshRenderer::set_mesh(std::string_view name) {
    shapes_ = BlendShapeMesh::named(name);
    mesh_name_ = shapes_ ? std::string(name) : std::string();
    // Without this, mesh() would take the old mesh's bent copy as current whenever the weights had
    // not changed. Pointers to that copy end here.
    bent_.reset();
    // Room for a weight per shape: a car's first dent then sets its weights without touching the heap.
    if (shapes_) blendShapeWeights.reserve(shapes_->shapes.size());
    if (!shapes_ && !name.empty())
        log_error("SkinnedMeshRenderer: no deformable mesh named '{}' (Car_body, Street_light)", name);
}

const Mesh* SkinnedMeshRenderer::mesh() const {
    if (!shapes_) return nullptr;
    // Weights past the last shape are ignored: 5 weights on a mesh of 3 shapes use the first 3.
    const size_t n = std::min(blendShapeWeights.size(), shapes_->shapes.size());
    bool bent = false;
    for (size_t i = 0; i < n; ++i) bent |= std::isfinite(blendShapeWeights[i]) && blendShapeWeights[i] != 0;
    if (!bent) return &shapes_->base;
    const std::vector<float> now(blendShapeWeights.begin(), blendShapeWeights.begin() + static_cast<std::ptrdiff_t>(n));
    // bent_ is tested first because bent_weights_ may be left over from an earlier mesh. The same
    // Mesh object is refilled, so a pointer returned before now shows the new shape.
    if (!bent_ || now != bent_weights_) {
        if (!bent_) bent_ = std::make_unique<Mesh>();
        shapes_->blend(now, *bent_);
        bent_weights_ = now;
    }
    return bent_.get();
}

Bounds SkinnedMeshRenderer::local_bounds() const {
    // A box given with any nonzero size wins over the mesh's own.
    if (bounds_.size != Vec3{0, 0, 0} || !shapes_) return bounds_;
    // The undented box: dents only push inward, so it still holds the bent mesh.
    return shapes_->base.bounds;
}

int SkinnedMeshRenderer::blend_shape_count() const {
    return blendShapeNames.empty() ? static_cast<int>(blendShapeWeights.size())
                                   : static_cast<int>(blendShapeNames.size());
}

bool SkinnedMeshRenderer::index_ok(int index) const {
    if (index < 0) return false;
    // Without names the limit is fixed instead of being the current weight count, so that
    // SetBlendShapeWeight can grow the list.
    return blendShapeNames.empty() ? index < kMaxBlendShapes : index < static_cast<int>(blendShapeNames.size());
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (!index_ok(index)) {
        log_error("SkinnedMeshRenderer on '{}': no blend shape {} ({} shapes)", object_name(), index,
                  blend_shape_count());
        return;
    }
    if (!std::isfinite(weight)) {
        log_error("SkinnedMeshRenderer on '{}': blend shape {} weight is not a number; ignored", object_name(), index);
        return;
    }
    // With 2 weights, index 4 and a mesh of 12 shapes, room for 12 is reserved, the size becomes
    // 5, and weights 2 and 3 are 0.
    if (static_cast<int>(blendShapeWeights.size()) <= index) {
        // The weights come one shape at a time: room for all of the mesh's at once.
        if (shapes_) blendShapeWeights.reserve(std::max(static_cast<size_t>(index) + 1, shapes_->shapes.size()));
        blendShapeWeights.resize(index + 1, 0.0f);
    }
    blendShapeWeights[index] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= static_cast<int>(blendShapeWeights.size())) return 0;
    return blendShapeWeights[index];
}

int SkinnedMeshRenderer::GetBlendShapeIndex(std::string_view name) const {
    for (size_t i = 0; i < blendShapeNames.size(); ++i)
        if (blendShapeNames[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace qn
