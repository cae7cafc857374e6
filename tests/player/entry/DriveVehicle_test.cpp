// Getting into and out of the game's car and scooter: the walk to the door, the seat taken (driver,
// or taxi passenger on the right), the hub's get-out and its lock, the forced exit, and bad rigs.
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/vehicles/BikeController.hpp"
#include "platform/vehicles/CarController.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/entry/DriveVehicle.hpp"
#include "player/entry/Path_find_at_car.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"
#include "tests/player/player_fixture.hpp"

#include <functional>

using namespace qn;
using Car = DriveVehicle::PlayerCarStatus;
using Bike = DriveVehicle::PlayerBikeStatus;

namespace {

// Boards and leaves a car or a scooter through the hub, as the player would, and checks who then
// has control, which camera runs and where the player stands. EntryWorld adds a vehicle camera, a
// UI and a get-in button to the player's world; tests spawn a vehicle, stand the player at a
// handle, press get in and step frames until a state is reached. Boarding takes many frames, while
// the forced exit and the taxi seating take effect within the call. The hub locks for a while
// after a press, so a second press has to wait.
struct EntryWorld : test::PlayerWorld {
    DriveVehicle* drive = nullptr;
    VehicleCamera* vcam = nullptr;
    GameUI* ui = nullptr;
    GameObject* button = nullptr;

    EntryWorld() {
        vcam = camera_object->add_component<VehicleCamera>();
        // Starts switched off, as on foot, so finding it enabled later shows that boarding turned
        // it on.
        vcam->set_enabled(false);
        ui = camera_object->add_component<GameUI>();
        button = app->create_object("Get_in_button");
        hub->get_in_button = button;
        // Hidden at the start, so that a visible button can only have been raised by the player's
        // nearness to a door.
        button->set_active(false);
        drive = player->get_component<DriveVehicle>();
        frames(2);
    }
    // This is static and outlives the world. Several tests build one world after another, and the
    // next must not begin with the last one's car.
    ~EntryWorld() { UI_element::player_vehicles_current = nullptr; }

