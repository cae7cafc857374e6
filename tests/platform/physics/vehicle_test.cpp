// Wheel colliders under a rigid body: a car that drives straight, steers and brakes to rest.
#include "tests/platform/physics/test_util.hpp"

#include "platform/physics/WheelCollider.hpp"

using namespace qn;
using namespace qn::physics_test;

namespace {

// Each test starts with a car that has already landed: a 1000-mass body with four wheel colliders
// parented under it, so they move with it.
class VehicleTest : public PhysicsTest {
 protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        ground = floor();
        ground->get_component<BoxCollider>()->set_size({40, 1, 400});
        car = object("Car", {0, 1, -150});
        box(car, {2, 0.5f, 4});
        car_body = body(car);
        car_body->set_mass(1000);
        // The front pair (z = +1.4) comes first; drive() relies on this order to choose which
        // wheels steer.
        const Vec3 corners[] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
        for (Vec3 c : corners) {
            GameObject* w = object("Wheel", car->transform()->position() + c, car->transform());
            auto* wc = w->add_component<WheelCollider>();
            wc->set_radius(0.35f);
            wheels.push_back(wc);
        }
        steps(60);  // lands and settles
    }
    // Torques go to all four wheels, steering to the first two, and all are set again before each
    // of the n steps. Nothing is reset afterwards, so a braking call passes motor 0 itself.
    void drive(float motor, float brake, float steer, int n) {
        for (int i = 0; i < n; ++i) {
            for (size_t k = 0; k < wheels.size(); ++k) {
                wheels[k]->set_motor_torque(motor);
                wheels[k]->set_brake_torque(brake);
                if (k < 2) wheels[k]->set_steer_angle(steer);
            }
            steps(1);
        }
    }
    float speed() const { return glm::length(car_body->velocity()); }
    GameObject* ground = nullptr;
    GameObject* car = nullptr;
    Rigidbody* car_body = nullptr;
    std::vector<WheelCollider*> wheels;
};

TEST_F(VehicleTest, ItRestsOnItsWheelsWithTheSuspensionInItsTravel) {
    for (WheelCollider* w : wheels) {
        EXPECT_TRUE(w->is_grounded());
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.collider.get(), ground->get_component<BoxCollider>());
        // An even share of the weight: 1000 * 9.81 / 4 = 2452.5, give or take 150.
        EXPECT_NEAR(hit.force, 1000 * 9.81f / 4, 150);
        Vec3 pos;
        Quat rot;
        w->GetWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, 0.35f, 0.03f);  // the tyre stands on the floor
    }
    // The body box is 0.5 tall, so its underside is 0.25 below the car's origin. A gap under it
    // shows that the wheels carry the car, not the box.
    const float clearance = car->transform()->position().y - 0.25f;
    EXPECT_GT(clearance, 0.05f);
    EXPECT_LT(speed(), 0.1f);
}

TEST_F(VehicleTest, ItDrivesStraightAndBrakesToRest) {
    drive(300, 0, 0, 150);
    const Vec3 p = car->transform()->position();
    EXPECT_GT(p.z - (-150), 8);
    EXPECT_NEAR(p.x, 0, 0.2f);
    // A dot product of 0.99 allows a tilt of about 8 degrees.
    EXPECT_GT(glm::dot(car->transform()->up(), Vec3(0, 1, 0)), 0.99f);
    for (WheelCollider* w : wheels) {
        EXPECT_TRUE(w->is_grounded());
        // Rolling without slip: rpm matches the ground speed.
        EXPECT_NEAR(w->rpm(), car_body->velocity().z / 0.35f * 60 / (2 * kPi), 15);
        // Without this, the comparison above would also pass for a car standing still, where both
        // sides are 0.
        EXPECT_GT(w->rpm(), 100);
    }
    drive(0, 3000, 0, 150);
    EXPECT_LT(speed(), 0.05f);
    EXPECT_NEAR(car->transform()->position().x, 0, 0.3f);
    const float stopped_at = car->transform()->position().z;
    drive(0, 3000, 0, 200);
    EXPECT_NEAR(car->transform()->position().z, stopped_at, 0.05f);
    // Exact equality: held brakes must bring the body fully to rest, not leave it creeping.
    EXPECT_EQ(car_body->velocity(), Vec3(0));
}

TEST_F(VehicleTest, PositiveSteeringTurnsRight) {
    drive(300, 0, 20, 150);
    EXPECT_GT(car->transform()->position().x, 1);
    EXPECT_GT(car->transform()->euler_angles_world().y, 10);
    // The upper bound rejects a left turn if yaw is reported from 0 to 360, where 10 degrees left
    // reads as 350.
    EXPECT_LT(car->transform()->euler_angles_world().y, 180);
}

TEST_F(VehicleTest, DisabledWheelsLeaveTheCarOnItsBody) {
    for (WheelCollider* w : wheels) w->set_enabled(false);
    steps(60);
    // With no wheels holding it up, the box lies on the floor, its origin half its height (0.25)
    // above.
    EXPECT_NEAR(car->transform()->position().y, 0.25f, 0.03f);
    for (WheelCollider* w : wheels) EXPECT_FALSE(w->is_grounded());
}

}  // namespace
