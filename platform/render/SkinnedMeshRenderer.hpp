#pragma once
// A renderer of a deformable mesh with blend shapes, named in scene data ("blendShapeNames") and
// weighted by index. Weights are not clamped (the game uses negative ones). Its "mesh", when scene
// data names one of the deformable meshes built in code ("Car_body", "Street_light"), is drawn with
// the weights applied to that mesh's shapes in order; without one nothing is drawn (a figure's own
// parts show it).
#include "platform/render/BlendShapeMesh.hpp"
#include "platform/render/Renderer.hpp"

#include <memory>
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

    // An unknown name logs an error and leaves the renderer without a mesh.
    void set_mesh(std::string_view name);
    const std::string& mesh_name() const { return mesh_name_; }
    // The mesh as the weights bend it now (the shared undented one while every weight is 0); none
    // without a mesh.
    const Mesh* mesh() const;
    Bounds local_bounds() const override;

 private:
    bool index_ok(int index) const;

    std::string mesh_name_;
    const BlendShapeMesh* shapes_ = nullptr;
    mutable std::unique_ptr<Mesh> bent_;
    mutable std::vector<float> bent_weights_;
};

}  // namespace qn
