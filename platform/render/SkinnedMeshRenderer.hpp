#pragma once
// A renderer of a deformable mesh with blend shapes, named in scene data ("blendShapeNames") and
// weighted by index. Weights are not clamped (the game uses negative ones).
#include "platform/render/Renderer.hpp"

#include <string>
#include <vector>

namespace qn {

class SkinnedMeshRenderer : public Renderer {
 public:
    static void bind(Binder<SkinnedMeshRenderer>& b);

    // With names given, the index must be one of theirs; without, any index below kMaxBlendShapes
    // works. A bad index logs an error (set) or reads 0 (get).
    static constexpr int kMaxBlendShapes = 256;
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    // -1 when no shape has that name.
    int GetBlendShapeIndex(std::string_view name) const;
    int blend_shape_count() const;

    std::vector<std::string> blendShapeNames;
    std::vector<float> blendShapeWeights;

 private:
    bool index_ok(int index) const;
};

}  // namespace qn
