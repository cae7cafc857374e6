/*
 * Follows a driving licence from the school's fee to the exam drive. The room reads DrLicence and
 * the player's money, takes the fee and writes the chosen exam to CurDrivingExam; the exam place
 * reads that number as it starts and loads the matching time, cones and waypoints. Both sides meet
 * only in Prefs, so these values have to be written before the frame that starts either component.
 */
#include "jobs/register.hpp"
#include "jobs/school/Driving_School_exam.hpp"
#include "jobs/school/Driving_School_room.hpp"
#include "platform/prefs/Prefs.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {
namespace {

// A room with two licences of 50 and 150, each row's code and price texts under a row object.
struct RoomWorld {
    MissionWorld w;
    Driving_School_room* room = nullptr;
    std::vector<GameObject*> rows;

    explicit RoomWorld(int state0, int money) {
        register_jobs_classes();
        Prefs::set_int("DrLicence0", state0);
        Prefs::set_int("player_money", money);
        GameObject* g = w.app.create_object("Driving_school");
        room = g->add_component<Driving_School_room>();
        for (int i = 0; i < 2; ++i) {
            GameObject* row = w.ui("Row", g);
            rows.push_back(row);
            Driving_school_licence l;
            l.id_licence = i == 0 ? "A" : "B";
            l.cost = i == 0 ? 50 : 150;
            // Both texts hang under the row, so switching the row off hides the code and the price
            // together.
            l.text_id_licence = w.ui("Code", row)->add_component<Text>();
            l.text_cost = w.ui("Cost", row)->add_component<Text>();
            room->licences.push_back(l);
        }
        room->localization_manager.translates.resize(6);
        // Entry 4 replaces the price once the fee is paid.
        room->localization_manager.translates[4].name = "Exam";
        room->localization_manager.translates[5].name = "Pay";
        w.app.step(1.0f / 60);
    }
};

TEST(DrivingSchool, LicenceStatesAndTheFee) {
    // State 0 is no licence, 1 fee paid, 2 passed and 3 held. Only state 1 starts the exam for
    // free; 0 and 2 both cost 50 and lead to 1, so 80 becomes 30 in the fourth case. An exam of -1
    // means none was chosen.
    struct Case {
        const char* name;
        int state, money;
        bool row_shown;
        const char* price;
        int money_after, state_after, exam;
    } cases[] = {
        {"no licence, exactly the fee", 0, 50, true, "50$", 0, 1, 0},
        {"no licence, too little money", 0, 49, true, "50$", 49, 0, -1},
        {"fee paid: the exam is free", 1, 10, true, "Exam", 10, 1, 0},
        {"passed but not yet held: charged again", 2, 80, true, "50$", 30, 1, 0},
        {"held: no row", 3, 80, false, "", 80, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomWorld r(c.state, c.money);
        EXPECT_EQ(r.rows[0]->active_self(), c.row_shown);
        if (c.row_shown) {
            EXPECT_EQ(r.room->licences[0].text_cost->text, c.price);
        }
        EXPECT_EQ(Prefs::get_int("CurDrivingExam"), -1);
        // A held licence has no row to press, so that case only checks that opening the room
        // changes nothing.
        if (c.row_shown) {
            r.room->Change_licence(0);
            r.room->Button_event(1);
        }
        EXPECT_EQ(Prefs::get_int("player_money"), c.money_after);
        EXPECT_EQ(Prefs::get_int("DrLicence0"), c.state_after);
        EXPECT_EQ(Prefs::get_int("CurDrivingExam"), c.exam);
        EXPECT_EQ(r.room->isExam, c.exam == 0);
    }
}

TEST(DrivingExam, ClockAndRetries) {
    // The clock drops the fraction instead of rounding, so 59.9 shows as 0:59 and never as 0:60,
    // and seconds are padded to two digits.
    EXPECT_EQ(Driving_School_exam::clock_text("Time", 65.5f), "Time 1:05");
    EXPECT_EQ(Driving_School_exam::clock_text("Time", 59.9f), "Time 0:59");
    EXPECT_EQ(Driving_School_exam::clock_text("Time", 0), "Time 0:00");
    // Each retry adds 3.8 seconds, so two give 60 + 7.6 = 67.6. The first retry adds no cone and
    // the second adds one, even where the exam allowed none.
    struct Case {
        float time;
        int cones, restart;
        float time_after;
        int cones_after;
    } cases[] = {
        {60, 3, 0, 60, 3}, {60, 3, 1, 63.8f, 3}, {60, 3, 2, 67.6f, 4}, {60, 0, 1, 63.8f, 0}, {60, 0, 2, 67.6f, 1}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Driving_School_exam::retry_time(c.time, c.restart), c.time_after);
        EXPECT_EQ(Driving_School_exam::retry_cones(c.cones, c.restart), c.cones_after);
    }
}

// An exam place with a course of three waypoints and no vehicle: the drive is started by hand.
struct ExamWorld {
    MissionWorld w;
    Driving_School_exam* exam = nullptr;

