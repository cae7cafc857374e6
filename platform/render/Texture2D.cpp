/*
 * Keeps images as RGBA8 bytes, bottom row first, and fills them from PNG or JPEG bytes, from one
 * colour or pixel by pixel. load() reads an asset's JSON and goes one of two ways: a named image
 * file passes through load_image(), a bare size through the filling constructor. Sizes pass
 * size_allowed() before pixels_ is sized, so it holds exactly width_ * height_ * 4 bytes, and
 * get_pixel() and set_pixel() index it on that basis. load_image() and set_pixel() raise
 * revision_; the constructor leaves it at 0.
 */
#include "platform/render/Texture2D.hpp"

#include "platform/engine/JsonFile.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace qn {

namespace {

// Both limits count: 2048 x 2048 needs exactly 16777216 bytes and passes, while 4096 x 4096 is
// within the side limit but needs 67108864 and is refused.
bool size_allowed(int w, int h) {
    return w > 0 && h > 0 && w <= Texture2D::kMaxSide && h <= Texture2D::kMaxSide &&
           static_cast<size_t>(w) * static_cast<size_t>(h) * 4 <= Texture2D::kMaxPixelBytes;
}

// Rounds to the nearest step: 0.5 becomes 127.5 and so 128. Infinity ends at 255.
uint8_t to_byte(float v) {
    if (!(v > 0)) return 0;  // NaN too
    if (v >= 1) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

bool is_png(std::span<const uint8_t> b) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

bool is_jpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

}  // namespace

Texture2D::Texture2D(int width, int height, Color fill) {
    if (!size_allowed(width, height)) {
        log_error("Texture2D: size {} x {} is outside 1..{} or over {} bytes of pixels", width, height, kMaxSide,
                  kMaxPixelBytes);
        return;
    }
    width_ = width;
    height_ = height;
    pixels_.resize(static_cast<size_t>(width) * height * 4);
    const uint8_t px[4] = {to_byte(fill.r), to_byte(fill.g), to_byte(fill.b), to_byte(fill.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], px, 4);
}

bool Texture2D::load_image(std::span<const uint8_t> bytes) {
    const std::string label = name.empty() ? std::string("texture") : "'" + name + "'";
    // stb_image can read further formats, so these signatures are what holds the input to two of
    // them.
    if (!is_png(bytes) && !is_jpeg(bytes)) {
        log_error("Texture2D: {} is not a PNG or JPEG image ({} bytes)", label, bytes.size());
        return false;
    }
    // stb_image takes the length as an int.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        log_error("Texture2D: {} image data is too large", label);
        return false;
    }
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // The header alone first, so an oversized image is refused before any pixel is decoded.
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels)) {
        log_error("Texture2D: {} cannot be read: {}", label, stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return false;
    }
    if (!size_allowed(w, h)) {
        log_error("Texture2D: {} is {} x {}, over the limit of {} x {} and {} bytes of pixels", label, w, h, kMaxSide,
                  kMaxSide, kMaxPixelBytes);
        return false;
    }
    int dw = 0, dh = 0;
    // The 4 asks for RGBA whatever the file holds, so the row size below also fits grey and RGB
    // images.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), len, &dw, &dh, &channels, 4);
    if (!data) {
        log_error("Texture2D: {} cannot be decoded: {}", label,
                  stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return false;
    }
    // The copy below is sized by the header's w and h; a smaller decoded image would be read past
    // its end.
    if (dw != w || dh != h) {
        stbi_image_free(data);
        log_error("Texture2D: {} decoded to another size than its header says", label);
        return false;
    }
    // Decoded top row first; stored bottom row first.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> px(row * h);
    // With h = 3, decoded row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
    for (int y = 0; y < h; ++y) std::memcpy(&px[row * (h - 1 - y)], data + row * y, row);
    stbi_image_free(data);
    // Nothing of the texture changes before this point, which is how a failed load leaves the old
    // image whole.
    pixels_ = std::move(px);
    ++revision_;
    width_ = w;
    height_ = h;
    return true;
}

Color Texture2D::get_pixel(int x, int y) const {
    // Must come before the clamps: with width_ 0 their upper bound would be -1, below the lower
    // one.
    if (pixels_.empty()) return Color::clear();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // In an image 4 wide, pixel (2, 1) starts at byte (1 * 4 + 2) * 4 = 24.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::set_pixel(int x, int y, Color c) {
    // A pixel outside the image is ignored and leaves revision_ alone; in an empty texture that is
    // every pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
    ++revision_;
}

// Bad data ends in a FieldError, which AssetStore::keep() turns into its error text. When "file"
// is given, a size or colour beside it is accepted but not used.
std::unique_ptr<Asset> Texture2D::load(const Json& data, const std::string& path) {
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& k = it.key();
        if (k != "type" && k != "name" && k != "file" && k != "width" && k != "height" && k != "color")
            throw FieldError("unknown field", k);
    }
    std::unique_ptr<Texture2D> tex;
    if (data.contains("file")) {
        std::string file;
        Codec<std::string>::read(file, data["file"], nullptr);
        // A subfolder such as "icons/radar.png" passes; ".." is refused anywhere, even inside a
        // name.
        if (file.empty() || file.find("..") != std::string::npos || file[0] == '/')
            throw FieldError("expected a file name next to the asset, got '" + file + "'", "file");
        const size_t slash = path.rfind('/');
        // The asset path "UI/radar" gives the folder "UI/"; a path without a slash gives Resources
        // itself.
        const std::string dir = Settings::data_dir() + "/Resources/" + (slash == std::string::npos ? "" : path.substr(0, slash + 1));
        std::string raw, why;
        if (!read_text_file(dir + file, raw, &why)) throw FieldError("image file: " + why, "file");
        std::vector<uint8_t> bytes(raw.begin(), raw.end());
        tex = std::make_unique<Texture2D>();
        if (!tex->load_image(bytes)) throw FieldError("image file " + dir + file + " cannot be decoded", "file");
    } else {
        int w = 0, h = 0;
        Color c = Color::white();
        if (!data.contains("width") || !data.contains("height"))
            throw FieldError("expected \"file\", or \"width\" and \"height\"");
        Codec<int>::read(w, data["width"], nullptr);
        Codec<int>::read(h, data["height"], nullptr);
        if (data.contains("color")) Codec<Color>::read(c, data["color"], nullptr);
        // Checked here because the constructor would only log and yield a 0 x 0 texture, where the
        // load has to fail.
        if (!size_allowed(w, h)) throw FieldError("size outside 1.." + std::to_string(kMaxSide), "width");
        tex = std::make_unique<Texture2D>(w, h, c);
    }
    // Left empty when the data has none; AssetStore::keep() then takes the last part of the path.
    if (data.contains("name")) Codec<std::string>::read(tex->name, data["name"], nullptr);
    return tex;
}

}  // namespace qn
