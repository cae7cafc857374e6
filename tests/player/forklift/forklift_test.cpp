// The forklift's fork and its loads, the trailer's coupling, and the warehouse job's single load and
// its place marker.
#include "platform/engine/App.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/HingeJoint.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/register.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/Template.hpp"
#include "player/forklift/ForkLift.hpp"
#include "player/forklift/Forklift_obj.hpp"
#include "player/forklift/Storage_mission.hpp"
#include "player/forklift/Trailer.hpp"
#include "player/register.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace qn;

namespace {

// Runs the forklift classes inside a real App stepped at 60 frames a second, with a ground whose
// top is at y = 0. Yard owns the app; Fork, Hitch and Warehouse build their scenes on it in their
// constructors and step it before a test begins. A test then presses keys or calls a component,
// steps frames and reads the state. Keys and the captured log are reached through static calls, so
// Yard clears the log when built and releases the keys when destroyed.
struct Yard {
    std::unique_ptr<App> app;
    Yard() {
        app = std::make_unique<App>(AppOptions{.seed = 1, .echo_log = false});
        register_platform_classes();
        register_player_classes();
        log_capture::clear();
        GameObject* ground = app->create_object("Ground");
        ground->transform()->set_position({0, -0.5f, 0});
        ground->add_component<BoxCollider>()->set_size({60, 1, 60});
    }
    // A failed ASSERT returns from the test at once, so a key could still be down here and would
    // reach the next world.
    ~Yard() { InputDriver::release_all(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->step(1 / 60.f);
    }
    // Adding 0.5 before the cast rounds to the nearest frame: 4.8 s gives 288 even if the float
    // product lands just under it.
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    // The position is the box's centre, so a box standing on the ground needs half its height as
    // y.
    GameObject* box(const char* name, Vec3 at, Vec3 size) {
        GameObject* o = app->create_object(name);
        o->transform()->set_position(at);
        o->add_component<BoxCollider>()->set_size(size);
        return o;
    }
};

// A fork on a stand: the carriage moves; the fork's probe sits on the tines' top at the carriage.
struct Fork : Yard {
    ForkLift* fork = nullptr;
    Transform* carriage = nullptr;
    Fork() {
        GameObject* truck = app->create_object("Forklift");
        carriage = app->create_object("Carriage", truck->transform())->transform();
        carriage->set_local_position({0, 0.1f, 0});
        GameObject* tines = app->create_object("Tines", carriage);
        // The tines are 0.06 thick and centred on the carriage, so their top is 0.03 above it,
        // which is where the probe goes.
        tines->add_component<BoxCollider>()->set_size({0.8f, 0.06f, 1.2f});
        Transform* probe = app->create_object("Probe", carriage)->transform();
        probe->set_local_position({0, 0.03f, 0});
        fork = truck->add_component<ForkLift>();
        fork->lift = carriage;
        fork->boxCast_point_down = probe;
        fork->boxcast_half_Extents = {0.35f, 0.02f, 0.5f};
        fork->minLift = 0.1f;
        fork->maxLift = 1.5f;
        frames(1);
    }
    // A load resting on the tines, its top probe above it.
    Forklift_obj* load(float mass = 0) {
        // The sum puts the centre at 0.44; less half the height, 0.3, the underside is at 0.14,
        // just 0.01 above the tines' top at 0.13. This holds only while the carriage is at its
        // starting height of 0.1.
        GameObject* l = box("Load", {0, 0.1f + 0.03f + 0.31f, 0}, {1, 0.6f, 1});
        // With mass 0 the load gets no body here, so a body found on it later was made by the code
        // under test.
        if (mass > 0) l->add_component<Rigidbody>()->set_mass(mass);
        Transform* top = app->create_object("Top", l->transform())->transform();
        top->set_local_position({0, 0.4f, 0});
        // The scale carries the size of the check above the load: the fork is expected to hold
        // half of it, (0.45, 0.05, 0.45).
        top->set_local_scale({0.9f, 0.1f, 0.9f});
        Forklift_obj* f = l->add_component<Forklift_obj>();
        f->check_box_up = top;
        frames(2);
        return f;
    }
    float height() const { return carriage->local_position().y; }
};

TEST(ForkLift, RaisesAndLowersWithinItsLimitsAndObstacles) {
    struct Case {
        const char* name;
        float start;
        KeyCode key;
        // The beam's underside is measured from the tines' top, 0.03 above the carriage. For 0.5
        // and 0.12 the beam's centre is at 0.75 and its underside at 0.65.
        float ceiling;  // height of an obstacle's underside above the carriage, 0 for none
        // The tines' underside is 0.03 below the carriage, so at a start of 0.5 a crate top of
        // 0.47 just meets it.
        float floor;    // top of an obstacle below the tines, 0 for none
        float moved;    // after 0.5 s
    };
    const Case cases[] = {
        {"O raises a unit a second", 0.5f, KeyCode::O, 0, 0, 0.5f},
        {"L lowers a unit a second", 1.0f, KeyCode::L, 0, 0, -0.5f},
        {"at the top O does nothing", 1.5f, KeyCode::O, 0, 0, 0},
        {"at the bottom L does nothing", 0.1f, KeyCode::L, 0, 0, 0},
        {"a beam just above stops the raise", 0.5f, KeyCode::O, 0.12f, 0, 0},
        {"a crate just below stops the lowering", 0.5f, KeyCode::L, 0, 0.47f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fork w;
        w.carriage->set_local_position({0, c.start, 0});
        if (c.ceiling > 0) w.box("Beam", {0, c.start + 0.03f + c.ceiling + 0.1f, 0}, {2, 0.2f, 2});
        if (c.floor > 0) w.box("Crate", {0, c.floor - 0.2f, 0}, {2, 0.4f, 2});
        // Steps once so that the moved carriage and the new obstacles are in the world before the
        // key goes down.
        w.frames(1);
        InputDriver::key_down(c.key);
        w.seconds(0.5f);
        InputDriver::key_up(c.key);
        w.frames(1);
        // The tolerance is a little over two frames of travel, as one frame at a unit a second
        // moves 1/60, about 0.017.
        EXPECT_NEAR(w.height() - c.start, c.moved, 0.04f);
    }
}

TEST(ForkLift, TakesTheLoadOnItsTinesAndRefusesOneTooHeavy) {
    Fork w;
    Forklift_obj* load = w.load();
    EXPECT_EQ(w.fork->forklift_obj.get(), load);
    Rigidbody* rb = load->my_rigidbody.get();
    ASSERT_TRUE(rb);
    EXPECT_EQ(rb->mass(), Forklift_obj::kMass);
    EXPECT_EQ(w.fork->check_box_up_halfSize, Vec3(0.45f, 0.05f, 0.45f));
    EXPECT_FALSE(load->isStart_destroy);

    // Building the second world clears the log, so the message looked for below can't come from
    // the first load.
    Fork h;
    Forklift_obj* heavy = h.load(2000);
    // The heavy load is still taken as the fork's load; the refusal shows only when O is held.
    ASSERT_EQ(h.fork->forklift_obj.get(), heavy);
    const float before = h.height();
    InputDriver::key_down(KeyCode::O);
    h.seconds(0.5f);
    InputDriver::key_up(KeyCode::O);
    EXPECT_EQ(h.height(), before);
    EXPECT_TRUE(log_capture::contains("more than the fork lifts"));
}

TEST(Forklift_obj, LosesItsBodyFiveSecondsAfterItStandsStill) {
    for (bool sliding : {false, true}) {
        SCOPED_TRACE(sliding ? "kept sliding" : "at rest");
        Yard w;
        GameObject* l = w.box("Load", {5, 0.3f, 5}, {1, 0.6f, 1});
        Forklift_obj* f = l->add_component<Forklift_obj>();
        // Passing false gives the load its body, as when it is lifted; passing true below begins
        // the wait to remove it.
        f->Start_Destroy(false);
        ASSERT_TRUE(f->my_rigidbody);
        f->Start_Destroy(true);
        // Twelve seconds is more than twice the wait, so a sliding load that keeps its body does
        // so because it moves, not because time ran out.
        for (int i = 0; i < 60 * 12; ++i) {
            // The speed is set again each frame because friction would bring the load to rest. It
            // travels about 6 units, from x = 5 to 11, and stays on the ground, which reaches to
            // 30. The body is checked first since it may already be gone.
            if (sliding && f->my_rigidbody) f->my_rigidbody->set_velocity({0.5f, 0, 0});
            w.frames(1);
        }
        EXPECT_EQ(static_cast<bool>(f->my_rigidbody), sliding);
        EXPECT_EQ(log_capture::contains("Load RB destroyed"), !sliding);
        EXPECT_EQ(f->isStart_destroy, sliding);
    }
}

// A trailer parked on its support and a car too far off to couple. The Trailer component sits on
// the hitch, a child of the trailer's body, while the joint is looked for on the body.
struct Hitch : Yard {
    Trailer* trailer = nullptr;
    GameObject* car = nullptr;
    Hitch() {
        GameObject* body = box("Trailer", {0, 0.6f, 0}, {1.8f, 0.3f, 3});
        body->add_component<Rigidbody>()->set_mass(400);
        GameObject* support = box("Support", {0, 0.2f, 1.3f}, {0.2f, 0.4f, 0.2f});
        support->transform()->set_parent(body->transform());
        GameObject* wheel = app->create_object("Wheel", body->transform());
        WheelCollider* wc = wheel->add_component<WheelCollider>();
        GameObject* hitch = app->create_object("Hitch", body->transform());
        hitch->transform()->set_local_position({0, 0, 2});
        BoxCollider* trigger = hitch->add_component<BoxCollider>();
        trigger->set_is_trigger(true);
        trigger->set_size({0.6f, 0.6f, 0.6f});
        trailer = hitch->add_component<Trailer>();
        trailer->support = {support->get_component<BoxCollider>()};
        trailer->wheelColliders = {wc};
        car = box("Car", {0, 0.6f, 8}, {1.8f, 0.8f, 3});
        car->add_component<Rigidbody>()->set_mass(1200);
        GameObject* connector = app->create_object("Trailer_connector", car->transform());
        connector->transform()->set_local_position({0, 0, -1.6f});
        connector->add_component<BoxCollider>()->set_size({0.2f, 0.2f, 0.2f});
        frames(2);
    }
    void press_t() {
        InputDriver::key_tap(KeyCode::T);
        frames(2);
    }
    // Puts the connector at z = 3.6 - 1.6 = 2, the middle of the hitch's trigger, which spans 1.7
    // to 2.3. From the starting place it is at 6.4, well out of reach.
    void back_up_car() {
        car->get_component<Rigidbody>()->set_position({0, 0.6f, 3.6f});
        frames(3);
    }
    // True needs both halves of the switch, so false also covers a mixed state where wheels and
    // support are both on or both off.
    bool on_wheels() const { return trailer->wheelColliders[0]->enabled() && !trailer->support[0]->enabled(); }
};

TEST(Trailer, CouplesOnlyAtAConnectorAndAlwaysComesOff) {
    Hitch w;
    EXPECT_FALSE(w.on_wheels()) << "parked on its supports";
    w.press_t();
    EXPECT_FALSE(w.trailer->isConnect) << "no connector in reach";
    EXPECT_FALSE(w.on_wheels());

    w.back_up_car();
    ASSERT_TRUE(w.trailer->isCanConnect);
    w.press_t();
    ASSERT_TRUE(w.trailer->isConnect);
    EXPECT_TRUE(w.on_wheels());
    HingeJoint* j = w.trailer->t_hingeJoint.get();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->anchor(), Vec3(0, -0.27f, 3));
    EXPECT_EQ(j->axis(), Vec3(0, 1, 0));
    EXPECT_TRUE(j->use_limits());
    EXPECT_EQ(j->limits().min, -Trailer::kSwingLimit);
    EXPECT_EQ(j->limits().max, Trailer::kSwingLimit);
    EXPECT_EQ(j->spring().damper, 100);
    EXPECT_EQ(j->connected_body(), w.car->get_component<Rigidbody>());

    // The connector swings out of the hitch and back in: T still uncouples, adding no second joint.
    w.trailer->isCanConnect = true;
    w.press_t();
    EXPECT_FALSE(w.trailer->isConnect);
    EXPECT_FALSE(w.on_wheels());
    w.frames(1);
    // Looks on the trailer's body for a joint of any origin, so a second one added by the last
    // press would be found too.
    EXPECT_FALSE(w.trailer->transform()->parent()->game_object()->get_component<HingeJoint>());
}

struct Warehouse : Yard {
    Storage_mission* job = nullptr;
    std::vector<GameObject*> markers;
    Warehouse() {
        GameObject* o = app->create_object("Warehouse_job");
        job = o->add_component<Storage_mission>();
        Storage_mission::Lift_sources lift;
        lift.spawn_point = app->create_object("Spawn")->transform();
        lift.spawn_point->set_position({3, 0, 3});
        job->lifts = {lift};
        Storage_mission::Stock area;
        Storage_mission::Stock_place row;
        for (int i = 0; i < 3; ++i) {
            GameObject* m = app->create_object("Place_" + std::to_string(i));
            m->set_active(false);
            markers.push_back(m);
            row.place.emplace_back(m->transform());
        }
        area.stock_places = {row};
        job->stocks = {area};
        // Set by hand to fewer than the three places, so that two messages use it up.
        job->all_free_stock_places = 2;
        job->prefab_load = Resources::load_template("Prefabs/Warehouse/Pallet");
        frames(1);
    }
    Forklift_obj* the_load() const { return app->find_object_of_type<Forklift_obj>(); }
};

// The load is expected about five seconds in: none after 289 frames, counting the constructor's
// one, and one after 24 more.
TEST(Storage_mission, BringsOneLoadAndShowsItsPlaceWhileItRides) {
    Warehouse w;
    w.seconds(4.8f);
    EXPECT_FALSE(w.the_load());
    w.seconds(0.4f);
    Forklift_obj* load = w.the_load();
    ASSERT_TRUE(load);
    EXPECT_EQ(load->scr_Storage_mission.get(), w.job);
    EXPECT_EQ(load->transform()->position(), Vec3(3, 0, 3));
    // Asks the job which marker belongs to the load, so the test does not depend on which of the
    // three places was picked.
    GameObject* marker = w.job->place_marker(*load);
    ASSERT_TRUE(marker);
    // The second ride checks that lifting the load again after a set-down shows the same marker
    // again.
    for (int ride = 0; ride < 2; ++ride) {
        load->Start_Destroy(false);
        EXPECT_TRUE(marker->active_self()) << "lifted";
        EXPECT_EQ(w.job->temp_object.get(), load);
        load->Start_Destroy(true);
        EXPECT_FALSE(marker->active_self()) << "set down";
        EXPECT_FALSE(w.job->temp_object);
    }
    const size_t objects = w.app->object_count();
    // Four messages against two free places: the count goes 2, 1, 0 and must then stay at 0
    // instead of turning negative.
    for (int i = 0; i < 4; ++i) w.job->game_object()->send_message("Take_message", Arg("Place"));
    EXPECT_EQ(w.job->all_free_stock_places, 0);
    w.job->Take_message("Other");
    EXPECT_EQ(w.job->all_free_stock_places, 0);
    // Four times the first wait, long enough for another load to appear if the job made one.
    w.seconds(20);
    EXPECT_EQ(w.app->object_count(), objects) << "no second load";
    // A set-down with no load on the fork changes nothing.
    w.job->Take_object(nullptr);
    EXPECT_FALSE(marker->active_self());
}

}  // namespace
