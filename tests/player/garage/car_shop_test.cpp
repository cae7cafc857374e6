// The car shop: walking in opens the showroom with its camera and canvas, the arrows browse the
// catalogue, the buy button buys or chooses the shown vehicle, and the exit gives the street back.
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "player/garage/shop_car.hpp"
#include "player/garage/warp_car_shop.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"
#include "tests/player/player_fixture.hpp"

using namespace qn;

namespace {

// Builds a street with a shop door and drives it as a player would: walk_in sets off the door's
// trigger, tap and show press the buttons, and the results are read from the hub, the canvas and
// Prefs. The door leaves the showroom in the hub's temp_room, which is how the tests reach it.
// Money, ownership and the chosen vehicle live in Prefs, which outlast a world, so the constructor
// sets them up and the destructor wipes them for the next case.
struct ShopWorld : test::PlayerWorld {
    UI_element* hub = nullptr;
    GameUI* hud = nullptr;
    warp_car_shop* door = nullptr;
    GameObject *canvas = nullptr, *left = nullptr, *right = nullptr, *buy = nullptr, *cover = nullptr;
    Text* price = nullptr;
    Camera* main = nullptr;

    GameObject* obj(const char* name, Vec3 at = {0, 0, 0}) {
        GameObject* go = app->create_object(name);
        go->transform()->set_position(at);
        return go;
    }
    GameObject* button(const char* name) {
        GameObject* go = obj(name);
        go->add_component<Button>();
        return go;
    }

    explicit ShopWorld(int money) {
        Prefs::set_int("player_money", money);
        // Vehicle 12, the starter scooter, is owned in every test from the start.
        Prefs::set_int("buy_car_12", 1);
        // The door's trigger reaches 0.7 from the origin, so the player starts well outside it and
        // the shop stays shut until walk_in.
        player->transform()->set_position({0, 0.05f, 6});
        main = camera_object->get_component<Camera>();
        hub = camera_object->add_component<UI_element>();
        hud = camera_object->add_component<GameUI>();
        cover = obj("Room_cover");
        cover->add_component<Image>();
        // The cover and the canvas start hidden, so finding them active later shows that the door
        // turned them on.
        cover->set_active(false);
        hud->mapUI.mini_map_black = cover->get_component<Image>();
        canvas = obj("Car_shop_canvas");
        canvas->set_active(false);
        left = button("Button_left");
        right = button("Button_right");
        buy = button("Button_buy");
        price = obj("Price")->add_component<Text>();
        GameObject* entrance = obj("Car_shop_door", {0, 0, 0});
        auto* trigger = entrance->add_component<BoxCollider>();
        trigger->set_is_trigger(true);
        trigger->set_size({1.4f, 2, 1.4f});
        door = entrance->add_component<warp_car_shop>();
        door->main_camera = main;
        door->canvas_car_shop = canvas;
        door->button_buy = buy;
        door->button_car_left = left;
        door->button_car_right = right;
        door->text_price_car = price;
        door->point_newCar = obj("New_car", {-5, 0.45f, 0})->transform();
        door->point_newBike = obj("New_bike", {-5, 0.45f, 5})->transform();
        door->point_old_vehicle = obj("Old_vehicle", {5, 0.45f, -5})->transform();
        // The door takes its words by position: 1 is put before a price, 2 stands alone for an
        // owned vehicle.
        door->localization_modules.resize(3);
        door->localization_modules[1].name = "Price";
        door->localization_modules[2].name = "Owned";
        frames(2);
    }
    ~ShopWorld() { Prefs::delete_all(); }

