// Makes the UI's pictures at build time: the glyphs of an icon font and a few flat shapes, white on
// clear (an Image's colour tints them), packed in cells of one texture, with a sprite asset for each.
//
//   make_icons FONT LIST DATA_DIR   reads the list (data/icons.json) and writes
//                                   DATA_DIR/Resources/Textures/Icons.png and Icons.json and
//                                   DATA_DIR/Resources/Sprites/Icons/<name>.json
//
// An entry is {"name": "Run", "glyph": "e566"} (the font's code point, in hex), {"name": "Disc",
// "shape": "disc"} (disc, ring, rounded, square, bar), or a glyph over a shape ({"glyph": ..., "back": "disc"}):
// the shape is drawn faint under the glyph so that one picture makes a round button with its sign.
// With "cut": true the glyph is cut out of its shape instead (a panel with a sign in it that the Image's
// colour tints as a whole); "glyph_scale" draws the glyph smaller than the cell.
// Output is deterministic, and a glyph the font lacks fails the build.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr int kColumns = 8;

// A cell of coverage, 0..1, rows from the top.
struct Cell {
    int side;
    std::vector<float> a;
    explicit Cell(int s) : side(s), a(static_cast<size_t>(s * s), 0.0f) {}
    float& at(int x, int y) { return a[static_cast<size_t>(y * side + x)]; }
};

// Coverage of a shape at a pixel centre, by 4 x 4 samples.
template <class Inside>
void fill(Cell& c, float alpha, Inside inside) {
    for (int y = 0; y < c.side; ++y)
        for (int x = 0; x < c.side; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(
                        (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4) / static_cast<float>(c.side),
                        (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4) / static_cast<float>(c.side));
            c.at(x, y) = std::max(c.at(x, y), alpha * static_cast<float>(hits) / 16.0f);
        }
}

bool draw_shape(Cell& c, const std::string& shape, float alpha) {
    const float m = 2.0f / static_cast<float>(c.side);  // a clear edge so neighbours never bleed in
    auto r2 = [](float x, float y) { return (x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f); };
    const float outer = 0.5f - m;
    if (shape == "disc") {
        fill(c, alpha, [&](float x, float y) { return r2(x, y) <= outer * outer; });
    } else if (shape == "ring") {
        const float inner = outer - 0.07f;
        fill(c, alpha, [&](float x, float y) { return r2(x, y) <= outer * outer && r2(x, y) >= inner * inner; });
    } else if (shape == "rounded") {
        const float r = 0.18f, lo = m, hi = 1 - m;
        fill(c, alpha, [&](float x, float y) {
            const float cx = std::clamp(x, lo + r, hi - r), cy = std::clamp(y, lo + r, hi - r);
            return x >= lo && x <= hi && y >= lo && y <= hi && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
        });
    } else if (shape == "square") {
        // The whole cell: a panel whose edges must not let anything through.
        fill(c, alpha, [](float, float) { return true; });
    } else if (shape == "bar") {
        // A slider's track: a band across the middle with round ends.
        fill(c, alpha, [&](float x, float y) {
            const float r = 0.2f, cx = std::clamp(x, m + r, 1 - m - r);
            return (x - cx) * (x - cx) + (y - 0.5f) * (y - 0.5f) <= r * r;
        });
    } else {
        return false;
    }
    return true;
}

bool draw_glyph(Cell& c, FT_Face face, unsigned long code, float scale, bool cut, std::string* why) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) {
        *why = "the font has no glyph U+" + std::to_string(code);
        return false;
    }
    // The font's icons fill about 20 of its 24 units: at the cell's size they keep a margin.
    const int inner = static_cast<int>(std::lround(static_cast<float>(c.side * 7 / 8) * scale));
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(inner));
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
        *why = "the glyph cannot be drawn";
        return false;
    }
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    const int x0 = (c.side - w) / 2, y0 = (c.side - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cx = x0 + x, cy = y0 + y;
            if (cx < 0 || cy < 0 || cx >= c.side || cy >= c.side) continue;
            const float v = static_cast<float>(bm.buffer[y * bm.pitch + x]) / 255.0f;
            c.at(cx, cy) = cut ? c.at(cx, cy) * (1 - v) : std::max(c.at(cx, cy), v);
        }
    return true;
}