    // The vehicle is spawned unturned, so its side and forward axes match world x and z; the
    // offsets in the reach test count on that. The default place keeps it clear of the player at
    // the origin.
    GameObject* spawn(const char* path, Vec3 at = {4, 0.4f, 0}) {
        GameObject* v = instantiate(Resources::load_template(path), at, Quat(1, 0, 0, 0));
        frames(2);
        return v;
    }
    // Stands the player at a handle and waits for its trigger.
    void stand_at(Transform* handle) {
        Vec3 p = handle->position();
        // Takes only x and z from the handle, which sits higher up, and puts the feet just above
        // the ground.
        player->transform()->set_position({p.x, 0.05f, p.z});
        frames(5);
    }
    // Counts 60 frames to a second, so a limit of 15 allows 900 frames. The condition is tested
    // before each frame and once more after the last, so a state reached on the final frame still
    // counts.
    bool run_until(const std::function<bool()>& done, float max_seconds) {
        for (int i = 0; i < static_cast<int>(max_seconds * 60); ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    // Holds for cars only; on a scooter the seat shows in playerBikeStatus.
    bool seated() { return drive->playerCarStatus == Car::Sit; }
    // Also true before boarding has begun, so it proves an exit only after the test has seen the
    // player seated.
    bool on_foot() { return !drive->gettingOnCar && !drive->gettingOnBike && !drive->isMove_path; }
    // Waits out the hub's lock, then presses. A failed ASSERT here leaves only this helper, and
    // the calling test runs on.
    void get_out_after_lock() {
        seconds(2.1f);
        ASSERT_TRUE(hub->Get_out());
    }
};

// right_door picks the handle the player starts from, and seated_right the seat expected at the
// end. The two differ when the player slides across to the wheel or walks round to the passenger
// side.
struct DoorCase {
    const char* name;
    bool right_door;
    bool taxi;
    bool driver;        // isDriver once seated
    bool seated_right;  // the seat taken
};

TEST(DriveVehicleTest, EntersFromEitherDoorAndLeavesOnFoot) {
    const DoorCase cases[] = {
        {"left door", false, false, true, false},
        {"right door slides to the wheel", true, false, true, false},
        {"taxi from the left goes to the right door", false, true, false, true},
    };
    for (const DoorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so no lock, seat or log state carries over from the row
        // before.
        EntryWorld w;
        ASSERT_TRUE(w.drive);
        GameObject* car = w.spawn("Prefabs/Vehicles/Player_cars/Car_player");
        CarComponents* rig = car->get_component<CarComponents>();
        // Set before the player reaches the handle, because it decides which seat the boarding
        // makes for.
        rig->isTaxi = c.taxi;
        w.stand_at(c.right_door ? rig->handleTrigger_right.get() : rig->handleTrigger.get());
        ASSERT_TRUE(w.drive->is_Trigger_Stay);
        EXPECT_TRUE(w.button->active_self());
        ASSERT_TRUE(w.hub->Get_in());
        // Within the hub's lock a get-out is refused: the boarding goes on.
        EXPECT_FALSE(w.hub->Get_out());
        ASSERT_TRUE(w.run_until([&] { return w.seated(); }, 15)) << "never seated";
        EXPECT_FALSE(log_capture::contains("has no receiver"));
        EXPECT_EQ(w.ui->isDriver, c.driver);
        Transform* seat = c.seated_right ? rig->sitPoint_right.get() : rig->sitPoint.get();
        // The right-door row expects sitPoint, so this fails if the player stays on the seat first
        // reached and does not slide over.
        EXPECT_LT(distance(w.player->transform()->position(), seat->position()), 0.05f);
        EXPECT_EQ(UI_element::player_vehicles_current.get(), car);
        EXPECT_TRUE(w.vcam->enabled());
        EXPECT_FALSE(w.orbit->enabled());
        // Only a driver gets the controls; a taxi passenger must leave the car's own control off.
        EXPECT_EQ(car->get_component<CarController>()->canControl, !c.taxi);
        // A kinematic body is not moved by forces or collisions, so physics cannot push the player
        // off the seat.
        EXPECT_TRUE(w.player->get_component<Rigidbody>()->is_kinematic());
        EXPECT_FALSE(w.control->enabled());

        // Half a second more, to show that the seat is a resting state and not one passed through.
        w.frames(30);
        EXPECT_TRUE(w.seated());
        w.get_out_after_lock();
        ASSERT_TRUE(w.run_until([&] { return w.on_foot(); }, 10)) << "never got out";
        // A player still parented to the car would be dragged along when it moves.
        EXPECT_EQ(w.player->transform()->parent(), nullptr);
        EXPECT_FALSE(w.player->get_component<Rigidbody>()->is_kinematic());
        EXPECT_TRUE(w.control->enabled());
        EXPECT_TRUE(w.orbit->enabled());
        EXPECT_EQ(UI_element::player_vehicles_current.get(), nullptr);
        EXPECT_FALSE(car->get_component<CarController>()->canControl);
        // Pitch and roll must be back to zero; the yaw is left open, since it depends on the door.
        const Vec3 e = euler_angles(w.player->transform()->rotation());
        EXPECT_NEAR(e.x, 0, 1e-3);
        EXPECT_NEAR(e.z, 0, 1e-3);
    }
}

TEST(DriveVehicleTest, TheButtonComesUpWithinReachOfADoorWhicheverWayThePlayerCame) {
    struct Reach {
        const char* name;
        float out, along;  // from the left handle: away from the body (-x), along the car (+z, forward)
        bool shown;
        bool board;  // then gets in from there
    };
    // The rows lie on both sides of each limit: 0.55 out from the door still counts and 1.5 does
    // not, and 1.2 along the side counts while 2.4 does not.
    const Reach cases[] = {
        {"in the handle's trigger", 0, 0, true, false},
        {"a step out from the door", 0.55f, 0, true, false},
        {"come along the side from the front", 0.4f, 1.2f, true, true},
        {"come along the side from the back", 0.4f, -1.2f, true, false},
        {"two steps out", 1.5f, 0, false, false},
        {"at the front corner", 0.4f, 2.4f, false, false},
    };
    for (const Reach& c : cases) {
        SCOPED_TRACE(c.name);
        EntryWorld w;
        GameObject* car = w.spawn("Prefabs/Vehicles/Player_cars/Car_player");
        CarComponents* rig = car->get_component<CarComponents>();
        rig->isTaxi = false;
        const Vec3 h = rig->handleTrigger->position();
        w.player->transform()->set_position({h.x - c.out, 0.05f, h.z + c.along});
        w.frames(5);
        EXPECT_EQ(w.button->active_self(), c.shown);
        EXPECT_EQ(w.drive->is_Trigger_Stay, c.shown);
        // Boarding ends the row here, because the walk-off check below needs a player on foot.
        if (c.board) {
            ASSERT_TRUE(w.hub->Get_in());
            ASSERT_TRUE(w.run_until([&] { return w.seated(); }, 15)) << "never seated";
            EXPECT_EQ(UI_element::player_vehicles_current.get(), car);
            continue;
        }
        // Walked off: the button goes, whether it came by the trigger or by reach.
        w.player->transform()->set_position({h.x - 3, 0.05f, h.z});
        // Three units out is twice the 1.5 already found out of reach, so both the trigger and the
        // reach check must let go.
        w.frames(5);
        EXPECT_FALSE(w.button->active_self());
        EXPECT_FALSE(w.drive->is_Trigger_Stay);
    }
}

TEST(DriveVehicleTest, StickOrCanDriveFalseCancelsTheWalk) {
    for (bool by_stick : {true, false}) {
        SCOPED_TRACE(by_stick ? "stick" : "CanDrive(false)");
        EntryWorld w;
        GameObject* car = w.spawn("Prefabs/Vehicles/Player_cars/Car_player");
        CarComponents* rig = car->get_component<CarComponents>();
        // From the far side of the car, so the walk takes a while.
        w.stand_at(rig->handleTrigger_right.get());
        rig->isTaxi = false;
        // With the near door's point switched off the player has to walk round the car; through
        // that door the boarding might be over before it could be cancelled.
        rig->path_points[Path_find_at_car::RightDoor]->game_object()->set_active(false);
        ASSERT_TRUE(w.hub->Get_in());
        w.frames(2);
        // Without a walk under way the cancelling below would prove nothing.
        ASSERT_TRUE(w.drive->isMove_path);
        if (by_stick)
            InputDriver::set_axis("Horizontal", 1);
        else
            w.drive->CanDrive(false);
        w.frames(2);
        // An axis stays set until it is cleared, and would keep walking the player during the
        // frames that follow. Clearing it does no harm in the other case.
        InputDriver::clear_axis("Horizontal");
        EXPECT_FALSE(w.drive->isMove_path);
        EXPECT_FALSE(w.hub->isDriving);
        EXPECT_FALSE(w.hub->isGetIn);
        EXPECT_TRUE(w.control->isCanInput);
        // The stick only breaks off the walk, so the offer to get in stays up; CanDrive(false)
        // withdraws the offer as well.
        EXPECT_EQ(w.button->active_self(), by_stick);
        // Gives a boarding step left over from the walk a full second to show itself.
        w.frames(60);
        EXPECT_EQ(w.drive->playerCarStatus, Car::Idle);
    }
}

TEST(DriveVehicleTest, WhileCarryingTheGetInIsIgnoredUntilPutDown) {
    EntryWorld w;
    GameObject* car = w.spawn("Prefabs/Vehicles/Player_cars/Car_player");
    w.stand_at(car->get_component<CarComponents>()->handleTrigger.get());
    w.drive->set_enabled(false);  // what the carrying controller does while an object is held
    // The hub accepts the press even though the disabled component ignores it, so the hub now
    // counts the player as having got in.
    ASSERT_TRUE(w.hub->Get_in());
    w.frames(60);
    EXPECT_FALSE(w.drive->gettingOnCar);
    EXPECT_EQ(w.drive->playerCarStatus, Car::Idle);
    EXPECT_EQ(w.player->transform()->parent(), nullptr);
    EXPECT_TRUE(w.control->enabled());
    // Put down: the player still stands at the handle, and the next press (after the hub's lock) boards.
    w.drive->set_enabled(true);
    w.seconds(2.1f);
    // Takes back the ignored press, so that the hub will accept a new get-in. Each press starts a
    // lock of its own, hence the second wait.
    ASSERT_TRUE(w.hub->Get_out());
    w.seconds(2.1f);
    ASSERT_TRUE(w.hub->Get_in());
    ASSERT_TRUE(w.run_until([&] { return w.seated(); }, 15)) << "never seated";
}

TEST(DriveVehicleTest, ScooterRideSetsTheGripsAndEndsOnFoot) {
    EntryWorld w;
    GameObject* bike = w.spawn("Prefabs/Vehicles/Player_bikes/Scooter");
    BikeComponents* rig = bike->get_component<BikeComponents>();
    w.stand_at(rig->handleTrigger.get());
    ASSERT_TRUE(w.hub->Get_in());
    // Reaching the seat is not enough: the hands and feet are checked only once the Sit step has
    // run for 1 on its own clock.
    ASSERT_TRUE(w.run_until([&] { return w.drive->playerBikeStatus == Bike::Sit && w.drive->step_time() >= 1; }, 10));
    w.frames(1);
    IK_Manager* ik = w.player->get_component<IK_Manager>();
    EXPECT_TRUE(ik->isEnable_hand);
    // Goals are matched to IK_points by index, 0 for this one and 3 for IK_Goal_RF, so the order
    // in the rig matters.
    EXPECT_EQ(ik->IK_Goal_Stealing_LH.get(), rig->IK_points[0].get());
    EXPECT_EQ(ik->IK_Goal_RF.get(), rig->IK_points[3].get());
    EXPECT_EQ(bike->get_component<BikeController>()->status, VehicleStatus::PlayerDriven);
    EXPECT_TRUE(w.vcam->enabled());
    // Unlike a car, a scooter is not published as the current vehicle.
    EXPECT_EQ(UI_element::player_vehicles_current.get(), nullptr);
    w.get_out_after_lock();
    ASSERT_TRUE(w.run_until([&] { return w.on_foot(); }, 10));
    EXPECT_FALSE(ik->isEnable_hand);
    EXPECT_EQ(w.player->transform()->parent(), nullptr);
    // Leaving does not switch the engine off; the scooter only stops being driven by the player.
    EXPECT_EQ(bike->get_component<BikeController>()->status, VehicleStatus::EmptyEngineOn);
    EXPECT_TRUE(w.orbit->enabled());
}

TEST(DriveVehicleTest, ForcedExitLeavesThePlayerOnFootFromCarOrScooter) {
    for (bool on_bike : {false, true}) {
        SCOPED_TRACE(on_bike ? "scooter" : "car");
        EntryWorld w;
        // The log line checked next is the sign of a real exit, so its absence shows that the call
        // returned without doing anything.
        w.drive->SetGetOutFromCar();  // nothing entered yet: nothing happens
        EXPECT_FALSE(log_capture::contains("SetGetoutofCar"));
        GameObject* v = w.spawn(on_bike ? "Prefabs/Vehicles/Player_bikes/Scooter" : "Prefabs/Vehicles/Player_cars/Car_player");
        Transform* handle = on_bike ? v->get_component<BikeComponents>()->handleTrigger.get()
                                    : v->get_component<CarComponents>()->handleTrigger.get();
        w.stand_at(handle);
        ASSERT_TRUE(w.hub->Get_in());
        ASSERT_TRUE(w.run_until([&] { return on_bike ? w.drive->playerBikeStatus == Bike::Sit : w.seated(); }, 15));
        // A tilted vehicle: the player comes out upright.
        v->transform()->set_rotation(euler(0, 30, 20));
        // One frame with the vehicle rolled by 20 degrees, so the seated player is tilted with it
        // before the exit.
        w.frames(1);
        w.drive->SetGetOutFromCar();
        // No frame runs between the call and these checks: the forced exit has to finish at once,
        // whereas the ordinary one is given up to 10 s.
        EXPECT_TRUE(log_capture::contains("SetGetoutofCar"));
        EXPECT_TRUE(w.on_foot());
        EXPECT_EQ(w.player->transform()->parent(), nullptr);
        EXPECT_FALSE(w.hub->isDriving);
        EXPECT_FALSE(w.vcam->enabled());
        EXPECT_TRUE(w.orbit->enabled());
        EXPECT_TRUE(w.control->enabled());
        EXPECT_FALSE(w.player->get_component<IK_Manager>()->isEnable_hand);
        // The roll of 20 must be gone, though the yaw may stay.
        const Vec3 e = euler_angles(w.player->transform()->rotation());
        EXPECT_NEAR(e.x, 0, 1e-3);
        EXPECT_NEAR(e.z, 0, 1e-3);
        // Any boarding step still pending would show up in this second by seating the player again
        // or switching the vehicle camera back on.
        w.frames(60);
        EXPECT_EQ(w.player->transform()->parent(), nullptr);
        EXPECT_FALSE(w.vcam->enabled());
    }
}

TEST(DriveVehicleTest, TaxiRideSeatsAtOnceOnTheRight) {
    EntryWorld w;
    GameObject* car = w.spawn("Prefabs/Vehicles/Player_cars/Car_player");
    CarComponents* rig = car->get_component<CarComponents>();
    rig->isTaxi = true;
    w.drive->SetSitInCar(nullptr);  // not a car: nothing
    EXPECT_EQ(w.drive->playerCarStatus, Car::Idle);
    // No walk and no frames: the state, the hub and the position are right as soon as the call
    // returns, so the tolerance is 0.001 here against 0.05 after a walk.
    w.drive->SetSitInCar(car);
    EXPECT_TRUE(w.seated());
    EXPECT_FALSE(w.ui->isDriver);
    EXPECT_TRUE(w.hub->isDriving);
    EXPECT_EQ(UI_element::player_vehicles_current.get(), car);
    EXPECT_LT(distance(w.player->transform()->position(), rig->sitPoint_right->position()), 1e-3f);
    w.frames(90);
    EXPECT_TRUE(w.seated());
    // Works only because seating the player directly also set the hub to driving; otherwise the
    // hub would have no ride to end.
    w.get_out_after_lock();
    ASSERT_TRUE(w.run_until([&] { return w.on_foot(); }, 10));
    EXPECT_TRUE(w.orbit->enabled());
}

TEST(DriveVehicleTest, BadRigsAndBlockedDoorsLeaveThePlayerOnFootOutside) {
    {
        SCOPED_TRACE("no door path");
        EntryWorld w;
        GameObject* car = w.spawn("Prefabs/Vehicles/Player_cars/Car_player");
        CarComponents* rig = car->get_component<CarComponents>();
        // Keeps just the first two points, which leaves the boarding without a way to the door.
        rig->path_points.resize(2);
        w.stand_at(rig->handleTrigger.get());
        ASSERT_TRUE(w.hub->Get_in());
        w.frames(60);
        EXPECT_TRUE(log_capture::contains("no door path"));
        EXPECT_TRUE(w.on_foot());
        // The hub had already accepted the press, so a boarding that fails must undo that and give
        // control back, or the player would be stuck.
        EXPECT_FALSE(w.hub->isDriving);
        EXPECT_TRUE(w.control->enabled());
        EXPECT_EQ(w.drive->playerCarStatus, Car::Idle);
    }
    {
        SCOPED_TRACE("no seat");
        EntryWorld w;
        GameObject* car = w.spawn("Prefabs/Vehicles/Player_cars/Car_player");
        CarComponents* rig = car->get_component<CarComponents>();
        // The door points are intact this time; only the seat is gone, and the log has to name
        // that cause.
        rig->sitPoint = nullptr;
        w.stand_at(rig->handleTrigger.get());
        ASSERT_TRUE(w.hub->Get_in());
        w.frames(60);
        EXPECT_TRUE(log_capture::contains("no seat"));
        EXPECT_TRUE(w.on_foot());
        EXPECT_FALSE(w.hub->isDriving);
    }
    {
        SCOPED_TRACE("wall at the driver's door");
        EntryWorld w;
        GameObject* car = w.spawn("Prefabs/Vehicles/Player_cars/Car_player");
        CarComponents* rig = car->get_component<CarComponents>();
        w.stand_at(rig->handleTrigger.get());
        ASSERT_TRUE(w.hub->Get_in());
        ASSERT_TRUE(w.run_until([&] { return w.seated(); }, 15));
        // Built only after the player is seated, since a wall standing there earlier would block
        // the way to the door.
        GameObject* wall = w.app->create_object("Wall");
        const Vec3 h = rig->handleTrigger->position();
        wall->transform()->set_position({h.x, 1.5f, h.z});
        // Centred on the handle, it reaches 0.3 to either side, from the ground up to 3, and 4
        // along the car each way, so stepping out at the driver's door is impossible.
        wall->add_component<BoxCollider>()->set_size({0.6f, 3, 8});
        w.frames(2);
        w.drive->SetGetOutFromCar();
        const Vec3 p = w.player->transform()->position();
        // The wall ends 0.3 from the handle; asking for more than 0.6 leaves another 0.3 for the
        // player's own body.
        EXPECT_GT(std::abs(p.x - h.x), 0.6f) << "left inside the wall";
        // Rules out an exit onto the roof or into the air as a way round the wall.
        EXPECT_NEAR(p.y, 0, 0.1f) << "not on the ground";
        EXPECT_TRUE(w.on_foot());
    }
}

}  // namespace