    // Null while no showroom exists, so call it only after walk_in.
    shop_car* shop() const {
        GameObject* room = hub->temp_room.get();
        return room ? room->get_component<shop_car>() : nullptr;
    }
    void walk_in() {
        player->transform()->set_position({0, 0.05f, 0});
        frames(3);
    }
    void tap(GameObject* b) {
        b->get_component<Button>()->press();
        frames(1);
    }
    // Twenty presses to the left reach the first vehicle from any of the thirteen, since browsing
    // stops at the end instead of wrapping round. Then index presses to the right arrive at the
    // wanted one.
    void show(int index) {
        for (int i = 0; i < 20; ++i) tap(left);
        for (int i = 0; i < index; ++i) tap(right);
    }
    // Tells which car is in a slot by the key its fuel is saved under; empty when the slot has no
    // vehicle or one without CarComponents.
    std::string fuel_key(size_t i) const {
        const GameObject* v = hub->player_vehicles[i].get();
        const CarComponents* rig = v ? v->get_component<CarComponents>() : nullptr;
        return rig ? rig->fuel_data.fuel_pp_key : "";
    }
};

TEST(CarShop, EntersTheShowroomBrowsesAndLeaves) {
    ShopWorld w(100);
    w.walk_in();
    GameObject* room = w.hub->temp_room.get();
    ASSERT_NE(room, nullptr);
    // The showroom is made high above the street rather than beside it.
    EXPECT_NEAR(room->transform()->position().y, 1000, 0.01f);
    EXPECT_TRUE(w.canvas->active_self());
    EXPECT_TRUE(w.cover->active_self());
    EXPECT_TRUE(w.hud->isHide_Controls);
    Camera* showroom_camera = room->transform()->find("Camera_shop")->game_object()->get_component<Camera>();
    EXPECT_TRUE(showroom_camera->enabled());
    EXPECT_FALSE(w.left->active_self()) << "no vehicle before the first";
    EXPECT_TRUE(w.right->active_self());
    EXPECT_EQ(w.price->text, "Price $1500");
    w.tap(w.right);
    // The price text follows the shown vehicle a frame later, so a second step is needed before
    // reading it.
    w.frames(1);
    EXPECT_EQ(w.price->text, "Price $2500");
    EXPECT_TRUE(room->transform()->find("Turntable/Car_blue_sedan")->game_object()->active_self());
    EXPECT_FALSE(room->transform()->find("Turntable/Car_player")->game_object()->active_self());
    w.show(12);
    w.frames(1);
    EXPECT_FALSE(w.right->active_self()) << "no vehicle after the last";
    EXPECT_EQ(w.price->text, "Owned") << "the starter scooter is owned";

    // A second entry while the showroom exists does nothing.
    w.door->OnTriggerEnter(w.player->get_component<Collider>());
    EXPECT_EQ(w.hub->temp_room.get(), room);

    w.door->exit_car_shop();
    w.frames(1);
    EXPECT_EQ(w.hub->temp_room.get(), nullptr);
    EXPECT_FALSE(w.canvas->active_self());
    EXPECT_FALSE(w.cover->active_self());
    EXPECT_FALSE(w.hud->isHide_Controls);
    EXPECT_TRUE(w.main->enabled());
}

TEST(CarShop, BuysOrChoosesTheShownVehicle) {
    struct Case {
        const char* name;
        int money, index;
        bool owned_before;
        // The selections are catalogue indices, and 0 is also what Prefs gives when nothing was
        // chosen. A car must leave select_bike alone and a two-wheeler select_car.
        int money_after, select_car, select_bike, buy_car, buy_bike;
        const char* aim;
        const char* car_fuel_key;  // the car in slot 1 after the press
        bool bike_in_slot;         // a new two-wheeler in slot 0
    };
    // Vehicle 3 costs 6000, so 10000 leaves 4000 while 5999 is one dollar short and must change
    // nothing.
    const Case cases[] = {
        {"a car bought", 10000, 3, false, 4000, 3, 0, 1, 0, "0401", "fuel_car_yellow_sport", false},
        {"the bike bought", 1000, 6, false, 200, 0, 6, 0, 1, "0402", "", true},
        {"too little money", 5999, 3, false, 5999, 0, 0, 0, 0, "", "", false},
        {"an owned car chosen for free", 50, 2, true, 50, 2, 0, 0, 0, "", "fuel_car_green_van", false},
        {"the owned scooter chosen stays a two-wheeler", 50, 12, true, 50, 0, 12, 0, 0, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopWorld w(c.money);
        // Ownership is written before walking in, so the showroom opens with the vehicle already
        // owned.
        if (c.owned_before) Prefs::set_int("buy_car_" + std::to_string(c.index), 1);
        w.walk_in();
        w.show(c.index);
        w.frames(1);
        // Slot 0 may already hold a two-wheeler, so the old one is kept for comparison; finding a
        // bike there later would not prove that it is new.
        GameObject* old_bike = w.hub->player_vehicles[0].get();
        w.tap(w.buy);
        w.frames(1);
        EXPECT_EQ(Prefs::get_int("player_money"), c.money_after);
        // Less money means a purchase, so the flag must be 1 after buying or if it was owned
        // before, and 0 after a refusal.
        EXPECT_EQ(Prefs::get_int("buy_car_" + std::to_string(c.index)), c.money_after < c.money || c.owned_before);
        EXPECT_EQ(Prefs::get_int("select_car"), c.select_car);
        EXPECT_EQ(Prefs::get_int("select_bike"), c.select_bike);
        EXPECT_EQ(Prefs::get_int("buy_car"), c.buy_car);
        EXPECT_EQ(Prefs::get_int("buy_bike"), c.buy_bike);
        EXPECT_EQ(Prefs::get_string("id_complete_aim"), c.aim);
        EXPECT_EQ(w.fuel_key(1), c.car_fuel_key);
        // The first character is tested to skip cases that expect no car. An owned car is left out
        // because only a bought one is expected to come with a full tank.
        if (*c.car_fuel_key && !c.owned_before) {
            EXPECT_EQ(Prefs::get_float(c.car_fuel_key), 1.0f) << "a full tank";
        }
        GameObject* bike = w.hub->player_vehicles[0].get();
        EXPECT_EQ(bike && bike != old_bike && bike->get_component<BikeComponents>(), c.bike_in_slot);
        if (c.money_after < c.money) {
            EXPECT_EQ(w.price->text, "Owned") << "the owned text from the next frame";
        }
    }
}

TEST(CarShop, ChargesTheMoneyThePlayerHasWhenBuying) {
    ShopWorld w(9000);
    w.walk_in();
    w.show(1);
    w.frames(1);
    // Paid for a job while looking at the car.
    Prefs::set_int("player_money", 9500);
    // Vehicle 1 costs 2500, so 9500 must become 7000. Using the amount held on entry, 9000, would
    // give 6500 and lose the pay.
    w.tap(w.buy);
    EXPECT_EQ(Prefs::get_int("player_money"), 7000);
}

TEST(CarShop, SellsNothingThatCannotBeMade) {
    ShopWorld w(9000);
    w.walk_in();
    w.show(1);
    w.frames(1);
    // The name on the turntable completes the template's path, so renaming it makes the vehicle
    // impossible to load. The 9000 covers the price of 2500, so the refusal can't be for lack of
    // money.
    w.shop()->car[1]->set_name("No_such_car");
    w.tap(w.buy);
    EXPECT_EQ(Prefs::get_int("player_money"), 9000);
    // Neither the payment nor the ownership may be recorded when the vehicle can't be made.
    EXPECT_EQ(Prefs::get_int("buy_car_1"), 0);
    EXPECT_TRUE(log_capture::contains("no vehicle template 'Prefabs/Vehicles/Player_cars/No_such_car'"));
}

}  // namespace
