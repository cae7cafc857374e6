// The clothes shop: fitting and leaving, trying on and going back, buying and wearing, the price labels
// of what is not owned, the marker that waits for the player to step away, and what cannot be sold.
#include "city/services/Dress_Shop.hpp"
#include "city/services/Dress_item.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "tests/city/services/service_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qn;

namespace {

// Builds a clothes shop with a list panel and five category panels, then plays visits to it and
// checks the player's look, the money and the saved keys. A visit starts with the message "dress",
// goes through Button_Switch_panel() for a category and Button_Switch_clothe() for an item, may
// end in Button_buy(), and closes with "exit" or with panel -1 from the list. Trying on changes
// only the body, while buying writes Prefs, so going back can restore the saved outfit. Ownership
// is saved under the category's prefix and the item's index, and what is worn under id_body1,
// id_body2 or id_header.
class ClothesShop : public ::testing::Test {
 protected:
    test::ServiceWorld w;
    Dress_Shop* shop = nullptr;
    GameObject* panel = nullptr;
    GameObject* marker = nullptr;
    GameObject* mirror = nullptr;
    GameObject* buy = nullptr;
    Text* buy_text = nullptr;
    std::vector<GameObject*> panels;
    GameObject *pos_player = nullptr, *pos_player_buy = nullptr, *pos_camera = nullptr;

    // Sets the world position after parenting, so the coordinates passed in already include the
    // shop's height of 1000.
    GameObject* place(const char* name, Vec3 at, GameObject* parent) {
        GameObject* g = w.app.create_object(name, parent->transform());
        g->transform()->set_position(at);
        return g;
    }
    void SetUp() override {
        // The whole scene is put together before end_build(), and the first step after it sees the
        // shop with all its references set.
        w.app.begin_build();
        GameObject* s = w.app.create_object("Shop");
        s->transform()->set_position({0, 1000, 0});
        marker = place("Fitting_spot", {0, 1000, 0}, s);
        mirror = place("Mirror", {0, 1000, 2}, s);
        mirror->set_active(false);
        pos_camera = place("Pos_camera", {0, 1001.5f, 3}, s);
        pos_player = place("Pos_player", {0, 1000, 1}, s);
        pos_player_buy = place("Pos_player_buy", {3, 1000, -3}, s);
        panel = w.ui("Panel", s);
        panel->set_active(false);
        // Categories 1 to 5 with 3, 2, none, 2 and 2 items at 30, 40, -, 20 and 50 each; the shirt and
        // hat panels hold their items one level down.
        const std::vector<int> counts = {0, 3, 2, 0, 2, 2};
        // Index 0 stands for the list panel, so counts and costs are read by category number.
        const std::vector<int> costs = {0, 30, 40, 0, 20, 50};
        for (int c = 0; c <= 5; ++c) {
            GameObject* p = w.ui(("Panel_" + std::to_string(c)).c_str(), panel);
            p->set_active(c == 0);
            panels.push_back(p);
            // The list panel adds no entry to shop_types, so category c ends up at shops[c - 1].
            if (c == 0) continue;
            // The shirts and hats have an extra level between the panel and the items, so the shop
            // cannot rely on an item being a direct child of its panel.
            GameObject* holder = c == 1 || c == 5 ? w.ui("Items", p) : p;
            Drees_shop_types type;
            for (int i = 0; i < counts[c]; ++i) {
                GameObject* item = w.ui(("Item_" + std::to_string(i)).c_str(), holder);
                Drees_shop_source src;
                src.name = "Item " + std::to_string(i);
                src.cost = costs[c];
                src.text_name = w.ui("Name", item)->add_component<Text>();
                // Each name sits 40 lower than the last; the try-on test uses this to see which
                // item the buy button moved to.
                src.text_name->transform()->set_local_position({0, -40.0f * i, 0});
                src.text_cost = w.ui("Cost", item)->add_component<Text>();
                type.shop_sources.push_back(src);
            }
            // The back button is a child of the panel too, so a panel's child count is not its
            // item count.
            w.ui("Button_back", p);
            shop_types.push_back(type);
        }
        buy = w.ui("Button_buy", panel);
        buy->set_active(false);
        auto* anim = buy->add_component<Animator>();
        anim->controller = Resources::load<AnimatorController>("Animators/Buy_button");
        buy_text = w.ui("Label", buy)->add_component<Text>();
        shop = s->add_component<Dress_Shop>();
        shop->panel_Dress = panel;
        shop->pointer_dress = marker;
        shop->mirror = mirror;
        shop->pos_camera = pos_camera;
        shop->pos_player = pos_player;
        shop->pos_player_buy = pos_player_buy;
        for (GameObject* p : panels) shop->panels_shop_type.emplace_back(p);
        shop->shops = shop_types;
        shop->anim_button_buy = anim;
        shop->buy_text = buy_text;
        shop->buy_icon = buy->add_component<Image>();
        shop->buy_sprites = {Ref<Sprite>(Resources::load<Sprite>("Sprites/Mark_Shop")),
                             Ref<Sprite>(Resources::load<Sprite>("Sprites/Mark_Home"))};
        // The buy label reads its words by position: 3 is the offer to buy and 4 the offer to
        // wear. The first three entries only keep those positions.
        for (const char* word : {"", "", "", "Buy", "Wear"}) {
            Localization_module m;
            m.name = word;
            shop->localization_modules.push_back(m);
        }
        w.app.end_build();
        w.seconds(0.1f);
    }
    std::vector<Drees_shop_types> shop_types;

