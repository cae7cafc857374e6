// The beds: prices by the hour, the three choices across midnight with the racing clock, the energy, the
// aim and the wake-up at minute 0; paid, free house and home beds; money short and options out of range.
#include "city/interiors/Warp_Room.hpp"
#include "city/services/Sleep_home.hpp"
#include "city/services/sleep.hpp"
#include "tests/city/services/service_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace qn;

namespace {

// Holds what the beds share: a room with a door, the panel with its price texts, and the wake-up
// point. Each test adds the kind of bed it needs through paid(), home() or bed().
class Beds : public ::testing::Test {
 protected:
    test::ServiceWorld w;
    GameObject* room = nullptr;
    GameObject* outside = nullptr;
    GameObject* panel = nullptr;
    GameObject* after = nullptr;
    Text *p7am = nullptr, *p7pm = nullptr, *p7 = nullptr;

    // An interior with its inside door leading to a street door that carries the two camera points.
    void SetUp() override {
        outside = w.app.create_object("Door");
        // The order matters: children 1 and 2 are the camera points, and child 0 only takes the
        // first place.
        for (const char* name : {"Enter_Circle", "Cam_1", "Cam_2"}) w.app.create_object(name, outside->transform());
        outside->transform()->get_child(1)->set_position({0, 10, -20});
        outside->transform()->get_child(2)->set_position({0, 12, -22});
        room = w.app.create_object("Room");
        room->transform()->set_position({0, 1000, 0});
        GameObject* wp = w.app.create_object("WarpPoint", room->transform());
        // This link is how a bed in the room gets to the camera points outside.
        wp->add_component<Warp_Room>()->Point2 = outside;
        after = w.app.create_object("Wake_point", room->transform());
        // In the world this is (2, 1000, 3), where the player has to stand after waking.
        after->transform()->set_local_position({2, 0, 3});
        panel = w.ui("Sleep_panel", w.layer);
        panel->set_active(false);
        p7am = w.ui("Price_7am", panel)->add_component<Text>();
        p7pm = w.ui("Price_7pm", panel)->add_component<Text>();
        p7 = w.ui("Price_7", panel)->add_component<Text>();
        // Half a second for each game minute. The tests look for this value again after waking.
        w.hub->speed_time = 0.5f;
    }
    // The shot gets only the place to wake up; its camera points stay empty, because the bed is
    // expected to find them through the door.
    template <class Bed>
    Bed* bed(GameObject* holder) {
        Bed* b = holder->add_component<Bed>();
        b->panel_sleep = panel;
        Cameras shot;
        shot.player_pos_after = after->transform();
        b->camera_manager.cameras.push_back(shot);
        return b;
    }
    // The bed hangs under the room, which gives it a door to find. The fields are set before the
    // first steps run, so the bed starts with them in place.
    qn::sleep* paid(bool house = false) {
        GameObject* g = w.app.create_object("Bed", room->transform());
        auto* b = bed<qn::sleep>(g);
        b->player_house = house;
        b->text_price_7am = p7am;
        b->text_price_7pm = p7pm;
        b->text_price_7clock = p7;
        w.seconds(0.1f);
        return b;
    }
    // Here the component sits on the room itself, not on a child.
    Sleep_home* home() {
        auto* b = bed<Sleep_home>(room);
        w.seconds(0.1f);
        return b;
    }
    // Handed straight to OnTriggerEnter, so no test depends on a physical contact.
    Collider* player_collider() { return w.player->get_component<Collider>(); }
    // Until the bed wakes, at most `limit` seconds.
    void sleep_through(SleepPlace* b, float limit, float dt = 1.0f / 50) {
        // time_sleep is 0 while awake and option + 1 while asleep. The loop also ends at the
        // limit, so callers must check time_sleep afterwards to know whether the bed woke.
        for (float t = 0; t < limit && b->time_sleep != 0; t += dt) w.app.step(dt);
    }
};

TEST_F(Beds, PricesAreTheHoursUntilSevenAndNineteen) {
    struct Case {
        int hour;
        std::string am, pm;
    };
    // One dollar an hour: from 22 it is 9 hours to 7 and 21 to 19. At exactly 7 or 19 the price is
    // a whole day, 24, and not 0.
    const std::vector<Case> cases = {
        {22, "9$", "21$"}, {7, "24$", "12$"}, {19, "12$", "24$"}, {0, "7$", "19$"}, {6, "1$", "13$"},
    };
    qn::sleep* b = paid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        // The 10 minutes must not change the price: 22:10 still counts as 9 hours until 7.
        UI_element::Set_World_Time(c.hour, 10);
        b->OnTriggerEnter(player_collider());
        EXPECT_TRUE(panel->active_self());
        // The texts are read only after one more frame.
        w.app.step(0.02f);
        EXPECT_EQ(p7am->text, c.am);
        EXPECT_EQ(p7pm->text, c.pm);
        EXPECT_EQ(p7->text, "7$");
        b->Button_menu(0);
    }
}

