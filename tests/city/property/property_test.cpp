// A property's add-ons: the shop list of what is not bought, buying and the delivery that shows the
// add-on on the carrier's arrival; and the owned-buildings panel coloured by each building's flag.
#include "PropertyFixture.hpp"
#include "city/property/Carrier_travel.hpp"
#include "city/property/Progr_static_buildings.hpp"
#include "city/property/house.hpp"
#include "city/property/product.hpp"
#include "city/property/shop.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/ui/GridLayoutGroup.hpp"
#include "platform/ui/Image.hpp"

using namespace qn;
using namespace qn::test;

namespace {

// Builds a villa with three add-ons, a shop panel and a parked carrier, then follows a purchase
// through them. Entering the villa's trigger shows the shop button, the button fills the panel
// with the add-ons whose saved flag is unset, and buying one sets its flag and starts the
// delivery. The flag lives in Prefs under the building's object name, an underscore and the
// add-on's index, as in Villa_1. Results appear over frames, so walk_in() and open_panel() run a
// few before returning. The last test uses none of the villa and fills its own panel of buildings.
class Property : public PropertyWorld {
 protected:
    shop* addon_shop = nullptr;
    house* villa = nullptr;
    GameObject* panel = nullptr;
    RectTransform* content = nullptr;
    std::vector<GameObject*> addons;
    int button_downs = 0;

    void SetUp() override {
        PropertyWorld::SetUp();
        Prefs::set_int("player_money", 1000);
        // The camera object is off while the shop is added and wired, so the shop first becomes
        // active with its panel, button and template already assigned.
        cam->set_active(false);
        addon_shop = cam->add_component<shop>();
        panel = ui("Panel", hud->transform());
        GameObject* list = ui("List", panel->transform());
        content = static_cast<RectTransform*>(ui("Content", list->transform())->transform());
        auto* grid = content->game_object()->add_component<GridLayoutGroup>();
        // With the spacing below, n rows need n * 100 + (n - 1) * 10 in height; two rows give the
        // 210 that the listing test expects.
        grid->cell_size = {400, 100};
        grid->spacing = {0, 10};
        panel->set_active(false);
        addon_shop->panel_shop = panel;
        addon_shop->button_use_shop = ui("Button_property", hud->transform());
        GameObject* entry = ui("Entry", hud->transform());
        entry->add_component<product>()->text_name = ui("Name", entry->transform())->add_component<Text>();
        // The template hangs under the HUD, not under the content, so entries() does not count it.
        entry->set_active(false);
        addon_shop->template_shop_product = entry;
        cam->set_active(true);

        GameObject* v = app.create_object("Villa");
        v->transform()->set_position({50, 0, 0});
        auto* trigger = v->add_component<BoxCollider>();
        // The villa stands at x 50 and the box reaches 5 to each side, so walk_in() puts the
        // player inside while the origin is well outside.
        trigger->set_size({10, 4, 10});
        trigger->set_is_trigger(true);
        villa = v->add_component<house>();
        villa->id_object = 1;
        for (int i = 0; i < 3; ++i) {
            GameObject* a = app.create_object("Addon_" + std::to_string(i), v->transform());
            // The index does three jobs: it sets the place, the price (100, 200, 300) and the
            // suffix of the saved key. Changing the loop changes the numbers the tests expect.
            a->transform()->set_local_position({static_cast<float>(i) * 3, 0, 4});
            addons.push_back(a);
            villa->product.push_back({.name_product = "Addon " + std::to_string(i),
                                      .house_product = a,
                                      .icon_product = {},
                                      .price_proguct = 100 * (i + 1)});
        }
        GameObject* carrier = app.create_object("Carrier");
        carrier->transform()->set_position({50, 20, -20});
        // One mark serves as both the carrier's target and the villa's Enter_Circle, so moving the
        // circle onto an add-on also moves the carrier's destination.
        GameObject* mark = app.create_object("Mark");
        mark->set_active(false);
        carrier->add_component<Carrier_travel>()->target = mark->transform();
        carrier->set_active(false);
        villa->hangar = carrier->transform();
        villa->Enter_Circle = mark->transform();
        GameObject* van = app.create_object("Van");
        van->set_active(false);
        villa->car_delivery = van->transform();
        villa->point_spawn_box = app.create_object("View")->transform();
        player->transform()->set_position({0, 0, 0});
        frames(2);
    }
    void walk_in() {
        player->transform()->set_position({50, 0, 0});
        frames(3);
    }
    void open_panel() {
        addon_shop->button_shop(0);
        frames(2);
    }
    // Destroyed children can stay under the content for a while, so those already being destroyed
    // are left out; otherwise a list just torn down would still count.
    std::vector<product*> entries() const {
        std::vector<product*> out;
        for (Transform* c : content->children())
            if (auto* p = c->game_object()->get_component<product>(); p && !c->game_object()->is_destroying())
                out.push_back(p);
        return out;
    }
};

TEST_F(Property, TheShopListsWhatIsNotBoughtWhileThePlayerIsInside) {
    // With add-on 1 owned, the list closes up: position 1 holds add-on 2, whose price is 100 * (2
    // + 1) = 300. The id therefore has to come from the add-on and not from the row.
    Prefs::set_int("Villa_1", 1);
    frames(1);
    EXPECT_FALSE(addon_shop->button_use_shop->active_self());
    walk_in();
    EXPECT_TRUE(addon_shop->button_use_shop->active_self());
    open_panel();
    auto list = entries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->id_obj, 0);
    EXPECT_EQ(list[1]->id_obj, 2);
    EXPECT_EQ(list[1]->price_obj, 300);
    EXPECT_EQ(list[1]->text_name->text, "Addon 2");
    EXPECT_EQ(content->size_delta().y, 2 * 100 + 10);
    // Leaving destroys the entries and hides the button.
    player->transform()->set_position({0, 0, 0});
    frames(3);
    EXPECT_FALSE(addon_shop->list_built());
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(addon_shop->button_use_shop->active_self());
}

