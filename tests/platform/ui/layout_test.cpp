/*
 * Checks where UI rectangles land on a 1920 x 1080 screen, with x and y counted in pixels from the
 * lower left, so the expected numbers build on the centre (960, 540). The tests grow a small tree
 * under one root canvas, change anchors, pivots, scale, layout or scroll settings, and compare the
 * screen rectangles with values worked out by hand. Setters on a rectangle must show at the next
 * read without a frame; a frame is stepped where the canvas scaler, the grid or a new screen size
 * has to be taken up. The last tests cover the point a tap aims at and the refusal of values that
 * are not finite.
 */
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasScaler.hpp"
#include "platform/ui/GridLayoutGroup.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/ScrollRect.hpp"
#include "platform/ui/UiTap.hpp"

#include <gtest/gtest.h>

using namespace qn;

namespace {

// The canvas pointers are borrowed: the objects are made through the app and live in it. As a
// member, the app outlasts the destructor's body, so the settings are reset while it still exists.
struct UiLayout : ::testing::Test {
    App app{{.seed = 1, .echo_log = false}};
    GameObject* canvas_go = nullptr;
    RectTransform* canvas_rt = nullptr;

    UiLayout() {
        register_platform_classes();
        canvas_go = app.create_object_with_transform("Canvas", ClassRegistry::of<RectTransform>());
        canvas_go->add_component<Canvas>();
        canvas_rt = static_cast<RectTransform*>(canvas_go->transform());
    }
    // Settings are static and outlive the app. The root canvas test sets a 1280 x 720 screen;
    // without the reset a later test in the same process would find its centre at (640, 360).
    ~UiLayout() override { Settings::reset(); }

