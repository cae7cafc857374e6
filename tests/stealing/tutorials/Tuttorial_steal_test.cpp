/*
 * Drives the first-steal tutorial step by step on a scene with a dealer, a van and a house,
 * without playing it through in real time. Steps change in three ways: by cues sent to
 * Take_message, by the state the tutorial reads each frame (the seat, the hands, the room, the
 * stock), and by jump_to, which enters a step directly. The helpers that change the seat or the
 * hands also run a frame so the tutorial can react, while near_dealer leaves that to the caller.
 * Tests that loop over cases call again() before the next start.
 */
#include "city/people/Car_sit_AI.hpp"
#include "city/people/IK_Manager_AI.hpp"
#include "city/people/Simple_Movement_AI.hpp"
#include "core/maps/LookAtTargetController.hpp"
#include "platform/engine/Time.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/head/Look_at.hpp"
#include "player/vehicles/CarComponents.hpp"
#include "stealing/run/Warp_Room_stealing.hpp"
#include "stealing/tutorials/Tuttorial_steal.hpp"
#include "tests/stealing/stealing_world.hpp"

namespace qn::test {
namespace {

// Stands in for the receiver of finished-work reports: it keeps the codes in order of arrival, so
// a test can check both the code and that it came once.
class Work_reports : public Component {
 public:
    static void bind(Binder<Work_reports>& b) {
        // Bound by name, so that a message sent to the camera object can find it.
        b.op("Take_message_phone_work", &Work_reports::Take_message_phone_work);
    }
    std::vector<std::string> codes;
    void Take_message_phone_work(std::string code) { codes.push_back(std::move(code)); }
};

// The first-steal tutorial as the dealer's place creates it: the run's component and the tutorial on one
// object, the dealer walking in his room, the van in slot 1 with its corners and right handle, the
// house door, twenty way points and texts 0 to 13 named by their index.
struct FirstSteal : ::testing::Test, StealingWorld {
    VehicleCamera* vehicle_cam = nullptr;
    LookAtTargetController* goal = nullptr;
    Work_reports* reports = nullptr;
    GameObject* man = nullptr;
    Simple_Movement_AI* walker = nullptr;
    CarComponents* parts = nullptr;
    GameObject* handle_right = nullptr;
    GameObject* root = nullptr;
    Ref<Tuttorial_steal> tut;
    Warp_Room_stealing* house_door = nullptr;
    Look_at* red = nullptr;

    FirstSteal() {
        // The class is registered before it is first added to an object.
        ClassRegistry::instance().add<Work_reports>("Work_reports");
        vehicle_cam = cam->add_component<VehicleCamera>();
        // Off means the player is on foot. sit() switches it, and the tutorial takes that as
        // sitting in the van or leaving it.
        vehicle_cam->set_enabled(false);
        reports = cam->add_component<Work_reports>();
        GameObject* arrow = app.create_object("Goal_arrow");
        goal = arrow->add_component<LookAtTargetController>();
        hub->scr_arrow = goal;
        // Puts the player inside the dealer's room. Tests reset this to send him outdoors.
        hub->temp_room = dealer->game_object();

        man = app.create_object("Dealer_man", dealer->transform());
        man->add_component<Animator>();
        // Kinematic, so physics does not push the dealer away from where a test places him.
        man->add_component<Rigidbody>()->set_is_kinematic(true);
        walker = man->add_component<Simple_Movement_AI>();
        // Off at first; the tutorial has to switch it on when it takes the dealer over.
        walker->set_enabled(false);
        man->add_component<IK_Manager_AI>();
        Car_sit_AI* seat = man->add_component<Car_sit_AI>();
        seat->eventSetMovePath.walker = walker;
        seat->set_enabled(false);
        dealer->dealer = man->get_component<Animator>();

        parts = car->add_component<CarComponents>();
        handle_right = app.create_object("HandleTrigger_right", car->transform());
        parts->handleTrigger_right = handle_right->transform();
        // Local positions, so the corners move with the van. Their order matters, because the walk
        // round the van is checked by index.
        const Vec3 corners[] = {{-1.5f, 0, 2.7f}, {1.5f, 0, 2.7f}, {1.5f, 0, -2.7f}, {-1.5f, 0, -2.7f}};
        for (const Vec3& c : corners) {
            GameObject* p = app.create_object("Corner", car->transform());
            p->transform()->set_local_position(c);
            parts->path_points.push_back(p->transform());
        }
        car->transform()->set_position({50, 0, 0});
    }

