// The walking capsule against the city's walls: walked into a house at a slant it slides along it, as
// it would walk in the open with the wall's part of the move taken away, rather than sticking to it.
#include "tests/player/player_fixture.hpp"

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

}  // namespace
}  // namespace qn::test
