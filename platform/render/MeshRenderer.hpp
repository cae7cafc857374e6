#pragma once
// A renderer of a mesh; headless, the mesh is only its box (the "bounds" field).
#include "platform/render/Renderer.hpp"

namespace qn {

class MeshRenderer : public Renderer {
 public:
    static void bind(Binder<MeshRenderer>& b) { b.inherit<Renderer>(); }
};

}  // namespace qn
