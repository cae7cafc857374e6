#pragma once
// Draws a sprite in the world, tinted by `color`. Without a box of its own ("bounds" left empty) its box
// is the sprite's size around the sprite's pivot, flat in the object's x-y plane.
#include "platform/math/Color.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/Sprite.hpp"

namespace qn {

class SpriteRenderer : public Renderer {
 public:
    static void bind(Binder<SpriteRenderer>& b);

    Bounds local_bounds() const override;

    Ref<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
};

}  // namespace qn
