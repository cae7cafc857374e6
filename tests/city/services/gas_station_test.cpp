// The gas station: a car parked at a pump opens the panel; prices of the full tank, the half of what is
// missing and the slider, with the phone's surcharge; buying, refusing, and nothing sold without a tank.
#include "city/services/Gas_Station.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/vehicles/CarController.hpp"
#include "player/parking/Parking_manager.hpp"
#include "tests/city/services/service_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qn;

namespace {

// The spot gets this number as its layer and the parking manager gets it as bit 1 << 12 of its
// mask, so the two must change together.
constexpr int kSpotLayer = 12;

// Builds one station with one pump at 2 per litre and wires it by hand. The tests then call the
// station's methods directly, in place of the buttons, relays and triggers that would send them.
class GasStation : public ::testing::Test {
 protected:
    // Constructed before SetUp runs, so the classes are registered and the camera exists when the
    // station is built. The pointers below refer to objects made through its app, and the fixture
    // never deletes them.
    test::ServiceWorld w;
    Gas_Station* station = nullptr;
    Parking_manager* parking = nullptr;
    GameObject* marker = nullptr;
    GameObject* spot = nullptr;
    GameObject* panel = nullptr;
    GameObject* content = nullptr;
    Text* tank_full = nullptr;
    Slider* slider = nullptr;
    // Index 0 is the full tank, 1 the half and 2 the slider: the same order as in the station's
    // cost and add_fuel, and as the button numbers.
    std::vector<Text*> prices;
    Text* litres = nullptr;
    Text* full_label = nullptr;
    Text* half_label = nullptr;

