// The figure's bones follow the animator: a stride while walking, folded legs when crouching or
// seated (the head low enough for a car), the arms forward when carrying.
#include "platform/anim/Animator.hpp"
#include "platform/anim/AnimatorController.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/math/Math.hpp"
#include "platform/register.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Resources.hpp"
#include "player/clothing/Body_part.hpp"
#include "player/clothing/Figure.hpp"
#include "player/register.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace qn;

namespace {

struct FigureFixture : ::testing::Test {
    App app{{.seed = 1, .echo_log = false}};
    GameObject* person = nullptr;
    Animator* animator = nullptr;
    Figure* figure = nullptr;

    void SetUp() override {
        register_platform_classes();
        register_player_classes();
        Settings::set_data_dir(QUENNEL_DATA_DIR);
        person = app.create_object("Person");
        animator = person->add_component<Animator>();
        animator->controller = Resources::load<AnimatorController>("Animators/Player");
        GameObject* model = app.create_object("Model", person->transform());
        figure = model->add_component<Figure>();
        app.step();
    }
    void TearDown() override { Settings::reset(); }
    // In the person's own space.
    Vec3 at(Figure::Bone b) { return person->transform()->inverse_transform_point(figure->bone(b)->position()); }
    Vec3 knee(bool left) { return at(left ? Figure::Shin_L : Figure::Shin_R); }
    Vec3 hand(bool left) {
        Transform* fore = figure->bone(left ? Figure::Forearm_L : Figure::Forearm_R);
        return person->transform()->inverse_transform_point(fore->transform_point({0, -0.27f, 0}));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app.step();
    }
};

TEST_F(FigureFixture, BuildsItsBonesWithClothingSlotsAndStandsUpright) {
    EXPECT_EQ(figure->pose(), Figure::Pose::Stand);
    EXPECT_NEAR(at(Figure::Hips).y, 0.86f, 0.01f);
    EXPECT_GT(at(Figure::Head).y, 1.4f);
    // Torso and arms wear the shirt's slot; hips, legs and feet the trousers'.
    std::vector<int> slots;
    for (Body_part* p : figure->game_object()->get_components_in_children<Body_part>(true)) slots.push_back(p->slot);
    EXPECT_EQ(std::count(slots.begin(), slots.end(), 1), 5);
    EXPECT_EQ(std::count(slots.begin(), slots.end(), 2), 7);  // with the feet
}

TEST_F(FigureFixture, PosesFollowTheAnimatorsParameters) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> flags;
        float forward;
        Figure::Pose pose;
        float hips_lo, hips_hi;
    };
    const std::vector<Case> cases = {
        {"stand", {}, 0, Figure::Pose::Stand, 0.85f, 0.87f},
        {"walk", {}, 0.5f, Figure::Pose::Walk, 0.78f, 0.88f},
        {"crouch", {{"Crouch", true}}, 0, Figure::Pose::Crouch, 0.45f, 0.55f},
        {"jump", {{"OnGround", false}}, 0, Figure::Pose::Jump, 0.85f, 0.87f},
        {"carry", {{"Pickup_hands", true}}, 0.5f, Figure::Pose::Carry, 0.78f, 0.88f},
        {"drive", {{"DriveCar", true}}, 0, Figure::Pose::Sit, -0.17f, -0.13f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        animator->SetBool("Crouch", false);
        animator->SetBool("OnGround", true);
        animator->SetBool("Pickup_hands", false);
        animator->SetBool("DriveCar", false);
        for (auto [flag, on] : c.flags) animator->SetBool(flag, on);
        animator->SetFloat("Forward", c.forward);
        frames(40);
        EXPECT_EQ(figure->pose(), c.pose);
        EXPECT_GE(at(Figure::Hips).y, c.hips_lo);
        EXPECT_LE(at(Figure::Hips).y, c.hips_hi);
    }
    // Still seated: thighs level and knees ahead of the hips, the head under 0.75 m above the seat (a
    // sedan's roof is 0.775 m above its seat).
    EXPECT_GT(knee(true).z, at(Figure::Hips).z + 0.35f);
    EXPECT_NEAR(knee(true).y, at(Figure::Hips).y, 0.08f);
    EXPECT_LT(at(Figure::Head).y + 0.27f, 0.75f);
}

