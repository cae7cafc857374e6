// The phone's calls app: a contact's conditions by the player's state, the ring and the answer on real
// time, the call timer, the hang-up and the ride service's callback.
#include "core/hub/UI_element.hpp"
#include "core/phone/App_call.hpp"
#include "core/phone/CallSetup.hpp"
#include "core/register.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/engine/Time.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/register.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"

#include <gtest/gtest.h>

using namespace qn;

namespace {

// The main camera with the hub and the vehicle camera, and the calls app with one contact and its panels.
struct Calls : ::testing::Test {
    // The fixed seed makes the random draws repeatable from run to run. The ring test still checks
    // bounds and not one exact moment of the answer.
    App app{{.seed = 3, .echo_log = false}};
    UI_element* hub = nullptr;
    VehicleCamera* vehicle_camera = nullptr;
    App_call* calls = nullptr;
    CallSetup* friend_ = nullptr;
    GameObject *head = nullptr, *bg = nullptr, *list = nullptr, *screen = nullptr, *friend_panel = nullptr;
    Text *timer = nullptr, *advice = nullptr, *name = nullptr;
    AudioSource* source = nullptr;
    // Counts how often the contact's call event fired. The listener that raises it is attached in
    // SetUp, so a test reads it to learn whether the call was answered.
    int answers = 0;

    // A null parent puts the object at the top of the scene. The flag set here is the object's
    // own: the tests read it back with active_self, which does not take an inactive parent into
    // account.
    GameObject* obj(const char* n, GameObject* parent = nullptr, bool active = true) {
        GameObject* go = app.create_object(n, parent ? parent->transform() : nullptr);
        go->set_active(active);
        return go;
    }
    // The classes are registered before any component is added, and the log is emptied so that a
    // line from an earlier test cannot satisfy a later search. The references are all wired before
    // the closing step, which runs the first frame with them in place.
    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        register_player_classes();
        LocalizationService::set_texts_dir(Settings::data_dir() + "/texts");
        log_capture::clear();
        GameObject* cam = obj("Main Camera");
        cam->set_tag("MainCamera");
        hub = cam->add_component<UI_element>();
        vehicle_camera = cam->add_component<VehicleCamera>();
        // Switched off because the camera serves here as the holder of a target, which the
        // conditions test sets by hand.
        vehicle_camera->set_enabled(false);
        GameObject* app_object = obj("Calls");
        head = obj("Title", app_object);
        bg = obj("Background", app_object);
        list = obj("Contacts", app_object);
        // Starts hidden so that a test can see the call open it.
        screen = obj("Call_screen", app_object, false);
        GameObject* contact = obj("Friend", list);
        // Hidden by its own flag inside the hidden call screen, so opening the screen alone does
        // not show it. The contact's panel has to be switched on separately, about a second after
        // an answer that follows a ring.
        friend_panel = obj("Friend_line", screen, false);
        timer = obj("Timer", screen, false)->add_component<Text>();
        name = obj("Name", screen)->add_component<Text>();
        advice = obj("Advice", app_object)->add_component<Text>();
        source = app_object->add_component<AudioSource>();
        source->playOnAwake = false;
        calls = app_object->add_component<App_call>();
        calls->panel_head = head;
        calls->panel_bg = bg;
        calls->panel_content_calls = list;
        calls->panel_call = screen;
        calls->text_call_time = timer;
        calls->text_advice = advice;
        calls->text_name_talker = name;
        calls->image_call = obj("Picture", screen)->add_component<Image>();
        calls->aSource = source;
        friend_ = contact->add_component<CallSetup>();
        friend_->text_call = obj("Name", contact)->add_component<Text>();
        friend_->text_call->text = "Max";
        friend_->panel_call = friend_panel;
        friend_->eventCall.add_listener([this] { ++answers; });
        app.step();
    }
    // The current vehicle is a static member and outlives the fixture. Without the reset the next
    // test would start with a reference to a vehicle of this one.
    void TearDown() override { UI_element::player_vehicles_current.reset(); }

