/*
 * Checks the trigger zones that offer a lock's mini-game and act on its outcome. The fixture
 * builds a house with a door lock, an alarm panel and a safe, which share one action button. A
 * test walks the player in, presses the button and then sets the mini-game's result fields by
 * hand, so the zone's reaction is checked without playing. The zones are linked: a picked door
 * sends a message that starts the panel's countdown, and the panel reports to the house's noise
 * and to the run's static police flag. Those statics outlive a test, so the fixture clears them.
 */
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Button.hpp"
#include "stealing/locks/Breaking_lock.hpp"
#include "stealing/locks/Breaking_scroll_lock.hpp"
#include "stealing/locks/Hacking.hpp"
#include "stealing/locks/Ray_trigger_breaking_lock.hpp"
#include "stealing/run/Mission_stealing.hpp"
#include "stealing/run/Steal_noise.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"
#include "tests/stealing/locks/lock_world.hpp"

namespace qn::test {
namespace {

using Zone = Ray_trigger_breaking_lock;

// A house's locks: the door lock, whose pick sends "active" to the alarm panel's zone, the panel with
// its countdown on the stealing HUD's text and the house's noise, and the safe; the action button.
struct House : LockWorld {
    Button* button = nullptr;
    Text* countdown = nullptr;
    Steal_noise* noise = nullptr;
    Zone* door = nullptr;
    Zone* panel = nullptr;
    Zone* safe = nullptr;
    Rigidbody* leaf = nullptr;
    Collider* player = nullptr;
    ThirdPersonUserControl* walk = nullptr;

