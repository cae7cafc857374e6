/*
 * Builds small PNG files byte by byte and uses them to test image decoding, size limits and the
 * loading of texture assets from JSON. The helpers stack up: put32 writes integers, chunk wraps
 * data with its length and checksum, and make_png joins the chunks into a file. Tests then hand
 * the bytes to a texture directly or write them under a temporary data directory. Refused images
 * must log a reason and leave the texture unchanged, while refused JSON must throw.
 */
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/Texture2D.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace qn;

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // Subtracting the low bit from zero gives all ones or all zeros, so the polynomial is
        // applied only when the bit shifted out was set.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Most significant byte first, as PNG stores integers: 4097 becomes 00 00 10 01.
void put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone, but the checksum covers the type and the data, which is why
// both are joined in body first.
void chunk(Bytes& png, const char* type, const Bytes& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    put32(png, crc32(body.data(), body.size()));
}

// An RGBA PNG, rows top first; with no rows, only the header (a file whose size is all that is read).
Bytes make_png(uint32_t w, uint32_t h, const std::vector<std::vector<uint32_t>>& rows = {}) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
    chunk(png, "IHDR", ihdr);
    if (!rows.empty()) {
        // Must stay within 65535 bytes, because the single stored block below has a 16-bit length.
        // A 1 by 2 image needs 2 * (1 + 4) = 10.
        Bytes raw;
        for (const auto& row : rows) {
            raw.push_back(0);  // no filter
            // Pixels are written as 0xRRGGBBAA, so the high byte first gives the order R, G, B, A.
            for (uint32_t px : row) put32(raw, px);
        }
        // zlib, one stored block, then the Adler-32 of the data.
        Bytes z = {0x78, 0x01, 0x01, static_cast<uint8_t>(raw.size()), static_cast<uint8_t>(raw.size() >> 8),
                   static_cast<uint8_t>(~raw.size()), static_cast<uint8_t>(~raw.size() >> 8)};
        z.insert(z.end(), raw.begin(), raw.end());
        uint32_t a = 1, b = 0;
        // b is updated from the new a, so the two sums must run in this order within each step.
        for (uint8_t x : raw) a = (a + x) % 65521, b = (b + a) % 65521;
        put32(z, (b << 16) | a);
        chunk(png, "IDAT", z);
    }
    chunk(png, "IEND", {});
    return png;
}

// Opaque red on top, blue with alpha 0x80 below; the two rows differ so that a flipped image would
// show.
const Bytes kRedOverBlue = make_png(1, 2, {{0xFF0000FFu}, {0x0000FF80u}});

}  // namespace

TEST(TextureTest, DecodesAPngWithTheBottomRowFirst) {
    App app({.seed = 1, .echo_log = false});
    Texture2D t;
    ASSERT_TRUE(t.load_image(kRedOverBlue));
    EXPECT_EQ(t.width(), 1);
    EXPECT_EQ(t.height(), 2);
    EXPECT_EQ(t.get_pixel(0, 0), (Color{0, 0, 1, 128 / 255.0f}));  // the file's last row
    EXPECT_EQ(t.get_pixel(0, 1), Color::red());
    EXPECT_EQ(t.get_pixel(5, -3), t.get_pixel(0, 0));  // clamped to the edge
}

