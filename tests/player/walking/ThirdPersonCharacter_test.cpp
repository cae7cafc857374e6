// The walking capsule against the city's walls: walked into a house at a slant it slides along it, as
// it would walk in the open with the wall's part of the move taken away, rather than sticking to it.
#include "tests/player/player_fixture.hpp"

#include <nlohmann/json.hpp>

namespace qn::test {
namespace {

TEST(PlayerWalls, SlidesAlongAHouseWalkedIntoAtASlant) {
    struct Case {
        const char* what;
        float h;  // the move across the wall; the move into it is 1
    };
    const Case cases[] = {{"a slant of 27 degrees", 0.5f}, {"a slant of 45 degrees", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float along[2] = {0, 0};
        for (int walled = 0; walled < 2; ++walled) {
            PlayerWorld w("Asphalt", false);
            // The city's house of 10 x 10 m, its face at z = 0.8.
            if (walled) {
                ASSERT_TRUE(instantiate(Resources::load_template("Prefabs/Map_generator/House_1"), Vec3{0, 0, 5.8f},
                                        Quat(1, 0, 0, 0)));
            }
            w.seconds(0.3f);
            InputDriver::set_axis("Horizontal", c.h);
            InputDriver::set_axis("Vertical", 1);
            w.seconds(2);
            InputDriver::clear_axis("Horizontal");
            InputDriver::clear_axis("Vertical");
            const Vec3 p = w.player->transform()->position();
            along[walled] = p.x;
            if (walled) {
                EXPECT_LT(p.z, 0.55f) << "through the wall";
            }
        }
        EXPECT_GT(along[0], 1.0f);  // in the open (the house is 10 m wide: the walk stays along it)
        EXPECT_GT(along[1], 0.8f * along[0]) << "stuck to the wall";
    }
}

// The walk sets its animator's parameters by number: another controller, with its parameters in
// another order and some missing, is followed at once, and each missing one is told once.
TEST(PlayerAnimator, AnotherControllerIsFollowedAndItsMissingParametersAreTold) {
    PlayerWorld w("Asphalt", false);
    ASSERT_TRUE(w.player);
    Animator* anim = w.player->get_component<Animator>();
    ASSERT_TRUE(anim);
    w.seconds(0.3f);
    InputDriver::set_axis("Vertical", 1);
    w.seconds(1);
    EXPECT_GT(anim->GetFloat("Forward"), 0.5f);

    std::unique_ptr<AnimatorController> other = AnimatorController::parse(Json::parse(R"({"parameters": [
        {"name": "Speed", "type": "float"}, {"name": "JumpLeg", "type": "float"}, {"name": "Forward", "type": "float"},
        {"name": "OnGround", "type": "bool"}], "layers": [{"states": [{"name": "Grounded"}]}]})"),
                                                                          "Other");
    ASSERT_TRUE(other);
    log_capture::clear();
    anim->controller = other.get();
    w.seconds(1);
    InputDriver::clear_axis("Vertical");
    EXPECT_GT(anim->GetFloat("Forward"), 0.5f);
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0);
    EXPECT_TRUE(anim->GetBool("OnGround"));
    EXPECT_NE(anim->GetFloat("JumpLeg"), 0);
    for (const char* missing : {"'Turn' does not exist", "'Crouch' does not exist"}) {
        EXPECT_EQ(log_capture::count(missing), 1) << missing;
    }
    anim->controller = {};
}

}  // namespace
}  // namespace qn::test
