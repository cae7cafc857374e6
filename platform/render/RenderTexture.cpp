/*
 * Makes render targets whose sides both lie in 1..kMaxSide, from code or from JSON. The
 * constructor logs a bad size and clamps it, while load throws a FieldError and returns no asset.
 */
#include "platform/render/RenderTexture.hpp"

#include "platform/log/Log.hpp"

#include <nlohmann/json.hpp>
#include <algorithm>

namespace qn {

RenderTexture::RenderTexture(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        log_error("RenderTexture: size {} x {} is outside 1..{}; clamped", width, height, kMaxSide);
    // Each side is clamped by itself: 0 x 9000 becomes 1 x 8192.
    width_ = std::clamp(width, 1, kMaxSide);
    height_ = std::clamp(height, 1, kMaxSide);
}

std::unique_ptr<Asset> RenderTexture::load(const Json& data, const std::string&) {
    int w = 0, h = 0;
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& k = it.key();
        if (k != "type" && k != "name" && k != "width" && k != "height") throw FieldError("unknown field", k);
    }
    // Checked before the reads because data is const, and nlohmann's const operator[] must not be
    // given a missing key.
    if (!data.contains("width") || !data.contains("height")) throw FieldError("expected \"width\" and \"height\"");
    Codec<int>::read(w, data["width"], nullptr);
    Codec<int>::read(h, data["height"], nullptr);
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        throw FieldError("size outside 1.." + std::to_string(kMaxSide), "width");
    auto t = std::make_unique<RenderTexture>(w, h);
    if (data.contains("name")) Codec<std::string>::read(t->name, data["name"], nullptr);
    return t;
}

}  // namespace qn