    // Size and position are set while the anchors and pivot still have their defaults, the centre
    // of the parent and of the rectangle. Tests that move the anchors do so afterwards, and the
    // two values given here stay as they were while the rectangle itself moves.
    RectTransform* rect(const char* name, Transform* parent, Vec2 size, Vec2 anchored = {0, 0}) {
        GameObject* go = app.create_object_with_transform(name, ClassRegistry::of<RectTransform>(), parent);
        auto* r = static_cast<RectTransform*>(go->transform());
        r->set_size_delta(size);
        r->set_anchored_position(anchored);
        return r;
    }
};

// x and y are the lower-left corner. The tolerance of a thousandth of a pixel absorbs float
// rounding from chained scales and rotations.
void expect_rect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

TEST_F(UiLayout, AnchorsAndPivotsPlaceTheRectangle) {
    // The size is the parent's size times the anchor span, plus size_delta. The pivot sits at the
    // point between the anchors that the pivot's own fraction picks, plus the anchored offset. For
    // the top strip: 400 x 1 + 0 wide, 200 x 0 + 30 high, pivot at (960, 640 - 5), so the
    // lower-left corner is (760, 605).
    struct Case {
        const char* what;
        Vec2 parent_pivot, anchor_min, anchor_max, pivot, anchored, size_delta;
        Rect screen;
    };
    // A 400 x 200 parent whose pivot sits at the screen's centre (960, 540).
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {910, 515, 100, 50}},
        {"lower-left corner", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {770, 460, 100, 50}},
        {"upper-right corner", {0.5f, 0.5f}, {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1050, 570, 100, 50}},
        {"stretched, inset", {0.5f, 0.5f}, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {770, 460, 380, 160}},
        {"top strip", {0.5f, 0.5f}, {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 30}, {760, 605, 400, 30}},
        {"stretched, pivot lower-left", {0.5f, 0.5f}, {0, 0}, {1, 1}, {0, 0}, {5, 5}, {-10, -10}, {765, 445, 390, 190}},
        {"parent pivot lower-left", {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {1110, 615, 100, 50}},
        {"parent pivot upper-right, child at its lower-left",
         {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {560, 340, 10, 10}},
    };
    for (const Case& c : cases) {
        RectTransform* parent = rect("Parent", canvas_rt, {400, 200});
        parent->set_pivot(c.parent_pivot);
        // The child gets its size and offset first and its anchors and pivot after, so the result
        // must not depend on values worked out from the default anchors.
        RectTransform* child = rect("Child", parent, c.size_delta, c.anchored);
        child->set_anchor_min(c.anchor_min);
        child->set_anchor_max(c.anchor_max);
        child->set_pivot(c.pivot);
        expect_rect(child->screen_rect(), c.screen, c.what);
        // The anchored position reads back as set; the world position is the pivot's pixel.
        EXPECT_EQ(child->anchored_position(), c.anchored) << c.what;
        // In the lower-left case the pivot is (0, 0), so the position equals the corner (770,
        // 460); in the centred case it is 910 + 0.5 x 100 = 960 across.
        const Vec3 p = child->position();
        EXPECT_NEAR(p.x, c.screen.x + c.pivot.x * c.screen.width, 1e-3f) << c.what;
        EXPECT_NEAR(p.y, c.screen.y + c.pivot.y * c.screen.height, 1e-3f) << c.what;
        app.destroy_immediate(parent->game_object());
    }
}

// No frame is stepped here, so each expectation also shows that a change to the panel reaches
// children and grandchildren by the next read.
TEST_F(UiLayout, ParentChangesRelayOutChildren) {
    RectTransform* panel = rect("Panel", canvas_rt, {400, 200});
    RectTransform* corner = rect("Corner", panel, {20, 20}, {-5, -5});
    corner->set_anchor_min({1, 1});
    corner->set_anchor_max({1, 1});
    corner->set_pivot({1, 1});
    RectTransform* fill = rect("Fill", panel, {0, 0});
    fill->set_anchor_min({0, 0});
    fill->set_anchor_max({1, 1});
    RectTransform* inner = rect("Inner", fill, {10, 10});  // centred in the fill

    // The panel now spans 660 to 1260 across and 390 to 690 up. The corner's right edge is 5 short
    // of that, so it starts at 1260 - 5 - 20 = 1235.
    panel->set_size_delta({600, 300});
    expect_rect(corner->screen_rect(), {1235, 665, 20, 20}, "corner keeps to the corner");
    expect_rect(fill->screen_rect(), {660, 390, 600, 300}, "fill follows the size");
    expect_rect(inner->screen_rect(), {955, 535, 10, 10}, "grandchild follows the fill");

    panel->set_pivot({0, 0});  // the panel's rectangle moves up and right by half its size
    expect_rect(fill->screen_rect(), {960, 540, 600, 300}, "pivot moves the rectangle");
    expect_rect(inner->screen_rect(), {1255, 685, 10, 10}, "and what is inside it");

    // Placing by world position (pixels) moves the anchored position with it.
    corner->set_position({100, 100, 0});
    expect_rect(corner->screen_rect(), {80, 80, 20, 20}, "placed by pixel");
    // The corner's anchor is the panel's upper-right corner, now (1560, 840), and its pivot is its
    // own upper right, so pixel (100, 100) means an offset of (-1460, -740).
    EXPECT_NEAR(corner->anchored_position().x, 100 - 1560, 1e-3f);
    EXPECT_NEAR(corner->anchored_position().y, 100 - 840, 1e-3f);
    // Narrowing the panel by 200 with its pivot at the left moves the right edge from 1560 to
    // 1360, and the kept offset carries the corner along by the same 200.
    panel->set_size_delta({400, 300});  // and it stays anchored to the corner afterwards
    EXPECT_NEAR(corner->screen_rect().x, 80 - 200, 1e-3f);
}

TEST_F(UiLayout, ScaleAndRotationApplyToChildrenAndHits) {
    // The pivot is at (1060, 540). At scale 2 the bar is 400 x 100 around it, and the child's
    // offset of 50 doubles too: its centre is at 1160 and its left edge at 1140.
    RectTransform* panel = rect("Panel", canvas_rt, {200, 50}, {100, 0});
    panel->set_local_scale({2, 2, 1});
    RectTransform* child = rect("Child", panel, {20, 10}, {50, 0});
    expect_rect(panel->screen_rect(), {860, 490, 400, 100}, "scaled panel");
    expect_rect(child->screen_rect(), {1140, 530, 40, 20}, "child scaled about the parent's pivot");

    panel->set_local_scale({1, 1, 1});
    panel->set_local_euler_angles({0, 0, 90});
    // A 200 x 50 bar turned a quarter is 50 x 200 on screen around its pivot (1060, 540).
    expect_rect(panel->screen_rect(), {1035, 440, 50, 200}, "rotated panel");
    // The point is 80 along the turned bar, within its half length of 100. The next one is 80
    // across it, where the half width is only 25.
    EXPECT_TRUE(panel->contains_screen_point({1060, 620}));
    EXPECT_FALSE(panel->contains_screen_point({1140, 540}));  // inside the unrotated bar only
    const Rect c = child->screen_rect();
    EXPECT_NEAR(c.width, 10, 1e-3f);
    EXPECT_NEAR(c.height, 20, 1e-3f);
    // The absolute value accepts the child above or below the pivot, so only the distance is
    // checked, not the direction of the turn.
    EXPECT_NEAR(std::abs(c.center().y - 540), 50, 1e-3f);  // 50 along the turned bar
    EXPECT_NEAR(c.center().x, 1060, 1e-3f);

    // Even the pivot's own pixel must miss once the x scale is zero.
    panel->set_local_scale({0, 1, 1});  // flattened: nothing can hit it
    EXPECT_FALSE(panel->contains_screen_point({1060, 540}));
}

TEST_F(UiLayout, RootCanvasCoversTheScreenWhateverItsParentDoes) {
    // match counts only in the MatchWidthOrHeight mode: 0 takes the width's ratio, 1 the height's,
    // and 0.5 their geometric mean, sqrt(2.4 x 1.8), about 2.08. Expand takes the smaller ratio
    // and Shrink the larger. The constant mode uses the scaler's own 1.5 and ignores the
    // reference.
    struct Case {
        const char* what;
        ScaleMode mode;
        ScreenMatchMode match_mode;
        float match;
        float expected_scale;
    };
    // A 1920 x 1080 screen against an 800 x 600 reference: 2.4 wide, 1.8 high.
    const Case cases[] = {
        {"constant", ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, 1.5f},
        {"match width", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, 2.4f},
        {"match height", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1, 1.8f},
        {"half way, in log space", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f,
         std::sqrt(2.4f * 1.8f)},
        {"expand", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, 1.8f},
        {"shrink", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, 2.4f},
    };
    // The camera is moved and tilted before the canvas goes under it, so a canvas that inherited
    // its parent's transform would fail the checks below.
    GameObject* camera = app.create_object("Main Camera");
    camera->transform()->set_position({30, 2, -10});
    camera->transform()->set_local_euler_angles({10, 40, 0});
    canvas_rt->set_parent(camera->transform(), false);
    auto* scaler = canvas_go->add_component<CanvasScaler>();
    scaler->scale_factor = 1.5f;
    scaler->reference_resolution = {800, 600};
    RectTransform* full = rect("Full", canvas_rt, {0, 0});
    full->set_anchor_min({0, 0});
    full->set_anchor_max({1, 1});
    for (const Case& c : cases) {
        scaler->ui_scale_mode = c.mode;
        scaler->screen_match_mode = c.match_mode;
        scaler->match_width_or_height = c.match;
        // The scaler's settings are plain fields, so a frame runs before the scale is read.
        app.step();
        const float s = canvas_go->get_component<Canvas>()->scale_factor();
        EXPECT_NEAR(s, c.expected_scale, 1e-4f) << c.what;
        // The canvas is measured in its own units: at scale 2.4 it is 800 wide, and 800 x 2.4
        // gives back the 1920 pixels.
        EXPECT_NEAR(canvas_rt->size().x * s, 1920, 1e-2f) << c.what;
        expect_rect(full->screen_rect(), {0, 0, 1920, 1080}, c.what);
    }
    // The camera moves: the canvas stays on the screen.
    camera->transform()->set_position({-400, 70, 55});
    camera->transform()->rotate({0, 0, 33});
    // Read without a frame after the camera's move, so the canvas may not trail it even briefly.
    expect_rect(full->screen_rect(), {0, 0, 1920, 1080}, "after the camera moved");

    Settings::set("screen_width", 1280);
    Settings::set("screen_height", 720);
    // The scaler is still in Shrink mode from the last case, so the scale becomes the larger of
    // 1280 / 800 = 1.6 and 720 / 600 = 1.2.
    app.step();
    expect_rect(full->screen_rect(), {0, 0, 1280, 720}, "after the screen changed");
}

TEST_F(UiLayout, GridPlacesActiveChildrenInCells) {
    RectTransform* list = rect("List", canvas_rt, {330, 300});
    list->set_pivot({0, 1});  // its upper-left corner at the screen centre
    auto* grid = list->game_object()->add_component<GridLayoutGroup>();
    grid->cell_size = {100, 40};
    grid->spacing = {10, 5};
    grid->padding = {.left = 5, .right = 0, .top = 7, .bottom = 0};
    std::vector<RectTransform*> items;
    for (int i = 0; i < 7; ++i) items.push_back(rect("Item", list, {1, 1}));
    // Hidden before the first layout, so the grid must skip it rather than leave a gap in its
    // place.
    items[1]->game_object()->set_active(false);
    app.step();
    // 3 cells fit across (5 + 3 x 100 + 2 x 10 = 325 of 330); the inactive child takes none.
    const Vec2 cells[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    // Maps the k-th cell to the item expected there: cell 1 holds item 2, since item 1 is hidden.
    const int active[] = {0, 2, 3, 4, 5, 6};
    for (int k = 0; k < 6; ++k) {
        // Cells step by size plus spacing, 110 across and 45 down, from the list's upper-left
        // corner (960, 540). The items were made 1 x 1, so the check also shows that the grid sets
        // their size.
        const Rect want{960 + 5 + 110 * cells[k].x, 540 - 7 - 40 - 45 * cells[k].y, 100, 40};
        expect_rect(items[static_cast<size_t>(active[k])]->screen_rect(), want, "flexible cell " + std::to_string(k));
    }

    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraint_count = 2;
    grid->start_corner = GridCorner::LowerRight;
    // Applies the new settings at once, without waiting for a frame.
    grid->apply_layout();
    // Two columns, three rows, filled from the lower right: item 0 sits in the last row, right column.
    expect_rect(items[0]->screen_rect(), {960 + 5 + 110, 540 - 7 - 40 - 90, 100, 40}, "from the lower right");
    // The start corner changes only the order of filling. The block of cells stays at the list's
    // upper left, so the right column is at 1075 and not against the list's right edge.
    expect_rect(items[6]->screen_rect(), {960 + 5, 540 - 7 - 40, 100, 40}, "last item upper left");
}

TEST_F(UiLayout, ScrollPositionMovesContentAndStaysInRange) {
    RectTransform* view = rect("View", canvas_rt, {200, 100});
    RectTransform* content = rect("Content", view, {200, 500});
    content->set_anchor_min({0, 1});
    content->set_anchor_max({1, 1});
    content->set_pivot({0.5f, 1});
    // With the anchors now spread over the view's width, the 200 given at creation would be added
    // to it and make the content 400 wide.
    content->set_size_delta({0, 500});
    auto* scroll = view->game_object()->add_component<ScrollRect>();
    scroll->content = content;
    EXPECT_NEAR(scroll->vertical_normalized_position(), 1, 1e-4f);  // top at the top
    // The content is 400 taller than the view, and that is the whole travel. At 1 its bottom is at
    // 90, at 0 it is at 490, and at 0.25 it is at 490 - 0.25 x 400 = 390.
    scroll->set_normalized_position({0, 0});
    EXPECT_NEAR(content->screen_rect().y, 490, 1e-3f);  // bottom at the view's bottom
    scroll->set_normalized_position({0, 0.25f});
    EXPECT_NEAR(scroll->vertical_normalized_position(), 0.25f, 1e-4f);
    EXPECT_NEAR(content->screen_rect().y, 490 - 100, 1e-3f);
    scroll->set_normalized_position({0, 7});
    EXPECT_NEAR(scroll->vertical_normalized_position(), 1, 1e-4f);
    // NaN fails each comparison, so a plain clamp could let it through. The position must still
    // read the 1 it had.
    scroll->set_normalized_position({0, NAN});
    EXPECT_NEAR(scroll->vertical_normalized_position(), 1, 1e-4f);
}

TEST_F(UiLayout, TapPointIsTheCentreOfTheScreenRectangle) {
    RectTransform* button = rect("Button", canvas_rt, {80, 40}, {100, -50});
    // With the pivot in a corner, the pivot's pixel (1060, 490) differs from the centre (1100,
    // 510), so returning the position instead of the centre would show.
    button->set_pivot({0, 0});
    Vec2 at;
    ASSERT_TRUE(ui_tap_point(button->game_object(), at));
    EXPECT_NEAR(at.x, 960 + 100 + 40, 1e-3f);
    EXPECT_NEAR(at.y, 540 - 50 + 20, 1e-3f);
    // Three ways to have no point: no object, an object without a rectangle, and a rectangle
    // outside a canvas.
    EXPECT_FALSE(ui_tap_point(nullptr, at));
    EXPECT_FALSE(ui_tap_point(app.create_object("Plain"), at));
    GameObject* loose = app.create_object_with_transform("Loose", ClassRegistry::of<RectTransform>());
    EXPECT_FALSE(ui_tap_point(loose, at));  // under no canvas
}

TEST_F(UiLayout, BadValuesAreRefusedAndLogged) {
    RectTransform* r = rect("R", canvas_rt, {10, 10});
    log_capture::clear();
    // One bad component refuses the whole pair: the valid 1 is not taken over either, and each
    // refused call logs one line.
    r->set_size_delta({NAN, 1});
    r->set_anchored_position({1, INFINITY});
    EXPECT_EQ(r->size_delta(), Vec2(10, 10));
    EXPECT_EQ(r->anchored_position(), Vec2(0, 0));
    EXPECT_EQ(log_capture::count("refused"), 2);
}

}  // namespace
