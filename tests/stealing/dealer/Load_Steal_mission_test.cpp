/*
 * Sends the dealer requests at chosen levels, experience and hours, and checks whether a tutorial,
 * a mission or a refusal follows. The fixture builds the dealer's place with its door, pointer and
 * warp, and loads one test template under two mission names. ask() stores the thief's progress,
 * sets the clock, sends the request and steps one frame; a mission made by it carries a
 * Night_probe that records the calls it gets. Saved values, the hub's mission flag and the car are
 * shared state, so a test that asks repeatedly has to return them to idle in between.
 */
#include "city/interiors/Warp_Room.hpp"
#include "tests/stealing/stealing_world.hpp"

namespace qn::test {
namespace {

// The created template's side of the start: what it was told, in order.
class Night_probe : public Component {
 public:
    // Binds both methods under their names, so that they can be called by name on the created
    // mission.
    static void bind(Binder<Night_probe>& b) {
        b.op("Start_mission", &Night_probe::Start_mission);
        b.op("Take_Loader", &Night_probe::Take_Loader);
    }
    std::vector<std::string> got;
    void Start_mission() { got.push_back("Start_mission"); }
    // Records the class of the component passed in, so the list shows who handed itself over as
    // well as when.
    void Take_Loader(Component* c) { got.push_back(c ? c->class_info()->name : "none"); }
};

// Stands in for the alarm-code tutorial: on until it is done.
class Alarm_tutorial_probe : public Component {
 public:
    // Nothing to bind: the tests look only at whether the component is enabled.
    static void bind(Binder<Alarm_tutorial_probe>&) {}
};

// The world base is built before this constructor's body runs, so the dealer, hub, player and car
// are there to be wired. The pointer, both doors and the alarm tutorial hang under the dealer's
// place and go when it is destroyed; outside stands apart.
struct Dealer : ::testing::Test, StealingWorld {
    GameObject* pointer = nullptr;
    GameObject* door_lock = nullptr;
    GameObject* tutorial_door = nullptr;
    GameObject* outside = nullptr;
    Alarm_tutorial_probe* alarm_tutorial = nullptr;

