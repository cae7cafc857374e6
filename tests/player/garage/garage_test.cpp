// The garage: the vehicles it creates at the city's start from the saved selection (bad selections
// included), and the swap on its spot with the door, the barrier and the buttons.
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "missions/story/zorl_start.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/prefs/Prefs.hpp"
#include "player/entry/DriveVehicle.hpp"
#include "player/garage/garage.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"
#include "tests/player/player_fixture.hpp"

#include <map>

using namespace qn;

namespace {

// Checks which car and which two-wheeler the garage puts into the hub from the saved keys, and how
// select_car and select_bike exchange them while the player stands on the spot. GarageWorld saves
// a test's keys, builds the scene and steps it three frames, so each test begins with the vehicles
// created; the tests then move the player, call the selection methods and read the hub's slots,
// the saved keys and the active flags. Slot 0 holds the two-wheeler, slot 1 the car or nothing.
// The names' order matters, since a name's index is the number in its key: buy_car_6 is the Bike,
// buy_car_12 the Scooter.
const std::vector<std::string> kCatalogue = {
    "Car_player",      "Car_blue_sedan", "Car_green_van",    "Car_yellow_sport", "Car_white_pickup",
    "Car_black_sedan", "Bike",           "Car_silver_hatch", "Car_orange_sport", "Car_purple_van",
    "Car_grey_pickup", "Car_cyan_sedan", "Scooter"};

// The garage at the origin-side of a ground piece, the main camera with the hub, the HUD and the start
// point; the saved keys are set before anything starts.
struct GarageWorld : test::PlayerWorld {
    // Hides PlayerWorld's own hub, which is a VehicleInputHub; inside the garage tests the name
    // means this component, whose player_vehicles list holds what the garage created.
    UI_element* hub = nullptr;
    GameUI* hud = nullptr;
    zorl_start* start = nullptr;
    garage* g = nullptr;
    GameObject *garage_object = nullptr, *barrier = nullptr, *circle = nullptr, *next_car = nullptr,
               *next_bike = nullptr, *spot1 = nullptr, *spot2 = nullptr;

    // The position is set in world space after parenting. The garage object stands at the origin,
    // so for its children world and local positions are the same.
    GameObject* point(const char* name, Vec3 at, GameObject* parent = nullptr) {
        GameObject* go = app->create_object(name, parent ? parent->transform() : nullptr);
        go->transform()->set_position(at);
        return go;
    }

    // The base constructor has already built the ground, player and camera here, but no frame has
    // run. The garage must get all its fields before the three frames at the end, because the
    // tests read the created vehicles straight after construction.
    explicit GarageWorld(const std::map<std::string, int>& keys) {
        for (const auto& [key, value] : keys) Prefs::set_int(key, value);
        // At z = 30 the player is far outside the trigger, which reaches only 4 units from the
        // origin, so no test begins with him on the spot.
        player->transform()->set_position({0, 0.05f, 30});
        hub = camera_object->add_component<UI_element>();
        hud = camera_object->add_component<GameUI>();
        start = camera_object->add_component<zorl_start>();
        start->isTest = true;
        for (int i = 0; i < 2; ++i) {
            start->start_points.push_back(point("Start", {20.0f + 10 * i, 0.05f, 0})->transform());
            start->start_points_scooter.push_back(point("Start_scooter", {20.0f + 10 * i, 0.45f, 4})->transform());
            start->start_points_car.push_back(point("Start_car", {20.0f + 10 * i, 0.45f, -4})->transform());
        }
        // Picks the second entry of each start list, the one at x = 30. Giving the two entries
        // different x positions lets the tests tell a right index from a default of 0.
        start->id_start = 1;
        garage_object = point("Garage", {0, 0, 0});
        auto* trigger = garage_object->add_component<BoxCollider>();
        trigger->set_is_trigger(true);
        trigger->set_size({8, 2, 8});
        barrier = point("Barrier", {0, 1, -3}, garage_object);
        barrier->set_active(false);
        circle = point("Enter_Circle", {0, 0, 0}, garage_object);
        next_car = point("Button_next_car", {0, 0, 0});
        next_car->set_active(false);
        next_bike = point("Button_next_bike", {0, 0, 0});
        next_bike->set_active(false);
        spot1 = point("Point_car", {-6, 0.45f, -8}, garage_object);
        spot2 = point("Point_second", {6, 0.45f, -8}, garage_object);
        g = garage_object->add_component<garage>();
        g->name_all_cars = kCatalogue;
        // Both names also stand in the catalogue of cars. This second list is what sets the
        // two-wheelers apart, so that an owned index 12 is not offered as a car.
        g->name_all_bikes = {"Scooter", "Bike"};
        g->button_next_car = next_car;
        g->button_next_bike = next_bike;
        g->point_spawn_cars = spot1;
        g->point_spawn_cars2 = spot2;
        g->collider_stop = barrier;
        g->Enter_Circle = circle;
        frames(3);
    }