    // Reads the look from the body's material in that slot, so the tests see what is worn and not
    // what is saved.
    std::string slot(int i) const {
        const Material* m = w.body->mats[static_cast<size_t>(i)].get();
        return m ? m->name : "none";
    }
    // The head piece is an instantiated object, so its name ends in "(Clone)", as in Hat_0(Clone).
    std::string head() const {
        const GameObject* cap = w.body->temp_cap.get();
        return cap ? cap->name() : "none";
    }
    // Categories count from 1 and items from 0, hence the -1 on the category only.
    Text* cost_label(int category, int item) { return shop->shops[category - 1].shop_sources[item].text_cost.get(); }
};

TEST_F(ClothesShop, FittingAndLeavingWithoutBuying) {
    w.player->transform()->set_position({0, 1000, 0});
    shop->Take_Message("dress");
    EXPECT_TRUE(mirror->active_self());
    EXPECT_FALSE(w.orbit->enabled());
    EXPECT_EQ(w.cam->transform()->position(), pos_camera->transform()->position());
    EXPECT_EQ(w.player->transform()->position(), pos_player->transform()->position());
    EXPECT_TRUE(w.hud->isHide_Controls);
    EXPECT_FALSE(w.walk->isCanInput);
    EXPECT_TRUE(panel->active_self());
    // While open, the panel hangs under the shared layer; closing has to put it back under the
    // shop.
    EXPECT_EQ(panel->transform()->parent(), w.layer->transform());
    shop->Button_Switch_panel(-1);  // back on the list leaves the shop
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(panel->transform()->parent(), shop->transform());
    EXPECT_FALSE(mirror->active_self());
    EXPECT_TRUE(w.orbit->enabled());
    EXPECT_TRUE(w.walk->isCanInput);
    EXPECT_FALSE(w.hud->isHide_Controls);
    // Without a purchase the player stays on the fitting place; after one, leaving moves them
    // elsewhere, as a later test checks.
    EXPECT_EQ(w.player->transform()->position(), pos_player->transform()->position());
}

TEST_F(ClothesShop, PriceLabelsShowOnlyWhatIsNotOwned) {
    // The middle shirt is owned, so its label must hide while those on either side keep their
    // price.
    Prefs::set_int("shirt1", 1);
    shop->Take_Message("dress");
    shop->Button_Switch_panel(1);
    EXPECT_TRUE(panels[1]->active_self());
    EXPECT_FALSE(panels[0]->active_self());
    EXPECT_EQ(shop->id_change_shop, 1);
    EXPECT_EQ(cost_label(1, 0)->text, "30$");
    EXPECT_TRUE(cost_label(1, 0)->game_object()->active_self());
    EXPECT_FALSE(cost_label(1, 1)->game_object()->active_self());
    EXPECT_EQ(cost_label(1, 2)->text, "30$");
    // Category 3 has no key: its panel opens and nothing else happens.
    shop->Button_Switch_panel(3);
    EXPECT_TRUE(panels[3]->active_self());
    // There are only panels 0 to 5, so 9 must be reported in the log and not used as an index.
    shop->Button_Switch_panel(9);
    EXPECT_TRUE(log_capture::contains("no panel 9"));
}

TEST_F(ClothesShop, TryingOnAndGoingBackRestoresTheSavedOutfit) {
    // The saved shirt is 2 and the one tried on is 1, so the two materials tell a restored outfit
    // from a tried one.
    Prefs::set_int("id_body1", 2);
    w.body->Load_Clothes();
    shop->Take_Message("dress");
    shop->Button_Switch_panel(1);
    shop->Button_Switch_clothe(1);
    EXPECT_EQ(slot(1), "male_1");
    EXPECT_TRUE(buy->active_self());
    EXPECT_EQ(buy_text->text, "Buy");
    // One buy button serves all items: it is moved under the chosen item, at the height of its
    // name, which is -40 for item 1.
    EXPECT_EQ(buy->transform()->parent(), cost_label(1, 1)->transform()->parent());
    EXPECT_EQ(buy->transform()->local_position().y, -40);
    // From a category, -1 returns to the list, while on the list it leaves the shop.
    shop->Button_Switch_panel(-1);
    EXPECT_EQ(slot(1), "male_2");
    EXPECT_FALSE(buy->active_self());
    EXPECT_TRUE(panels[0]->active_self());
    // Leaving straight from a category takes the tried item off too.
    shop->Button_Switch_panel(5);
    shop->Button_Switch_clothe(0);
    EXPECT_EQ(head(), "Hat_0(Clone)");
    shop->Take_Message("exit");
    // The tried hat is an object of its own, and it is looked for only after a step has let its
    // removal finish.
    w.app.step(0.02f);
    EXPECT_EQ(head(), "none");
    // Trying on wrote nothing, so the saved head piece is still empty.
    EXPECT_EQ(Prefs::get_string("id_header"), "");
}

// The cases run in order on one shop and one save, so each starts with what the earlier ones
// bought. That is how the hat comes to replace the cap, and the final check depends on the last
// case.
TEST_F(ClothesShop, BuyingAndWearing) {
    struct Case {
        const char* name;
        int category, item, money;
        bool owned_before;
        int money_after;
        std::string worn_key, worn_value, aim;
    };
    // Money left is money minus the category's cost: 100 - 30 = 70 for the shirt. The last case
    // has 5, less than the cap's 20, and still succeeds because an owned item costs nothing.
    const std::vector<Case> cases = {
        {"a shirt", 1, 2, 100, false, 70, "id_body1", "2", "0400"},
        {"trousers", 2, 1, 100, false, 60, "id_body2", "1", "0400"},
        {"a cap", 4, 1, 100, false, 80, "id_header", "Cap_1", "0400"},
        {"a hat in place of the cap", 5, 0, 100, false, 50, "id_header", "Hat_0", "0400"},
        {"an owned cap is worn for nothing", 4, 0, 5, true, 5, "id_header", "Cap_0", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::set_int("player_money", c.money);
        // Reset for each case so that a value left by an earlier purchase cannot pass for a new
        // one. Wearing an owned item must leave it at -1.
        Prefs::set_string("id_complete_aim", "-1");
        const std::string owned_key = Dress_Shop::prefix(c.category) + std::to_string(c.item);
        if (c.owned_before) Prefs::set_int(owned_key, 1);
        shop->Take_Message("dress");
        shop->Button_Switch_panel(c.category);
        shop->Button_Switch_clothe(c.item);
        EXPECT_EQ(buy_text->text, c.owned_before ? "Wear" : "Buy");
        shop->Button_buy();
        EXPECT_EQ(Prefs::get_int("player_money"), c.money_after);
        EXPECT_EQ(Prefs::get_int(owned_key), 1);
        // The head piece is saved as a name and the body slots as numbers, so the value is read by
        // the key's type and compared as text.
        const std::string worn =
            c.worn_key == "id_header" ? Prefs::get_string(c.worn_key) : std::to_string(Prefs::get_int(c.worn_key));
        EXPECT_EQ(worn, c.worn_value);
        EXPECT_EQ(Prefs::get_string("id_complete_aim"), c.aim);
        EXPECT_FALSE(buy->active_self());
        EXPECT_TRUE(panels[0]->active_self());
        shop->Take_Message("exit");
        w.app.step(0.02f);
    }
    // What was bought stays on after the next start of the look.
    w.body->Load_Clothes();
    w.app.step(0.02f);
    // The final look combines several cases: shirt 2, trousers 1 and the owned cap 0, which was
    // put on after the hat.
    EXPECT_EQ(slot(1), "male_2");
    EXPECT_EQ(slot(2), "male_1");
    EXPECT_EQ(head(), "Cap_0(Clone)");
}

TEST_F(ClothesShop, AfterAPurchaseLeavingStandsThePlayerOutside) {
    Prefs::set_int("player_money", 100);
    shop->Take_Message("dress");
    shop->Button_Switch_panel(2);
    shop->Button_Switch_clothe(0);
    shop->Button_buy();
    // The purchase is remembered until the shop closes, so that leaving knows which of the two
    // places to use.
    EXPECT_TRUE(shop->isBuy_some);
    shop->Take_Message("exit");
    EXPECT_EQ(w.player->transform()->position(), pos_player_buy->transform()->position());
    // Cleared on leaving; otherwise a later visit without a purchase would also end at the place
    // outside.
    EXPECT_FALSE(shop->isBuy_some);
}

TEST_F(ClothesShop, NothingIsSoldWithoutMoneyOrWithoutAKey) {
    // 10 is below the hat's 50, so the money, the ownership key and the worn piece must all stay
    // as they were.
    Prefs::set_int("player_money", 10);
    shop->Take_Message("dress");
    shop->Button_Switch_panel(5);
    shop->Button_Switch_clothe(1);
    shop->Button_buy();
    EXPECT_EQ(Prefs::get_int("player_money"), 10);
    EXPECT_EQ(Prefs::get_int("hat1"), 0);
    EXPECT_EQ(Prefs::get_string("id_header"), "");
    EXPECT_TRUE(panels[5]->active_self());  // the panel stays
    shop->Button_Switch_panel(3);
    // Category 3 has no items, so even item 0 does not exist there; the shop has to notice this
    // and not read an empty list.
    shop->Button_Switch_clothe(0);
    shop->Button_buy();
    EXPECT_TRUE(log_capture::contains("nothing to buy in category 3"));
    EXPECT_EQ(Prefs::get_int("player_money"), 10);
}

TEST_F(ClothesShop, TheMarkerReturnsOnceClosedAndThePlayerStepsAway) {
    w.player->transform()->set_position({0, 1000, 0});
    marker->set_active(false);  // its relay switched it off
    shop->Take_Message("dress");
    // Time passes with the panel open and the player on the spot, to show that the marker does not
    // come back during a visit.
    w.seconds(0.1f);
    EXPECT_FALSE(marker->active_self());
    shop->Take_Message("exit");
    // At 0.9 from the marker the player still counts as near, and at 1.5 as gone, so the limit
    // lies between the two. A marker that returned at once would appear under the player's feet.
    w.player->transform()->set_position({0, 1000, 0.9f});
    w.seconds(0.1f);
    EXPECT_FALSE(marker->active_self());
    w.player->transform()->set_position({0, 1000, 1.5f});
    w.seconds(0.1f);
    EXPECT_TRUE(marker->active_self());
}

TEST_F(ClothesShop, WardrobeEntriesShowOnlyOwnedItems) {
    Prefs::set_int("hat3", 1);
    GameObject* owned = w.app.create_object("Owned");
    // The entry is inactive while its key is set, so the check made on activation already sees the
    // key. Both entries are then switched on alike, and the one not owned switches itself off.
    owned->set_active(false);
    owned->add_component<Dress_item>()->pprefs_key = "hat3";
    GameObject* missing = w.app.create_object("Missing");
    missing->set_active(false);
    missing->add_component<Dress_item>()->pprefs_key = "hat2";
    owned->set_active(true);
    missing->set_active(true);
    EXPECT_TRUE(owned->active_self());
    EXPECT_FALSE(missing->active_self());
}

}  // namespace