    Tuttorial_steal* start(bool test_mode = false) {
        root = app.create_object("Tuttorial_steal");
        // The run's component is added and bound before the tutorial, which has to start after it
        // to have the last word on the stock's counter.
        root->add_component<Mission_stealing>()->Take_Loader(dealer);
        GameObject* door = app.create_object("Door_house", root->transform());
        door->set_active(false);
        house_door = door->add_component<Warp_Room_stealing>();
        GameObject* arrow = app.create_object("Red_arrow", root->transform());
        arrow->set_active(false);
        red = arrow->add_component<Look_at>();
        tut = root->add_component<Tuttorial_steal>();
        // The reward paid by Finish, on top of what the player has.
        tut->money = 150;
        tut->isTest = test_mode;
        tut->warp_house = house_door;
        tut->red_arrow = red;
        for (int i = 0; i < 20; ++i) {
            GameObject* p = app.create_object("Point_" + std::to_string(i), root->transform());
            // Point i stands at x 100 + i, so a position tells which point was used: 102 is point
            // 2.
            p->transform()->set_position({100.0f + static_cast<float>(i), 0, 0});
            tut->ai_way_points.push_back(p->transform());
        }
        for (int i = 0; i <= 13; ++i) tut->message_manager.test_message_text.push_back("T" + std::to_string(i));
        app.step(1.0f / 60);
        return tut.get();
    }
    void frame() { app.step(1.0f / 60); }
    void sit(bool on) {
        vehicle_cam->set_enabled(on);
        frame();
    }
    void carry(bool on) {
        IK_Manager* hands = player->get_component<IK_Manager>();
        // Both fields change together: an object in the hands with the flag up, or nothing with
        // the flag down.
        hands->obj = on ? app.create_object("Goods") : nullptr;
        hands->is_Pick_Up = on;
        frame();
    }
    // Ready for another start: the dealer back in his room, the last template gone.
    void again() {
        // The dealer goes back under his room before root is destroyed, since the tutorial can
        // take him out of it and its end removes him too.
        man->transform()->set_parent(dealer->transform());
        man->transform()->set_local_position(Vec3(0));
        destroy(root);
        frame();
    }
    // The offset is in world axes from where the dealer stands now. A dealer who walks on changes
    // the gap.
    void near_dealer(Vec3 offset) { player->transform()->set_position(man->transform()->position() + offset); }
    void jump_to(int step) {
        // Skips everything earlier steps would have done, so a test sets up what the step needs
        // beforehand.
        tut->Steps(step);
        frame();
    }
};

TEST_F(FirstSteal, StartTakesTheDealerOverAndHidesThePassengerHandle) {
    start();
    EXPECT_EQ(tut->cur_step, 0);
    EXPECT_EQ(tut->scr_Simple_Movement_AI.get(), walker);
    EXPECT_TRUE(walker->enabled());
    EXPECT_FALSE(handle_right->active_self());
    EXPECT_FALSE(orbit->enabled());
    EXPECT_EQ(talking_text()->text, "T0");
    // The run's start shows the stock's counter; the tutorial, starting after it, hides it again.
    EXPECT_FALSE(tut->panel_palce_in_car->active_self());

    tut->Take_message("Dealer_out");
    frame();
    // The cue takes the dealer out of his room: he loses his parent and stands on point 0, and the
    // player gets the camera back.
    EXPECT_EQ(tut->cur_step, 1);
    EXPECT_EQ(man->transform()->parent(), nullptr);
    EXPECT_EQ(man->transform()->position(), Vec3(100, 0, 0));
    EXPECT_TRUE(orbit->enabled());
    EXPECT_EQ(message_text()->text, "T1");
    // Step 2 waits for the player to leave the room and is passed within the same frame.
    hub->temp_room.reset();
    frame();
    EXPECT_EQ(tut->cur_step, 3) << "outdoors, and with no shot of the van there is nothing to wait for";
    EXPECT_TRUE(red->game_object()->active_self());
}

TEST_F(FirstSteal, SittingAndLeavingTheVanSwapTheArrowsOnTheWayToTheHouse) {
    start(true);
    EXPECT_EQ(tut->cur_step, 1) << "the test mode skips the first shot";
    hub->temp_room.reset();
    frame();
    EXPECT_EQ(tut->cur_step, 3) << "and the second";
    struct Case {
        bool seated;
        int step;
        const char* text;
        bool red_arrow;
        bool house_shown;
    };
    // Leaving the van on the way is a state of its own, step -1, and not a return to step 3. The
    // third row repeats the first to show that sitting down again resumes step 4.
    for (const Case c :
         {Case{true, 4, "T3", false, true}, Case{false, -1, "T2", true, false}, Case{true, 4, "T3", false, true}}) {
        SCOPED_TRACE(c.step);
        sit(c.seated);
        EXPECT_EQ(tut->cur_step, c.step);
        EXPECT_EQ(message_text()->text, c.text);
        EXPECT_EQ(red->game_object()->active_self(), c.red_arrow);
        // The red arrow keeps the van as its target even while it is hidden.
        EXPECT_EQ(red->Pos_target.get(), car);
        EXPECT_EQ(goal->game_object()->active_self(), c.house_shown);
        EXPECT_EQ(tut->ai_way_points[2]->game_object()->active_self(), c.house_shown);
        if (c.house_shown) {
            EXPECT_EQ(goal->Target.get(), tut->ai_way_points[2].get());
        }
    }
    // The van began at x 50; point 2 is at x 102.
    EXPECT_EQ(car->transform()->position(), Vec3(102, 0, 0)) << "the test mode drives the van to the house";
}

TEST_F(FirstSteal, TheVanBrakesToADeadStopBelowHalfAUnitPerSecond) {
    struct Case {
        float speed;
        int frames_to_stop;
    };
    // Each frame (1/60 s) keeps two thirds of the speed.
    for (const Case c : {Case{0.4f, 1}, Case{0.74f, 1}, Case{0.76f, 2}, Case{10, 8}}) {
        SCOPED_TRACE(c.speed);
        start();
        // Enters step 24 at once. The loop below would otherwise end with no frames counted.
        tut->Take_message("Car_finish");
        car_body->set_velocity({c.speed, 0, 0});
        int frames = 0;
        // The limit of 50 frames turns a van that never stops into a failed check and not an
        // endless loop.
        while (tut && tut->cur_step == 24 && frames < 50) {
            frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames_to_stop);
        EXPECT_EQ(tut->cur_step, 25);
        EXPECT_EQ(car_body->velocity(), Vec3(0));
        again();
        frame();
    }
}

TEST_F(FirstSteal, PuttingTheGoodsDownInTheHouseHaltsTheDealer) {
    start();
    // Within reach from the start, so that distance does not halt the dealer and only the goods
    // decide.
    near_dealer({1, 0, 0});
    jump_to(13);
    EXPECT_EQ(walker->patrol_point.size(), 2u);
    EXPECT_EQ(walker->patrol_point[0].get(), tut->ai_way_points[10].get());
    carry(true);
    EXPECT_EQ(tut->cur_step, 14);
    EXPECT_EQ(message_text()->text, "T5");
    EXPECT_TRUE(walker->isPatrol);
    EXPECT_TRUE(tut->ai_way_points[11]->game_object()->active_self());
    // Steps 14 and 15 form a pair that follows the hands: carrying leads the dealer on, putting
    // down halts him, and picking up again returns to 14.
    carry(false);
    EXPECT_EQ(tut->cur_step, 15);
    EXPECT_EQ(message_text()->text, "T8");
    EXPECT_FALSE(walker->isPatrol);
    carry(true);
    EXPECT_EQ(tut->cur_step, 14);
    EXPECT_EQ(message_text()->text, "T5");
}

TEST_F(FirstSteal, TheDealerFollowsOnlyWithinReach) {
    start();
    near_dealer({1, 0, 0});
    jump_to(13);
    // Carrying is needed first, because with empty hands the dealer stands still at any distance.
    carry(true);
    struct Case {
        Vec3 gap;  // squared: 16, 12.25, 10, 9
        bool patrolling_before;
        bool patrolling_after;
    };
    // Starting and stopping have different limits, so the dealer does not flicker between them. A
    // squared gap of 9 starts him and 10 does not, while 12.25 keeps whatever he was doing and 16
    // stops him.
    for (const Case c : {Case{{4, 0, 0}, true, false}, Case{{4, 0, 0}, false, false}, Case{{3.5f, 0, 0}, false, false},
                         Case{{3.5f, 0, 0}, true, true}, Case{{3, 0, 1}, false, false}, Case{{3, 0, 0}, false, true}}) {
        SCOPED_TRACE(::testing::Message() << c.gap.x << " " << c.gap.z << " " << c.patrolling_before);
        // Set by hand, since the result between the two limits depends on what he was doing
        // before.
        walker->isPatrol = c.patrolling_before;
        near_dealer(c.gap);
        frame();
        EXPECT_EQ(walker->isPatrol, c.patrolling_after);
    }
}

TEST_F(FirstSteal, LoadingTheVanNeedsTwoThenExactlySix) {
    start();
    jump_to(18);
    EXPECT_EQ(message_text()->text, "T8");
    // The arrow points at the stock here, and at the van as a whole once loading is done.
    EXPECT_EQ(red->Pos_target.get(), stock->game_object());
    load_loot();
    frame();
    EXPECT_EQ(tut->cur_step, 18) << "one is not enough";
    load_loot();
    frame();
    // Two is enough: the loading talk, and with no shot to watch, on at once.
    EXPECT_EQ(talking_text()->text, "T9");
    EXPECT_EQ(tut->cur_step, 20);
    EXPECT_EQ(message_text()->text, "T7");
    // From here on the hands switch between step 20, fetch more, and step 21, bring it to the van.
    carry(true);
    EXPECT_EQ(tut->cur_step, 21);
    EXPECT_EQ(message_text()->text, "T8");
    // Brings the total to 2 + 3 = 5.
    for (int i = 0; i < 3; ++i) load_loot();
    carry(false);
    // carry has already run a frame. This one gives the step another chance to move on, which five
    // items must not use.
    frame();
    EXPECT_EQ(tut->cur_step, 20) << "five is not six";
    carry(true);
    load_loot();
    EXPECT_EQ(tut->cur_step, 21) << "six, but still carrying";
    carry(false);
    frame();
    // Six items and empty hands together finish the loading.
    EXPECT_EQ(tut->cur_step, 22);
    EXPECT_EQ(red->Pos_target.get(), car);
    EXPECT_FALSE(house_door->game_object()->active_self());
    sit(true);
    EXPECT_EQ(tut->cur_step, 23);
    EXPECT_EQ(message_text()->text, "T13");
    EXPECT_EQ(goal->Target.get(), tut->ai_way_points[18].get());
}

TEST_F(FirstSteal, TheDealerWalksRoundTheVanByTheNearerRightCorner) {
    // Corners in the van's frame (the van at x 50): 0 front left, 1 front right, 2 rear right, 3 rear left.
    struct Case {
        Vec3 goal;
        int first;
        int second;  // -1: none
    };
    // The side decides the route. A goal ahead of the van goes by corner 1 and one behind it by
    // corner 2, both on the right; a goal on the left adds the left corner at the same end, 0 or
    // 3.
    for (const Case c :
         {Case{{60, 0, 10}, 1, -1}, Case{{40, 0, 10}, 1, 0}, Case{{60, 0, -10}, 2, -1}, Case{{40, 0, -10}, 2, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.goal.x << " " << c.goal.z);
        start();
        // The goal is moved before the step is entered, so the route is worked out for the new
        // place.
        tut->ai_way_points[3]->set_position(c.goal);
        jump_to(6);
        // Step 6 passes by itself within this time, and step 7 is the walk round the van.
        seconds(4.1f);
        EXPECT_EQ(tut->cur_step, 7);
        EXPECT_EQ(tut->path_from_car1.get(), parts->path_points[static_cast<size_t>(c.first)].get());
        EXPECT_EQ(tut->path_from_car2.get(),
                  c.second < 0 ? nullptr : parts->path_points[static_cast<size_t>(c.second)].get());
        EXPECT_EQ(walker->target_move.get(), tut->path_from_car1.get());
        // Arrival is judged by position, so placing the dealer on the corner replaces the walk.
        man->transform()->set_position(tut->path_from_car1->position());
        frame();
        // With a second corner the first arrival only changes the target and the step stays 7.
        // Without one, the same frame leads to step 8.
        if (c.second >= 0) {
            EXPECT_EQ(tut->cur_step, 7);
            EXPECT_EQ(walker->target_move.get(), parts->path_points[static_cast<size_t>(c.second)].get());
            man->transform()->set_position(walker->target_move->position());
            frame();
        }
        EXPECT_EQ(tut->cur_step, 8);
        EXPECT_EQ(walker->target_move.get(), tut->ai_way_points[3].get());
        again();
        frame();
    }
}

TEST_F(FirstSteal, BadStepsAndEarlyCuesLeaveASafeState) {
    start();
    // These numbers are refused before anything changes, so the current step stays. The number -1
    // is not among them, because it is the state of having left the van.
    for (const int bad : {26, -2, 1000}) {
        SCOPED_TRACE(bad);
        tut->Steps(bad);
        EXPECT_EQ(tut->cur_step, 0);
    }
    EXPECT_TRUE(log_capture::contains("there is no step 26"));
    tut->Take_message("Something_else");
    // An unknown cue is ignored, and the step is the same a frame later.
    frame();
    EXPECT_EQ(tut->cur_step, 0);
    // The way out of the house is asked for before the player has been inside: the step waits.
    tut->Take_message("Dealer_exit");
    frame();
    // A second frame shows that step 16 holds and does not slip through on a later check.
    frame();
    EXPECT_EQ(tut->cur_step, 16);
    EXPECT_EQ(message_text()->text, "T1");
}

TEST_F(FirstSteal, TheEndPaysAndTakesEverythingAway) {
    Prefs::set_int("player_money", 100);
    start();
    // The Refs are taken before Finish, because afterwards only they can tell that the objects are
    // gone.
    const Ref<GameObject> dealer_loot(load_loot());
    load_loot();
    const Ref<GameObject> room(app.create_object("House_inside"));
    // Plays the part of the interior that a warp through this door would leave in temp.
    house_door->temp = room;
    const Ref<GameObject> tutorial(root);
    const Ref<GameObject> dealer_man(man);
    tut->Finish();
    frame();
    // 100 + 150. The two items in the van are cleared away without adding to the pay.
    EXPECT_EQ(Prefs::get_int("player_money"), 250);
    EXPECT_EQ(reports->codes, std::vector<std::string>{"03045"});
    EXPECT_EQ(stock->Count, 0);
    EXPECT_FALSE(dealer_loot);
    // The right handle, hidden since the start, is handed back, so the van is left as it was
    // found.
    EXPECT_TRUE(handle_right->active_self());
    EXPECT_FALSE(hub->isMission);
    EXPECT_FALSE(room);
    EXPECT_FALSE(tutorial);
    EXPECT_FALSE(dealer_man) << "the dealer goes with the template";
}

}  // namespace
}  // namespace qn::test
