// What a player sees, read back from pictures of the frame drawn off screen.
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RawImage.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "tests/window/window_test_util.hpp"

#include <cstdio>
#include <fstream>

using namespace qn;
using namespace qn::test;

namespace {

TEST_F(DrawFixture, MenuShowsTheStartButtonWhereItsRectPutsIt) {
    run("save memory\nscene 0\nframes 2\n");
    GameObject* button = app.find_by_path("/Main Camera/Canvas/Icons/Button_Start");
    ASSERT_NE(button, nullptr);
    const Rect r = static_cast<RectTransform*>(button->transform())->screen_rect();
    const Color face = button->get_component<Image>()->displayed_color();
    const Color background = app.main_camera_object()->get_component<Camera>()->backgroundColor;
    const Picture p = picture();
    // Inside the button, off its label: the button's colour; left of it and above it: the background.
    EXPECT_TRUE(near(p.at(static_cast<int>(r.x + 3), static_cast<int>(r.y + 3)), face));
    EXPECT_TRUE(near(p.at(static_cast<int>(r.x_max() - 3), static_cast<int>(r.y + 3)), face));
    EXPECT_TRUE(near(p.at(static_cast<int>(r.x - 6), static_cast<int>(r.center().y)), background));
    EXPECT_TRUE(near(p.at(static_cast<int>(r.center().x), static_cast<int>(r.y_max() + 40)), background));
}

// A canvas in code over a black screen: one text in a known rectangle.
struct TextFixture : DrawFixture {
    Text* text = nullptr;
    void SetUp() override {
        DrawFixture::SetUp();
        RectTransform* rt = widget("Label", widget("Canvas")->game_object());
        rt->set_size_delta({200, 60});
        text = rt->game_object()->add_component<Text>();
        text->font_size = 32;
        text->alignment = TextAnchor::MiddleCenter;
        app.step();
    }
    int lit_pixels(const Picture& p) const {
        const Rect r = text->rect_transform()->screen_rect();
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y_max()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x_max()); ++x) n += luminance(p.at(x, y)) > 0.3f;
        return n;
    }
};

TEST_F(TextFixture, RussianTextDrawsItsGlyphsAndFadesOut) {
    text->text = "Привет, мир";
    const int shown = lit_pixels(picture());
    EXPECT_GT(shown, 150);
    // Cyrillic comes from the font itself, not from its missing-glyph box: a П differs from a Ж.
    FontAtlas& font = snapshot.renderer()->ui().font();
    EXPECT_GT(font.glyph(U'П', 32).width, 0);
    EXPECT_NE(font.glyph(U'П', 32).width, font.glyph(U'Ж', 32).width);

    text->CrossFadeAlpha(0, 0, true);
    EXPECT_EQ(lit_pixels(picture()), 0);
}

TEST_F(TextFixture, LongTextWrapsInsideItsRectangleUnlessItOverflows) {
    text->text = "one two three four five six";
    text->alignment = TextAnchor::UpperLeft;
    const Picture wrapped = picture();
    const Rect r = text->rect_transform()->screen_rect();
    auto lit_right_of_rect = [&](const Picture& p) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y_max()); ++y)
            for (int x = static_cast<int>(r.x_max()) + 2; x < p.width; ++x) n += luminance(p.at(x, y)) > 0.3f;
        return n;
    };
    EXPECT_EQ(lit_right_of_rect(wrapped), 0);
    text->horizontal_overflow = HorizontalWrapMode::Overflow;
    EXPECT_GT(lit_right_of_rect(picture()), 0);
}

TEST_F(DrawFixture, CityAtNoonIsBrighterThanAtMidnight) {
    auto city_at = [&](float hour) {
        App fresh({.seed = 5, .echo_log = false});
        register_platform_classes();
        std::ostringstream out;
        ScenarioRunner runner(fresh, {.echo_log = false, .save_path = "", .out = &out, .err = &out});
        EXPECT_EQ(runner.run_text("save memory\npref set Story_mission int 5\npref set time_world_h float " +
                                  std::to_string(hour) + "\nscene 1\nwait 4\n"),
                  0)
            << runner.message() << out.str();
        return mean_luminance(snapshot.capture(fresh));
    };
    const float midnight = city_at(0), noon = city_at(12);
    EXPECT_GT(noon, midnight + 0.15f) << "noon " << noon << ", midnight " << midnight;
}

