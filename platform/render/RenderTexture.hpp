#pragma once
// A camera's render target: only its size matters headless (it sets the camera's pixel space).
#include "platform/render/Texture.hpp"

#include <memory>

namespace qn {

class RenderTexture : public Texture {
 public:
    static constexpr int kMaxSide = 8192;

    RenderTexture() = default;
    // A size outside 1..kMaxSide logs an error and is clamped into it.
    RenderTexture(int width, int height);

    // JSON kind "RenderTexture": {"width": 512, "height": 512}.
    static std::unique_ptr<Asset> load(const Json& data, const std::string& path);
};

}  // namespace qn
