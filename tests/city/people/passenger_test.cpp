// The passenger: the walk to a door and the ride with its four callbacks, on the right seat for a
// taxi fare and the left for anyone else, the boarding at once by message, and the bad cases: a
// climb-out before boarding, a car without a way to its door, a walk that never arrives.
#include "city/people/Car_sit_AI.hpp"
#include "city/people/Simple_Movement_AI.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "player/vehicles/CarComponents.hpp"
#include "tests/city/people/people_fixture.hpp"

using namespace qn;
using Status = DriveVehicle::PlayerCarStatus;

namespace {

struct RideWorld : test::PeopleWorld {
    GameObject* person = nullptr;
    Car_sit_AI* sit = nullptr;
    CarComponents* car = nullptr;
    int calls = 0;
    std::vector<Status> at_call;

    RideWorld() {
        car = spawn("Prefabs/Vehicles/Player_cars/Car_player", {0, 0.4f, 0})->get_component<CarComponents>();
        person = spawn("Prefabs/People/Passenger", {6, 0.02f, -4});
        sit = person->get_component<Car_sit_AI>();
        frames(3);
        sit->SetCAllbackSitOut([this] {
            ++calls;
            at_call.push_back(sit->ai_status);
        });
    }
    bool seated() const { return sit->ai_status == Status::Sit && !sit->gettingOnCar; }
    bool out() const { return sit->ai_status == Status::Idle && !sit->gettingOnCar && calls == 4; }
};

TEST(PassengerTest, RidesOnTheSeatOfItsSideWithFourCallbacks) {
    for (bool taxi : {true, false}) {
        SCOPED_TRACE(taxi ? "taxi fare: right door, right seat" : "not a fare: left door, left seat");
        RideWorld w;
        ASSERT_TRUE(w.sit && w.car);
        w.sit->isTaxi_passager = taxi;
        ASSERT_TRUE(w.sit->Sit_toCar_path(w.car));
        EXPECT_TRUE(w.sit->walking_to_door());
        ASSERT_TRUE(w.run_until([&] { return w.seated(); }, 40))
            << "never seated: step " << static_cast<int>(w.sit->ai_status) << ", walking " << w.sit->walking_to_door()
            << " at " << w.person->transform()->position().x << " " << w.person->transform()->position().z;
        EXPECT_EQ(w.calls, 2);
        Transform* seat = taxi ? w.car->sitPoint_right.get() : w.car->sitPoint.get();
        EXPECT_LT(distance(w.person->transform()->position(), seat->position()), 0.1f);
        EXPECT_EQ(w.person->transform()->parent(), w.car->sitPoint.get()) << "a child of the left seat point";
        EXPECT_TRUE(w.person->get_component<Rigidbody>()->is_kinematic());
        EXPECT_FALSE(w.person->get_component<CapsuleCollider>()->enabled());
        EXPECT_FALSE(w.car->driving);
        w.frames(30);
        EXPECT_TRUE(w.seated()) << "sits until told to get out";

        w.sit->Out_Transition();
        ASSERT_TRUE(w.run_until([&] { return w.out(); }, 10)) << "never got out";
        EXPECT_EQ(w.person->transform()->parent(), nullptr);
        EXPECT_FALSE(w.person->get_component<Rigidbody>()->is_kinematic());
        EXPECT_TRUE(w.person->get_component<CapsuleCollider>()->enabled());
        const std::vector<Status> expected{Status::OpenDoor, Status::Sit, Status::OutCar, Status::Idle};
        EXPECT_EQ(w.at_call, expected);
        w.seconds(1);
        EXPECT_EQ(w.calls, 4);
    }
}

TEST(PassengerTest, TheMessageBoardsAtTheRightHandleWithoutAWalk) {
    RideWorld w;
    w.person->send_message("Sit_transition_right", Arg(static_cast<Component*>(w.car)));
    EXPECT_FALSE(w.sit->walking_to_door());
    w.frames(1);
    EXPECT_EQ(w.calls, 1);
    EXPECT_LT(distance(w.person->transform()->position(), w.car->handleTrigger_right->position()), 0.3f);
    ASSERT_TRUE(w.run_until([&] { return w.seated(); }, 10));
    EXPECT_LT(distance(w.person->transform()->position(), w.car->sitPoint_right->position()), 0.1f);
}

TEST(PassengerTest, BadRequestsLeaveThePassengerStandingSafely) {
    RideWorld w;
    // Before boarding there is nothing to climb out of.
    w.person->send_message("Out_Transition");
    w.frames(5);
    EXPECT_FALSE(w.sit->gettingOnCar);
    EXPECT_EQ(w.calls, 0);
    // A car whose path points are missing gives no way to its door.
    GameObject* bare = w.point("Bare_car", {-10, 0, 0});
    auto* rig = bare->add_component<CarComponents>();
    EXPECT_FALSE(w.sit->Sit_toCar_path(rig));
    EXPECT_TRUE(log_capture::contains("no way to the door"));
    EXPECT_FALSE(w.sit->Sit_toCar_path(nullptr));
    // A wall between the passenger and the door: the walk is given up, not walked for ever.
    GameObject* wall = w.point("Wall", {4, 1, -1});
    wall->add_component<BoxCollider>()->set_size({12, 2, 0.5f});
    ASSERT_TRUE(w.sit->Sit_toCar_path(w.car));
    w.seconds(Car_sit_AI::kWalkSeconds + 1);
    EXPECT_FALSE(w.sit->walking_to_door());
    EXPECT_FALSE(w.sit->gettingOnCar);
    EXPECT_TRUE(log_capture::contains("the way to the car's door is blocked"));
    EXPECT_FALSE(w.person->get_component<Simple_Movement_AI>()->isMove);
    EXPECT_EQ(w.calls, 0);
}

}  // namespace