TEST_F(Property, AnotherPropertyOpensAnEmptyPanel) {
    // The villa is otherwise unchanged and the same button is pressed, so the empty list can come
    // only from the different id.
    villa->id_object = 2;
    walk_in();
    open_panel();
    EXPECT_TRUE(entries().empty());
}

TEST_F(Property, BuyingChargesSavesAndTheCarrierBringsTheAddOn) {
    walk_in();
    open_panel();
    // Nothing is owned yet, so row 1 is add-on 1 at 200, and 1000 - 200 leaves 800.
    entries()[1]->buy();
    EXPECT_EQ(Prefs::get_int("player_money"), 800);
    EXPECT_EQ(Prefs::get_int("Villa_1"), 1);
    // The add-on's local (3, 0, 4) under the villa at x 50 is (53, 0, 4) in the world, and the
    // circle has to land there.
    EXPECT_EQ(villa->Enter_Circle->position(), addons[1]->transform()->position());
    EXPECT_FALSE(orbit->enabled());
    EXPECT_TRUE(villa->car_delivery->game_object()->active_self());
    frames(2);
    EXPECT_FALSE(panel->active_self());
    // The money and the flag change at once, but the add-on stays hidden until the carrier
    // arrives.
    EXPECT_FALSE(addons[1]->active_self());
    // The carrier sets off at 3.5 s and arrives within a few seconds more; the camera is back at 7 s.
    app.run_game_seconds(3.4f, 1 / 50.f);
    EXPECT_FALSE(villa->hangar->game_object()->active_self());
    // This brings the time to about 7.4 s, just past the camera's return. The first stop, at 3.4
    // s, falls just before the carrier starts, so a change to either delay needs new times here.
    app.run_game_seconds(4, 1 / 50.f);
    EXPECT_TRUE(orbit->enabled());
    EXPECT_FALSE(villa->car_delivery->game_object()->active_self());
    EXPECT_TRUE(addons[1]->active_self());
    EXPECT_FALSE(villa->Enter_Circle->game_object()->active_self());
    EXPECT_FALSE(villa->hangar->game_object()->active_self());
    EXPECT_EQ(villa->hangar->position(), Vec3(50, 20, -20));
    // Reopened, the panel lists the other two only.
    open_panel();
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(Property, TooLittleMoneyDoesNothing) {
    // 250 would pay for either of the first two add-ons but not for the third at 300, so the
    // refusal has to look at the chosen price.
    Prefs::set_int("player_money", 250);
    walk_in();
    open_panel();
    entries()[2]->buy();
    EXPECT_EQ(Prefs::get_int("player_money"), 250);
    EXPECT_EQ(Prefs::get_int("Villa_2"), 0);
    EXPECT_TRUE(orbit->enabled());
}

TEST_F(Property, AnAddOnBoughtBeforeARestartIsShownAtTheNextStart) {
    Prefs::set_int("Villa_0", 1);
    // The key is built from the object's name, so this second building must also be called Villa
    // to find the flag Villa_0.
    GameObject* again = app.create_object("Villa");
    GameObject* a = app.create_object("Addon", again->transform());
    auto* h = again->add_component<house>();
    h->product.push_back({.name_product = "Addon 0", .house_product = a, .icon_product = {}, .price_proguct = 1});
    frames(2);
    EXPECT_TRUE(a->active_self());
}

TEST_F(Property, TheOwnedBuildingsPanelColoursEachByItsFlag) {
    GameObject* p = ui("Buildings", hud->transform());
    // The panel stays off while its parallel lists are filled and the flag is saved, so it becomes
    // active with complete data.
    p->set_active(false);
    auto* panel_b = p->add_component<Progr_static_buildings>();
    // The red channel carries the colour's index, k / 10, so a check on red tells which of the six
    // colours was applied.
    for (int i = 0; i < 6; ++i) panel_b->colors.push_back({static_cast<float>(i) / 10, 0, 0, 1});
    for (int i = 0; i < 2; ++i) {
        GameObject* row = ui(("Row_" + std::to_string(i)).c_str(), p->transform());
        panel_b->image_bg.push_back(row->add_component<Image>());
        panel_b->icons.push_back(ui("Icon", row->transform())->add_component<Image>());
        panel_b->checks.push_back(ui("Check", row->transform()));
        Localization_manager m;
        m.translates.resize(2);
        m.translates[0].name = "Building " + std::to_string(i);
        m.translates[0].text_target.push_back(ui("Name", row->transform())->add_component<Text>());
        m.translates[1].text_target.push_back(ui("Income", row->transform())->add_component<Text>());
        panel_b->localization_manager.push_back(m);
        panel_b->pprefs_keys.push_back("owned_" + std::to_string(i));
        panel_b->get_money.push_back(100 * (i + 1));
    }
    panel_b->localization_module.resize(1);
    for (int i = 0; i < 2; ++i)
        panel_b->localization_module[0].text_target.push_back(ui("For_sale", p->transform())->add_component<Text>());
    Prefs::set_int("owned_1", 1);
    p->set_active(true);
    frames(1);
    // The building not owned takes colours 0, 2 and 4 for icon, text and background, and the owned
    // one takes 1, 3 and 5. Its check mark shows exactly when its for-sale label does not.
    struct Case {
        size_t i;
        float icon, text, bg;
        bool check, for_sale;
    } cases[] = {{0, 0.0f, 0.2f, 0.4f, false, true}, {1, 0.1f, 0.3f, 0.5f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_FLOAT_EQ(panel_b->icons[c.i]->color.r, c.icon);
        EXPECT_FLOAT_EQ(panel_b->localization_manager[c.i].translates[0].text_target[0]->color.r, c.text);
        EXPECT_FLOAT_EQ(panel_b->localization_manager[c.i].translates[1].text_target[0]->color.r, c.text);
        EXPECT_FLOAT_EQ(panel_b->image_bg[c.i]->color.r, c.bg);
        EXPECT_EQ(panel_b->checks[c.i]->active_self(), c.check);
        EXPECT_EQ(panel_b->localization_module[0].text_target[c.i]->game_object()->active_self(), c.for_sale);
    }
    // The income of building 1 is 100 * (1 + 1) = 200. Only the number is searched for, so the
    // words around it may change.
    EXPECT_NE(panel_b->localization_manager[1].translates[1].text_target[0]->text.find("200"), std::string::npos);
}

}  // namespace
