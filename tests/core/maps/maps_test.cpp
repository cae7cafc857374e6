/*
 * Tests the map marks across the parts that share them: the HUD keeps the list and the minimap
 * icons, the screen-edge indicator keeps an entry for marks that have a sprite, and the legend and
 * the big map change how marks are shown. A mark registers through mark() and is then known by its
 * position in the HUD's list, so removing one renumbers those after it. The purchase tests build
 * on the same scene and add a building point whose ownership, price and money live in the stored
 * preferences. Destroyed objects leave their lists only once a step has run.
 */
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/maps/LookAtTargetController.hpp"
#include "core/maps/Map_manager.hpp"
#include "core/maps/MoveMap.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/maps/miniMapBorderUI.hpp"
#include "core/purchase/Pointer_Buy_room.hpp"
#include "core/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Toggle.hpp"
#include "player/cameras/PlayerCamera.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace qn;

namespace {

// The main camera with the HUD hub, an orbit camera on the player, a minimap camera, a map plane at
// height 0 and the screen-edge indicator with an icon template (an image with a label child).
struct Maps : ::testing::Test {
    App app{{.seed = 3, .echo_log = false}};
    GameObject *cam = nullptr, *player = nullptr;
    GameUI* hud = nullptr;
    miniMapBorderUI* border = nullptr;
    Camera* main = nullptr;
    Camera* mini = nullptr;
    // Declared before the reference below, since members are initialised in that order and the
    // reference takes its pointer from this owner. The sprite lives as long as the fixture, so the
    // marks can refer to it throughout a test.
    std::unique_ptr<Sprite> sprite_owner = Sprite::create(nullptr, Rect{0, 0, 8, 8});
    Ref<Sprite> sprite{sprite_owner.get()};

    GameObject* obj(const std::string& name, GameObject* parent = nullptr) {
        return app.create_object(name, parent ? parent->transform() : nullptr);
    }
    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        // Legend states, ownership and money are all stored values, so leftovers would change how
        // marks and purchase points start.
        Prefs::delete_all();
        log_capture::clear();
        app.begin_build();
        player = obj("Player");
        cam = obj("Main Camera");
        cam->set_tag("MainCamera");
        main = cam->add_component<Camera>();
        cam->add_component<UI_element>();
        cam->add_component<PlayerCamera>()->target = player->transform();
        mini = obj("MiniMap")->add_component<Camera>();
        GameObject* canvas = obj("HUD");
        border = canvas->add_component<miniMapBorderUI>();
        GameObject* templ = obj("Icon_template", canvas);
        templ->add_component<Image>();
        obj("Label", templ)->add_component<Text>();
        // The template itself stays hidden; it only serves as the pattern for the indicator's
        // icons.
        templ->set_active(false);
        border->image_target = templ->get_component<Image>();
        hud = cam->add_component<GameUI>();
        hud->mapUI.miniMapView = mini;
        hud->mapUI.mapPlane = obj("Map_plane")->transform();
        // The rim radius behind the clamped positions expected in the minimap test.
        hud->mapUI.radar_border_dist = 40;
        hud->scr_miniMapBorderUI = border;
        app.end_build();
        // One step lets the HUD and the indicator start before a test registers its first mark.
        app.step();
    }
    void TearDown() override { Settings::reset(); }

    // The position and the sprite have to be set before Add_Remove_Target(): the icon is placed
    // from the position, and a mark without a sprite gets no entry in the indicator. The app's
    // scene holds the object; the returned pointer is valid only until that object is destroyed.
    Radar_target* mark(const std::string& name, Vec3 at, bool with_sprite = true) {
        GameObject* go = obj(name);
        go->transform()->set_position(at);
        auto* m = go->add_component<Radar_target>();
        if (with_sprite) m->radar_source.sprite = sprite;
        m->Add_Remove_Target(true);
        return m;
    }
    static bool icon_shown(const Radar_target* m) {
        // A mark that has not been registered has no icon yet and counts as not shown.
        return m->radar_source.radar_icon && m->radar_source.radar_icon->game_object()->active_self();
    }
};

