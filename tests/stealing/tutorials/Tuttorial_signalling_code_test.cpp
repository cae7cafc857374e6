/*
 * Walks the alarm-code tutorial through its briefing, its door and its panel, with the zones
 * switched by hand in place of a real hack. The tut_steal value carries progress between starts: 0
 * before the briefing, 1 after it, up to 5 as failures are counted, and 6 when the closing talk is
 * over. Within one start, cur_step goes from 0 to 1 for the door, 2 for the panel and 3 for the
 * talk after a failure, which leads back to 2.
 */
#include "stealing/locks/Ray_trigger_breaking_lock.hpp"
#include "stealing/tutorials/Tuttorial_signalling_code.hpp"
#include "tests/stealing/stealing_world.hpp"

namespace qn::test {
namespace {

// The alarm-code tutorial with its practice door zone and practice panel zone, texts 0 to 10 named by
// their index.
struct AlarmTutorial : ::testing::Test, StealingWorld {
    Ref<Tuttorial_signalling_code> tut;
    GameObject* door = nullptr;
    Ray_trigger_breaking_lock* panel_zone = nullptr;

    Tuttorial_signalling_code* start(int stored) {
        // Stored before the component exists, because the tutorial picks its first step from it.
        Prefs::set_int("tut_steal", stored);
        GameObject* place = app.create_object("Alarm_tutorial");
        door = app.create_object("Practice_door", place->transform());
        GameObject* z = app.create_object("Practice_panel", place->transform());
        panel_zone = z->add_component<Ray_trigger_breaking_lock>();
        panel_zone->break_type = Ray_trigger_breaking_lock::b_code;
        panel_zone->isTuttorial = true;
        tut = place->add_component<Tuttorial_signalling_code>();
        tut->door = door;
        tut->signalling = panel_zone;
        for (int i = 0; i <= 10; ++i) tut->message_manager.test_message_text.push_back("T" + std::to_string(i));
        app.step(1.0f / 60);
        return tut.get();
    }
    // The hack ends: failed or cracked, and the overlay gone.
    void hack_ends(bool failed) {
        // The result is set before the zone goes inactive, so the frame that finds the zone gone
        // also finds how the hack went.
        panel_zone->isTuttorial_fail = failed;
        panel_zone->game_object()->set_active(false);
        app.step(1.0f / 60);
    }
};

TEST_F(AlarmTutorial, BriefingThenDoorThenPanel) {
    start(0);
    // The first text appears about half a second in: not yet at 0.45 s, but there at 0.55 s.
    seconds(0.45f);
    EXPECT_FALSE(balloon->active_self());
    seconds(0.1f);
    EXPECT_EQ(talking_text()->text, "T0");
    seconds(6.2f);
    EXPECT_EQ(talking_text()->text, "T1");
    seconds(6.2f);
    EXPECT_EQ(talking_text()->text, "T2");
    // Adds up to 19.05 s. The briefing counts only when its third text has run out, between here
    // and 19.25 s, so leaving earlier would mean hearing it again.
    seconds(6.1f);
    EXPECT_EQ(Prefs::get_int("tut_steal"), 0);
    seconds(0.2f);
    EXPECT_EQ(Prefs::get_int("tut_steal"), 1);
    EXPECT_EQ(tut->cur_step, 1);
    EXPECT_EQ(message_text()->text, "T3");
    // The tutorial takes the door zone going inactive as the door being opened.
    door->set_active(false);
    app.step(1.0f / 60);
    EXPECT_EQ(tut->cur_step, 2);
    EXPECT_EQ(message_text()->text, "T4");
}

TEST_F(AlarmTutorial, FailuresAreCountedUpToFiveAndOnlyACrackEnds) {
    struct Case {
        int stored;
        int failures;
        int after;
        const char* comment;
    };
    // From 1, one failure gives 2 and text 2 + 3 = 5; four failures give 5 and text 8. From 5 the
    // count stays at 5, so text 8 is repeated.
    for (const Case c : {Case{1, 1, 2, "T5"}, Case{1, 4, 5, "T8"}, Case{5, 1, 5, "T8"}}) {
        SCOPED_TRACE(::testing::Message() << "from " << c.stored << ", " << c.failures << " failures");
        start(c.stored);
        EXPECT_EQ(tut->cur_step, 1) << "no briefing once briefed";
        door->set_active(false);
        app.step(1.0f / 60);
        for (int i = 0; i < c.failures; ++i) {
            // While load_object is alive the hack screen counts as still open, even though the
            // zone is already inactive.
            panel_zone->load_object = app.create_object("Overlay");
            hack_ends(true);
            EXPECT_EQ(tut->cur_step, 2) << "the comment waits for the overlay to go";
            destroy(panel_zone->load_object.get());
            // Two frames: one for the destruction to take effect, one for the tutorial to notice
            // it.
            app.step(1.0f / 60);
            app.step(1.0f / 60);
            EXPECT_EQ(tut->cur_step, 3);
            const int counted = std::min(c.stored + i + 1, 5);
            EXPECT_EQ(talking_text()->text, "T" + std::to_string(counted + 3));
            // Ending the comment readies the panel for another try: the zone is active again, the
            // failure flag is down and the step is back at 2.
            tut->Skip_talk();
            EXPECT_TRUE(panel_zone->game_object()->active_self());
            EXPECT_FALSE(panel_zone->isTuttorial_fail);
            EXPECT_EQ(tut->cur_step, 2);
        }
        EXPECT_EQ(Prefs::get_int("tut_steal"), c.after);
        // Skipping leaves the text on the balloon, so the last comment can still be read here.
        EXPECT_EQ(talking_text()->text, c.comment);
        EXPECT_TRUE(tut->enabled());
        hack_ends(false);
        EXPECT_TRUE(tut->isComplete);
        EXPECT_EQ(talking_text()->text, "T9");
        tut->Skip_talk();
        EXPECT_EQ(talking_text()->text, "T10");
        // The closing talk has two texts, and the stored value changes only after the second.
        EXPECT_EQ(Prefs::get_int("tut_steal"), c.after);
        tut->Skip_talk();
        EXPECT_EQ(Prefs::get_int("tut_steal"), 6);
        EXPECT_FALSE(tut->enabled());
        // The door and the panel are children of this object, so the next case starts with new
        // ones.
        destroy(tut->game_object());
        app.step(1.0f / 60);
    }
}

TEST_F(AlarmTutorial, AStoredValueOutOfRangeStartsOver) {
    start(-3);
    EXPECT_EQ(Prefs::get_int("tut_steal"), 0);
    EXPECT_EQ(tut->cur_step, 0);
    EXPECT_TRUE(log_capture::contains("out of range"));
}

}  // namespace
}  // namespace qn::test
