#include "platform/render/SpriteRenderer.hpp"

namespace qn {

void SpriteRenderer::bind(Binder<SpriteRenderer>& b) {
    b.inherit<Renderer>()
        .field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY);
}

Bounds SpriteRenderer::local_bounds() const {
    if (bounds_.size != Vec3{0, 0, 0}) return bounds_;
    const Sprite* s = sprite.get();
    if (!s) return bounds_;
    Vec2 size = s->world_size();
    // The pivot sits at the object's origin; flipping mirrors the picture about it.
    Vec2 centre = (Vec2{0.5f, 0.5f} - s->pivot) * size;
    if (flipX) centre.x = -centre.x;
    if (flipY) centre.y = -centre.y;
    return {Vec3{centre, 0.0f}, Vec3{size, 0.0f}};
}

}  // namespace qn
