#pragma once
// Glyphs of one font, rasterised by FreeType at the pixel sizes asked for and packed in rows into one
// texture (white, the coverage in alpha). When the texture is full it starts over.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qn {

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the atlas, v0 at the glyph's bottom
    int width = 0, height = 0;             // pixels of its bitmap
    int left = 0, top = 0;                 // from the pen position to the bitmap's left and top edge
    float advance = 0;
};

struct LineMetrics {
    float ascender = 0;  // above the baseline
    float descender = 0; // below it (positive)
    float height = 0;    // from one baseline to the next
};

class FontAtlas {
 public:
    // A font that cannot be read logs an error; texts then draw nothing.
    explicit FontAtlas(const std::string& font_file, int side = 1024);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    bool valid() const { return face_ != nullptr; }
    // Sizes are kept within 1..256 pixels; a character the font lacks gives its missing-glyph box.
    const Glyph& glyph(char32_t code, int pixel_size);
    LineMetrics metrics(int pixel_size);
    GLuint texture() const { return texture_; }

 private:
    bool set_size(int pixel_size);
    void clear();

    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    int side_;
    GLuint texture_ = 0;
    int pen_x_ = 1, pen_y_ = 1, row_height_ = 0;
    int current_size_ = 0;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<int, LineMetrics> metrics_;
    std::vector<uint8_t> scratch_;
};

// Decodes one UTF-8 sequence at `i` (advancing it); a broken sequence gives U+FFFD and skips a byte.
char32_t next_utf8(std::string_view s, size_t& i);

}  // namespace qn
