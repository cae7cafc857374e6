#pragma once
// An image in memory: RGBA8 pixels, rows from the bottom up (pixel (0, 0) is the bottom-left corner).
#include "platform/math/Color.hpp"
#include "platform/render/Texture.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qn {

class Texture2D : public Texture {
 public:
    // Decoding refuses anything larger: a downloaded banner must not exhaust memory.
    static constexpr int kMaxSide = 4096;
    static constexpr size_t kMaxPixelBytes = size_t{16} * 1024 * 1024;

    Texture2D() = default;
    // Filled with one colour; sizes are limited as for decoding (a bad size logs and gives 0 x 0).
    Texture2D(int width, int height, Color fill = Color::white());

    // Decodes a PNG or JPEG file's bytes into this texture. On anything else (another format, a broken
    // file, an image over the limits) logs an error, leaves the texture as it was and returns false.
    bool load_image(std::span<const uint8_t> bytes);

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Grows with every change of the pixels, so a copy on the graphics card knows when it is stale.
    uint64_t revision() const { return revision_; }
    // Outside the image: clamped to the nearest edge pixel; an empty texture reads clear.
    Color get_pixel(int x, int y) const;
    void set_pixel(int x, int y, Color c);

    // JSON kind "Texture2D": {"file": "radar.png"} next to the asset's file, or
    // {"width": 4, "height": 4, "color": [1, 0, 0, 1]}.
    static std::unique_ptr<Asset> load(const Json& data, const std::string& path);

 private:
    std::vector<uint8_t> pixels_;
    uint64_t revision_ = 0;
};

}  // namespace qn
