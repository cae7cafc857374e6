// A wheel's model stands where its wheel collider says the wheel is, whether the car rolls on its
// wheels, steers, or is carried along as a kinematic body, and however its wheel objects are laid out.
#include "tests/platform/physics/test_util.hpp"

#include "platform/engine/Transform.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/vehicles/WheelModel.hpp"

using namespace qn;
using namespace qn::physics_test;

namespace {

struct Layout {
    const char* name;
    Vec3 wheel_turn;    // the wheel object's own turn on the car
    Vec3 wheel_scale;   // scaled wheel objects are placed through world values
    bool model_deeper;  // the model one object further down, not on the wheel's child
};

class WheelModelTest : public PhysicsTest, public ::testing::WithParamInterface<Layout> {
 protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        floor()->get_component<BoxCollider>()->set_size({400, 1, 400});
        car = object("Car", {0, 0.9f, 0});
        car->transform()->set_rotation(angle_axis(30, Vec3(0, 1, 0)));
        box(car, {1.8f, 0.5f, 4});
        car_body = body(car);
        car_body->set_mass(1000);
        const Vec3 corners[] = {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}};
        for (Vec3 c : corners) {
            GameObject* w = object("Wheel", car->transform()->transform_point(c), car->transform());
            w->transform()->set_local_rotation(euler(GetParam().wheel_turn));
            w->transform()->set_local_scale(GetParam().wheel_scale);
            auto* wc = w->add_component<WheelCollider>();
            wc->set_radius(0.35f);
            wheels.push_back(wc);
            Transform* under = w->transform();
            if (GetParam().model_deeper) under = object("Hub", under->position(), under)->transform();
            GameObject* m = object("Mesh", under->position(), under);
            m->add_component<WheelModel>();
            models.push_back(m->transform());
        }
    }
    void expect_models_on_wheels(const char* when) {
        for (size_t i = 0; i < wheels.size(); ++i) {
            Vec3 pos;
            Quat rot;
            wheels[i]->GetWorldPose(pos, rot);
            EXPECT_LT(glm::length(models[i]->position() - pos), 1e-4f) << when << ", wheel " << i;
            EXPECT_GT(std::abs(glm::dot(models[i]->rotation(), rot)), 1 - 1e-6f) << when << ", wheel " << i;
        }
    }
    GameObject* car = nullptr;
    Rigidbody* car_body = nullptr;
    std::vector<WheelCollider*> wheels;
    std::vector<Transform*> models;
};

TEST_P(WheelModelTest, FollowsItsWheelThroughEveryWayTheCarMoves) {
    steps(40);  // lands on its springs
    expect_models_on_wheels("at rest");
    for (int i = 0; i < 60; ++i) {
        for (size_t k = 0; k < wheels.size(); ++k) {
            wheels[k]->set_motor_torque(400);
            if (k < 2) wheels[k]->set_steer_angle(20);
        }
        steps(1);
    }
    ASSERT_GT(std::abs(wheels[2]->rpm()), 10);
    expect_models_on_wheels("rolling and steering");

    // Carried along on its lane: nothing of the wheel changes while the car moves and turns.
    car_body->set_is_kinematic(true);
    for (int i = 0; i < 30; ++i) {
        car_body->MovePosition(car->transform()->position() + Vec3(0.3f, 0, 0.2f));
        car_body->MoveRotation(angle_axis(30 + static_cast<float>(i), Vec3(0, 1, 0)));
        steps(1);
    }
    expect_models_on_wheels("carried");

    // Another writer turns the model (a car's control turning its front wheels): the wheel's pose
    // comes back on the next frame.
    models[0]->set_local_rotation(euler(0, 75, 0));
    models[0]->set_local_position(Vec3(0, 1, 0));
    steps(1);
    expect_models_on_wheels("after another writer");

    wheels[0]->set_steer_angle(-15);
    steps(1);
    expect_models_on_wheels("steered while carried");
}

INSTANTIATE_TEST_SUITE_P(Layouts, WheelModelTest,
                         ::testing::Values(Layout{"Plain", Vec3(0), Vec3(1), false},
                                           Layout{"TurnedWheels", Vec3(0, 180, 4), Vec3(1), false},
                                           Layout{"ScaledWheels", Vec3(0), Vec3(1.5f), false},
                                           Layout{"ModelFurtherDown", Vec3(0, 10, 0), Vec3(1), true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