// An id is a position in the HUD's list and not a lasting name. With marks 0, 1 and 2, removing
// the first makes the others 0 and 1, and each mark must follow that change or its next call would
// reach a neighbour's icon.
TEST_F(Maps, MarksRegisterHideAndRemoveByTheirCurrentPosition) {
    Radar_target* a = mark("Home", {10, 0, 0});
    Radar_target* b = mark("Shop", {20, 0, 0});
    Radar_target* c = mark("Building", {30, 0, 0});
    EXPECT_EQ(a->id_radar(), 0);
    EXPECT_EQ(b->id_radar(), 1);
    EXPECT_EQ(c->id_radar(), 2);
    EXPECT_EQ(c->radar_source.radar_icon->game_object()->name(), "Radar_Target___Building");
    EXPECT_EQ(c->radar_source.radar_icon->game_object()->layer(), 9);
    EXPECT_FLOAT_EQ(c->radar_source.radar_icon->position().y, -255);
    EXPECT_EQ(border->entry_count(), 3);

    c->Add_Remove_Target(true);
    EXPECT_EQ(hud->radar_count(), 3) << "registering a registered mark sends nothing";

    // With three marks the last id is 2, so 3 is the first one past the end.
    hud->Hide_Radar_Target(3);
    hud->Hide_Radar_Target(-1);
    hud->Remove_Radar_Target(7);
    EXPECT_EQ(hud->radar_count(), 3) << "ids at or past the count (or negative) are ignored";
    EXPECT_TRUE(icon_shown(a) && icon_shown(b) && icon_shown(c));

    a->Add_Remove_Target(false);
    EXPECT_EQ(hud->radar_count(), 2);
    EXPECT_EQ(b->id_radar(), 0);
    EXPECT_EQ(c->id_radar(), 1);
    EXPECT_EQ(border->entry_count(), 2);
    // With its old id 2 this call would be ignored, since only two marks are left; the icon goes
    // out only if the mark knows its new id 1.
    c->Disable_non_deactive();
    EXPECT_FALSE(icon_shown(c)) << "the third mark now names position 1";
    EXPECT_TRUE(icon_shown(b));
    c->Enable();
    EXPECT_TRUE(icon_shown(c));

    // Switching a mark's object off hides its icon unless it stays shown while hidden.
    c->game_object()->set_active(false);
    EXPECT_FALSE(icon_shown(c));

    // Never registered, so Disable() just switches its object off and must not reach another
    // mark's icon.
    Radar_target* loose = obj("Loose")->add_component<Radar_target>();
    loose->Disable();
    EXPECT_FALSE(loose->game_object()->active_self());
    EXPECT_EQ(hud->radar_count(), 2) << "an unregistered mark sends nothing";

    // The removal runs when the object is really destroyed, which the step brings about; after
    // that the remaining mark moves from 1 to 0.
    destroy(b->game_object());
    app.step();
    EXPECT_EQ(hud->radar_count(), 1) << "a destroyed mark removes itself";
    EXPECT_EQ(c->id_radar(), 0);

    // The player has no Radar_target, so the request is logged and the list stays as it was.
    hud->Add_Radar_Target(player->transform());
    EXPECT_TRUE(log_capture::contains("wants a map mark"));
    EXPECT_EQ(hud->radar_count(), 1);
}

TEST_F(Maps, BigMapHookDimsAndTracksByLegendStatus) {
    struct Case {
        int status;
        float alpha;
        bool tracked_open, tracked_closed;
    } cases[] = {{0, 0.5f, false, false}, {1, 1.0f, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.status);
        Radar_target* m = mark("Mark" + std::to_string(k.status), {0, 0, 0});
        // Starts as the opposite of the expected value, so the check passes only if Hide(true)
        // writes the flag.
        m->radar_source.set_IsInBorder(!k.tracked_open);
        m->map_status = k.status;
        m->Hide(true);
        auto* r = m->radar_source.radar_icon->game_object()->get_component<SpriteRenderer>();
        EXPECT_FLOAT_EQ(r->color.a, k.alpha);
        EXPECT_EQ(m->radar_source.IsInBorder(), k.tracked_open);
        m->Hide(false);
        EXPECT_EQ(m->radar_source.IsInBorder(), k.tracked_closed);
    }
}

