// Doors into interiors and back: the 0.3 s warp, the interior 1000 units up, the inside door that waits
// for the player to step out, one interior at a time, and doors whose interior cannot be made.
#include "city/interiors/Warp_Room.hpp"
#include "city/register.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/register.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "player/register.hpp"

#include <gtest/gtest.h>

using namespace qn;

namespace {

class Doors : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    GameObject* player = nullptr;
    UI_element* hub = nullptr;
    Warp_Room* door = nullptr;
    MeshRenderer* circle = nullptr;

    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        register_player_classes();
        register_city_classes();
        log_capture::clear();
        GameObject* cam = app.create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->set_active(false);  // the hub is only a holder of the current room here
        hub = cam->add_component<UI_element>();
        cam->set_active(true);
        player = app.create_object("Player");
        player->set_tag("Player");
        player->add_component<CapsuleCollider>();
        player->add_component<Rigidbody>()->set_is_kinematic(true);
        put_player({0, 0, -10});
        door = make_door("Door_home", {0, 0, 0}, "Home");
        circle = door->transform()->get_child(0)->game_object()->get_component<MeshRenderer>();
        frames(2);
    }
    Warp_Room* make_door(const char* name, Vec3 at, const std::string& room) {
        GameObject* d = app.create_object(name);
        d->transform()->set_position(at);
        auto* box = d->add_component<BoxCollider>();
        box->set_size({2, 2, 2});
        box->set_is_trigger(true);
        app.create_object("Circle", d->transform())->add_component<MeshRenderer>();
        auto* w = d->add_component<Warp_Room>();
        w->WarpName = room;
        w->isWarp = true;
        return w;
    }
    void put_player(Vec3 p) { player->transform()->set_position(p); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app.step(1 / 50.f);
    }
    void seconds(float s) { frames(static_cast<int>(s * 50 + 0.5f)); }
};

TEST_F(Doors, InAndOutAgainThroughTheInsideDoor) {
    put_player({0, 0, 0});
    seconds(0.2f);
    EXPECT_EQ(player->transform()->position().y, 0);  // not before 0.3 s
    put_player({0, 0, -10});                          // walking away does not stop it
    seconds(0.2f);
    GameObject* room = door->temp.get();
    ASSERT_TRUE(room);
    EXPECT_EQ(room->transform()->position(), Vec3(0, 1000, 0));
    EXPECT_EQ(hub->temp_room.get(), room);
    Transform* wp = room->transform()->find("WarpPoint");
    auto* inside = wp->game_object()->get_component<Warp_Room>();
    EXPECT_EQ(player->transform()->position(), wp->position());
    // The inside door waits for the player to step out, leads back to this door.
    EXPECT_FALSE(inside->isWarp);
    EXPECT_TRUE(inside->_resp);
    EXPECT_EQ(inside->Point2.get(), door->game_object());
    EXPECT_EQ(inside->player.get(), player);
    seconds(1);
    EXPECT_EQ(door->temp.get(), room);  // standing in it does nothing
    put_player(wp->position() + Vec3(0, 0, 4));
    seconds(0.1f);
    EXPECT_TRUE(inside->isWarp);
    put_player(wp->position());
    seconds(0.5f);
    // Out at the door, which now waits for the player to step out of it.
    EXPECT_EQ(player->transform()->position(), Vec3(0, 0, 0));
    EXPECT_FALSE(door->isWarp);
    EXPECT_TRUE(door->_resp);
    EXPECT_FALSE(door->temp);
    EXPECT_FALSE(hub->temp_room);
    put_player({0, 0, -10});
    seconds(0.1f);
    EXPECT_TRUE(door->isWarp);
    EXPECT_TRUE(circle->enabled());
}

TEST_F(Doors, ANewInteriorReplacesTheOneTheHubHolds) {
    Warp_Room* shop = make_door("Door_shop", {20, 0, 0}, "Shop");
    frames(1);
    door->player = player;
    door->Warp();
    Ref<GameObject> home = door->temp;
    ASSERT_TRUE(home);
    shop->player = player;
    shop->Warp();
    frames(1);
    EXPECT_FALSE(home);  // destroyed
    EXPECT_EQ(hub->temp_room.get(), shop->temp.get());
    EXPECT_EQ(shop->temp->transform()->position(), Vec3(20, 1000, 0));
}

TEST_F(Doors, AnInteriorThatCannotBeMadeLeavesThePlayerOutside) {
    Warp_Room* broken = make_door("Door_broken", {30, 0, 0}, "No_such_room");
    frames(1);
    put_player({30, 0, 0});
    seconds(0.5f);
    EXPECT_EQ(player->transform()->position(), Vec3(30, 0, 0));
    EXPECT_FALSE(broken->temp);
    EXPECT_TRUE(log_capture::contains("no interior 'Prefabs/Rooms/No_such_room'; the player stays outside"));
    EXPECT_TRUE(hub->isDayColorEdit);  // outside, the clock still drives the light
}

TEST_F(Doors, OnlyThePlayerOpensADoor) {
    GameObject* other = app.create_object("Cat");
    other->add_component<CapsuleCollider>();
    other->add_component<Rigidbody>()->set_is_kinematic(true);
    other->transform()->set_position({0, 0, 0});
    seconds(0.5f);
    EXPECT_FALSE(door->temp);
}

}  // namespace