// One camera at the origin looking along +z over black, and a box in front of it.
struct BoxFixture : DrawFixture {
    Camera* cam = nullptr;
    MeshRenderer* box = nullptr;
    Material red{"Red"};
    void SetUp() override {
        DrawFixture::SetUp();
        GameObject* c = app.create_object("Camera");
        cam = c->add_component<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color{0, 0, 0, 1};
        GameObject* b = app.create_object("Box");
        b->transform()->set_position({0, 0, 5});
        box = b->add_component<MeshRenderer>();
        box->set_mesh("Box");
        red.set_color({1, 0, 0, 1});
        box->set_shared_material(&red);
        app.step();
    }
    // The box spans about a fifth of the view's height at 5 units: its centre and a point beside it.
    Color centre() { return picture().at(160, 90); }
};

TEST_F(BoxFixture, BoxCoversItsPixelsAndGoesWhenDisabledMaskedOrCulled) {
    const Picture p = picture();
    EXPECT_GT(p.at(160, 90).r, 0.1f);
    EXPECT_LT(p.at(160, 90).g, 0.05f);
    EXPECT_TRUE(near(p.at(160, 90 + 40), {0, 0, 0, 1}));
    EXPECT_TRUE(near(p.at(160 + 60, 90), {0, 0, 0, 1}));
    EXPECT_EQ(snapshot.renderer()->scene_stats().draw_calls, 1);

    box->set_enabled(false);
    EXPECT_TRUE(near(centre(), {0, 0, 0, 1}));
    box->set_enabled(true);
    EXPECT_GT(centre().r, 0.1f);

    box->game_object()->set_layer(5);
    cam->cullingMask = ~(1 << 5);
    EXPECT_TRUE(near(centre(), {0, 0, 0, 1}));
    cam->cullingMask = -1;

    // Behind the camera: culled before drawing, so no call at all.
    box->transform()->set_position({0, 0, -5});
    EXPECT_TRUE(near(centre(), {0, 0, 0, 1}));
    EXPECT_EQ(snapshot.renderer()->scene_stats().draw_calls, 0);
}

// A second camera draws the box into a texture; a raw image on a canvas shows that texture over the
// whole screen, while the first camera no longer sees the box's layer.
TEST_F(BoxFixture, CameraTargetTextureShowsThroughARawImage) {
    RenderTexture target(64, 36);
    GameObject* second = app.create_object("Camera to texture");
    auto* cam2 = second->add_component<Camera>();
    cam2->clearFlags = CameraClearFlags::SolidColor;
    cam2->backgroundColor = Color{0, 0, 1, 1};
    cam2->targetTexture = &target;
    box->game_object()->set_layer(3);
    cam->cullingMask = ~(1 << 3);
    RectTransform* rt = widget("View", widget("Canvas")->game_object());
    rt->set_anchor_min({0, 0});
    rt->set_anchor_max({1, 1});
    rt->set_size_delta({0, 0});
    rt->game_object()->add_component<RawImage>()->texture = &target;
    app.step();
    const Picture p = picture();
    EXPECT_GT(p.at(160, 90).r, 0.1f);                    // the box, through the texture
    EXPECT_TRUE(near(p.at(10, 10), {0, 0, 1, 1}, 0.05f));  // the second camera's background
}