    void SetUp() override {
        w.app.begin_build();
        // Everything is created and linked between begin_build and end_build. The 0.1 s at the end
        // then runs 5 steps, so a test meets a station that has already lived through a few
        // frames.
        parking = w.cam->add_component<Parking_manager>();
        parking->layerMask = 1 << kSpotLayer;
        GameObject* s = w.app.create_object("Station");
        station = s->add_component<Gas_Station>();
        station->scr_parking_manager = parking;
        station->cost_1_Lit = 2;
        marker = w.app.create_object("Pump_0", s->transform());
        station->pointers.emplace_back(marker);
        spot = w.app.create_object("Spot_0", s->transform());
        spot->set_layer(kSpotLayer);
        // With a height of 1 the box reaches from -0.99 to 0.01, just above the ground's surface
        // at 0. It covers 4 x 6 units around the origin, where the tests put the car.
        spot->transform()->set_position({0, -0.49f, 0});
        auto* box = spot->add_component<BoxCollider>();
        box->set_size({4, 1, 6});
        // As a trigger the box can overlap the car without pushing it.
        box->set_is_trigger(true);
        spot->set_active(false);
        station->parking_places.emplace_back(spot);
        panel = w.ui("Panel", s);
        panel->set_active(false);
        station->ui_panel = panel;
        content = w.ui("Content", panel);
        station->panel_content = content;
        tank_full = w.ui("Tank_full", panel)->add_component<Text>();
        station->text_tank_full = tank_full;
        // The order of the names fixes the indices in both lists, so it has to stay Full, Half,
        // Slider.
        for (const char* name : {"Full", "Half", "Slider"}) {
            prices.push_back(w.ui(name, content)->add_component<Text>());
            station->text_cost.emplace_back(prices.back());
        }
        litres = w.ui("Litres", content)->add_component<Text>();
        station->text_litrs = litres;
        GameObject* sl = w.ui("Amount", content);
        sl->add_component<Image>();
        slider = sl->add_component<Slider>();
        station->sliders.emplace_back(slider);
        // Modules 1, 3, 4, 7 and 8 make the labels.
        const std::vector<std::string> words = {"Gas", "litres", "", "Full", "Half", "", "", "Order", "delivered"};
        // A word's place in the list is its module's number, so the empty words must stay to keep
        // "Full" at 3 and "Half" at 4. A label joins its own word, the litres and word 1, as in
        // "Full 45 litres".
        for (const std::string& word : words) {
            Localization_module m;
            m.name = word;
            station->localization_modules.push_back(m);
        }
        full_label = w.ui("Full_label", content)->add_component<Text>();
        half_label = w.ui("Half_label", content)->add_component<Text>();
        station->localization_modules[3].text_target.emplace_back(full_label);
        station->localization_modules[4].text_target.emplace_back(half_label);
        w.app.end_build();
        w.seconds(0.1f);
    }
    // The dashboard bound to a car of `tank` litres at `level`, the car in use.
    void tank(float litres_max, float level, std::string key = "fuel_test") {
        // The level is a fraction of the tank, not litres: 0.1 of 50 is 5 litres, which leaves 45
        // to buy.
        Fuel_data f;
        f.fuel_pp_key = std::move(key);
        f.fuel_max_value = litres_max;
        w.dash->Set_fuel_data(f);
        // The level is written after Set_fuel_data, so the test's value stands whatever that call
        // did to it. Dashboard and stored value get the same number, because a purchase is checked
        // in both.
        DashboardInputs::fuel_current = level;
        if (!f.fuel_pp_key.empty()) Prefs::set_float(f.fuel_pp_key, level);
        if (!UI_element::player_vehicles_current)
            UI_element::player_vehicles_current = w.app.create_object("Car_in_use");
    }
    // This object is the HUD's phone_calls panel. While it is active the station is expected to
    // add 10 to a price.
    void phone(bool open) { w.calls->set_active(open); }
    GameObject* spawn_car(Vec3 at) {
        Template* t = Resources::load_template("Prefabs/Vehicles/Player_cars/Car_player");
        GameObject* car = instantiate(t, at, identity_quat());
        // Replaces the plain object that an earlier tank() call may have left as the car in use.
        UI_element::player_vehicles_current = car;
        return car;
    }
};

// Checks entries 0 and 1 with their labels; entry 2 depends on the slider and has its own test.
TEST_F(GasStation, PricesOfTheThreeAmounts) {
    struct Case {
        const char* name;
        float price, max, level;
        bool by_phone;
        int full_litres, full_price, half_litres, half_price;
        // Whether there is anything to sell. It can't be read from the price, since a full tank by
        // phone still shows 10.
        bool something;
    };
    // Row two: 50 * 0.9 is 45 litres, and 45 * 1.5 = 67.5 becomes 68; half is 22.5, which becomes
    // 22 and costs 33. Row four: 40 * 0.665 = 26.6 becomes 27, but its half is taken from 26.6, so
    // 13.3 gives 13, where half of 27 would round to 14.
    const std::vector<Case> cases = {
        {"a tenth of 50 litres", 2, 50, 0.1f, false, 45, 90, 22, 44, true},
        {"halves go to the even neighbour", 1.5f, 50, 0.1f, false, 45, 68, 22, 33, true},
        {"the phone adds 10 to each", 1.5f, 50, 0.1f, true, 45, 78, 22, 43, true},
        {"half of what is missing, not of the full litres", 1, 40, 0.335f, false, 27, 27, 13, 13, true},
        {"a full tank sells nothing", 2, 50, 1, false, 0, 0, 0, 0, false},
        {"nor by phone, where the half costs only the surcharge", 2, 50, 1, true, 0, 10, 0, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station->cost_1_Lit = c.price;
        tank(c.max, c.level);
        phone(c.by_phone);
        // Tank, price and phone have to be set before this call, which works out litres, prices
        // and labels together.
        station->Calculate_costs();
        EXPECT_EQ(station->add_fuel[0], c.full_litres);
        EXPECT_EQ(station->cost[0], c.full_price);
        EXPECT_EQ(station->add_fuel[1], c.half_litres);
        EXPECT_EQ(station->cost[1], c.half_price);
        EXPECT_EQ(prices[0]->text, std::to_string(c.full_price));
        EXPECT_EQ(prices[1]->text, std::to_string(c.half_price));
        EXPECT_EQ(full_label->text, "Full " + std::to_string(c.full_litres) + " litres");
        EXPECT_EQ(half_label->text, "Half " + std::to_string(c.half_litres) + " litres");
        // The list of offers and the "tank full" text exclude each other: exactly one of them is
        // active.
        EXPECT_EQ(content->active_self(), c.something);
        EXPECT_EQ(tank_full->game_object()->active_self(), !c.something);
    }
}

TEST_F(GasStation, TheSliderSellsWholeLitresAndNothingIsFree) {
    struct Case {
        const char* name;
        float value;
        bool by_phone;
        int litres, price;
    };
    const std::vector<Case> cases = {
        {"cut toward zero", 7.9f, false, 7, 14},
        {"with the surcharge", 7.9f, true, 7, 24},
        {"no litres cost nothing, even by phone", 0, true, 0, 0},
    };
    tank(50, 0.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        phone(c.by_phone);
        // Calculating puts the slider back to 1 and its maximum to the 45 missing litres, so the
        // case's value can only be set afterwards. From the second case on, the check for 1 proves
        // that the old 7.9 is gone.
        station->Calculate_costs();
        EXPECT_EQ(slider->value(), 1);
        EXPECT_FLOAT_EQ(slider->max_value(), 45);
        slider->set_value(c.value);
        station->Calculate_cost_slider(0);
        // 7.9 is cut to 7 litres, so the price is 7 * 2 = 14, or 24 by phone. At 0 litres the
        // surcharge is left out too.
        EXPECT_EQ(station->add_fuel[2], c.litres);
        EXPECT_EQ(litres->text, std::to_string(c.litres));
        // The slider's price carries a "$", while the two fixed prices are bare numbers.
        EXPECT_EQ(prices[2]->text, std::to_string(c.price) + "$");
    }
}

TEST_F(GasStation, BuyingFillsTheStoredTankOnlyWhenPaid) {
    struct Case {
        const char* name;
        // 0 buys the full tank, 1 the half, 2 the slider's litres; -1 closes the panel without
        // buying.
        int button;
        float slider;
        int money, money_after;
        float level_after;
        bool panel_after;
    };
    // At 2 per litre, 45 litres cost 90, 22 cost 44 and 10 cost 20. The level rises by litres /
    // 50, so the half leads from 0.1 to 0.54. With 89 in hand the 90 can't be paid, and neither
    // money nor level may move.
    const std::vector<Case> cases = {
        {"the full tank", 0, 1, 500, 410, 1, false},
        {"the half", 1, 1, 500, 456, 0.1f + 22 / 50.0f, false},
        {"the slider's litres", 2, 10, 500, 480, 0.3f, false},
        {"too little money: nothing, and the panel stays", 0, 1, 89, 89, 0.1f, true},
        {"closing without buying", -1, 1, 500, 500, 0.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The purchase before this one changed the level, so each case starts again from a tenth.
        tank(50, 0.1f);
        Prefs::set_int("player_money", c.money);
        station->Transform_UI(true);
        // Moved only once the panel is open, because working out the prices resets the slider to
        // 1.
        slider->set_value(c.slider);
        station->Calculate_cost_slider(0);
        station->Button_event(c.button);
        EXPECT_EQ(Prefs::get_int("player_money"), c.money_after);
        EXPECT_NEAR(Prefs::get_float("fuel_test"), c.level_after, 1e-5f);
        EXPECT_NEAR(DashboardInputs::fuel_current, c.level_after, 1e-5f);
        EXPECT_EQ(panel->active_self(), c.panel_after);
        // The refused purchase leaves the panel open; closing it here gives the next case the same
        // start.
        station->Transform_UI(false);
    }
    // The level never passes a full tank, and a full tank's buttons do nothing.
    tank(50, 0.9f);
    // Only 5 litres are missing, so the slider's maximum is raised to 45 to let it hold 30. Then
    // 0.9 + 30 / 50 would be 1.5, and the stored level has to stop at 1.
    Prefs::set_int("player_money", 500);
    station->Transform_UI(true);
    slider->set_max_value(45);
    slider->set_value(30);
    station->Calculate_cost_slider(0);
    station->Button_event(2);
    EXPECT_EQ(Prefs::get_float("fuel_test"), 1);
    tank(50, 1);
    station->Transform_UI(true);
    station->Button_event(0);
    EXPECT_TRUE(panel->active_self());
    // 440 is what the 30 litres left of 500, at 2 each; the press on the full tank's button took
    // nothing more.
    EXPECT_EQ(Prefs::get_int("player_money"), 440);
}

TEST_F(GasStation, NoCarInUseOrNoTankMeansNothingIsSold) {
    struct Case {
        const char* name;
        bool in_car;
        std::string key;
    };
    const std::vector<Case> cases = {
        {"on foot or on a two-wheeler the dashboard keeps an old car's record", false, "fuel_test"},
        {"a car without a fuel key", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tank(50, 0.1f, c.key);
        station->Calculate_costs();
        // The first calculation, made with a car in use, shows the offers. Only then is the car
        // removed, so the hidden content is a real change.
        if (!c.in_car) {
            UI_element::player_vehicles_current = nullptr;
            station->Calculate_costs();
            EXPECT_TRUE(log_capture::contains("no car with a fuel record in use"));
            EXPECT_FALSE(content->active_self());
        }
        Prefs::set_int("player_money", 500);
        station->Transform_UI(true);
        // Litres and price are forced in by hand and the money would cover them. The button
        // therefore has to refuse because of the missing car or key, not because the amounts
        // happen to be zero.
        station->add_fuel[0] = 45;
        station->cost[0] = 90;
        station->Button_event(0);
        EXPECT_EQ(Prefs::get_int("player_money"), 500);
        station->Transform_UI(false);
    }
}

TEST_F(GasStation, ACarParkedAtThePumpForThreeSecondsOpensThePanel) {
    tank(50, 0.1f);
    GameObject* car = spawn_car({0, 0.45f, 0});
    auto* cc = car->get_component<CarController>();
    // Switched on first, so that the later check for false shows that the opening panel took
    // control away.
    cc->canControl = true;
    w.seconds(0.5f);
    // Arrival comes in two messages: this one brings the car and starts the parking, the next one
    // names the pump. The spot stays hidden until the second.
    station->Take_Message(car);
    EXPECT_TRUE(log_capture::contains("name = Car_player(Clone)"));
    EXPECT_TRUE(station->isParking);
    EXPECT_FALSE(spot->active_self());
    marker->set_active(false);  // its relay switched it off
    station->Take_additional_Message(0);
    EXPECT_TRUE(spot->active_self());
    // The checks at 2.5 s and 3.5 s enclose the three seconds without depending on the exact
    // frame.
    w.seconds(2.5f);
    EXPECT_FALSE(panel->active_self());
    w.seconds(1);
    EXPECT_FALSE(station->isParking);
    EXPECT_TRUE(panel->active_self());
    // While open, the panel is the first child of the HUD layer; closing hands it back to the
    // station.
    EXPECT_EQ(panel->transform()->parent(), w.layer->transform());
    EXPECT_EQ(panel->transform()->sibling_index(), 0);
    EXPECT_FALSE(spot->active_self());
    EXPECT_FALSE(cc->canControl);
    EXPECT_FALSE(cc->engineRunning);
    EXPECT_TRUE(w.hud->isHide_Controls);
    // 45 litres at 2. The test never asks for a calculation, so the prices were made on the way to
    // the open panel.
    EXPECT_EQ(prices[0]->text, "90");
    // Closing gives everything back and shows the pump's marker again.
    station->Button_event(-1);
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(panel->transform()->parent(), station->transform());
    EXPECT_TRUE(cc->canControl);
    EXPECT_FALSE(w.hud->isHide_Controls);
    EXPECT_TRUE(marker->active_self());
}

TEST_F(GasStation, AnEngineAlreadyOffStaysOffAndDrivingAwayGivesUp) {
    tank(50, 0.1f);
    GameObject* car = spawn_car({0, 0.45f, 0});
    auto* cc = car->get_component<CarController>();
    // Set before the car arrives, to show that the opening panel doesn't start an engine.
    cc->engineRunning = false;
    w.seconds(0.5f);
    station->Take_Message(car);
    station->Take_additional_Message(0);
    w.seconds(3.5f);
    // The rest of the test begins by closing this panel, so it makes no sense to go on without it.
    ASSERT_TRUE(panel->active_self());
    EXPECT_FALSE(cc->engineRunning);
    station->Button_event(-1);

    // Parking again, but the car leaves: 25 units from the marker it is given up.
    station->Take_Message(car);
    station->Take_additional_Message(0);
    marker->set_active(false);
    // At z = 24 the car is far outside the spot, which ends at z = 3, yet parking goes on. What
    // ends it is the distance to the marker at the origin: 24 is within 25, 26 is not.
    car->transform()->set_position({0, 0.45f, 24});
    w.seconds(0.1f);
    EXPECT_TRUE(station->isParking);
    car->transform()->set_position({0, 0.45f, 26});
    w.seconds(0.1f);
    EXPECT_FALSE(station->isParking);
    EXPECT_TRUE(marker->active_self());
    EXPECT_FALSE(spot->active_self());
    EXPECT_FALSE(panel->active_self());
}

TEST_F(GasStation, PumpsAndArrivalsThatDoNotExist) {
    station->Take_additional_Message(3);
    EXPECT_TRUE(log_capture::contains("no pump 3"));
    // There is only pump 0. An unknown number is logged and the chosen pump stays as it was.
    EXPECT_EQ(station->id_ponter, 0);
    station->Take_Message(nullptr);
    EXPECT_FALSE(station->isParking);
    // A two-wheeler skips the parking and never shows the spot.
    GameObject* bike = instantiate(Resources::load_template("Prefabs/Vehicles/Player_bikes/Scooter"), Vec3{30, 0.5f, 0},
                                   identity_quat());
    station->Take_Message(bike);
    station->Take_additional_Message(0);
    EXPECT_FALSE(station->isParking);
    // Pump 0 exists, so the spot stays hidden because of the bike and not because of the number.
    EXPECT_FALSE(spot->active_self());
    EXPECT_FALSE(station->car_controller);
}

}  // namespace