// Tracked marks farther than 40 from the player are pulled in along their own direction: (-60,
// -80) is 100 away, so the scale is 40 / 100 and the icon lands at (-24, -32). Tracked icons lie
// at height 5 whatever the mark's height, while an untracked one keeps its place and its height of
// -255, however far off it is.
TEST_F(Maps, MinimapTurnsWithTheCameraAndClampsTrackedMarksToItsRim) {
    struct Case {
        const char* name;
        Vec3 at;
        bool tracked;
        Vec3 icon;
    } cases[] = {
        {"tracked beyond the rim", {50, 3, 0}, true, {40, 5, 0}},
        {"tracked inside", {0, 0, 30}, true, {0, 5, 30}},
        {"tracked on a diagonal", {-60, 0, -80}, true, {-24, 5, -32}},
        {"untracked stays put", {500, 0, 0}, false, {500, -255, 0}},
    };
    cam->transform()->set_euler_angles_world({0, 30, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Radar_target* m = mark(c.name, c.at);
        m->radar_source.set_IsInBorder(c.tracked);
        // Called directly, so the positions are fresh without running a frame.
        hud->ShowMiniMapUI();
        const Vec3 p = m->radar_source.radar_icon->position();
        EXPECT_NEAR(p.x, c.icon.x, 1e-3);
        EXPECT_NEAR(p.y, c.icon.y, 1e-3);
        EXPECT_NEAR(p.z, c.icon.z, 1e-3);
        EXPECT_NEAR(m->radar_source.radar_icon->euler_angles_world().y, 30, 1e-2) << "every icon turns with the camera";
    }
    // The minimap camera faces the other way round: the main camera's 30 degrees plus 180.
    EXPECT_NEAR(mini->transform()->euler_angles_world().y, 210, 1e-2);
    EXPECT_NEAR(mini->transform()->position().y, 10, 1e-4);
}

TEST_F(Maps, DistanceFeedRefreshesOnceASecondOfGameTime) {
    // The label divides the distance by 200, so 2460 units read as 12.3km and 1000 as 5km. The
    // player stands at the origin, which makes z the distance.
    Radar_target* m = mark("Far", {0, 0, 2460});
    m->radar_source.set_IsInBorder(true);
    // 70 frames take the feed past its first refresh. 100 in all still fall short of the second,
    // so the moved mark keeps its old text, and 140 are past it.
    app.run_frames(70);
    Text* label = border->textTargetDistance[0].get();
    EXPECT_EQ(label->text, "12.3km");
    m->transform()->set_position({0, 0, 1000});
    app.run_frames(30);
    EXPECT_EQ(label->text, "12.3km") << "refreshed once a second of game time";
    app.run_frames(40);
    EXPECT_EQ(label->text, "5km");
}

// Entry 0 is tracked, so its icon stays visible at any distance tried and carries a label. Entry 1
// is not: it has no label and fades out between 100 and 200 units.
TEST_F(Maps, ScreenEdgeIndicatorLabelsAlphaAndClamp) {
    Radar_target* tracked = mark("Tracked", {0, 0, 10});
    Radar_target* loose = mark("Loose", {0, 0, 10});
    tracked->radar_source.set_IsInBorder(true);
    struct Dist {
        int entry;
        float d;
        float alpha;
        const char* label;
    } dists[] = {{0, 2460, 0.5f, "12.3km"}, {0, 130, 0.5f, "0.6km"}, {0, 1000, 0.5f, "5km"},
                 {1, 100, 0.5f, ""},        {1, 200, 0.0f, ""}};
    for (const Dist& d : dists) {
        SCOPED_TRACE(d.d);
        // Emptied first, so that a text left by the row before cannot pass for this one.
        border->textTargetDistance[d.entry]->text = "";
        // The distance goes in squared. 130 units are 0.65 in the label's scale and show as 0.6km.
        border->SetDistanceToIcon(d.entry, d.d * d.d);
        EXPECT_FLOAT_EQ(border->targetIconsArray[d.entry]->color.a, d.alpha);
        EXPECT_EQ(border->textTargetDistance[d.entry]->text, d.label);
    }
    // Two marks are registered, so 2 is the first index past the end.
    border->SetDistanceToIcon(2, 1);
    EXPECT_TRUE(log_capture::contains("index is out of range!!!!!!!!!!!!!"));

    // For a point behind the camera (negative z) x is mirrored within the border and y goes to the
    // lower edge: 950 + 25 - 100 = 875. The mirrored value is clamped afterwards, so 990 becomes
    // -15 and then 25, and 10 becomes 965 and then 950. Points in front are only clamped, x to
    // 25..950 and y to 25..550.
    struct Clamp {
        const char* name;
        Vec3 screen;
        Vec2 at;
    } clamps[] = {
        {"behind at x 100", {100, 400, -5}, {875, 25}},
        {"behind past the right", {990, 400, -5}, {25, 25}},
        {"behind past the left", {10, 400, -5}, {950, 25}},
        {"off the right", {1400, 300, 5}, {950, 300}},
        {"off the bottom left corner", {-30, -30, 5}, {25, 25}},
        {"off the top right corner", {2000, 900, 5}, {950, 550}},
    };
    for (const Clamp& c : clamps) {
        SCOPED_TRACE(c.name);
        const Vec2 p = miniMapBorderUI::clamp_to_border(c.screen, 950, 550, 25);
        EXPECT_FLOAT_EQ(p.x, c.at.x);
        EXPECT_FLOAT_EQ(p.y, c.at.y);
    }

    // A mark without a sprite gets no entry; the next one gets the next index.
    mark("No_sprite", {0, 0, 0}, false);
    mark("With_sprite", {0, 0, 0});
    EXPECT_EQ(border->entry_count(), 3);

    border->set_enabled(false);
    for (auto& icon : border->iconTransformArray) EXPECT_FALSE(icon->game_object()->active_self());
    // Hidden while the indicator is off; the request has to be remembered, because switching the
    // indicator on again shows the other icons but not this one.
    border->Hide_track(loose->radar_source.target.get(), true);
    border->set_enabled(true);
    EXPECT_TRUE(border->iconTransformArray[0]->game_object()->active_self());
    EXPECT_FALSE(border->iconTransformArray[1]->game_object()->active_self());
    (void)tracked;
}

TEST_F(Maps, GoalArrowIgnoresAMissingTarget) {
    GameObject* arrow = obj("Arrow");
    auto* look = arrow->add_component<LookAtTargetController>();
    // Switched off first, so that it is SetTarget() that must show the arrow, and only for a real
    // target.
    arrow->set_active(false);
    look->SetTarget(nullptr, false);
    EXPECT_FALSE(arrow->active_self());
    EXPECT_FALSE(look->Target);
    GameObject* goal = obj("Goal");
    goal->transform()->set_position({10, 0, 0});
    look->SetTarget(goal->transform(), false);
    EXPECT_TRUE(arrow->active_self());
    app.step();
    // A goal straight along +x means a quarter turn from the forward direction +z.
    EXPECT_NEAR(arrow->transform()->euler_angles_world().y, 90, 1e-2);
}

// Marks and toggles are matched by their index in the two lists, and the index also names the
// stored key, map_status_ plus the number. The lists are filled after the component is added, but
// before the step in which it reads the stored states.
TEST_F(Maps, LegendStoresEntriesAndTracksAtOnce) {
    Prefs::set_int("map_status_1", 1);
    GameObject* go = obj("Legend");
    auto* legend = go->add_component<Map_manager>();
    std::vector<Radar_target*> marks;
    for (int i = 0; i < 3; ++i) {
        marks.push_back(mark("Entry" + std::to_string(i), {0, 0, 0}));
        legend->ratar_targets.emplace_back(marks.back());
        legend->toggles.emplace_back(obj("Toggle" + std::to_string(i))->add_component<Toggle>());
    }
    legend->ratar_targets.emplace_back(nullptr);  // an entry for a kind with no mark
    app.step();
    EXPECT_TRUE(legend->toggles[1]->is_on());
    EXPECT_FALSE(legend->toggles[0]->is_on());
    EXPECT_TRUE(marks[1]->radar_source.IsInBorder());
    EXPECT_FALSE(marks[0]->radar_source.IsInBorder());

    legend->Place_in_border(2);
    EXPECT_EQ(Prefs::get_int("map_status_2"), 1);
    EXPECT_TRUE(marks[2]->radar_source.IsInBorder());
    legend->UnPlace_in_border(1);
    EXPECT_EQ(Prefs::get_int("map_status_1"), 0);
    EXPECT_FALSE(marks[1]->radar_source.IsInBorder());
    // A toggle works in two calls: the first notes which entry is meant, the second brings the new
    // value for it. Without the first, Change() would act on whichever entry was noted last.
    legend->Take_id_toggle(0);
    legend->Change(true);
    EXPECT_EQ(Prefs::get_int("map_status_0"), 1);
    EXPECT_TRUE(marks[0]->radar_source.IsInBorder());

    // Entry 3 exists but has no mark, so nothing is stored for it; 9 is past the end of the list
    // and is logged.
    legend->Place_in_border(3);
    legend->Place_in_border(9);
    EXPECT_TRUE(log_capture::contains("no legend entry 9"));
    EXPECT_FALSE(Prefs::has_key("map_status_3"));
}

// The orthographic size is negative here, so zooming in moves it up toward -200 and zooming out
// down toward -1200. The camera's x is held within -820..320 and its z within 325..1700, while its
// height is left alone.
TEST_F(Maps, BigMapZoomAndPanStayInTheirLimits) {
    GameObject* big_go = obj("BigMap");
    auto* big = big_go->add_component<Camera>();
    big->orthographic = true;
    GameObject* plane = hud->mapUI.mapPlane->game_object();
    auto* pan = plane->add_component<MoveMap>();
    // Enabling this component is what opens the big map, so it is kept off until its camera is set
    // and a mark exists for it to rescale.
    pan->set_enabled(false);
    pan->bigMapView = big;
    Radar_target* m = mark("Shop", {0, 0, 0});
    pan->set_enabled(true);
    EXPECT_FLOAT_EQ(big->orthographicSize, -440);
    app.step();
    // The icon's scale follows the size in sign as well: 30 * -1.1 = -33 at the opening size of
    // -440.
    EXPECT_NEAR(m->radar_source.radar_icon->local_scale().x, 30 * -1.1f, 1e-3);

    struct Case {
        const char* name;
        float size;
        Vec3 pos;
        float size_after;
        Vec3 pos_after;
    } cases[] = {
        {"too close", -150, {0, 50, 500}, -200, {0, 50, 500}},
        {"too far", -5000, {0, 50, 500}, -1200, {0, 50, 500}},
        {"past x 320", -440, {400, 50, 500}, -440, {320, 50, 500}},
        {"past the low corner", -440, {-900, 50, 100}, -440, {-820, 50, 325}},
        {"past z 1700", -440, {0, 50, 2000}, -440, {0, 50, 1700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        big->orthographicSize = c.size;
        big->transform()->set_local_position(c.pos);
        app.step();
        EXPECT_FLOAT_EQ(big->orthographicSize, c.size_after) << "the clamps run also while the map takes no input";
        EXPECT_EQ(big->transform()->local_position(), c.pos_after);
    }
    // From here the map takes input, which the clamps above did not need.
    pan->SwitchState(1);
    big->orthographicSize = -250;
    InputDriver::scroll(1);
    app.step();
    EXPECT_FLOAT_EQ(big->orthographicSize, -200) << "a wheel notch of 100 at -250 clamps to -200";
    pan->set_enabled(false);
    EXPECT_FLOAT_EQ(m->radar_source.radar_icon->local_scale().x, 30) << "closing gives the minimap scale back";
}

struct Purchase : Maps {
    Pointer_Buy_room* point = nullptr;
    Radar_target* building = nullptr;
    GameObject* owned = nullptr;
    // Builds a point that costs 1000 to buy and pays 600 on sale. Ownership is read from the
    // stored key when the point starts, in the step at the end, so a test that wants an owned
    // building has to store it before this call. Price, marker and panel are children of the point
    // and go with it when it is destroyed.
    void make_point() {
        GameObject* go = obj("Buy_point");
        point = go->add_component<Pointer_Buy_room>();
        point->costs = {1000, 600};
        point->pprefs_key = "building_0";
        point->text_buy = obj("Price", go)->add_component<Text>();
        point->m_render = obj("Marker", go)->add_component<MeshRenderer>();
        point->panel_sale = obj("Sale_panel", go)->transform();
        point->panel_sale->game_object()->set_active(false);
        owned = obj("Owned_things");
        point->Enable_objects = {owned};
        building = mark("Building", {100, 0, 0});
        point->scr_Radar_target = building;
        app.step();
    }
};

// The price itself is enough, one dollar less buys nothing and takes nothing. After a purchase the
// sign shows what a sale would pay, and the marker is hidden.
TEST_F(Purchase, BuyingTakesExactlyThePriceOrNothing) {
    struct Case {
        int money;
        bool bought;
        int left;
    } cases[] = {{1000, true, 0}, {999, false, 999}, {5000, true, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        // Clears the ownership bought in the case before; otherwise the new point would start as
        // owned and offer a sale.
        Prefs::delete_all();
        log_capture::clear();
        make_point();
        Prefs::set_int("player_money", c.money);
        point->Enter_point();
        EXPECT_EQ(Prefs::get_int("player_money"), c.left);
        EXPECT_EQ(Prefs::get_int("building_0"), c.bought ? 1 : 0);
        EXPECT_EQ(owned->active_self(), c.bought);
        EXPECT_EQ(point->text_buy->text, c.bought ? "$600" : "$1000");
        EXPECT_EQ(point->m_render->game_object()->active_self(), !c.bought);
        // The hub on the main camera receives the refusal, so 999 dollars must not leave a message
        // without a receiver in the log.
        EXPECT_EQ(log_capture::contains("SendMessage Not_enough_player_money has no receiver"), false);
        destroy(point->game_object());
        destroy(building->game_object());
        app.step();
    }
}

TEST_F(Purchase, SellingPaysBackAndTracksTheBuildingOnTheMap) {
    Prefs::set_int("building_0", 1);
    Prefs::set_int("player_money", 50);
    make_point();
    EXPECT_TRUE(owned->active_self());
    // On an owned building, entering only opens the sale panel; the money moves when an answer is
    // given. Button 0 closes the panel without selling, button 1 sells for 600: 50 + 600 = 650.
    point->Enter_point();
    EXPECT_TRUE(point->panel_sale->game_object()->active_self());
    point->Button_action(0);
    EXPECT_FALSE(point->panel_sale->game_object()->active_self());
    EXPECT_EQ(Prefs::get_int("player_money"), 50);
    point->Enter_point();
    point->Button_action(1);
    EXPECT_EQ(Prefs::get_int("player_money"), 650);
    EXPECT_EQ(Prefs::get_int("building_0"), 0);
    EXPECT_FALSE(owned->active_self());
    EXPECT_TRUE(building->radar_source.IsInBorder());
    // The sold building is tracked again as legend entry 10, and this is stored as well, so the
    // legend agrees with the mark.
    EXPECT_EQ(Prefs::get_int("map_status_10"), 1);
    // A second sale finds the state already at 0 and pays nothing.
    point->Button_action(1);
    EXPECT_EQ(Prefs::get_int("player_money"), 650) << "a building for sale cannot be sold";
}

TEST_F(Purchase, MalformedStoredStateAndPricesAreSafe) {
    Prefs::set_int("building_0", 7);
    Prefs::set_int("player_money", 5000);
    make_point();
    // A stored value other than 0 or 1 is logged and read as not owned.
    EXPECT_EQ(point->state_now(), 0);
    EXPECT_TRUE(log_capture::contains("neither 0 nor 1"));
    // A negative price would add 50 dollars if it were simply subtracted, so the purchase has to
    // be refused with money and state unchanged. The sale price is missing from this list too.
    point->costs = {-50};
    point->Enter_point();
    EXPECT_EQ(Prefs::get_int("player_money"), 5000);
    EXPECT_EQ(point->state_now(), 0);
}

}  // namespace
