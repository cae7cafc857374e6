/*
 * Turns characters into rectangles of a shared texture. On a cache miss glyph() has FreeType
 * render the character, uploads its coverage at the pen and stores the UVs; the pen runs along a
 * row, then up to the next, and a full texture resets pen and cache together. The FreeType face
 * holds one size at a time, so glyph() and metrics() both go through set_size() before reading it.
 * Construction, uploads and destruction need the GL context to be current.
 */
#include "platform/window/FontAtlas.hpp"

#include "platform/log/Log.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace qn {

namespace {
FT_Face face_of(void* f) { return static_cast<FT_Face>(f); }
}  // namespace

// `i` must be below s.size() on entry. The lead byte alone gives the length; 0 marks a byte that
// cannot start a sequence.
char32_t next_utf8(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xfffd;
    }
    // The mask strips the length bits from the lead byte. For E2 82 AC the length is 3, the mask
    // 0x0f leaves 2, and the two following bytes add six bits each: 0x82, then 0x20AC.
    char32_t cp = len == 1 ? c : c & (0x7f >> len);
    for (int k = 1; k < len; ++k) {
        if ((b(i + k) & 0xc0) != 0x80) {
            // Only the lead byte is skipped, so decoding resumes at the byte that broke the
            // sequence, which may itself start a valid character.
            ++i;
            return 0xfffd;
        }
        cp = (cp << 6) | (b(i + k) & 0x3f);
    }
    i += len;
    return cp;
}

FontAtlas::FontAtlas(const std::string& font_file, int side) : side_(side) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        log_error("Font: FreeType does not start");
        return;
    }
    // Stored before the face is opened, so the destructor releases the library even when the font
    // cannot be read.
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, font_file.c_str(), 0, &face) != 0) {
        log_error("Font: cannot read {}: texts are not drawn", font_file);
        return;
    }
    face_ = face;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    std::vector<uint8_t> blank(static_cast<size_t>(side_) * side_ * 4, 0);
    // Clear texels are white too: linear filtering at a glyph's edge then fades only the alpha and
    // does not darken the colour.
    for (size_t i = 0; i < blank.size(); i += 4) blank[i] = blank[i + 1] = blank[i + 2] = 255;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side_, side_, 0, GL_RGBA, GL_UNSIGNED_BYTE, blank.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

FontAtlas::~FontAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
    // The face goes before the library that owns it; FT_Done_FreeType would otherwise free it
    // first.
    if (face_) FT_Done_Face(face_of(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool FontAtlas::set_size(int px) {
    if (current_size_ == px) return true;
    if (FT_Set_Pixel_Sizes(face_of(face_), 0, static_cast<FT_UInt>(px)) != 0) return false;
    current_size_ = px;
    return true;
}

LineMetrics FontAtlas::metrics(int px) {
    px = std::clamp(px, 1, 256);
    auto it = metrics_.find(px);
    if (it != metrics_.end()) return it->second;
    LineMetrics m;
    if (valid() && set_size(px)) {
        const FT_Size_Metrics& s = face_of(face_)->size->metrics;
        // FreeType gives 1/64 pixels and a negative descender: -256 becomes 4.0 below the
        // baseline.
        m = {static_cast<float>(s.ascender) / 64.0f, static_cast<float>(-s.descender) / 64.0f, static_cast<float>(s.height) / 64.0f};
    }
    metrics_.emplace(px, m);
    return m;
}

void FontAtlas::clear() {
    glyphs_.clear();
    pen_x_ = pen_y_ = 1;
    row_height_ = 0;
}

// The returned reference lasts until a later call fills the texture and clears the cache.
const Glyph& FontAtlas::glyph(char32_t code, int px) {
    static const Glyph none;
    px = std::clamp(px, 1, 256);
    // Nine bits hold sizes up to 256, so code and size cannot collide: code 65 at 16 px gives 65 *
    // 512 + 16 = 33296.
    const uint64_t key = (static_cast<uint64_t>(code) << 9) | static_cast<uint64_t>(px);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    if (!valid() || !set_size(px)) return none;
    FT_Face face = face_of(face_);
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return none;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    Glyph g;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    // An empty bitmap (a space) or one too big for the texture is not uploaded, but is still
    // cached with its advance and zero UVs.
    if (g.width > 0 && g.height > 0 && g.width < side_ - 2 && g.height < side_ - 2) {
        // One pixel stays free between neighbours so that filtering does not mix them. With a side
        // of 1024, a pen at 1000 and a width of 30, 1031 is past the edge and a new row starts.
        if (pen_x_ + g.width + 1 > side_) pen_x_ = 1, pen_y_ += row_height_ + 1, row_height_ = 0;
        // After the reset the pen is at 1, where the size check above guarantees that the glyph
        // fits.
        if (pen_y_ + g.height + 1 > side_) clear();
        // White with the coverage in alpha, rows bottom up as the texture holds them.
        scratch_.assign(static_cast<size_t>(g.width) * g.height * 4, 255);
        for (int y = 0; y < g.height; ++y) {
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            uint8_t* dst = &scratch_[static_cast<size_t>(g.height - 1 - y) * g.width * 4];
            // Mono bitmaps pack eight pixels into a byte, leftmost in the highest bit; each bit is
            // widened to 0 or 255.
            for (int x = 0; x < g.width; ++x) dst[x * 4 + 3] = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[x >> 3] >> (7 - (x & 7))) & 1) * 255 : src[x];
        }
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, pen_x_, pen_y_, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const float s = static_cast<float>(side_);
        g.u0 = static_cast<float>(pen_x_) / s;
        g.v0 = static_cast<float>(pen_y_) / s;
        g.u1 = static_cast<float>(pen_x_ + g.width) / s;
        g.v1 = static_cast<float>(pen_y_ + g.height) / s;
        pen_x_ += g.width + 1;
        row_height_ = std::max(row_height_, g.height);
    }
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace qn