TEST_F(FigureFixture, WalkingSwingsTheLegsInTurnAndCarryingHoldsTheHandsForward) {
    animator->SetFloat("Forward", 1);
    float most_apart = 0;
    bool left_ahead = false, right_ahead = false;
    for (int i = 0; i < 90; ++i) {
        app.step();
        const float d = knee(true).z - knee(false).z;
        most_apart = std::max(most_apart, std::fabs(d));
        left_ahead |= d > 0.1f;
        right_ahead |= d < -0.1f;
    }
    EXPECT_TRUE(left_ahead && right_ahead);
    EXPECT_GT(most_apart, 0.3f);

    animator->SetBool("Pickup_hands", true);
    frames(10);
    EXPECT_GT(hand(true).z, 0.3f);
    EXPECT_GT(hand(false).z, 0.3f);
}

TEST_F(FigureFixture, ABonesRotationIsTheEulerTurnOfItsAngle) {
    // Seated the angles hold still: each bone is turned forward about x, the arms rolled out about z.
    animator->SetBool("DriveCar", true);
    frames(40);
    Transform* probe = app.create_object("Probe")->transform();
    struct Case {
        Figure::Bone bone;
        float x, z;
    };
    for (const Case& c :
         {Case{Figure::Spine, -15, 0}, Case{Figure::Arm_L, -50, -6}, Case{Figure::Arm_R, -50, 6},
          Case{Figure::Forearm_L, -35, 0}, Case{Figure::Thigh_R, -84, 0}, Case{Figure::Shin_L, 12, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.bone));
        probe->set_local_rotation(euler(c.x, 0, c.z));
        EXPECT_EQ(figure->bone(c.bone)->local_rotation(), probe->local_rotation());
    }
}

TEST_F(FigureFixture, AFigurePosedWhenMovedKeepsItsPoseBetweenMovesAndCatchesUp) {
    // A second person walks beside the first, its figure posed only every fourth frame.
    GameObject* other = app.create_object("Other");
    Animator* other_anim = other->add_component<Animator>();
    other_anim->controller = animator->controller;
    Figure* far = app.create_object("Model", other->transform())->add_component<Figure>();
    app.step();
    far->set_posed_when_moved(true);
    animator->SetFloat("Forward", 0.6f);
    other_anim->SetFloat("Forward", 0.6f);
    for (int i = 1; i <= 40; ++i) {
        const Quat before = far->bone(Figure::Thigh_L)->local_rotation();
        if (i % 4 == 0) far->moved();
        app.step();
        const Quat after = far->bone(Figure::Thigh_L)->local_rotation();
        if (i % 4 != 0) {
            EXPECT_EQ(after, before) << "frame " << i;
            continue;
        }
        // After a move it stands where the one posed every frame stands.
        EXPECT_NE(after, before) << "frame " << i;
        for (Figure::Bone b : {Figure::Thigh_L, Figure::Shin_R, Figure::Arm_L, Figure::Hips}) {
            const Vec3 a = figure->bone(b)->position() - person->transform()->position();
            const Vec3 c = far->bone(b)->position() - other->transform()->position();
            EXPECT_NEAR(distance(a, c), 0.0f, 1e-4f) << "frame " << i << " bone " << b;
        }
    }
    // Posed every frame again once it is near.
    far->set_posed_when_moved(false);
    const Quat was = far->bone(Figure::Thigh_L)->local_rotation();
    app.step();
    EXPECT_NE(far->bone(Figure::Thigh_L)->local_rotation(), was);
}

TEST_F(FigureFixture, ABoneTurnedByAnotherIsPosedAgain) {
    // Seated and still, the figure's angles stay the same from frame to frame.
    animator->SetBool("DriveCar", true);
    frames(40);
    Transform* thigh = figure->bone(Figure::Thigh_L);
    const Quat seated = thigh->local_rotation();
    const Vec3 hips = figure->bone(Figure::Hips)->local_position();
    thigh->set_local_rotation(euler(0, 90, 0));
    figure->bone(Figure::Hips)->set_local_position({0, 1, 0});
    app.step();
    EXPECT_EQ(thigh->local_rotation(), seated);
    EXPECT_EQ(figure->bone(Figure::Hips)->local_position(), hips);
}

}  // namespace
