/*
 * Ties the scene field "mesh" to a shared primitive, and picks between the renderer's own box and
 * the mesh's.
 */
#include "platform/render/MeshRenderer.hpp"

#include "platform/log/Log.hpp"

namespace qn {

void MeshRenderer::bind(Binder<MeshRenderer>& b) {
    b.inherit<Renderer>();
    b.property<std::string>(
        "mesh", [](const MeshRenderer& r) { return std::string(primitive_name(r.mesh_)); },
        [](MeshRenderer& r, std::string name) { r.set_mesh(name); });
}

void MeshRenderer::set_mesh(std::string_view name) {
    mesh_ = primitive_from_name(name);
    if (mesh_ == PrimitiveType::None && !name.empty())
        log_error("MeshRenderer: no mesh named '{}' (Box, Sphere, Capsule, Cylinder, Plane, Quad)", name);
}

Bounds MeshRenderer::local_bounds() const {
    // Only an all-zero size counts as unset; a flat box such as (10, 0, 10) is used.
    if (bounds_.size != Vec3{0, 0, 0}) return bounds_;
    const Mesh* m = mesh();
    return m ? m->bounds : bounds_;
}

}  // namespace qn