TEST_F(Beds, APaidBedAcrossMidnight) {
    struct Case {
        int option;
        int price;
        float speed;
        float energy;
        int wake_hour;
    };
    // From 22:00 the options last 9, 21 and 7 hours and end at 7, 19 and 5. Energy grows by hours
    // / 14, so 7 hours give 0.5 and 21 give 1.5, which the check caps at a total of 1.
    const std::vector<Case> cases = {
        {0, 9, 0.01f, 9 / 14.0f, 7},
        {1, 21, 0.01f, 21 / 14.0f, 19},
        {2, 7, 0.017f, 0.5f, 5},
    };
    qn::sleep* b = paid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        UI_element::Set_World_Time(22, 0);
        Prefs::set_int("player_money", 100);
        // Cleared for every case, since the one before has already completed the aim.
        Objectives_manager::id_complete_aim = Objectives_manager::kNothing;
        w.needs->needs.amount_energy = 0.2f;
        // The last case left the player at the wake-up point; moving it away makes the later
        // position check mean something.
        w.player->transform()->set_position({0, 1000, 0});
        b->OnTriggerEnter(player_collider());
        EXPECT_TRUE(w.hud->isHide_Controls);
        w.app.step(0.02f);
        b->sleep_time(c.option);
        EXPECT_EQ(Prefs::get_int("player_money"), 100 - c.price);
        EXPECT_FLOAT_EQ(w.hub->speed_time, c.speed);
        EXPECT_NEAR(w.needs->needs.new_amount_energy, std::min(0.2f + c.energy, 1.0f), 1e-5f);
        EXPECT_EQ(Prefs::get_string("id_complete_aim"), "0002");
        EXPECT_EQ(b->time_sleep, c.option + 1);
        EXPECT_FALSE(panel->active_self());
        EXPECT_FALSE(w.orbit->enabled());
        sleep_through(b, 60);
        // What follows describes the state after waking, so a bed still asleep ends the test here.
        ASSERT_EQ(b->time_sleep, 0);
        EXPECT_EQ(static_cast<int>(UI_element::time_world_h), c.wake_hour);
        EXPECT_EQ(UI_element::time_world_m, 0);
        EXPECT_FLOAT_EQ(w.hub->speed_time, 0.5f);
        EXPECT_TRUE(w.orbit->enabled());
        EXPECT_FALSE(w.hud->isHide_Controls);
        EXPECT_EQ(w.player->transform()->position(), after->transform()->position());
        // The shot must be back at its first camera, ready for the next sleep.
        EXPECT_FALSE(b->camera_manager.cameras[0].isCanLerp);
        EXPECT_EQ(b->camera_manager.cameras[0].cur_camera, 0);
    }
}

TEST_F(Beds, TheSleepingShotStartsOutsideTheBuilding) {
    qn::sleep* b = paid();
    const Cameras& shot = b->camera_manager.cameras[0];
    // The fixture left this list empty, so both points were put in by the bed. The size is
    // asserted before the elements are touched.
    ASSERT_EQ(shot.transforms.size(), 2u);
    EXPECT_EQ(shot.transforms[0].get(), outside->transform()->get_child(1));
    EXPECT_EQ(shot.transforms[1].get(), outside->transform()->get_child(2));
    EXPECT_TRUE(shot.isBlack_in_Start);
    EXPECT_FLOAT_EQ(shot.speed_camera, 0.2f);
    UI_element::Set_World_Time(22, 0);
    Prefs::set_int("player_money", 100);
    b->OnTriggerEnter(player_collider());
    b->sleep_time(2);
    w.app.step(0.02f);
    const Vec3 cam = w.cam->transform()->position();
    EXPECT_NEAR(cam.y, 10, 0.5f);  // at the first point, gliding slowly toward the second
}

