/*
 * Builds a hotel lobby at a chosen hour and checks which visitors are switched on when the Hotel
 * starts. The hour and the random seed are both set before the frame that starts the hotel,
 * because its choices are made there. Each hour is tried with several seeds, so the checks state
 * rules that hold whichever way the draw falls.
 */
#include "city/people/IK_Manager_AI.hpp"
#include "jobs/hotel/Hotel.hpp"
#include "jobs/register.hpp"
#include "platform/math/Random.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {
namespace {

// A lobby with six visitors; the pair (3 and 4) hangs under one parent.
struct Lobby {
    MissionWorld w;
    Hotel* hotel = nullptr;
    std::vector<GameObject*> visitors;
    GameObject* pair = nullptr;

    Lobby(float hour, int spots, bool first_on, uint32_t seed) {
        register_jobs_classes();
        w.app.step(1.0f / 60);  // the hub sets its clock as it starts
        UI_element::time_world_h = hour;
        GameObject* room = w.app.create_object("Hotel_room");
        pair = w.app.create_object("Pair", room->transform());
        for (int i = 0; i < 6; ++i) {
            GameObject* v = w.app.create_object("Visitor_" + std::to_string(i),
                                                i == 3 || i == 4 ? pair->transform() : room->transform());
            v->add_component<Animator>();
            v->add_component<IK_Manager_AI>();
            // Only visitor 0 can begin switched on, which lets a test tell a state that was kept
            // from one the hotel set.
            v->set_active(i == 0 && first_on);
            visitors.push_back(v);
        }
        hotel = room->add_component<Hotel>();
        for (GameObject* v : visitors) hotel->anim_visitors.push_back(v->get_component<Animator>());
        for (int i = 0; i < spots; ++i) {
            Transform* t = w.app.create_object("Spot", room->transform())->transform();
            // Spot i stands at x = 10 * (i + 1), so no spot is at the origin and a visitor that
            // was never moved can be told from a placed one.
            t->set_position({10.0f * (i + 1), 0, 0});
            t->set_euler_angles_world({0, 30.0f * (i + 1), 0});
            hotel->visitor_random_points.push_back(t);
        }
        random::seed(seed);
        w.app.step(1.0f / 60);
    }
    // Reads the visitor's own flag, not that of its parent, so 3 and 4 are judged apart from the
    // pair object.
    bool on(int i) const { return visitors[static_cast<size_t>(i)]->active_self(); }
};

TEST(Hotel, SeatedGuestsOnlyByDayAndEitherThePairOrThePhoneGuest) {
    // The hours sit around the edges of the day: 7 and 20 still count as day, while 6.5 and 21 do
    // not.
    struct Case {
        float hour;
        bool day;
    } cases[] = {{6.5f, false}, {7, true}, {12, true}, {20, true}, {21, false}, {23, false}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            Lobby l(c.hour, 1, true, seed);
            if (!c.day) {
                EXPECT_FALSE(l.on(0) || l.on(1) || l.on(2));
            } else {
                EXPECT_TRUE(l.on(0)) << "visitor 0 keeps the template's state";
            }
            EXPECT_NE(l.on(3) && l.on(4), l.on(5)) << "the pair or the phone guest, never both";
            EXPECT_EQ(l.on(3), l.on(4));
            if (l.on(3)) {
                // The parent is what gets moved, so both guests keep their places relative to each
                // other. With one spot the only possible target is x = 10.
                EXPECT_EQ(l.pair->transform()->position(), (Vec3{10, 0, 0}));
            }
        }
    }
}

}  // namespace
}  // namespace qn::test
