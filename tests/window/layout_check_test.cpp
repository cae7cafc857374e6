// The layout check, on small hand-made screens: what it must name and what it must let be.
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiService.hpp"
#include "platform/window/LayoutCheck.hpp"
#include "window_test_util.hpp"

namespace qn::test {
namespace {

// Each test builds a small widget tree under one canvas, runs a frame and compares the messages
// from LayoutCheck::run with what that tree should provoke. The check takes the snapshot
// renderer's font and a screen size, fixed here at 320 by 180. Because problems() steps the app
// before checking, a test can change its widgets and ask again. The caret test leaves the check
// alone and counts bright pixels in the drawn picture.
struct LayoutFixture : DrawFixture {
    GameObject* canvas = nullptr;
    void SetUp() override {
        DrawFixture::SetUp();
        canvas = widget("Canvas")->game_object();
    }
    // Positions are offsets from the parent's centre, y upward: {100, 60} with size {100, 30}
    // covers x 210 to 310 and y 135 to 165 of the 320 by 180 screen.
    RectTransform* at(const char* name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
        RectTransform* rt = widget(name, parent ? parent : canvas);
        rt->set_anchored_position(pos);
        rt->set_size_delta(size);
        return rt;
    }
    Text* text(const char* name, Vec2 pos, Vec2 size, const char* s, GameObject* parent = nullptr) {
        auto* t = at(name, pos, size, parent)->game_object()->add_component<Text>();
        t->text = s;
        t->font_size = 20;
        return t;
    }
    std::vector<std::string> problems() {
        app.step();
        EXPECT_NE(snapshot.renderer(), nullptr);
        return LayoutCheck::run(app.service<UiService>(), snapshot.renderer()->ui().font(), 320, 180);
    }
    // Both strings must stand in the same message, in either order; a path in one message and the
    // complaint in another do not count.
    static bool names(const std::vector<std::string>& ps, const std::string& a, const std::string& what) {
        for (const std::string& p : ps)
            if (p.find(a) != std::string::npos && p.find(what) != std::string::npos) return true;
        return false;
    }
};

TEST_F(LayoutFixture, ATidyScreenPasses) {
    auto* panel = at("Panel", {0, 0}, {200, 120})->game_object();
    panel->add_component<Image>();
    text("Title", {0, 40}, {180, 30}, "Title", panel);
    // The button spans 10 to 50 below the panel's centre and the title 25 to 55 above it, so 35
    // units stay free between them.
    auto* ok = at("OK", {0, -30}, {100, 40}, panel)->game_object();
    ok->add_component<Image>();
    ok->add_component<Button>();
    text("Label", {0, 0}, {0, 0}, "OK", ok)->rect_transform()->place({0, 0}, {1, 1}, {0, 0}, {0, 0});
    EXPECT_TRUE(problems().empty()) << ::testing::PrintToString(problems());
}

TEST_F(LayoutFixture, NamesOverlapsOverflowsTextsTooLongAndBlankControls) {
    text("Money", {100, 60}, {100, 30}, "$200");
    // Covers x 60 to 160 from the centre against Money's 50 to 150; its right edge meets the
    // screen's without passing it.
    text("Hunger", {110, 60}, {100, 30}, "Hunger");            // on the money
    text("Long", {0, 0}, {40, 24}, "Extraordinarily");         // one word wider than its rectangle
    // The left edge is at 200 - 30 = 170 from the centre, beyond the half width of 160.
    auto* off = at("Off", {200, 0}, {60, 60})->game_object();  // past the right edge
    off->add_component<Image>();
    auto* blank = at("Blank", {-100, -50}, {40, 40})->game_object();
    blank->add_component<Image>();
    blank->add_component<Button>();
    text("Goal", {-100, 40}, {60, 20}, "Goal");  // wholly under a button: hidden, not covered on purpose
    // Added after Goal, so drawn over it, and larger on every side.
    auto* furnish = at("Furnish", {-100, 40}, {90, 40})->game_object();
    furnish->add_component<Image>();
    furnish->add_component<Button>();
    text("Label", {0, 0}, {80, 30}, "Edit", furnish);
    const auto ps = problems();
    EXPECT_TRUE(names(ps, "/Canvas/Money", "/Canvas/Hunger")) << ::testing::PrintToString(ps);
    EXPECT_TRUE(names(ps, "/Canvas/Long", "needs")) << ::testing::PrintToString(ps);
    EXPECT_TRUE(names(ps, "/Canvas/Off", "outside the screen")) << ::testing::PrintToString(ps);
    EXPECT_TRUE(names(ps, "/Canvas/Blank", "neither a picture nor a label")) << ::testing::PrintToString(ps);
    EXPECT_TRUE(names(ps, "/Canvas/Goal", "/Canvas/Furnish")) << ::testing::PrintToString(ps);
    // Hidden things are not checked: a clear image, an empty text, an inactive object.
    off->get_component<Image>()->color.a = 0;
    blank->set_active(false);
    // The other faults are still there, so the list is searched for two paths rather than expected
    // to be empty.
    for (const std::string& p : problems()) {
        EXPECT_EQ(p.find("/Canvas/Off"), std::string::npos) << p;
        EXPECT_EQ(p.find("/Canvas/Blank"), std::string::npos) << p;
    }
}

TEST_F(LayoutFixture, WhatAnOpaquePanelCoversIsNotSeenAndAControlsPartsMayOverlap) {
    text("Behind", {0, 0}, {80, 30}, "Behind");
    // Unlike Furnish above, this cover has an Image but no Button, and the text under it goes
    // unreported.
    auto* cover = at("Cover", {0, 0}, {200, 100})->game_object();
    cover->add_component<Image>();
    auto* slider = at("Slider", {0, -70}, {200, 20})->game_object();
    slider->add_component<Button>();
    at("Track", {0, 0}, {200, 20}, slider)->game_object()->add_component<Image>();
    at("Handle", {0, 0}, {20, 20}, slider)->game_object()->add_component<Image>();
    EXPECT_TRUE(problems().empty()) << ::testing::PrintToString(problems());
}

// The field being typed into shows a caret after its text.
TEST_F(LayoutFixture, AFocusedFieldShowsItsCaret) {
    auto* field_go = at("Field", {0, 0}, {120, 40})->game_object();
    // Black, so that only the text or the caret can count as bright.
    field_go->add_component<Image>()->color = Color{0, 0, 0, 1};
    auto* field = field_go->add_component<InputField>();
    Text* shown = text("Text", {0, 0}, {120, 40}, "", field_go);
    shown->alignment = TextAnchor::MiddleCenter;
    shown->color = Color::white();
    field->text_component = shown;
    app.step();
    // The field's own rectangle: 120 by 40 about the centre (160, 90) gives x 100 to 220 and y 70
    // to 110.
    auto lit = [&] {
        const Picture p = picture();
        int n = 0;
        for (int y = 70; y < 110; ++y)
            for (int x = 100; x < 220; ++x) n += luminance(p.at(x, y)) > 0.5f;
        return n;
    };
    // The text is empty, so pixels that light up after focusing can only be the caret.
    EXPECT_EQ(lit(), 0);
    field->set_focused(true);
    EXPECT_GT(lit(), 10);
}

}  // namespace
}  // namespace qn::test