    // Runs whole frames of 1/60 s. Adding 0.5 before the cast rounds to the nearest frame, so 1.05
    // s gives 63 frames even if the float product falls just under 63.
    void real_seconds(float s) {
        // The open phone pauses the game: the app must run on real time alone.
        Time::set_time_scale(0);
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) app.step(1 / 60.0f);
    }
    // The two kinds differ by their component, beside the object's name. The conditions test makes
    // one of each and points the camera at the one its case needs.
    GameObject* vehicle(bool car) {
        GameObject* v = obj(car ? "Car" : "Scooter");
        if (car) v->add_component<CarComponents>();
        else v->add_component<BikeComponents>();
        return v;
    }
};

// Each row puts the player in a state, sets the contact's condition flags and compares the
// verdict. The rows cover conditions that are met and ones that are not, and the last one breaks
// two conditions together to pin the order of the checks.
TEST_F(Calls, ConditionsRefuseByThePlayersState) {
    struct State {
        // Each field drives a different source: seated sets the hub's current vehicle, in_car
        // chooses the vehicle camera's target, on_job sets the mission flag and inside sets the
        // hub's room.
        bool seated, in_car, on_job, inside;
    };
    struct Case {
        const char* name;
        std::vector<bool CallSetup::*> flags;
        State state;
        const char* refusal;  // the key of the text, or "good"
    };
    // With in_car false the camera targets the scooter, so on_foot and on_scooter hold the same
    // values. What refuses the car condition is the camera's target and not the seat.
    const State on_foot{false, false, false, false}, driving{true, true, false, false},
        on_scooter{false, false, false, false}, inside{false, false, false, true}, working{true, true, true, false};
    const Case cases[] = {
        {"no condition always rings", {}, inside, "good"},
        {"needs a vehicle, on foot", {&CallSetup::isInWehicle}, on_foot, "Get_in_vehicle"},
        {"needs a vehicle, driving", {&CallSetup::isInWehicle}, driving, "good"},
        {"needs to be outside a vehicle, driving", {&CallSetup::isNoInWehicle}, driving, "Get_outside"},
        {"needs a car, on the scooter", {&CallSetup::isInCar}, on_scooter, "Get_in_car"},
        {"needs a car, in the car", {&CallSetup::isInCar}, driving, "good"},
        {"needs a job, none runs", {&CallSetup::isInWork}, driving, "Get_in_mission"},
        {"needs no job, one runs", {&CallSetup::isNoInWork}, working, "Get_out_mission"},
        {"needs a building, in the street", {&CallSetup::isInRoom}, on_foot, "Get_in_the_building"},
        {"needs the street, inside", {&CallSetup::isNoInRoom}, inside, "Get_outside"},
        {"the first failing check wins", {&CallSetup::isInWehicle, &CallSetup::isNoInRoom}, inside, "Get_in_vehicle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* car = vehicle(true);
        GameObject* scooter = vehicle(false);
        UI_element::player_vehicles_current = c.state.seated ? car : nullptr;
        vehicle_camera->target = c.state.in_car ? car->transform() : scooter->transform();
        hub->isMission = c.state.on_job;
        hub->temp_room = c.state.inside ? obj("Room") : nullptr;
        // A refusal comes back as the localized text and not as its key, so the key is looked up
        // first. The word "good" is returned as it stands and must not go through the lookup.
        const std::string expected = std::string(c.refusal) == "good" ? "good" : LocalizationService::get(c.refusal);
        // Shows that the state alone refuses nothing, and that the flags of the previous row were
        // cleared.
        EXPECT_EQ(friend_->CheckDemands(), "good") << "the friend has no conditions";
        for (bool CallSetup::*f : c.flags) friend_->*f = true;
        EXPECT_EQ(friend_->CheckDemands(), expected);
        // The same contact serves all rows, so a flag left on would refuse in the rows that
        // follow.
        for (bool CallSetup::*f : c.flags) friend_->*f = false;
    }
}

TEST_F(Calls, RingsAnswersAndTimesTheCallOnRealTime) {
    calls->Call(friend_);
    EXPECT_TRUE(screen->active_self());
    EXPECT_FALSE(list->active_self());
    EXPECT_FALSE(head->active_self());
    EXPECT_EQ(name->text, "Max");
    EXPECT_FALSE(timer->game_object()->active_self());
    ASSERT_NE(source->clip.get(), nullptr);
    EXPECT_EQ(source->clip->name, "Phone_call");
    EXPECT_TRUE(source->loop);
    // 45 frames, just short of the shortest ring.
    real_seconds(0.75f);
    EXPECT_EQ(answers, 0) << "rings at least 0.8 s";
    // Brings the total to 2.05 s, just past the longest ring, so the answer must have come by now
    // and exactly once.
    real_seconds(1.3f);
    EXPECT_EQ(answers, 1) << "answers within 2 s";
    EXPECT_TRUE(timer->game_object()->active_self());
    EXPECT_EQ(source->clip->name, "Hello_how_can_i_help_you");
    EXPECT_FALSE(source->loop);
    real_seconds(1.05f);
    EXPECT_TRUE(friend_panel->active_self()) << "the contact's panel a second after the answer";
    // The answer came at most 2.05 s in; a minute of the timer lasts just over 59 s.
    real_seconds(56.0f);
    // The last digit is left out because it depends on when the answer came. At 59.1 s the call
    // has run between 57.1 and 58.3 s, which the timer shows in the upper fifties.
    EXPECT_EQ(timer->text.substr(0, 4), "00:5");
    real_seconds(4.0f);
    // Four seconds more carry the timer over the minute: the seconds start again from zero and the
    // minutes go up by one.
    EXPECT_EQ(timer->text.substr(0, 4), "01:0");

    calls->Button_end_call();
    EXPECT_TRUE(list->active_self());
    EXPECT_TRUE(head->active_self());
    EXPECT_FALSE(screen->active_self());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(friend_panel->active_self()) << "the contact list shown again hides the contact's panel";
}

// The hang-up comes at 0.5 s, before the earliest answer at 0.8 s. The 3 s that follow go well
// past the latest one at 2 s, so a ring that was still waiting would show up as an answer.
TEST_F(Calls, HangingUpDuringTheRingStopsItWithoutAnAnswer) {
    calls->Call(friend_);
    real_seconds(0.5f);
    calls->Button_end_call();
    real_seconds(3);
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Calls, ARefusalShowsTheReasonAndChangesNothingElse) {
    // The vehicle camera has no target in this test, so the car condition cannot be met.
    friend_->isInCar = true;
    calls->Call(friend_);
    EXPECT_EQ(advice->text, LocalizationService::get("Get_in_car"));
    EXPECT_FALSE(screen->active_self());
    EXPECT_TRUE(list->active_self());
    real_seconds(3);
    EXPECT_EQ(answers, 0);
    calls->Call(nullptr);  // a missing contact does nothing
    EXPECT_FALSE(screen->active_self());
}

// The callback gets 1 when the player hangs up and 0 when the app is closed during the call. It is
// used up by the first ending, so it has to be handed over again before the next call.
TEST_F(Calls, TheRideServiceIsToldHowItsCallEnded) {
    std::vector<int> told;
    calls->SendCallbackCallEnd([&](int how) { told.push_back(how); });
    // No frame runs between this and the checks: the event, the contact's panel and the timer must
    // all be there on return, with no ring and no one-second delay.
    calls->StartCallNow(friend_);
    EXPECT_EQ(answers, 1) << "answered at once";
    EXPECT_TRUE(friend_panel->active_self());
    EXPECT_TRUE(timer->game_object()->active_self());
    EXPECT_EQ(timer->text, "00:00");
    calls->Button_end_call();
    calls->Button_end_call();
    EXPECT_EQ(told, std::vector<int>{1}) << "a second hang-up calls nothing";

    calls->SendCallbackCallEnd([&](int how) { told.push_back(how); });
    calls->StartCallNow(friend_);
    // Closes the app without the hang-up button, so the call has to be ended by the deactivation
    // itself. It also has to let go of the clip.
    calls->game_object()->set_active(false);
    EXPECT_EQ(told, (std::vector<int>{1, 0})) << "closing the app tells 0";
    EXPECT_EQ(source->clip.get(), nullptr);
}

// The contact has no listener, name text or panel. The call must still open its screen and report
// the lack of an event in the log.
TEST_F(Calls, AContactWithNoCallEventSaysSo) {
    CallSetup* silent = obj("Silent", list)->add_component<CallSetup>();
    calls->StartCallNow(silent);
    EXPECT_TRUE(log_capture::contains("has no call event"));
    EXPECT_TRUE(screen->active_self());
}

}  // namespace