    explicit House(int level = 1) {
        // Stored before the house is built, since the level decides how much time plugging in the
        // phone adds.
        Prefs::set_int("Thieflvl", level);
        GameObject* b = ui("Button_action", hud);
        b->add_component<Image>();
        button = b->add_component<Button>();
        // Hidden at first, so an active button means that a zone is offering its lock.
        b->set_active(false);
        GameObject* message = ui("Message_stealing", hud);
        countdown = message->add_component<Text>();
        GameObject* added = ui("Added", ui("Popup", message));
        added->add_component<Text>();
        added->add_component<Animator>();
        message->set_active(false);
        // The zones get no button of their own and fall back on this shared one, so it has to be
        // set before their first frame.
        Mission_stealing::button_action_stealing = button;
        Mission_stealing::text_message = countdown;

        GameObject* house = w.app.create_object("House");
        noise = house->add_component<Steal_noise>();
        door = zone("Door_lock", Zone::b_lock, house);
        panel = zone("Alarm_panel", Zone::b_code, house);
        safe = zone("Safe", Zone::b_safe_code, house);
        // The chain from door to alarm: the door's message goes to the panel's object, and the
        // panel in turn knows the house's noise component.
        door->message_taker = panel->game_object();
        panel->message_taker_steal_noice = noise;
        auto* siren = static_cast<AudioClip*>(Resources::add("Sounds/Test/Siren", AudioClip::create("Siren", 2)));
        auto* plug = static_cast<AudioClip*>(Resources::add("Sounds/Test/Plug", AudioClip::create("Plug", 1)));
        panel->clips = {siren, plug};
        panel->aSource = panel->game_object()->add_component<AudioSource>();
        GameObject* leaf_go = w.app.create_object("Door_leaf", house->transform());
        leaf_go->add_component<BoxCollider>();
        leaf = leaf_go->add_component<Rigidbody>();
        // Kinematic means held in place; the picked lock has to clear this for the door to swing.
        leaf->set_is_kinematic(true);
        door->rigidbody_door = leaf;
        GameObject* body = w.app.create_object("Player_body", w.player->transform());
        // The collider that enters the zones belongs to a tagged child, while the walking control
        // sits on the player object above it.
        body->set_tag("Player");
        player = body->add_component<BoxCollider>();
        walk = w.player->add_component<ThirdPersonUserControl>();
        frame();
    }
    // Runs before the base class tears down the world. Left as they are, the two pointers would
    // refer to objects of a finished test, and the police flag would carry over into the next one.
    ~House() {
        Mission_stealing::button_action_stealing = nullptr;
        Mission_stealing::text_message = nullptr;
        Mission_stealing::isEnable_cops = false;
    }
    // Sets the kind but no template path, so which mini-game opens follows from the kind alone.
    Zone* zone(const char* name, Zone::Breack_type kind, GameObject* house) {
        GameObject* go = w.app.create_object(name, house->transform());
        go->add_component<BoxCollider>()->set_is_trigger(true);
        Zone* z = go->add_component<Zone>();
        z->break_type = kind;
        return z;
    }
    // The player walks in and presses the action button.
    GameObject* open(Zone* z) {
        // Calls the trigger handler directly, so no physics step is needed. The result is null if
        // the zone loaded nothing.
        z->OnTriggerEnter(player);
        EXPECT_TRUE(button->game_object()->active_self());
        button->press();
        frame();
        return z->load_object.get();
    }
    // A mask of -1 has all bits set, so the camera draws every layer; 0 draws none.
    bool main_draws() const { return Camera::main()->cullingMask == -1; }
};

TEST(LockZone, TheButtonOpensTheZonesMiniGameAndComesBackWhenItClosesWithoutAResult) {
    struct Case {
        // A pointer to member, because each case builds a new house and the zone is looked up in
        // that one.
        Zone* House::*zone;
        const char* component;
        int culling;
    } cases[] = {
        {&House::door, "Breaking_lock", 0}, {&House::panel, "Hacking", -1}, {&House::safe, "Breaking_scroll_lock", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        House fx;
        Zone* z = fx.*c.zone;
        EXPECT_EQ(z->button_action.get(), fx.button) << "an empty button takes the run's shared one";
        GameObject* game = fx.open(z);
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(z->isLoaded);
        EXPECT_FALSE(fx.button->game_object()->active_self());
        // The pin lock switches the main camera's drawing off, while the other two leave it as it
        // was.
        EXPECT_EQ(Camera::main()->cullingMask, c.culling);
        EXPECT_FALSE(fx.w.hub->isDayColorEdit) << "the day light is forced while a mini-game is up";
        EXPECT_FALSE(fx.walk->isCanInput) << "the keys play the mini-game, not the player";
        // Destroying the game stands for closing it without a result. The zone must notice the
        // loss by itself and undo everything it changed on opening.
        fx.w.app.destroy(game);
        fx.frames(2);
        EXPECT_FALSE(z->isLoaded);
        EXPECT_TRUE(fx.button->game_object()->active_self());
        EXPECT_TRUE(fx.main_draws());
        EXPECT_TRUE(fx.w.hub->isDayColorEdit);
        EXPECT_TRUE(fx.walk->isCanInput);
        EXPECT_TRUE(z->game_object()->active_self());
    }
}

TEST(LockZone, ReturnPressesTheOfferedButton) {
    House fx;
    InputDriver::key_tap(KeyCode::Return);
    fx.frame();
    EXPECT_FALSE(fx.safe->isLoaded) << "nothing is offered outside the zone";
    // Both zones offer in turn and share one button, so the key must open the door and not the
    // safe as well.
    fx.safe->OnTriggerEnter(fx.player);
    fx.door->OnTriggerEnter(fx.player);  // the last offer holds the button
    InputDriver::key_tap(KeyCode::Return);
    fx.frame();
    EXPECT_TRUE(fx.door->isLoaded);
    EXPECT_FALSE(fx.safe->isLoaded);
}

TEST(LockZone, APickedDoorLockFreesTheDoorAndStartsTheAlarm) {
    House fx;
    fx.open(fx.door);
    // Stands for playing the lock through; the zone reads the flag on the next frame.
    fx.door->scr_Breaking_lock->isFinish = true;
    fx.frame();
    EXPECT_FALSE(fx.door->game_object()->active_self());
    EXPECT_FALSE(fx.leaf->is_kinematic());
    EXPECT_TRUE(fx.main_draws());
    EXPECT_TRUE(fx.panel->isTimer_to_signal);
    EXPECT_TRUE(fx.countdown->game_object()->active_self());
    // The start value is a whole number from 15 to 24, and comparing it with its truncated value
    // checks the whole part.
    const float s = fx.panel->timer_signalling.start_value();
    EXPECT_GE(s, 15);
    EXPECT_LE(s, 24);
    EXPECT_EQ(s, static_cast<int>(s));
    EXPECT_TRUE(fx.panel->aSource->isPlaying());
    EXPECT_TRUE(fx.panel->aSource->loop);
}

TEST(LockZone, PluggingThePhoneInAddsTheLevelsBonusOnce) {
    struct Case {
        // Higher levels get less extra time. At level 1 a countdown standing at 20 goes to about
        // 300.
        int level;
        float bonus;
    } cases[] = {{0, 310}, {1, 280}, {2, 220}, {5, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        House fx(c.level);
        fx.panel->Take_Message("active");
        fx.frame();
        GameObject* game = fx.open(fx.panel);
        const float before = fx.panel->timer_signalling.time_count;
        // State 2 is the one in which the phone takes entries, so setting it skips the cable and
        // the boot.
        fx.panel->scr_Hacking->class_hack_pone_code.connection_state = 2;
        fx.frame();
        // The tolerance leaves room for what the countdown loses during the frame itself.
        EXPECT_NEAR(fx.panel->timer_signalling.time_count, before + c.bonus, 0.1f);
        EXPECT_EQ(fx.panel->refresh_timer_count, 1);
        // A second hack of the same panel adds nothing.
        fx.w.app.destroy(game);
        fx.frames(2);
        fx.open(fx.panel);
        const float again = fx.panel->timer_signalling.time_count;
        fx.panel->scr_Hacking->class_hack_pone_code.connection_state = 2;
        fx.frame();
        // With no second bonus the countdown has just run on, so it must be lower than before the
        // frame.
        EXPECT_LT(fx.panel->timer_signalling.time_count, again);
    }
}

TEST(LockZone, ACountdownThatRunsOutCallsThePoliceAndLeavesNoForcedDaylight) {
    House fx;
    fx.panel->Take_Message("active");
    GameObject* hack = fx.open(fx.panel);
    // Confirms that the daylight was forced, otherwise the check at the end would prove nothing.
    ASSERT_FALSE(fx.w.hub->isDayColorEdit);
    // One second more than the longest possible countdown of 24, so it has run out whatever was
    // drawn.
    fx.w.seconds(25);
    EXPECT_FALSE(fx.panel->game_object()->active_self());
    EXPECT_FALSE(fx.button->game_object()->active_self());
    EXPECT_TRUE(fx.noise->isEnable_Cops);
    EXPECT_TRUE(Mission_stealing::isEnable_cops);
    EXPECT_TRUE(hack != nullptr && fx.panel->load_object) << "the open hack goes on";
    EXPECT_TRUE(fx.w.hub->isDayColorEdit);
}

TEST(LockZone, PoliceCalledByNoiseEndTheCountdownOnTheNextFrame) {
    House fx;
    fx.panel->Take_Message("active");
    fx.frame();
    // Sets the shared flag as a call from elsewhere would, without telling the panel.
    Mission_stealing::isEnable_cops = true;
    fx.frame();
    // The panel is still there after the first frame and goes on the second, so the reaction comes
    // one frame late.
    EXPECT_TRUE(fx.panel->game_object()->active_self());
    fx.frame();
    EXPECT_FALSE(fx.panel->game_object()->active_self());
    EXPECT_TRUE(fx.noise->isEnable_Cops);
}

TEST(LockZone, AHacksResultDecidesTheAlarm) {
    struct Case {
        // The first two flags are set up by the test and the last two are expected. A tutorial
        // turns the same failure into a flag of its own and calls no police.
        const char* name;
        bool fail, tutorial;
        bool cops, tutorial_fail;
    } cases[] = {{"cracked", false, false, false, false},
                 {"failed", true, false, true, false},
                 {"failed in a tutorial", true, true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        House fx;
        fx.panel->isTuttorial = c.tutorial;
        // A tutorial's practice panel belongs to no house.
        if (c.tutorial) fx.panel->message_taker_steal_noice = nullptr;
        fx.panel->Take_Message("active");
        fx.open(fx.panel);
        (c.fail ? fx.panel->scr_Hacking->isFail : fx.panel->scr_Hacking->isFinish) = true;
        fx.frame();
        EXPECT_FALSE(fx.panel->game_object()->active_self());
        EXPECT_EQ(Mission_stealing::isEnable_cops, c.cops);
        EXPECT_EQ(fx.noise->isEnable_Cops, c.cops);
        EXPECT_EQ(fx.panel->isTuttorial_fail, c.tutorial_fail);
        // The countdown's text goes away after a cracked code and stays on the screen after a
        // failure.
        EXPECT_EQ(fx.countdown->game_object()->active_self(), c.fail);
    }
}

TEST(LockZone, AnOpenedSafePaysTwentyTo119AtOnce) {
    // The sum is drawn at random, so several houses are tried; starting from 100, the player must
    // end with 120 to 219.
    for (int i = 0; i < 6; ++i) {
        House fx;
        Prefs::set_int("player_money", 100);
        fx.open(fx.safe);
        fx.safe->scr_Breaking_scroll_lock->isFinish = true;
        fx.frame();
        const int paid = Prefs::get_int("player_money") - 100;
        EXPECT_GE(paid, 20);
        EXPECT_LE(paid, 119);
        // The result flag stays set, so further frames would show a payment made again and again.
        fx.frames(3);
        EXPECT_EQ(Prefs::get_int("player_money") - 100, paid) << "paid once";
    }
}

TEST(LockZone, WhatKeepsTheZoneFromActing) {
    House fx;
    // A template that cannot be loaded changes nothing and the offer stays.
    fx.door->path_load = "Prefabs/Rooms/No_such_lock";
    fx.door->OnTriggerEnter(fx.player);
    fx.button->press();
    fx.frame();
    EXPECT_FALSE(fx.door->isLoaded);
    EXPECT_TRUE(fx.button->game_object()->active_self());
    EXPECT_TRUE(fx.w.hub->isDayColorEdit);
    // An alarm panel switched off in its house gets no "active" from the door lock.
    fx.panel->game_object()->set_active(false);
    // Called directly, this is the step that sends the door's message and switches its object off,
    // which is why the object is switched on again below.
    fx.door->Deactive_me();
    EXPECT_FALSE(fx.panel->isTimer_to_signal);
    // Leaving the zone withdraws the button.
    fx.door->game_object()->set_active(true);
    fx.door->OnTriggerExit(fx.player);
    EXPECT_FALSE(fx.button->game_object()->active_self());
    // The button is shared, so a listener left behind would let a later press open this zone from
    // outside it.
    EXPECT_EQ(fx.button->on_click.listener_count(), 0u);
}

}  // namespace
}  // namespace qn::test
