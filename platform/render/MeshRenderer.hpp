#pragma once
// A renderer of a mesh: one of the primitives built in code, named by the scene field "mesh" ("Box",
// "Sphere" ...). Without a box of its own ("bounds" left empty) its box is the mesh's.
#include "platform/render/Mesh.hpp"
#include "platform/render/Renderer.hpp"

namespace qn {

class MeshRenderer : public Renderer {
 public:
    static void bind(Binder<MeshRenderer>& b);

    Bounds local_bounds() const override;

    PrimitiveType mesh_type() const { return mesh_; }
    // An unknown name logs an error and leaves the renderer without a mesh.
    void set_mesh(std::string_view name);
    const Mesh* mesh() const { return Mesh::primitive(mesh_); }

 private:
    PrimitiveType mesh_ = PrimitiveType::None;
};

}  // namespace qn
