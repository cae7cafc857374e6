#pragma once
// What every renderer has: its materials, a local box, a sorting order and whether some camera sees it.
// Visibility is worked out each frame in the render phase (see RenderSystem); when it changes, every
// component of the renderer's object gets OnBecameVisible or OnBecameInvisible.
//
// material() and materials() give per-renderer copies named "<name> (Instance)", made on first access
// and owned by the renderer; the shared_* calls read and set the assets themselves.
#include "platform/engine/Component.hpp"
#include "platform/render/Bounds.hpp"
#include "platform/render/Material.hpp"

#include <memory>
#include <vector>

namespace qn {

class Renderer : public Component {
 public:
    static void bind(Binder<Renderer>& b);
    ~Renderer() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Slot 0's instance; a renderer without materials gets a blank one.
    Material* material();
    void set_material(Material* m);
    Material* shared_material() const;
    void set_shared_material(Material* m);
    std::vector<Material*> materials();
    void set_materials(const std::vector<Material*>& ms);
    std::vector<Material*> shared_materials() const;
    void set_shared_materials(const std::vector<Material*>& ms) { set_materials(ms); }

    // The box in the object's space (scene field "bounds"), and around it in the world (kept until the
    // transform or the local box changes).
    virtual Bounds local_bounds() const { return bounds_; }
    void set_local_bounds(Bounds b) { bounds_ = b; }
    Bounds bounds() const;

    // Whether some camera sees it: as of the last render phase, or worked out when asked where the
    // render phase does not track visibility (a game without a window).
    bool is_visible() const;

    int sortingOrder = 0;

 protected:
    Bounds bounds_;

 private:
    friend class RenderSystem;
    friend class RenderGrid;
    Material* instance_of_slot(size_t i);

    std::vector<Ref<Material>> materials_;
    std::vector<std::unique_ptr<Material>> owned_;  // instances this renderer made
    bool visible_ = false;
    int system_index_ = -1;  // in RenderSystem's list while active and enabled
    // The render system's filing: a column of the still ones, or the loose list of those that move.
    int grid_cell_ = -1;
    int grid_slot_ = -1;
    int loose_index_ = -1;
    int visible_index_ = -1;  // in the list of those seen at the last render phase
    int watch_slot_ = -1;     // the render system watches its transform under this number
    long moved_frame_ = 0;
    long seen_frame_ = -1;
    // The world box, worked out again when the transform's world pose or the local box changes.
    mutable Bounds world_box_;
    mutable Bounds world_box_local_;
    mutable Mat4 world_box_matrix_{0.0f};
};

}  // namespace qn