TEST_F(Beds, TooLittleMoneyOrNoSuchOptionDoesNotSleep) {
    qn::sleep* b = paid();
    UI_element::Set_World_Time(22, 0);
    struct Case {
        const char* name;
        int option, money;
    };
    // At 22:00 option 0 costs 9, one more than the 8 in hand. The other two rows have enough
    // money, so only the number of the option can stop them.
    const std::vector<Case> cases = {
        {"9 hours for 8", 0, 8},
        {"no option 3", 3, 100},
        {"no option -1", -1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::set_int("player_money", c.money);
        b->OnTriggerEnter(player_collider());
        w.app.step(0.02f);
        b->sleep_time(c.option);
        EXPECT_EQ(Prefs::get_int("player_money"), c.money);
        EXPECT_EQ(b->time_sleep, 0);
        EXPECT_FLOAT_EQ(w.hub->speed_time, 0.5f);
        // A refusal leaves the panel open, so the player can still choose something else.
        EXPECT_TRUE(panel->active_self());
        b->Button_menu(0);
    }
    EXPECT_TRUE(log_capture::contains("no sleep option 3"));
    // The interstitial was asked for all the same, and the game goes on.
    w.seconds(2.5f);
}

TEST_F(Beds, AHouseBedIsFreeAndKeepsTheClocksSpeed) {
    qn::sleep* b = paid(true);
    GameObject* point = w.app.create_object("Point_camera");
    point->transform()->set_position({5, 1005, 5});
    b->point_camera = point;
    UI_element::Set_World_Time(22, 0);
    // 3 is less than the 7 a paid bed takes for this option, so sleeping at all proves that the
    // house bed is free.
    Prefs::set_int("player_money", 3);
    w.needs->needs.amount_energy = 0.2f;
    b->OnTriggerEnter(player_collider());
    for (Text* t : {p7am, p7pm, p7}) EXPECT_FALSE(t->game_object()->active_self());
    b->sleep_time(2);
    EXPECT_EQ(Prefs::get_int("player_money"), 3);
    EXPECT_FLOAT_EQ(w.hub->speed_time, 0.5f);
    EXPECT_NEAR(w.needs->needs.new_amount_energy, 0.7f, 1e-5f);
    // 7 hours of 60 minutes at half a second each.
    w.seconds(209, 0.25f);
    // The night takes 7 * 60 * 0.5 = 210 s, so after 209 the bed is still asleep, and the wake-up
    // must come within the next 5.
    EXPECT_NE(b->time_sleep, 0);
    sleep_through(b, 5, 0.25f);
    EXPECT_EQ(b->time_sleep, 0);
    EXPECT_EQ(UI_element::time_world_m, 0);
}

TEST_F(Beds, TheHomeBedOpensByItsRelayAndHidesTheEditButton) {
    GameObject* edit = w.ui("Button_edit", w.layer);
    Sleep_home* b = home();
    b->button_edit = edit;
    ASSERT_EQ(b->camera_manager.cameras[0].transforms.size(), 2u);
    // Only message 0 opens this bed; 1 must leave the panel closed.
    b->Take_message_sleep(1);
    EXPECT_FALSE(panel->active_self());
    UI_element::Set_World_Time(23, 0);
    w.walk->fatigue_value = 0.1f;
    b->Take_message_sleep(0);
    EXPECT_TRUE(panel->active_self());
    EXPECT_FALSE(edit->active_self());
    // Opening the panel is enough to fill this up, as no sleep has been chosen yet.
    EXPECT_FLOAT_EQ(w.walk->fatigue_value, w.walk->fatigue_max_value);
    w.app.step(0.02f);
    b->sleep_time(0);
    // From 23 to 7 is 8 hours, counted across midnight.
    EXPECT_EQ(b->timer_sleep, 8);
    EXPECT_FLOAT_EQ(w.hub->speed_time, 0.01f);
    sleep_through(b, 30);
    EXPECT_EQ(b->time_sleep, 0);
    EXPECT_EQ(static_cast<int>(UI_element::time_world_h), 7);
    EXPECT_EQ(UI_element::time_world_m, 0);
    EXPECT_TRUE(edit->active_self());
    EXPECT_FALSE(panel->active_self());
    EXPECT_FLOAT_EQ(w.hub->speed_time, 0.5f);
}

TEST_F(Beds, ABedWithoutADoorSleepsWithoutItsShot) {
    // Created without a parent, so there is no room around it in which to look for a door.
    GameObject* g = w.app.create_object("Lonely_bed");
    auto* b = bed<qn::sleep>(g);
    w.seconds(0.1f);
    EXPECT_TRUE(log_capture::contains("no door in its interior"));
    UI_element::Set_World_Time(18, 0);
    Prefs::set_int("player_money", 100);
    b->OnTriggerEnter(player_collider());
    w.app.step(0.02f);
    b->sleep_time(1);
    // From 18:00 option 1 lasts a single hour. The missing camera points must not keep the bed
    // from waking on time.
    sleep_through(b, 10);
    EXPECT_EQ(b->time_sleep, 0);
    EXPECT_EQ(static_cast<int>(UI_element::time_world_h), 19);
}

}  // namespace
