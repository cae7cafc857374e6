// Hinges (limits, spring, motor), fixed joints, and breaking.
#include "tests/platform/physics/test_util.hpp"

#include "platform/physics/FixedJoint.hpp"
#include "platform/physics/HingeJoint.hpp"

using namespace qn;
using namespace qn::physics_test;

namespace {

// The number of recorded forces tells how often the callback ran, and the value can be compared
// with the joint's break force.
struct BreakProbe : Component {
    static void bind(Binder<BreakProbe>& b) { b.op("OnJointBreak", &BreakProbe::OnJointBreak); }
    void OnJointBreak(float force) { forces.push_back(force); }
    std::vector<float> forces;
};

class JointTest : public PhysicsTest {
 protected:
    // A door 1 wide and 2 high, hinged on its left edge about the vertical, floating without gravity.
    void SetUp() override {
        PhysicsTest::SetUp();
        door = object("Door", {0.5f, 1, 0});
        box(door, {1, 2, 0.1f});
        door_body = body(door, false, false);
        door_body->set_mass(10);
        // With no drag, the speeds and resting angles in these tests come from the hinge and the
        // applied torques alone.
        door_body->set_angular_drag(0);
        hinge = door->add_component<HingeJoint>();
        // The anchor is in the door's own space: the centre at x = 0.5 less 0.5 puts the hinge
        // line at x = 0.
        hinge->set_anchor({-0.5f, 0, 0});
        hinge->set_axis({0, 1, 0});
    }
    // Measures from the door's centre to the hinge point at (0, 1, 0), so a joint that holds gives
    // half the door's width, 0.5, and not 0.
    float anchor_gap() const { return glm::length(door->transform()->position() - Vec3(0, 1, 0)); }
    GameObject* door = nullptr;
    Rigidbody* door_body = nullptr;
    HingeJoint* hinge = nullptr;
};

TEST_F(JointTest, LimitsHoldTheAngleOnBothSides) {
    hinge->set_use_limits(true);
    hinge->set_limits({-30, 45});
    // The largest angle on the way is kept because the final angle alone would not show a swing
    // past the limit that later came back.
    float highest = 0;
    for (int i = 0; i < 100; ++i) {
        door_body->AddTorque({0, 30, 0});
        steps(1);
        highest = std::max(highest, hinge->angle());
    }
    EXPECT_NEAR(hinge->angle(), 45, 2);
    EXPECT_LT(highest, 48);
    EXPECT_NEAR(anchor_gap(), 0.5f, 0.01f);
    // The door turned about +y: its free edge swung toward -z.
    EXPECT_LT(door->transform()->position().z, -0.2f);
    // The door now has 75 degrees to cover, from 45 to -30, so it gets more steps than the first
    // swing.
    for (int i = 0; i < 150; ++i) {
        door_body->AddTorque({0, -30, 0});
        steps(1);
    }
    EXPECT_NEAR(hinge->angle(), -30, 2);
    EXPECT_NEAR(anchor_gap(), 0.5f, 0.01f);
}

TEST_F(JointTest, ASpringPullsTowardItsTargetAndTheDamperSettlesIt) {
    hinge->set_use_spring(true);
    hinge->set_spring({20, 10, 30});
    steps(400);
    EXPECT_NEAR(hinge->angle(), 30, 1);
    EXPECT_NEAR(hinge->velocity(), 0, 1);
}

TEST_F(JointTest, AMotorDrivesTheHingeAtItsTargetSpeed) {
    hinge->set_use_motor(true);
    hinge->set_motor({90, 50, false});
    // One second at 90 degrees per second would turn the door 90 degrees; asking for more than 30
    // leaves room for the run-up.
    steps(50);
    EXPECT_NEAR(hinge->velocity(), 90, 3);
    EXPECT_GT(hinge->angle(), 30);
}

TEST_F(JointTest, AJointPulledPastItsBreakForceBreaksAndIsDestroyed) {
    struct Case {
        float break_force;
        bool breaks;
    };
    for (const Case c : {Case{50, true}, Case{5000, false}}) {
        SCOPED_TRACE(c.break_force);
        GameObject* lamp = object("Lamp", {10, 5, 0});
        box(lamp, {0.5f, 0.5f, 0.5f});
        body(lamp)->set_mass(10);  // hangs with 98 N
        auto* probe = lamp->add_component<BreakProbe>();
        auto* joint = lamp->add_component<HingeJoint>();
        joint->set_anchor({0, 0.25f, 0});
        joint->set_break_force(c.break_force);
        // The Ref turns empty when the joint is destroyed, which the raw pointer cannot show, so
        // the joint must not be used through the pointer after the step.
        Ref<HingeJoint> ref(joint);
        steps(1);
        EXPECT_EQ(!ref, c.breaks);
        EXPECT_EQ(probe->forces.size(), c.breaks ? 1u : 0u);
        if (c.breaks) {
            EXPECT_GT(probe->forces[0], c.break_force);
        }
        // Half a second of free fall is about 1.2 m, which takes a released lamp from 5 to well
        // below 4.5.
        steps(25);
        if (c.breaks) EXPECT_LT(lamp->transform()->position().y, 4.5f);
        else EXPECT_NEAR(lamp->transform()->position().y, 5, 0.02f);
        // The next case hangs its lamp in the same place, so this one has to be gone first.
        app.destroy_immediate(lamp);
    }
}

TEST_F(JointTest, AFixedJointCarriesItsBodyUntilTheConnectedBodyIsGone) {
    floor();
    GameObject* base = object("Base", {0, 3, 0});
    box(base, {1, 1, 1});
    Rigidbody* base_body = body(base, true);
    GameObject* load = object("Load", {0, 2, 0});
    box(load, {0.8f, 0.8f, 0.8f});
    body(load)->set_mass(5);
    auto* joint = load->add_component<FixedJoint>();
    joint->set_connected_body(base_body);
    for (int i = 0; i < 50; ++i) {
        // Fifty moves of 0.02 carry the kinematic base 1 m along x. The load must follow to x = 1
        // and stay at height 2, so the joint also holds it against gravity.
        base_body->MovePosition(base_body->position() + Vec3(0.02f, 0, 0));
        steps(1);
    }
    EXPECT_NEAR(load->transform()->position().x, 1, 0.02f);
    EXPECT_NEAR(load->transform()->position().y, 2, 0.02f);

    app.destroy_immediate(base);
    // The 1.6 m drop takes about 0.6 s, so 1.2 s leaves time to settle at 0.4, half the load's
    // height.
    steps(60);
    EXPECT_TRUE(log_capture::contains("FixedJoint on 'Load' holds nothing: its connected body is gone"));
    EXPECT_NEAR(load->transform()->position().y, 0.4f, 0.05f);  // fell to the floor
    // Losing the connected body leaves the joint in place and enabled, unlike breaking, which
    // destroys it.
    EXPECT_TRUE(joint->enabled());
}

TEST_F(JointTest, AJointWithoutABodyOnItsObjectDoesNothingAndSaysSo) {
    GameObject* post = object("Post", {0, 0, 5});
    post->add_component<HingeJoint>();
    steps(2);
    // Two steps give a single message, so the warning is not repeated on each step.
    EXPECT_EQ(log_capture::count("HingeJoint on 'Post' holds nothing: there is no rigid body on its object"), 1);
}

}  // namespace
