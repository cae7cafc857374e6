#include "platform/render/SkinnedMeshRenderer.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"

#include <cmath>

namespace qn {

void SkinnedMeshRenderer::bind(Binder<SkinnedMeshRenderer>& b) {
    b.inherit<Renderer>()
        .field("blendShapeNames", &SkinnedMeshRenderer::blendShapeNames)
        .field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
}

int SkinnedMeshRenderer::blend_shape_count() const {
    return blendShapeNames.empty() ? static_cast<int>(blendShapeWeights.size())
                                   : static_cast<int>(blendShapeNames.size());
}

bool SkinnedMeshRenderer::index_ok(int index) const {
    if (index < 0) return false;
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
    if (static_cast<int>(blendShapeWeights.size()) <= index) blendShapeWeights.resize(index + 1, 0.0f);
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