    Dealer() {
        // The probe classes are registered before a template that uses them is loaded or
        // instantiated.
        ClassRegistry::instance().add<Night_probe>("Night_probe");
        ClassRegistry::instance().add<Alarm_tutorial_probe>("Alarm_tutorial_probe");
        // Both names get the same content, so a first steal and a regular one can be told apart
        // only by the object's name and the calls it received.
        for (const char* name : {"Test_steal", "Tuttorial_steal"}) {
            std::ifstream f(std::string(QUENNEL_SOURCE_DIR) + "/tests/fixtures/stealing/Test_steal.json");
            Resources::add_from_json(std::string("Prefabs/Missions/") + name, Json::parse(f));
        }
        GameObject* place = dealer->game_object();
        dealer->name_mission_prefab = "Test_steal";
        // The dealer picks its lines by position: index 5 is shown for the door tutorial and index
        // 6 for a refusal.
        dealer->message_manager.test_message_text = {"Demands", "b1", "b2", "b3", "b4", "Short", "Night only"};
        pointer = app.create_object("Pointer", place->transform());
        pointer->set_active(false);
        dealer->pointer_mission = pointer;
        door_lock = app.create_object("Door_lock", place->transform());
        door_lock->set_active(false);
        dealer->head_ray_trigger_door = door_lock;
        tutorial_door = app.create_object("Tutorial_door", place->transform());
        dealer->tutorial_dor = tutorial_door;
        alarm_tutorial = app.create_object("Alarm_tutorial", place->transform())->add_component<Alarm_tutorial_probe>();
        alarm_tutorial->set_enabled(false);
        dealer->scr_Tuttorial_signalling_code = alarm_tutorial;
        GameObject* inner = app.create_object("Inside_door", place->transform());
        auto* warp = inner->add_component<Warp_Room>();
        outside = app.create_object("Outside");
        outside->transform()->set_position({200, 0, 0});
        GameObject* spot = app.create_object("Vehicle_pos", outside->transform());
        // The car is expected at this child of the warp's outer point when a mission starts, not
        // at the point itself.
        spot->transform()->set_position({205, 0.5f, 3});
        warp->Point2 = outside;
        warp->player = player;
        dealer->scr_Warp_Room = warp;
        dealer->isTest = true;
        // Hidden at first, so a test can see the mission bring it out.
        car->set_active(false);
    }
    // The level goes both into the saved values and into the dealer's own field, so that the two
    // agree for the request. The clock has to be set before the message is sent.
    void ask(int level, float exp, int hour, int tut_steal = 0) {
        Prefs::set_int("Thieflvl", level);
        Prefs::set_float("Thiefexp", exp);
        Prefs::set_int("tut_steal", tut_steal);
        UI_element::Set_World_Time(hour, 0);
        dealer->lvl = level;
        dealer->Take_message("Start_mission");
        app.step(1.0f / 60);
    }
    // Null while no mission exists, so check temp_mission before using it.
    Night_probe* night() const {
        return dealer->temp_mission ? dealer->temp_mission->get_component<Night_probe>() : nullptr;
    }
};

// The panel moves out of the dealer's place to sit first beside the money text. Destroying the
// place therefore doesn't by itself settle what happens to the panel.
TEST_F(Dealer, StartSetsUpTheHudAndTheDealer) {
    EXPECT_EQ(dealer->panel_UI->parent(), hub->text_player_money->transform()->parent());
    EXPECT_EQ(dealer->panel_UI->sibling_index(), 0);
    EXPECT_TRUE(panel->active_self());
}

// Steals run at hours 23 to 6; 22 and 7 are refused. At level 0, no experience gives the door
// tutorial even by day, 15 and 39 the first steal, and 40 a regular one. Level 1 is regular even
// without experience, and level 2 meets the alarm tutorial until tut_steal reaches 6.
TEST_F(Dealer, WhatARequestStarts) {
    struct Case {
        const char* name;
        int level;
        float exp;
        int hour;
        int tut_steal;
        const char* outcome;  // "door", "first", "regular", "refused", "alarm"
    } cases[] = {
        {"new thief by day", 0, 0, 12, 0, "door"},    {"after the door tutorial by day", 0, 15, 12, 0, "refused"},
        {"first steal at 23", 0, 15, 23, 0, "first"}, {"first steal at 6", 0, 39, 6, 0, "first"},
        {"experience 40", 0, 40, 0, 0, "regular"},    {"level 1 with no experience", 1, 0, 23, 0, "regular"},
        {"hour 7", 1, 50, 7, 0, "refused"},           {"hour 22", 3, 50, 22, 0, "refused"},
        {"alarm tutorial", 2, 50, 23, 5, "alarm"},    {"alarm tutorial done", 2, 50, 23, 6, "regular"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same fixture under another name, not a new one: whatever a case leaves behind is
        // there for the next.
        Dealer& fresh = *this;
        fresh.ask(c.level, c.exp, c.hour, c.tut_steal);
        const std::string outcome = c.outcome;
        EXPECT_EQ(fresh.door_lock->active_self(), outcome == "door");
        EXPECT_EQ(fresh.dealer->isMission_tutorial, outcome == "door" || outcome == "alarm");
        EXPECT_EQ(fresh.alarm_tutorial->enabled(), outcome == "alarm");
        const bool made = outcome == "first" || outcome == "regular";
        EXPECT_EQ(static_cast<bool>(fresh.dealer->temp_mission), made);
        EXPECT_EQ(fresh.hub->isMission, made);
        if (outcome == "refused") {
            EXPECT_EQ(fresh.message_text()->text, "Night only");
        }
        if (outcome == "door") {
            EXPECT_EQ(fresh.message_text()->text, "Short");
        }
        // With no mission there is nothing more to inspect, and the checks below would use a null
        // probe. The tutorial state is cleared by hand for the next case.
        if (!made) {
            dealer->isMission_tutorial = false;
            door_lock->set_active(false);
            alarm_tutorial->set_enabled(false);
            continue;
        }
        const bool regular = outcome == "regular";
        EXPECT_EQ(fresh.dealer->temp_mission->name(), regular ? "Test_steal(Clone)" : "Tuttorial_steal(Clone)");
        // Only a regular steal is handed to the hub as its mission object; a first steal sets the
        // flag but leaves the reference empty.
        EXPECT_EQ(fresh.hub->mission_obj.get(), regular ? fresh.dealer->temp_mission.get() : nullptr);
        // A regular mission is started before it is given its loader, while a first steal gets
        // only the loader.
        const std::vector<std::string> told = regular ? std::vector<std::string>{"Start_mission", "Load_Steal_mission"}
                                                      : std::vector<std::string>{"Load_Steal_mission"};
        EXPECT_EQ(fresh.night()->got, told);
        EXPECT_TRUE(fresh.car->active_self());
        EXPECT_EQ(fresh.car->transform()->position(), Vec3(205, 0.5f, 3));
        // Back to idle for the next request.
        destroy(dealer->temp_mission.get());
        hub->isMission = false;
        hub->mission_obj.reset();
        car->set_active(false);
        app.step(1.0f / 60);
    }
}

TEST_F(Dealer, DoorTutorialEndsWhenItsDoorOpens) {
    ask(0, 0, 12);
    // A second passes with the door still closed, which shows that time alone doesn't end the
    // tutorial.
    seconds(1);
    EXPECT_TRUE(dealer->isMission_tutorial);
    tutorial_door->set_active(false);
    app.step(1.0f / 60);
    EXPECT_FALSE(dealer->isMission_tutorial);
    EXPECT_FALSE(door_lock->active_self());
    EXPECT_TRUE(pointer->active_self());
}

TEST_F(Dealer, RefusalHidesAfterEightSecondsAndThePointerReArms) {
    ask(1, 50, 12);
    EXPECT_TRUE(dealer->temp_Coroutine.is_running());
    seconds(4);
    ask(1, 50, 12);  // a second refusal restarts the count
    // Now 10 s after the first refusal but only 6 s after the second, so the message still counts
    // down. Three seconds more make 9, past the limit of 8.
    seconds(6);
    EXPECT_TRUE(dealer->temp_Coroutine.is_running());
    seconds(3);
    EXPECT_FALSE(dealer->temp_Coroutine.is_running());
    // The player stands by the pointer: it stays hidden until the player walks 2 units off.
    pointer->transform()->set_position(player->transform()->position() + Vec3(1.5f, 0, 0));
    pointer->set_active(false);
    app.step(1.0f / 60);
    EXPECT_FALSE(pointer->active_self());
    // 2.5 is beyond the 2 units, so one frame is enough to show the pointer again; at 1.5 it
    // stayed hidden.
    pointer->transform()->set_position(player->transform()->position() + Vec3(2.5f, 0, 0));
    app.step(1.0f / 60);
    EXPECT_TRUE(pointer->active_self());
}

// Level, experience and hour would all allow a regular steal here, so the empty vehicle slot alone
// stops it.
TEST_F(Dealer, NoCarNoNight) {
    hub->player_vehicles[1].reset();
    ask(1, 50, 23);
    EXPECT_FALSE(dealer->temp_mission);
    EXPECT_FALSE(hub->isMission);
}

TEST_F(Dealer, TheHudStaysWhileANightRuns) {
    ask(1, 50, 23);
    // A Ref turns empty once its object is destroyed, so it can still be tested after the dealer's
    // place is gone.
    Ref<GameObject> hud = panel;
    destroy(dealer->game_object());
    app.step(1.0f / 60);
    EXPECT_TRUE(hud);
}

// The counterpart of the test above: with no mission running, the panel is destroyed along with
// the place, although it hangs elsewhere.
TEST_F(Dealer, TheHudGoesWithAnIdlePlace) {
    Ref<GameObject> hud = panel;
    destroy(dealer->game_object());
    app.step(1.0f / 60);
    EXPECT_FALSE(hud);
}

}  // namespace
}  // namespace qn::test
