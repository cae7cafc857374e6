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

    // The box in the object's space (scene field "bounds"), and around it in the world.
    virtual Bounds local_bounds() const { return bounds_; }
    void set_local_bounds(Bounds b) { bounds_ = b; }
    Bounds bounds() const;

    bool is_visible() const { return visible_; }

    int sortingOrder = 0;

 protected:
    Bounds bounds_;

 private:
    friend class RenderSystem;
    Material* instance_of_slot(size_t i);

    std::vector<Ref<Material>> materials_;
    std::vector<std::unique_ptr<Material>> owned_;  // instances this renderer made
    bool visible_ = false;
    int system_index_ = -1;  // in RenderSystem's list while active and enabled
};

}  // namespace qn