TEST(TextureTest, RefusesOversizedBrokenAndForeignImagesAndKeepsWhatItHad) {
    App app({.seed = 1, .echo_log = false});
    Bytes truncated = kRedOverBlue;
    // The 20 bytes are the 12 of the IEND chunk, the 4 of the IDAT checksum and the 4 of the
    // Adler-32. The header survives, so the size can be read and the failure comes from decoding.
    truncated.resize(truncated.size() - 20);
    Bytes png_sig_garbage = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    struct Case {
        const char* name;
        Bytes bytes;
        const char* log;
    };
    // The oversized files hold no pixel data, so the limit has to be applied from the header
    // alone. 3000 by 3000 has allowed sides but needs 36,000,000 bytes, against 16,777,216 for
    // 2048 by 2048. The JPEG case asks only for "cannot be", which fits both the reading and the
    // decoding message.
    const Case cases[] = {
        {"wider than 4096", make_png(5000, 10), "over the limit"},
        {"taller than 4096", make_png(1, 4097), "over the limit"},
        {"sides allowed, too many pixel bytes", make_png(3000, 3000), "over the limit"},
        {"zero width", make_png(0, 4), "cannot be read"},
        {"truncated data", truncated, "cannot be decoded"},
        {"signature then garbage", png_sig_garbage, "cannot be read"},
        {"a GIF", gif, "not a PNG or JPEG"},
        {"JPEG marker then garbage", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F'}, "cannot be"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG or JPEG"},
        {"nothing", {}, "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture::clear();
        // Starts with known content: 3 * 3 pixels of 4 bytes give the 36 checked below, and a
        // failed load must not touch them.
        Texture2D t(3, 3, Color::green());
        EXPECT_FALSE(t.load_image(c.bytes));
        EXPECT_TRUE(log_capture::contains(c.log));
        EXPECT_EQ(t.width(), 3);
        EXPECT_EQ(t.pixels().size(), 36u);
        EXPECT_EQ(t.get_pixel(1, 1), Color::green());
    }
    // 2048 x 2048 RGBA is exactly the pixel budget.
    Texture2D full(2048, 2048);
    EXPECT_EQ(full.width(), 2048);
    // One row over the budget leaves an empty texture of width 0 instead of throwing.
    Texture2D over(2048, 2049);
    EXPECT_EQ(over.width(), 0);
}

TEST(TextureTest, AssetKindsFromJson) {
    App app({.seed = 1, .echo_log = false});
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("qn_tex_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Resources" / "Textures");
    {
        // The inner block closes both streams, so the bytes are on disk before anything loads
        // them.
        std::ofstream f(dir / "Resources" / "Textures" / "radar.png", std::ios::binary);
        f.write(reinterpret_cast<const char*>(kRedOverBlue.data()), static_cast<std::streamsize>(kRedOverBlue.size()));
        std::ofstream g(dir / "Resources" / "Textures" / "bad.png", std::ios::binary);
        g << "not an image";
    }
    Settings::set_data_dir(dir.string());

    // The file is found beside the asset: "radar.png" for "Textures/radar" means
    // Resources/Textures/radar.png under the data directory.
    auto from_file = Texture2D::load(Json{{"type", "Texture2D"}, {"file", "radar.png"}}, "Textures/radar");
    auto* t = dynamic_cast<Texture2D*>(from_file.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->get_pixel(0, 1), Color::red());

    auto solid = Texture2D::load(Json{{"width", 4}, {"height", 2}, {"color", {1, 0, 0, 1}}}, "Textures/solid");
    EXPECT_EQ(dynamic_cast<Texture2D*>(solid.get())->get_pixel(3, 1), Color::red());

    auto rt = RenderTexture::load(Json{{"type", "RenderTexture"}, {"width", 512}, {"height", 256}}, "RT/map");
    EXPECT_EQ(dynamic_cast<RenderTexture*>(rt.get())->height(), 256);

    // In turn: a file that does not exist, one that is no image, a path that climbs out of the
    // folder, a width without a height, a zero side and an unknown key.
    const Json bad[] = {
        {{"file", "missing.png"}},
        {{"file", "bad.png"}},
        {{"file", "../../etc/passwd"}},
        {{"width", 4}},
        {{"width", 0}, {"height", 4}},
        {{"width", 4}, {"height", 4}, {"colour", "#fff"}},
    };
    for (const Json& j : bad) EXPECT_THROW(Texture2D::load(j, "Textures/x"), FieldError) << j.dump();
    EXPECT_THROW(RenderTexture::load(Json{{"width", 100000}, {"height", 4}}, "RT/x"), FieldError);
    EXPECT_THROW(RenderTexture::load(Json{{"width", 4}}, "RT/x"), FieldError);
    Settings::reset();
    fs::remove_all(dir);
}
