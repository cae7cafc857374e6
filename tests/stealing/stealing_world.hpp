/*
 * Builds its whole scene in the constructor, so a derived fixture finds everything in place and
 * adds only its own parts. The classes are registered and the house prefab is loaded first; then
 * the car, its stock and the dealer's panel are wired together and one frame is run. The members
 * are plain pointers to objects created through the app.
 */
#pragma once
// A city camera and player (the mission kit's world) with what a night of stealing binds to: the
// player's car in slot 1 with a stock for loot, and the stealing HUD panel of a dealer's place.
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/carrying/Pick_up_object.hpp"
#include "stealing/dealer/Load_Steal_mission.hpp"
#include "stealing/register.hpp"
#include "stealing/run/Mission_stealing.hpp"
#include "tests/missions/mission_world.hpp"

#include <fstream>

namespace qn::test {

struct StealingWorld : MissionWorld {
    GameObject* car = nullptr;
    Obj_stock* stock = nullptr;
    Rigidbody* car_body = nullptr;
    Rigidbody* player_body = nullptr;
    Load_Steal_mission* dealer = nullptr;
    GameObject* panel = nullptr;

    StealingWorld() {
        register_stealing_classes();
        std::ifstream f(std::string(QUENNEL_SOURCE_DIR) + "/tests/fixtures/stealing/Test_house.json");
        // The last part of the key is the WarpName that start_run gives its doors.
        Resources::add_from_json("Prefabs/Rooms_Stealing/Test_house", Json::parse(f));
        car = app.create_object("Car");
        car_body = car->add_component<Rigidbody>();
        // Without gravity the car stays where a test puts it, so positions can be compared
        // directly. The player's body is set up the same way.
        car_body->set_use_gravity(false);
        GameObject* stock_go = app.create_object("Stock", car->transform());
        stock = stock_go->add_component<Obj_stock>();
        stock->type = Type_pick_Obj::Steal;
        // Six slots hold the fullest load in these tests, the six items the first-steal tutorial
        // asks for.
        for (int i = 0; i < 6; ++i)
            stock->Stock_obj.push_back(app.create_object("Slot", stock_go->transform())->transform());
        Obj_collection loot;
        loot.name = "Steal";
        // The same type as the items made by load_loot and as the stock itself.
        loot.type = Type_pick_Obj::Steal;
        stock->collection.push_back(loot);
        hub->player_vehicles[1] = car;

        GameObject* canvas = cam->transform()->find("Canvas")->game_object();
        hub->text_player_money = ui("Money", canvas)->add_component<Text>();
        GameObject* place = app.create_object("Dealer_place");
        panel = ui("Panel_stealing", place);
        GameObject* counter = ui("Counter", panel);
        // This panel and the next two begin inactive, so a test can tell when a run shows them.
        counter->set_active(false);
        GameObject* money_panel = ui("Money_panel", panel);
        money_panel->set_active(false);
        GameObject* meter_panel = ui("Noise", panel);
        meter_panel->set_active(false);
        dealer = place->add_component<Load_Steal_mission>();
        dealer->panel_UI = panel->transform();
        dealer->text_amount = ui("Amount", counter)->add_component<Text>();
        dealer->text_money = ui("Money", money_panel)->add_component<Text>();
        dealer->_noise_line = ui("Line", meter_panel)->add_component<Image>();
        dealer->_text_message = ui("Cops", panel)->add_component<Text>();
        dealer->player = player;
        player_body = player->add_component<Rigidbody>();
        player_body->set_use_gravity(false);
        app.step(1.0f / 60);
    }

    // A loot item put into the car, as carrying does.
    GameObject* load_loot() {
        // Each call makes a new item. A caller that wants to see it destroyed keeps the result in
        // a Ref, since the returned pointer cannot show that.
        GameObject* item = app.create_object("Loot");
        item->add_component<Pick_up_object>()->type = Type_pick_Obj::Steal;
        stock->Add_Obj(item);
        return item;
    }
};

}  // namespace qn::test
