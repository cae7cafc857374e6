/*
 * Plays three tutorials from start to finish against a hand-built HUD. TutorialWorld wires the
 * panels, saves the wanted step and then adds the story manager, which creates that step's
 * tutorial from the game's data. The tests act as the player by switching panels, writing saved
 * states and changing the hub's room or money, then run frames so the tutorial can notice. They
 * follow its progress through cur_step and through the saved story number, which rises when a
 * tutorial hands over.
 */
#include "core/aims/Objectives_manager.hpp"
#include "core/maps/Map_manager.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/phone/App_SMS.hpp"
#include "core/phone/SMS.hpp"
#include "missions/story/Mission_manager_story.hpp"
#include "missions/tutorials/First_day_pizza.hpp"
#include "missions/tutorials/HotelLink.hpp"
#include "missions/tutorials/Tut_Aims.hpp"
#include "missions/tutorials/Tut_sms_buy_home.hpp"
#include "platform/engine/Time.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Button.hpp"
#include "tests/missions/mission_world.hpp"

#include <functional>

namespace qn::test {
namespace {

// An interior that counts as the hotel.
class Test_hotel : public HotelLink {
 public:
    static void bind(Binder<Test_hotel>&) {}
};

// The city's HUD as the tutorials see it: the minimap with the aims, the phone with its home screen,
// map and works apps, five messages, the legend, the reward popup's panel, and the story chain with
// the three tutorials at steps 0 to 2 (their own templates from the game's data).
struct TutorialWorld {
    MissionWorld w;
    GameUI* ui = nullptr;
    Objectives_manager* aims = nullptr;
    GameObject* popup = nullptr;
    Mission_manager_story* story = nullptr;

