#pragma once
// What a texture of any kind has: a size in pixels. Images (Texture2D) and camera targets
// (RenderTexture) derive from it.
#include "platform/engine/Asset.hpp"

namespace qn {

class Texture : public Asset {
 public:
    int width() const { return width_; }
    int height() const { return height_; }

 protected:
    int width_ = 0;
    int height_ = 0;
};

}  // namespace qn
