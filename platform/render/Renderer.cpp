/*
 * Holds a renderer's material slots, caches its world box and enters it in the RenderSystem while
 * it is enabled. A slot refers to a shared material until material() or materials() asks for it;
 * that puts a copy owned by this renderer in the slot, and shared_material() then returns the copy
 * too. Visibility comes from the RenderSystem, as a stored flag or worked out on request.
 */
#include "platform/render/Renderer.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/render/RenderSystem.hpp"

#include <algorithm>

namespace qn {

void Renderer::bind(Binder<Renderer>& b) {
    b.field("materials", &Renderer::materials_)
        .property<Ref<Material>>(
            "sharedMaterial", [](const Renderer& r) { return Ref<Material>(r.shared_material()); },
            [](Renderer& r, Ref<Material> m) { r.set_shared_material(m.get()); })
        .field("bounds", &Renderer::bounds_)
        .field("sortingOrder", &Renderer::sortingOrder)
        .property("isVisible", &Renderer::is_visible);
}

Renderer::~Renderer() {
    // A negative index means the system does not list this renderer. find() is used instead of
    // get() so that destruction does not create a RenderSystem.
    if (system_index_ >= 0)
        if (RenderSystem* s = RenderSystem::find()) s->remove_renderer(this);
}

void Renderer::OnEnable() { RenderSystem::get().add_renderer(this); }

void Renderer::OnDisable() {
    if (RenderSystem* s = RenderSystem::find()) s->remove_renderer(this);
}

void Renderer::OnDestroy() {
    if (RenderSystem* s = RenderSystem::find()) s->remove_renderer(this);
}

Material* Renderer::instance_of_slot(size_t i) {
    Material* m = materials_[i].get();
    if (m) {
        // A slot that already holds one of our copies returns it, so repeated calls do not copy
        // again. Copies stay in owned_ until the renderer dies, even when their slot gets another
        // material, so pointers handed out earlier last that long.
        for (const auto& own : owned_)
            if (own.get() == m) return m;
        owned_.push_back(m->instantiate_copy());
    } else {
        // An empty slot still hands out something to colour.
        owned_.push_back(std::make_unique<Material>("Default-Material (Instance)"));
    }
    materials_[i] = owned_.back().get();
    return owned_.back().get();
}

Material* Renderer::material() {
    if (materials_.empty()) materials_.emplace_back();
    return instance_of_slot(0);
}

void Renderer::set_material(Material* m) {
    if (materials_.empty())
        materials_.emplace_back(m);
    else
        materials_[0] = m;
}

Material* Renderer::shared_material() const { return materials_.empty() ? nullptr : materials_[0].get(); }

void Renderer::set_shared_material(Material* m) { set_material(m); }

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(materials_.size());
    for (size_t i = 0; i < materials_.size(); ++i) out.push_back(instance_of_slot(i));
    return out;
}

void Renderer::set_materials(const std::vector<Material*>& ms) {
    materials_.assign(ms.begin(), ms.end());
}

std::vector<Material*> Renderer::shared_materials() const {
    std::vector<Material*> out;
    out.reserve(materials_.size());
    for (const auto& m : materials_) out.push_back(m.get());
    return out;
}

Bounds Renderer::bounds() const {
    const Bounds local = local_bounds();
    const Mat4& m = transform()->local_to_world_matrix();
    // Both inputs are compared by value, so no one has to report a moved transform or a changed
    // local box.
    if (m != world_box_matrix_ || local.center != world_box_local_.center || local.size != world_box_local_.size) {
        world_box_ = local.transformed(m);
        world_box_matrix_ = m;
        world_box_local_ = local;
    }
    return world_box_;
}

bool Renderer::is_visible() const {
    if (system_index_ < 0) return false;
    RenderSystem* s = RenderSystem::find();
    // With tracking off the render phase does not keep visible_ current, so the cameras are tested
    // now.
    if (!s || s->tracks_visibility()) return visible_;
    return s->seen_by_a_camera(*this);
}

}  // namespace qn