    // The before callback runs when the HUD is complete and the story manager does not exist yet.
    // It is the place for states that the tutorial must find as it starts, such as an open popup
    // or a saved amount of money.
    explicit TutorialWorld(int step, const std::function<void(TutorialWorld&)>& before = {}) {
        ClassRegistry::instance().add<Test_hotel>("Test_hotel");
        log_capture::clear();
        w.app.step(1.0f / 60);
        ui = w.cam->get_component<GameUI>();
        GameObject* canvas = w.hub->text_message->transform()->parent()->parent()->game_object();
        GameObject* mini = w.ui("Minimap", canvas);
        for (int i = 0; i < 5; ++i) w.ui("Part", mini);
        aims = w.ui("Aims", mini)->add_component<Objectives_manager>();
        aims->message_manager.test_message_text = {"hungry", "tired"};
        aims->needs.image_mood_glow = w.ui("Glow", mini)->add_component<Image>();
        aims->aim_types.resize(3);
        for (Aims_type& type : aims->aim_types) type.aims.resize(6);
        ui->panels.miniMap = mini;
        ui->scr_Objectives_manager = aims;
        w.hub->scr_Objectives_manager = aims;
        ui->mapUI.button_show_map = w.ui("Button_phone", canvas)->add_component<Button>();
        GameObject* phone = w.ui("Phone", canvas);
        phone->set_active(false);
        ui->panels.bigMap = phone;
        ui->panels.phone_icons = w.ui("Home", phone)->add_component<Animator>();
        ui->panels.phone_map = w.ui("Map", phone);
        ui->panels.phone_works = w.ui("Works", phone);
        ui->panels.phone_map->set_active(false);
        ui->panels.phone_works->set_active(false);
        GameObject* messages = w.ui("Messages", phone);
        auto* app = messages->add_component<App_SMS>();
        for (int i = 0; i < 5; ++i) {
            auto* m = w.ui("Message", messages)->add_component<SMS>();
            m->pprefs_key = "sms_" + std::to_string(i);
            // The position in the list matches the number in the key, so message 3 is the one
            // saved as sms_3. The tests use both forms for the same message.
            app->sms.push_back(m);
        }
        // Comes after the loop, so that all five messages are in the list and have their keys when
        // the app sets itself up.
        app->Initialization();
        auto* legend = w.ui("Legend", canvas)->add_component<Map_manager>();
        // Entries 2 to 4 get a mark, matching the map_status_2 to map_status_4 keys that the tests
        // use; 0 and 1 stay empty.
        legend->ratar_targets.resize(5);
        for (int i = 2; i <= 4; ++i)
            legend->ratar_targets[static_cast<size_t>(i)] = w.app.create_object("Mark")->add_component<Radar_target>();
        ui->scr_Map_manager = legend;
        popup = w.ui("Popup", canvas);
        GameObject* card = w.ui("Card", w.ui("Box", popup));
        // The hub gets the animator on Card, two levels below Popup, while the tests open and
        // close Popup itself. The card's own active flag therefore does not change with the popup.
        w.hub->driving_licence_sources.anim_driving_licence_cong = card->add_component<Animator>();
        popup->set_active(false);
        for (int i = 0; i < 3; ++i) w.ui("Anchor", canvas);
        for (int i = 0; i < 6; ++i) w.hub->tut_radar_objects.push_back(w.ui("Anchor", canvas)->transform());
        // Has to be saved before the manager's first frame, as it selects the tutorial: 0 the
        // pizza evening, 1 the aims, 2 the home offer.
        Prefs::set_int("Story_mission", step);
        if (before) before(*this);
        story = w.cam->add_component<Mission_manager_story>();
        story->name_mission_prefab = {"First_day_pizza", "Tut_Aims", "Tut_sms_buy_home"};
        w.app.step(1.0f / 60);
    }
    bool exists(const char* name) const { return w.app.find(std::string(name) + "(Clone)") != nullptr; }
    // The tutorials watch the panel from frame to frame, so a change is followed by one frame
    // before anything is checked.
    void open_phone(bool on) {
        ui->panels.bigMap->set_active(on);
        w.app.step(1.0f / 60);
    }
    // Waits on the real-time clock, where seconds() counts frames of game time. It stops at the
    // first frame that reaches the deadline and so can run up to one frame over.
    void real_seconds(float s) {
        const float until = Time::realtime_since_startup() + s;
        while (Time::realtime_since_startup() < until) w.app.step(1.0f / 60);
    }
};

TEST(HomeOffer, AnOwnedHomeSkipsTheStepAtOnce) {
    // With a home already owned, step 2 has nothing to offer. The saved step becomes 3, past the
    // list of three, and message 3 keeps status 0 because it was not sent.
    TutorialWorld t(2, [](TutorialWorld&) { Prefs::set_int("b_home", 1); });
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(Prefs::get_int("Story_mission"), 3);
    EXPECT_FALSE(t.exists("Tut_sms_buy_home"));
    EXPECT_EQ(App_SMS::Check_sms_status(3), 0);
}

TEST(HomeOffer, TheMessageComesAfterTheQuietSpellAndAJobAndReadingItHandsOver) {
    TutorialWorld t(2);
    ASSERT_TRUE(t.exists("Tut_sms_buy_home"));
    t.w.hub->isMission = true;
    // Longer than the quiet spell, with a job running. The 5 s after it show that the message is
    // held back for the job and is not merely late.
    t.real_seconds(31);
    t.real_seconds(5);
    EXPECT_EQ(App_SMS::Check_sms_status(3), 0) << "no message while a job runs";
    t.w.hub->isMission = false;
    // The quiet spell has already passed, so once the job ends the message must arrive within this
    // short wait instead of after another full spell.
    t.real_seconds(3.2f);
    EXPECT_EQ(App_SMS::Check_sms_status(3), 1);
    EXPECT_EQ(Prefs::get_int("Story_mission"), 2);
    // Stands for the player reading the message: status 1 is delivered, 2 is read.
    Prefs::set_int("sms_3", 2);
    // Two frames leave room for the tutorial to see the read message and for its object to be
    // gone.
    t.w.app.step(1.0f / 60);
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(Prefs::get_int("Story_mission"), 3);
    EXPECT_FALSE(t.exists("Tut_sms_buy_home"));
    EXPECT_EQ(Prefs::get_int("map_status_2"), 1);
    EXPECT_EQ(Prefs::get_int("map_status_3"), 1);
}

TEST(AimsTutorial, WaitsForThePopupThenTeachesAndEndsWithNeedsDecayOn) {
    TutorialWorld t(1, [](TutorialWorld& w) {
        w.popup->set_active(true);
        // Switched off beforehand, so that finding it on at the end shows the tutorial did it.
        w.aims->isRemoving_needs = false;
    });
    ASSERT_TRUE(t.exists("Tut_Aims"));
    // Two seconds with the popup open must not move the tutorial on. Closing it does so within the
    // 0.6 s that follow.
    t.w.seconds(2);
    auto* tut = t.w.app.find("Tut_Aims(Clone)")->get_component<Tut_Aims>();
    EXPECT_EQ(tut->cur_step, 0);
    t.popup->set_active(false);
    t.w.seconds(0.6f);
    EXPECT_EQ(tut->cur_step, 1);
    EXPECT_EQ(t.aims->id_aim[0], "0101");
    EXPECT_FALSE(t.ui->mapUI.button_show_map->enabled());
    // Long enough for the teaching talk of step 1 to run out by itself. The phone button is locked
    // during it and comes back with step 2, which waits for the phone to be opened.
    t.w.seconds(37);
    EXPECT_EQ(tut->cur_step, 2);
    EXPECT_TRUE(t.ui->mapUI.button_show_map->enabled());
    EXPECT_TRUE(t.ui->isHide_Controls);
    t.open_phone(true);
    EXPECT_EQ(tut->cur_step, 3);
    t.open_phone(false);
    // Closing the phone does not end the tutorial at once; its last part runs on real time, hence
    // real_seconds here.
    t.real_seconds(14.2f);
    EXPECT_FALSE(t.exists("Tut_Aims"));
    EXPECT_TRUE(t.aims->isRemoving_needs);
    EXPECT_FALSE(t.ui->isHide_Controls);
    EXPECT_EQ(Prefs::get_int("Story_mission"), 2);
}

// The story's new-job popup may still be up as the evening begins: closing it is not the end of a
// pizza shift, the evening waits for the shift's own reward popup.
TEST(FirstEvening, APopupAlreadyUpAtTheStartIsNotTheShiftsReward) {
    TutorialWorld t(0, [](TutorialWorld& w) { w.popup->set_active(true); });
    auto* tut = t.w.app.find("First_day_pizza(Clone)")->get_component<First_day_pizza>();
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(tut->cur_step, 0);
    // This closing belongs to the popup that was up before the evening began, so a whole second
    // later the step must still be 0. From here on the next opening counts as the shift's reward
    // and its closing ends the shift.
    t.popup->set_active(false);
    t.w.seconds(1);
    EXPECT_EQ(tut->cur_step, 0);
    t.popup->set_active(true);
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(tut->cur_step, 1);
    t.popup->set_active(false);
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(tut->cur_step, 2);
}

TEST(FirstEvening, FromTheDeliveryAimToTheHotel) {
    TutorialWorld t(0, [](TutorialWorld&) { Prefs::set_int("player_money", 50); });
    ASSERT_TRUE(t.exists("First_day_pizza"));
    auto* tut = t.w.app.find("First_day_pizza(Clone)")->get_component<First_day_pizza>();
    t.w.app.step(1.0f / 60);
    EXPECT_GE(UI_element::time_world_h, 20) << "the clock at 20:59 rolls into 21:00";
    EXPECT_EQ(tut->cur_step, 0);
    EXPECT_EQ(t.aims->id_aim[0], "0101");
    // A reward popup opens and closes: the evening goes on at once, the clock jumps to 22:05.
    t.popup->set_active(true);
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(tut->cur_step, 1);
    t.popup->set_active(false);
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(tut->cur_step, 2);
    EXPECT_EQ(UI_element::time_world_h, 22);
    EXPECT_EQ(App_SMS::Check_sms_status(1), 1);
    EXPECT_TRUE(t.ui->isHide_Controls);
    // Read within the phone; the phone closed before the 2.2 s: the hint at the phone button.
    Prefs::set_int("sms_1", 2);
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(tut->cur_step, First_day_pizza::kParked);
    // Just over the 2.2 s delay. Until it has passed the tutorial sits in kParked, and with the
    // phone still closed it then goes to the hint step.
    t.real_seconds(2.3f);
    EXPECT_EQ(tut->cur_step, 5);
    EXPECT_TRUE(tut->tut_hands[1]->active_self());
    // Phone, map app, the hotel tracked, the phone closed: the walk.
    t.open_phone(true);
    // Step numbers do not rise in order of play: opening the phone leads from the hint at 5 back
    // to 4, and the map app then leads to 6.
    EXPECT_EQ(tut->cur_step, 4);
    t.ui->panels.phone_icons->game_object()->set_active(false);
    t.ui->panels.phone_map->set_active(true);
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(tut->cur_step, 6);
    // Stands for the player choosing to track the hotel on the map.
    Prefs::set_int("map_status_4", 1);
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(tut->cur_step, 7);
    t.open_phone(false);
    EXPECT_EQ(tut->cur_step, 8);
    // Ends the talk of step 8, which gives the controls back for the walk.
    tut->Skip_talk();
    EXPECT_FALSE(t.ui->isHide_Controls);
    // Into the hotel, out unpaid, in again, then a room paid.
    GameObject* room = t.w.app.create_object("Hotel_room");
    room->add_component<Test_hotel>();
    // On entry the tutorial notes the shown money in temp_money and later compares against it.
    // Were the counter still climbing to 50, the noted amount would be too low for the payment to
    // show as a drop.
    ASSERT_EQ(t.w.hub->player_money_temp, 50) << "the HUD's counter has caught up with the save";
    // Setting temp_room is how the player enters; an empty reference means back outside. Leaving
    // unpaid gives step 10, and going in again returns to 9.
    t.w.hub->temp_room = room;
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(tut->cur_step, 9);
    EXPECT_EQ(tut->temp_money, 50);
    t.w.hub->temp_room = {};
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(tut->cur_step, 10);
    t.w.hub->temp_room = room;
    t.w.app.step(1.0f / 60);
    EXPECT_EQ(tut->cur_step, 9);
    EXPECT_EQ(t.w.message_text()->text, tut->message_manager.text_at(1)) << "a re-entry says what to do inside";
    Prefs::set_int("player_money", 40);
    // The shown counter follows the save over several frames, so the drop from 50 towards 40 needs
    // time. The check is for 11 or more because later steps may begin within the same second.
    t.w.seconds(1);
    EXPECT_GE(tut->cur_step, 11) << "the shown money dropped: a room was paid";
}

}  // namespace
}  // namespace qn::test