    // There is no range check: the hub's list must already have an entry for i, even if that entry
    // is empty.
    GameObject* slot(size_t i) const { return hub->player_vehicles[i].get(); }
    // Identifies the car by its fuel key, as the created object is not compared by name. An empty
    // slot and a vehicle without CarComponents both give an empty string.
    std::string fuel_key(size_t i) const {
        const GameObject* v = slot(i);
        const CarComponents* rig = v ? v->get_component<CarComponents>() : nullptr;
        return rig ? rig->fuel_data.fuel_pp_key : "";
    }
    // An empty slot answers a point far from every spot in the scene, so a distance check fails
    // with a readable number instead of reading through a null pointer.
    Vec3 at(size_t i) const { return slot(i) ? slot(i)->transform()->position() : Vec3(-99); }
    // Arrives in two moves: z = 2.5 is already inside the trigger's half size of 4, and z = 0.3 is
    // nearly its centre. The frames between them let the garage see the player in the trigger
    // before he reaches the middle.
    void walk_onto_spot() {
        player->transform()->set_position({0, 0.05f, 2.5f});
        frames(3);
        player->transform()->set_position({0, 0.05f, 0.3f});
        frames(2);
    }
};

// CarComponents is looked for first, so an object that carried both component types would count as
// a car.
std::string vehicle_kind(const GameObject* v) {
    if (!v) return "none";
    if (v->get_component<CarComponents>()) return "car";
    return v->get_component<BikeComponents>() ? "two-wheeler" : "other";
}

TEST(Garage, CreatesTheSavedVehiclesAtStart) {
    // The three numbers are the saved keys after the start, not the indices of the vehicles
    // created. They differ when a stored selection is unusable: with select_car 5 not owned, the
    // car at index 2 is created while the key stays 5.
    struct Case {
        const char* name;
        std::map<std::string, int> keys;
        const char* car_fuel_key;  // "" for no car
        const char* bike;          // the two-wheeler's kind and template, by its body
        int select_car, select_bike, buy_bike;
        bool logs_warning;
    };
    // A missing selection is filled in and saved without a warning, as in the first three cases:
    // owning cars 4 and 9 saves select_car 4. A selection that is present but unusable gives a
    // substitute and a warning. In the case of the scooter stored as the car, index 12 is owned,
    // so ownership alone does not make an index valid for the car slot.
    const Case cases[] = {
        {"new game: the starter scooter only", {{"buy_car_12", 1}}, "", "Scooter", 0, 12, 0, false},
        {"the bike bought before the first garage start",
         {{"buy_car_12", 1}, {"buy_car_6", 1}},
         "",
         "Bike",
         0,
         6,
         1,
         false},
        {"first start with cars owned selects the first of them",
         {{"buy_car_12", 1}, {"buy_car", 1}, {"buy_car_4", 1}, {"buy_car_9", 1}},
         "fuel_car_white_pickup",
         "Scooter",
         4,
         12,
         0,
         false},
        {"the selected car",
         {{"buy_car_12", 1},
          {"select_bike", 12},
          {"buy_car", 1},
          {"buy_car_3", 1},
          {"buy_car_1", 1},
          {"select_car", 3}},
         "fuel_car_yellow_sport",
         "Scooter",
         3,
         12,
         0,
         false},
        {"a selected car not owned: the first owned car",
         {{"buy_car_12", 1}, {"select_bike", 12}, {"buy_car", 1}, {"buy_car_2", 1}, {"select_car", 5}},
         "fuel_car_green_van",
         "Scooter",
         5,
         12,
         0,
         true},
        {"a car index past the catalogue",
         {{"buy_car_12", 1}, {"select_bike", 12}, {"buy_car", 1}, {"buy_car_1", 1}, {"select_car", 40}},
         "fuel_car_blue_sedan",
         "Scooter",
         40,
         12,
         0,
         true},
        {"the scooter stored as the car",
         {{"buy_car_12", 1}, {"select_bike", 12}, {"buy_car", 1}, {"buy_car_0", 1}, {"select_car", 12}},
         "fuel_car_sedan",
         "Scooter",
         12,
         12,
         0,
         true},
        {"a car flag with no car owned",
         {{"buy_car_12", 1}, {"select_bike", 12}, {"buy_car", 1}},
         "",
         "Scooter",
         0,
         12,
         0,
         true},
        {"a stored bike not owned: the scooter",
         {{"buy_car_12", 1}, {"select_bike", 6}, {"buy_bike", 1}},
         "",
         "Scooter",
         0,
         6,
         1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GarageWorld w(c.keys);
        EXPECT_EQ(w.fuel_key(1), c.car_fuel_key);
        // The expected kind follows from the fuel key: an empty key, whose first character is the
        // terminator, means that slot 1 must be empty.
        EXPECT_EQ(vehicle_kind(w.slot(1)), *c.car_fuel_key ? "car" : "none");
        ASSERT_NE(w.slot(0), nullptr);
        EXPECT_EQ(vehicle_kind(w.slot(0)), "two-wheeler");
        // The bike is drawn larger than the scooter's body.
        const Transform* body = w.slot(0)->transform()->find("Body");
        ASSERT_NE(body, nullptr);
        // Comparing the two conditions checks both ways: an x scale below 0.35 is required for the
        // Bike and refused for the Scooter.
        EXPECT_EQ(body->local_scale().x < 0.35f, std::string(c.bike) == "Bike");
        EXPECT_EQ(Prefs::get_int("select_car"), c.select_car);
        EXPECT_EQ(Prefs::get_int("select_bike"), c.select_bike);
        EXPECT_EQ(Prefs::get_int("buy_bike"), c.buy_bike);
        // An equality, so a valid selection that logs the warning fails just as a bad one that
        // stays silent.
        EXPECT_EQ(log_capture::contains("garage: the stored"), c.logs_warning);
        // No house: both stand at the start point the player starts at.
        EXPECT_NEAR(distance(w.at(0), w.start->start_points_scooter[1]->position()), 0, 0.3f);
        // Cases without a car skip this, since at() would answer its far-off point.
        if (w.slot(1)) {
            EXPECT_NEAR(distance(w.at(1), w.start->start_points_car[1]->position()), 0, 0.3f);
        }
        // GarageWorld adds keys without removing others. Without the deletion, buy_car_6 from the
        // second case would still count as owned in the later ones.
        log_capture::clear();
        Prefs::delete_all();
    }
}

TEST(Garage, WithAHouseTheVehiclesStandInTheGarage) {
    // Adds only b_house to an ordinary first start with car 0 owned. That key moves both vehicles
    // from the start points to the garage's own points, the car to spot1 and the two-wheeler to
    // spot2.
    GarageWorld w({{"buy_car_12", 1}, {"buy_car", 1}, {"buy_car_0", 1}, {"b_house", 1}});
    EXPECT_NEAR(distance(w.at(1), w.spot1->transform()->position()), 0, 0.3f);
    EXPECT_NEAR(distance(w.at(0), w.spot2->transform()->position()), 0, 0.3f);
    EXPECT_EQ(w.start->id_start, 1);  // drawn before; a house does not change what the start point drew
    Prefs::delete_all();
}

TEST(Garage, SwapsTheCarOnItsSpotBehindTheDoor) {
    // Cars 1 and 3 are owned and 1 is selected. The gap at 2 shows that the button skips cars not
    // owned, and the owned scooter at 12 must not appear in the cycle of cars.
    GarageWorld w({{"buy_car_12", 1},
                   {"select_bike", 12},
                   {"buy_car", 1},
                   {"buy_car_1", 1},
                   {"buy_car_3", 1},
                   {"select_car", 1},
                   {"b_house", 1}});
    // Kept to compare identity during the wait: slot 1 must hold this same object until the swap
    // takes place.
    GameObject* old_car = w.slot(1);
    EXPECT_FALSE(w.next_car->active_self());
    w.walk_onto_spot();
    EXPECT_TRUE(w.next_car->active_self());
    EXPECT_FALSE(w.next_bike->active_self()) << "the bike is not owned";
    EXPECT_FALSE(w.circle->active_self());
    w.seconds(2.6f);
    EXPECT_FALSE(w.barrier->active_self()) << "the barrier opens 2.5 s after arrival";

    // Called directly in place of a button press. The key changes to 3 and the controls lock right
    // away, while the vehicle itself follows later, so the saved selection runs ahead of slot 1
    // during the wait.
    w.g->select_car();
    w.frames(1);
    EXPECT_FALSE(w.next_car->active_self());
    EXPECT_TRUE(w.barrier->active_self());
    EXPECT_TRUE(w.hud->isHide_Controls);
    EXPECT_FALSE(w.player->get_component<DriveVehicle>()->isCanDrive);
    EXPECT_EQ(Prefs::get_int("select_car"), 3);
    // With the single frame above this makes about 3.42 s, just short of the 3.5 s swap; the next
    // 0.2 s carries it past.
    w.seconds(3.4f);
    EXPECT_EQ(w.slot(1), old_car) << "the new car stands in only after 3.5 s";
    w.seconds(0.2f);
    EXPECT_EQ(w.fuel_key(1), "fuel_car_yellow_sport");
    EXPECT_NEAR(distance(w.at(1), w.spot1->transform()->position()), 0, 0.3f);
    EXPECT_NEAR(distance(w.at(0), w.spot2->transform()->position()), 0, 0.3f);
    EXPECT_FALSE(w.hud->isHide_Controls);
    EXPECT_TRUE(w.player->get_component<DriveVehicle>()->isCanDrive);
    // The controls are back but the barrier is still up: its 2.5 s run from the swap, not from the
    // button press.
    EXPECT_TRUE(w.barrier->active_self());
    w.seconds(2.6f);
    EXPECT_FALSE(w.barrier->active_self());
    EXPECT_TRUE(w.next_car->active_self());

    // From 3 the next owned car is 1 again. Index 12 is owned too, but is passed over as a
    // two-wheeler.
    w.g->select_car();
    w.seconds(3.7f);
    EXPECT_EQ(w.fuel_key(1), "fuel_car_blue_sedan") << "past the last owned car the button wraps to the first";
    EXPECT_EQ(Prefs::get_int("select_car"), 1);

    // Leaving ends the tracking in that frame: the buttons hide at once and the door shuts.
    w.seconds(2.6f);
    // Well past the trigger's edge at z = 4. A single frame must be enough for the garage to
    // notice.
    w.player->transform()->set_position({0, 0.05f, 10.5f});
    w.frames(1);
    EXPECT_FALSE(w.next_car->active_self());
    EXPECT_TRUE(w.barrier->active_self());
    EXPECT_TRUE(w.circle->active_self());
    Prefs::delete_all();
}

TEST(Garage, CyclesTheTwoWheelersAndLeavesTheCarAlone) {
    // Owns both two-wheelers, 6 and 12, and no car, so a swap that touched slot 1 would show up as
    // a vehicle where none may be.
    GarageWorld w({{"buy_car_12", 1}, {"select_bike", 12}, {"buy_car_6", 1}, {"buy_bike", 1}, {"b_house", 1}});
    w.walk_onto_spot();
    EXPECT_TRUE(w.next_bike->active_self());
    EXPECT_FALSE(w.next_car->active_self()) << "no car owned";
    w.g->select_bike();
    w.seconds(3.7f);
    EXPECT_EQ(Prefs::get_int("select_bike"), 6);
    EXPECT_LT(w.slot(0)->transform()->find("Body")->local_scale().x, 0.35f);
    EXPECT_EQ(w.slot(1), nullptr);
    // Lets the 2.5 s after the swap run out before the second press, as in the car test.
    w.seconds(2.6f);
    w.g->select_bike();
    w.seconds(3.7f);
    EXPECT_EQ(Prefs::get_int("select_bike"), 12) << "after the last two-wheeler the first again";
    Prefs::delete_all();
}

TEST(Garage, NoSwapWhileThePlayerSitsInAVehicle) {
    GarageWorld w({{"buy_car_12", 1},
                   {"select_bike", 12},
                   {"buy_car", 1},
                   {"buy_car_1", 1},
                   {"buy_car_3", 1},
                   {"select_car", 1},
                   {"b_house", 1}});
    w.walk_onto_spot();
    GameObject* car = w.slot(1);
    // Set by hand while the player stays on the spot, so the sitting status alone, not his
    // position, has to hide the button and refuse the swap.
    w.player->get_component<DriveVehicle>()->playerCarStatus = DriveVehicle::PlayerCarStatus::Sit;
    w.frames(1);
    EXPECT_FALSE(w.next_car->active_self());
    // The button is hidden, but the method can still be called, so it has to refuse by itself.
    // Waiting 4 s outlasts the 3.5 s delay and would reveal a swap that was merely started.
    w.g->select_car();
    w.seconds(4);
    EXPECT_EQ(w.slot(1), car);
    EXPECT_EQ(Prefs::get_int("select_car"), 1);
    EXPECT_TRUE(log_capture::contains("no car swap while the player sits in a vehicle"));
    w.player->get_component<DriveVehicle>()->playerCarStatus = DriveVehicle::PlayerCarStatus::Idle;
    Prefs::delete_all();
}

}  // namespace