// Filled images over black: how much of a white square shows for each fill kind.
TEST_F(DrawFixture, FilledImagesShowTheirFillAmount) {
    RectTransform* rt = widget("Fill", widget("Canvas")->game_object());
    rt->set_size_delta({100, 100});
    auto* img = rt->game_object()->add_component<Image>();
    img->type = ImageType::Filled;
    app.step();
    const Rect r = img->rect_transform()->screen_rect();
    auto lit_share = [&] {
        const Picture p = picture();
        int lit = 0, all = 0;
        for (int y = static_cast<int>(r.y) + 1; y < static_cast<int>(r.y_max()) - 1; ++y)
            for (int x = static_cast<int>(r.x) + 1; x < static_cast<int>(r.x_max()) - 1; ++x, ++all) lit += luminance(p.at(x, y)) > 0.5f;
        return static_cast<float>(lit) / static_cast<float>(all);
    };
    struct Case {
        FillMethod method;
        float amount;
    };
    for (const Case& c : {Case{FillMethod::Horizontal, 0.3f}, Case{FillMethod::Vertical, 0.7f}, Case{FillMethod::Radial360, 0.25f},
                          Case{FillMethod::Radial360, 1.0f}, Case{FillMethod::Radial180, 0.5f}, Case{FillMethod::Radial90, 0.0f}}) {
        img->fill_method = c.method;
        img->set_fill_amount(c.amount);
        EXPECT_NEAR(lit_share(), c.amount, 0.03f) << "method " << static_cast<int>(c.method) << " amount " << c.amount;
    }
    // A quarter of the full turn from the bottom, clockwise: the lower-left quarter.
    img->fill_method = FillMethod::Radial360;
    img->set_fill_amount(0.25f);
    const Picture p = picture();
    EXPECT_GT(luminance(p.at(static_cast<int>(r.x + 20), static_cast<int>(r.y + 20))), 0.5f);
    EXPECT_LT(luminance(p.at(static_cast<int>(r.x_max() - 20), static_cast<int>(r.y + 20))), 0.1f);
}

// A sprite of a green picture in place of the box, tinted by its colour, unlit.
TEST_F(BoxFixture, SpriteShowsItsPictureTinted) {
    box->set_enabled(false);
    Texture2D picture_tex(8, 8, Color{0, 1, 0, 1});
    std::unique_ptr<Sprite> sprite = Sprite::create(&picture_tex, {0, 0, 8, 8}, {0.5f, 0.5f}, 8);
    GameObject* go = app.create_object("Sprite");
    go->transform()->set_position({0, 0, 5});
    auto* sr = go->add_component<SpriteRenderer>();
    sr->sprite = sprite.get();
    sr->color = Color{1, 1, 1, 1};
    app.step();
    EXPECT_TRUE(near(picture().at(160, 90), {0, 1, 0, 1}, 0.03f));
    sr->color = Color{0.5f, 0.5f, 0.5f, 1};
    EXPECT_TRUE(near(picture().at(160, 90), {0, 0.5f, 0, 1}, 0.03f));
}

TEST_F(BoxFixture, BoxesSharingAMaterialDrawInOneCall) {
    for (int i = 0; i < 20; ++i) {
        GameObject* b = app.create_object("More");
        b->transform()->set_position({static_cast<float>(i % 5) - 2, static_cast<float>(i / 5) - 2, 12});
        auto* r = b->add_component<MeshRenderer>();
        r->set_mesh("Box");
        r->set_shared_material(&red);
    }
    app.step();
    picture();
    EXPECT_EQ(snapshot.renderer()->scene_stats().draw_calls, 1);
    EXPECT_EQ(snapshot.renderer()->scene_stats().instances, 21);
}

}  // namespace

namespace {

TEST_F(DrawFixture, RunnerScreenshotWritesAPngOfTheScreenSize) {
    const std::string file = ::testing::TempDir() + "quennel_menu_shot_" + std::to_string(::getpid()) + ".png";
    std::remove(file.c_str());
    run("save memory\nscene 0\nframes 1\nscreenshot " + file + "\n");
    std::ifstream in(file, std::ios::binary);
    char head[24] = {};
    in.read(head, sizeof head);
    ASSERT_TRUE(in) << file;
    EXPECT_EQ(std::string(head + 1, 3), "PNG");
    // Width and height, big-endian, in the header chunk.
    auto be32 = [&](int at) {
        return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
               (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
    };
    EXPECT_EQ(be32(16), 320);
    EXPECT_EQ(be32(20), 180);

    ScenarioRunner runner(app, {.echo_log = false, .save_path = "", .out = &runner_out, .err = &runner_out});
    EXPECT_EQ(runner.run_text("screenshot picture.bmp\n"), ScenarioRunner::kError);
}

}  // namespace