    ExamWorld(int exam_index, int cones, int restart = 0) {
        register_jobs_classes();
        Prefs::set_int("CurDrivingExam", exam_index);
        Prefs::set_int("DrLicence" + std::to_string(exam_index), 1);
        GameObject* g = w.app.create_object("Exam_place");
        exam = g->add_component<Driving_School_exam>();
        // Set before the first frame, because the retry bonus is worked into the time and the
        // cones as the exam starts.
        exam->restart_value = restart;
        exam->localization_manager.translates.resize(8);
        GameObject* way = w.app.create_object("Way", g->transform());
        for (int i = 0; i < 2; ++i) exam->requirements.emplace_back();
        // Only the requested exam is filled in; the other stays at its defaults, so picking the
        // wrong entry would show up in the time and the waypoints.
        Driving_school_requirements& r = exam->requirements[static_cast<size_t>(exam_index)];
        r.time = 60;
        r.cones = cones;
        for (int i = 0; i < 3; ++i) {
            GameObject* p = w.app.create_object("W", way->transform());
            p->set_active(false);
            r.way_trigger_points.push_back(p);
        }
        w.app.step(1.0f / 60);
        exam->isStartTimer = true;  // as when the player has sat down
    }
};

TEST(DrivingExam, ConesStopTheDriveAndAStoppedCarCannotPass) {
    ExamWorld e(1, 3, 1);
    // One earlier retry gives 60 + 3.8 seconds but still 3 cones. The third bump brings the count
    // to 0 and stops the drive; a fourth must not push it below 0.
    EXPECT_NEAR(e.exam->time_count, 63.8f, 0.01f);
    EXPECT_EQ(e.exam->cone_count, 3);
    e.exam->Take_Message("Bump_cone");
    e.exam->Take_Message("Bump_cone");
    EXPECT_TRUE(e.exam->isStartTimer);
    e.exam->Take_Message("Bump_cone");
    EXPECT_FALSE(e.exam->isStartTimer);
    e.exam->Take_Message("Bump_cone");  // no drive, no count
    EXPECT_EQ(e.exam->cone_count, 0);
    // All three waypoints are reported after the stop. None may count, or a failed drive could
    // still pass.
    for (int i = 0; i < 3; ++i) e.exam->Take_Message("next_way_point");
    e.w.seconds(1);
    EXPECT_EQ(e.exam->cur_waypoint, 0);
    EXPECT_FALSE(e.exam->isFinish);
    EXPECT_EQ(Prefs::get_int("DrLicence1"), 1);
}

TEST(DrivingExam, TheLastWaypointInTimePasses) {
    // No cones to spare does not end the drive by itself; it takes a bump to do that.
    ExamWorld e(0, 0);
    for (int i = 0; i < 3; ++i) e.exam->Take_Message("next_way_point");
    e.w.app.step(1.0f / 60);
    EXPECT_TRUE(e.exam->isFinish);
    // Passing writes 2, not 3: at this point the licence is passed but not yet held.
    EXPECT_EQ(Prefs::get_int("DrLicence0"), 2);
}

TEST(DrivingExam, TimeRunsOut) {
    ExamWorld e(0, 0);
    // One second more than the 60 allowed. The clock stops at exactly 0, and the state stays 1, so
    // the paid fee still covers another try.
    e.w.seconds(61);
    EXPECT_FALSE(e.exam->isStartTimer);
    EXPECT_FLOAT_EQ(e.exam->time_count, 0);
    EXPECT_EQ(Prefs::get_int("DrLicence0"), 1);
}

TEST(DrivingExam, AnUnknownExamDoesNothing) {
    ExamWorld e(0, 0);
    // Changed only after the first exam has started, so just the second one, created below, reads
    // the 9. It has no requirements to load, and its message handlers must cope with that.
    Prefs::set_int("CurDrivingExam", 9);
    auto* other = e.w.app.create_object("Other")->add_component<Driving_School_exam>();
    e.w.app.step(1.0f / 60);
    other->Take_Message("Bump_cone");
    other->Take_Message("next_way_point");
    e.w.seconds(0.5f);
    EXPECT_EQ(other->cur_waypoint, 0);
    EXPECT_TRUE(log_capture::contains("Driving exam: no exam 9"));
}

}  // namespace
}  // namespace qn::test