bool write_text(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

int fail(const std::string& what) {
    std::fprintf(stderr, "make_icons: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: make_icons FONT LIST DATA_DIR");
    Json list;
    try {
        std::ifstream in(argv[2]);
        list = Json::parse(in);
    } catch (const std::exception& e) {
        return fail(std::string(argv[2]) + ": " + e.what());
    }
    const int side = list.value("cell", 96);
    const Json& icons = list["icons"];
    if (side < 16 || side > 256 || !icons.is_array() || icons.empty())
        return fail("the list needs a cell of 16..256 and icons");

    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, argv[1], 0, &face) != 0)
        return fail(std::string("cannot read the font ") + argv[1] + " (Debian: fonts-material-design-icons-iconfont)");

    const int count = static_cast<int>(icons.size());
    const int rows = (count + kColumns - 1) / kColumns;
    const int width = kColumns * side, height = rows * side;
    std::vector<unsigned char> rgba(static_cast<size_t>(width * height * 4), 0);
    const fs::path data = argv[3];
    const fs::path sprites = data / "Resources" / "Sprites" / "Icons";
    std::error_code ec;
    fs::remove_all(sprites, ec);
    fs::create_directories(sprites, ec);
    if (ec) return fail("cannot make " + sprites.string());

    for (int i = 0; i < count; ++i) {
        const Json& e = icons[static_cast<size_t>(i)];
        const std::string name = e.value("name", "");
        if (name.empty() || name.find_first_of("/\\.") != std::string::npos)
            return fail("entry " + std::to_string(i) + " needs a plain name");
        Cell cell(side);
        std::string why;
        if (e.contains("shape") && !draw_shape(cell, e["shape"].get<std::string>(), 1.0f))
            return fail(name + ": unknown shape");
        if (e.contains("back") && !draw_shape(cell, e["back"].get<std::string>(), e.value("back_alpha", 0.35f)))
            return fail(name + ": unknown back shape");
        if (e.contains("glyph")) {
            const unsigned long code = std::stoul(e["glyph"].get<std::string>(), nullptr, 16);
            const float scale = e.value("glyph_scale", 1.0f);
            if (!(scale > 0 && scale <= 1)) return fail(name + ": a glyph_scale above 0 and at most 1");
            if (!draw_glyph(cell, face, code, scale, e.value("cut", false), &why)) return fail(name + ": " + why);
        }
        const int col = i % kColumns, row = i / kColumns;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                unsigned char* p = &rgba[static_cast<size_t>(((row * side + y) * width + col * side + x) * 4)];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<unsigned char>(std::lround(std::clamp(cell.at(x, y), 0.0f, 1.0f) * 255));
            }
        // Sprite rectangles count rows from the texture's bottom.
        const Json sprite = {
            {"type", "Sprite"},
            {"texture", {{"asset", "Textures/Icons"}}},
            {"rect", {{"x", col * side}, {"y", height - (row + 1) * side}, {"width", side}, {"height", side}}},
            {"pixelsPerUnit", 100}};
        if (!write_text(sprites / (name + ".json"), sprite.dump() + "\n"))
            return fail("cannot write the sprite " + name);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    const fs::path textures = data / "Resources" / "Textures";
    if (!stbi_write_png((textures / "Icons.png").string().c_str(), width, height, 4, rgba.data(), width * 4))
        return fail("cannot write Icons.png");
    if (!write_text(textures / "Icons.json", "{\"type\": \"Texture2D\", \"file\": \"Icons.png\"}\n"))
        return fail("cannot write Icons.json");
    return 0;
}
