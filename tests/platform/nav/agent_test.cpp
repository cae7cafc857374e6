/*
 * Drives a navigation agent through small scenes and checks what its transform, velocity and path
 * report along the way. The usual order is to build a mesh, create the agent on it, call
 * SetDestination, then step the app until a condition holds or time runs out. A path exists as
 * soon as SetDestination returns, but movement and reactions to changed settings, transforms or
 * meshes come with later steps. Log output is captured globally, so tests clear it before the call
 * whose message they look for. The last two tests add a rigid body and check when the agent holds
 * it up and when gravity takes over.
 */
#include "tests/platform/nav/test_util.hpp"

#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/register.hpp"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace qn;
using namespace qn::navtest;

namespace {

// Both halves are needed: an agent that has just received a destination has no velocity yet, but a
// long way still to go.
bool at_rest(const NavMeshAgent* a) { return magnitude(a->velocity()) < 1e-4f && a->remaining_distance() < 0.05f; }

}  // namespace

TEST(NavMeshAgent, WalksAroundAWallToItsDestination) {
    NavScene s;
    ASSERT_TRUE(s.build({floor_box(), wall_box()}));
    NavMeshAgent* a = s.agent({-8, 0, 0});
    ASSERT_TRUE(a->is_on_nav_mesh());
    ASSERT_TRUE(a->SetDestination({8, 0, 0}));
    EXPECT_FALSE(a->path_pending()) << "paths are computed inside SetDestination";
    EXPECT_TRUE(a->has_path());
    EXPECT_EQ(a->path_status(), NavMeshPathStatus::Complete);
    const float planned = a->remaining_distance();
    // The straight line is 16 long, so more than 20 shows that the path bends around the wall.
    EXPECT_GT(planned, 20.0f);
    EXPECT_NEAR(magnitude(a->desired_velocity()), a->speed, 1e-3f) << "known at once, before any step";

    Transform* t = a->transform();
    float walked = 0;
    Vec3 last = t->position();
    bool turned_to_walk = false;
    // The condition doubles as a probe: whenever run_until evaluates it, it also checks the
    // current position and speed and adds to the distance walked.
    const bool arrived = s.run_until(
        [&] {
            const Vec3 p = t->position();
            EXPECT_TRUE(finite(p) && finite(a->velocity()) && finite(a->desired_velocity()));
            // Fails only when both coordinates lie inside the wall's zone; passing its end at a
            // larger z is allowed.
            EXPECT_FALSE(std::abs(p.x) < 0.9f && std::abs(p.z) < 6.4f) << "through the wall at " << p.x << ", " << p.z;
            EXPECT_LE(magnitude(a->velocity()), a->speed * 1.01f);
            walked += distance(p, last);
            last = p;
            // Facing is judged only above a speed of 1, where the direction of travel is clear. A
            // dot product of 0.95 means within about 18 degrees, and one such moment is enough.
            if (magnitude(a->velocity()) > 1) turned_to_walk |= dot(t->forward(), normalized(a->velocity())) > 0.95f;
            return at_rest(a);
        },
        20);
    ASSERT_TRUE(arrived);
    EXPECT_LT(flat_distance(t->position(), {8, 0, 0}), 0.05f);
    EXPECT_NEAR(walked, planned, 0.5f);
    // Covering the path at top speed throughout is the shortest possible time; speeding up and
    // braking can only add to it.
    EXPECT_GE(Time::time(), planned / a->speed);
    EXPECT_LT(magnitude(a->desired_velocity()), 0.1f);
    EXPECT_TRUE(turned_to_walk);
}

TEST(NavMeshAgent, StopsWithinTheStoppingDistance) {
    struct Case {
        float stopping_distance;
        bool auto_braking;
        float min_left, max_left;  // distance to the destination at rest
    };
    const Case cases[] = {
        {0.0f, true, 0.0f, 0.05f},
        {2.0f, true, 1.95f, 2.05f},
        {2.0f, false, 0.0f, 2.0f},  // no braking: it slows from the stopping distance on, never past the end
    };
    for (const Case& c : cases) {
        NavScene s;
        ASSERT_TRUE(s.build({floor_box()}));
        NavMeshAgent* a = s.agent({-8, 0, 0});
        a->stopping_distance = c.stopping_distance;
        a->auto_braking = c.auto_braking;
        ASSERT_TRUE(a->SetDestination({8, 0, 0}));
        // The velocity is still zero right after SetDestination, so without this first step the
        // wait below would end before the agent had moved.
        s.app.step(1.0f / 60.0f);
        // Waits for standstill alone. at_rest would not do, since a stopping distance of 2 leaves
        // far more than its 0.05 to go.
        ASSERT_TRUE(s.run_until([&] { return magnitude(a->velocity()) < 1e-4f; }, 20));
        const float left = flat_distance(a->transform()->position(), {8, 0, 0});
        EXPECT_GE(left, c.min_left) << c.stopping_distance << " " << c.auto_braking;
        EXPECT_LE(left, c.max_left) << c.stopping_distance << " " << c.auto_braking;
        EXPECT_LT(magnitude(a->desired_velocity()), 0.1f);
    }
}

TEST(NavMeshAgent, DestinationsOffTheMesh) {
    NavScene s;
    // A raised platform no ramp leads to.
    ASSERT_TRUE(s.build({floor_box(), box({0, 1.5f, 10}, {6, 3, 6})}));
    struct Case {
        const char* what;
        Vec3 target;
        bool ok;
        NavMeshPathStatus status;
        // The end differs from the target when that can't be reached: the target on the platform
        // at height 3 and z 8 gives an end on the floor at z 6.4, in front of the platform.
        Vec3 end;  // where the path ends
    };
    const Case cases[] = {
        {"beyond the floor's edge: its nearest point", {-8, 0, 20}, true, NavMeshPathStatus::Complete, {-8, 0, 14.4f}},
        {"on the platform: as near as can be reached", {0, 3, 8}, true, NavMeshPathStatus::Partial, {0, 0, 6.4f}},
        {"far from any mesh", {-8, 0, 40}, false, NavMeshPathStatus::Invalid, {}},
    };
    for (const Case& c : cases) {
        // A new agent for each case, so no path or status carries over from the one before.
        NavMeshAgent* a = s.agent({-8, 0, -8});
        log_capture::clear();
        EXPECT_EQ(a->SetDestination(c.target), c.ok) << c.what;
        EXPECT_EQ(a->path_status(), c.status) << c.what;
        if (!c.ok) {
            EXPECT_FALSE(a->has_path()) << c.what;
            EXPECT_TRUE(log_capture::contains("no reachable navigation mesh")) << c.what;
            continue;
        }
        // The agent reports the point its path leads to as its destination, not the point that was
        // asked for.
        EXPECT_LT(distance(a->destination(), c.end), 0.4f) << c.what;
        ASSERT_TRUE(s.run_until([&] { return at_rest(a); }, 20)) << c.what;
        EXPECT_LT(distance(a->transform()->position(), c.end), 0.4f) << c.what;
        s.app.destroy(a->game_object());
    }
}

TEST(NavMeshAgent, OffTheMeshOrWithoutOne) {
    NavScene s;
    // No mesh yet, as when the agent's object comes before the surface in a scene.
    NavMeshAgent* early = s.agent({-8, 0, 0}, "Early");
    EXPECT_FALSE(early->is_on_nav_mesh());
    log_capture::clear();
    EXPECT_FALSE(early->SetDestination({8, 0, 0}));
    EXPECT_TRUE(log_capture::contains("SetDestination needs an enabled agent placed on a navigation mesh"));

    // The mesh comes after the early agent, which is placed only once frames have run; the lost
    // one is tried against it as soon as it is created.
    ASSERT_TRUE(s.build({floor_box()}));
    NavMeshAgent* lost = s.agent({100, 0, 100}, "Lost");
    EXPECT_FALSE(lost->is_on_nav_mesh());
    EXPECT_TRUE(log_capture::contains("'Lost': not close enough to the navigation mesh"));
    log_capture::clear();
    EXPECT_FALSE(lost->SetDestination({0, 0, 0}));
    // Asked twice on purpose: the refusal is repeated but its message is not, so a script that
    // retries every frame won't flood the log.
    EXPECT_FALSE(lost->SetDestination({0, 0, 0}));
    EXPECT_EQ(log_capture::count("'Lost': SetDestination needs"), 1) << "once, not every frame";
    EXPECT_FALSE(lost->Warp({200, 0, 200}));

    s.app.run_frames(10);
    EXPECT_TRUE(early->is_on_nav_mesh()) << "placed once the mesh came";
    EXPECT_TRUE(early->SetDestination({8, 0, 0}));
    // An agent that found no mesh must leave its transform exactly where it was, not pull it
    // toward the nearest ground.
    EXPECT_EQ(lost->transform()->position(), Vec3(100, 0, 100));
    EXPECT_EQ(lost->velocity(), Vec3(0.0f));
    EXPECT_EQ(lost->remaining_distance(), 0.0f);
    EXPECT_FALSE(lost->has_path());

    // A warp onto the mesh brings it back.
    EXPECT_TRUE(lost->Warp({5, 0, 5}));
    EXPECT_TRUE(lost->is_on_nav_mesh());
    EXPECT_LT(flat_distance(lost->transform()->position(), {5, 0, 5}), 0.05f);
    EXPECT_TRUE(lost->SetDestination({0, 0, 0}));

    log_capture::clear();
    // NaN has to be refused at the door, or it would spread through the path into the position.
    EXPECT_FALSE(lost->SetDestination({NAN, 0, 0}));
    EXPECT_TRUE(log_capture::contains("not finite"));
    // Fields can be written directly, so bad values are caught only when the agent next steps. It
    // then logs a warning and puts the default speed back, and the position stays finite.
    lost->speed = NAN;
    lost->acceleration = -1;
    s.app.run_frames(5);
    EXPECT_TRUE(log_capture::contains("'Lost': a setting was negative or not finite"));
    EXPECT_EQ(lost->speed, NavMeshAgent::kDefaults.speed);
    EXPECT_TRUE(finite(lost->transform()->position()));
}

TEST(NavMeshAgent, DisablingStoppingOrFrozenTimeHoldIt) {
    NavScene s;
    ASSERT_TRUE(s.build({floor_box()}));
    NavMeshAgent* a = s.agent({-10, 0, 0});
    ASSERT_TRUE(a->SetDestination({10, 0, 0}));
    s.app.run_game_seconds(1);
    Transform* t = a->transform();

    // Frozen time: no step at all.
    s.app.set_time_scale(0);
    Vec3 held = t->position();
    // Game time stands still at scale 0, so the wait is counted in frames.
    s.app.run_frames(30);
    EXPECT_EQ(t->position(), held);
    s.app.set_time_scale(1);

    // Stopped: it brakes at its acceleration and keeps its path.
    a->set_is_stopped(true);
    // Braking from full speed takes speed / acceleration seconds; a speed of 4 and an acceleration
    // of 8, say, would need half a second. The 0.1 is margin.
    s.app.run_game_seconds(a->speed / a->acceleration + 0.1f);
    EXPECT_LT(magnitude(a->velocity()), 1e-4f);
    EXPECT_TRUE(a->has_path());
    held = t->position();
    s.app.run_frames(30);
    EXPECT_EQ(t->position(), held);
    a->set_is_stopped(false);
    s.app.run_frames(30);
    EXPECT_GT(t->position().x, held.x + 0.5f);

    // Disabled: it stands at once and forgets its path.
    a->set_enabled(false);
    EXPECT_FALSE(a->is_on_nav_mesh());
    EXPECT_FALSE(a->has_path());
    EXPECT_EQ(a->velocity(), Vec3(0.0f));
    held = t->position();
    s.app.run_frames(60);
    EXPECT_EQ(t->position(), held);
    log_capture::clear();
    EXPECT_FALSE(a->SetDestination({10, 0, 0}));
    // Enabling puts the agent back on the mesh but does not bring back its path, so it stands
    // until a new destination is set.
    a->set_enabled(true);
    EXPECT_TRUE(a->is_on_nav_mesh());
    EXPECT_FALSE(a->has_path());
    s.app.run_frames(30);
    EXPECT_EQ(t->position(), held);
    ASSERT_TRUE(a->SetDestination({10, 0, 0}));
    EXPECT_TRUE(s.run_until([&] { return at_rest(a); }, 20));
}

TEST(NavMeshAgent, WithoutUpdatePositionOnlySimulates) {
    NavScene s;
    ASSERT_TRUE(s.build({floor_box(), wall_box()}));
    NavMeshAgent* a = s.agent({-8, 0, 0});
    a->update_position = false;
    ASSERT_TRUE(a->SetDestination({8, 0, 0}));
    Transform* t = a->transform();
    const Vec3 placed = t->position();  // put on the mesh when the agent came
    EXPECT_LT(distance(placed, {-8, 0, 0}), 0.1f);
    // 45 degrees is chosen so that a turn toward the path will show as a change.
    const Quat turned = euler(0, 45, 0);
    t->set_rotation(turned);
    s.app.run_game_seconds(1);
    EXPECT_EQ(t->position(), placed) << "the transform is left alone";
    EXPECT_GT(distance(a->next_position(), {-8, 0, 0}), 1.0f) << "the simulation moves on";
    EXPECT_NEAR(magnitude(a->desired_velocity()), a->speed, 0.01f);
    EXPECT_NE(t->rotation(), turned) << "rotation still follows";

    // A root-motion walker: moves itself by the desired velocity and hands its position back.
    NavMeshAgent* w = s.agent({-8, 0, 0}, "RootMotion");
    w->update_position = false;
    w->update_rotation = false;
    ASSERT_TRUE(w->SetDestination({8, 0, 0}));
    Transform* wt = w->transform();
    const bool arrived = s.run_until(
        [&] {
            // Moves at nine tenths of the desired velocity, as an animation that lags behind
            // would. 1/60 is the length of one frame.
            wt->set_position(wt->position() + w->desired_velocity() * (1.0f / 60.0f) * 0.9f);
            // Pulls the simulated position back to the walker. Without this the simulation would
            // run ahead at full speed and arrive before the walker does.
            w->set_next_position(wt->position());
            EXPECT_LT(distance(w->next_position(), wt->position()), 0.05f);
            return w->remaining_distance() < 0.05f;
        },
        30);
    EXPECT_TRUE(arrived);
    EXPECT_LT(flat_distance(wt->position(), {8, 0, 0}), 0.2f);
    EXPECT_EQ(wt->rotation(), Quat(1, 0, 0, 0)) << "update_rotation off";
}

TEST(NavMeshAgent, FollowsMovesOfItsTransformAndNewMeshes) {
    NavScene s;
    ASSERT_TRUE(s.build({floor_box(), wall_box()}));
    NavMeshAgent* a = s.agent({-8, 0, 0});
    ASSERT_TRUE(a->SetDestination({8, 0, 0}));
    s.app.run_game_seconds(0.5f);
    Transform* t = a->transform();

    // Pushed a little (physics, say): it walks on from there.
    const Vec3 pushed = t->position() + Vec3(0, 0, 0.3f);
    t->set_position(pushed);
    s.app.step(1.0f / 60.0f);
    // The agent may add one step of its own to the push, speed / 60, plus a little slack; a larger
    // gap would mean that it snapped back.
    EXPECT_LT(flat_distance(t->position(), pushed), a->speed / 60.0f + 0.01f);

    // Set down past the wall: it stands there and paths again.
    t->set_position({5, 0, -3});
    s.app.step(1.0f / 60.0f);
    EXPECT_LT(flat_distance(t->position(), {5, 0, -3}), a->speed / 60.0f + 0.01f);
    // From (5, 0, -3) the straight way to the goal is about 4.2, so a value under 5 shows that the
    // path was planned again from the new spot.
    EXPECT_LT(a->remaining_distance(), 5.0f);

    // The same ground built again: new polygons, and the agent carries on.
    ASSERT_TRUE(s.build({floor_box(), wall_box()}));
    EXPECT_TRUE(s.run_until([&] { return at_rest(a); }, 20));
    EXPECT_LT(flat_distance(t->position(), {8, 0, 0}), 0.05f);

    a->ResetPath();
    EXPECT_FALSE(a->has_path());
    EXPECT_EQ(a->remaining_distance(), 0.0f);
    s.world().clear_mesh();
    // The agent notices the missing mesh when it next steps, so the check has to come after one.
    s.app.step(1.0f / 60.0f);
    EXPECT_FALSE(a->is_on_nav_mesh());
}

TEST(NavMeshAgent, BoundByName) {
    NavScene s;
    register_platform_classes();
    const ClassInfo* info = ClassRegistry::instance().find("NavMeshAgent");
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(s.build({floor_box()}));
    NavMeshAgent* a = s.agent({0, 0, 0});
    // The binding takes JSON numbers, which are doubles; 5.5 is exact in float, so plain equality
    // works.
    info->find_field("speed")->set(static_cast<Component*>(a), 5.5, nullptr);
    EXPECT_EQ(a->speed, 5.5f);
    // Writing this field acts like SetDestination: the path is there at once, with no step
    // between.
    info->find_field("destination")->set(static_cast<Component*>(a), Json::array({4, 0, 0}), nullptr);
    EXPECT_TRUE(a->has_path());
    EXPECT_EQ(info->find_field("pathPending")->get(static_cast<Component*>(a)), false);
    EXPECT_NEAR(info->find_field("remainingDistance")->get(static_cast<Component*>(a)).get<float>(), 4.0f, 0.1f);
    // hasPath can be read but not written, and an attempt throws instead of being ignored.
    EXPECT_THROW(info->find_field("hasPath")->set(static_cast<Component*>(a), true, nullptr), FieldError);
    ASSERT_NE(info->find_op("ResetPath"), nullptr);
    s.app.find_by_path("Walker")->send_message("ResetPath");
    EXPECT_FALSE(a->has_path());
    for (const char* name : {"NavMeshSurface", "NavMeshModifier"}) EXPECT_NE(ClassRegistry::instance().find(name), nullptr);
}

// A walker whose agent moves a body: the mesh holds it a little above the ground, and gravity must not
// gather speed there until one step carries the body through the ground.
TEST(NavMeshAgent, ABodyItMovesStaysOnTheGround) {
    NavScene s;
    ASSERT_TRUE(s.build({floor_box()}));
    GameObject* ground = s.app.create_object("Ground");
    ground->transform()->set_position({0, -0.5f, 0});
    // One thick and centred at -0.5, so its top lies at y 0.
    ground->add_component<BoxCollider>()->set_size({30, 1, 30});
    NavMeshAgent* a = s.agent({-8, 0, 0});
    GameObject* walker = a->game_object();
    auto* rb = walker->add_component<Rigidbody>();
    // With rotation frozen the capsule can't tip over, and the agent alone decides which way it
    // faces.
    rb->set_constraints(kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ);
    auto* capsule = walker->add_component<CapsuleCollider>();
    capsule->set_radius(0.3f);
    capsule->set_height(1.8f);
    // Half of the height 1.8, which puts the bottom of the capsule at the object's origin.
    capsule->set_center({0, 0.9f, 0});
    ASSERT_TRUE(a->SetDestination({8, 0, 6}));
    float lowest = 0, highest = 0, fastest_down = 0;
    // The condition is never true, so the scene runs the full 8 seconds while the extremes are
    // recorded. The outcome is in those values and not in the return value.
    s.run_until(
        [&] {
            const float y = walker->transform()->position().y;
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
            fastest_down = std::min(fastest_down, rb->velocity().y);
            return false;
        },
        8);
    EXPECT_GT(lowest, -0.1f);
    EXPECT_LT(highest, 0.2f);
    // Free fall passes 1 m/s after about a tenth of a second, so gravity building up unchecked
    // would break this limit quickly.
    EXPECT_GT(fastest_down, -1.0f);
    EXPECT_TRUE(a->is_on_nav_mesh());
}

// Where the agent does not hold the body, nothing holds it up: it falls as any body does.
TEST(NavMeshAgent, ABodyItDoesNotHoldFalls) {
    struct Case {
        const char* what;
        Vec3 at;
        // Each case switches off one thing the agent needs to hold a body: being enabled, writing
        // the position, or having mesh below it.
        bool enabled, update_position;
    };
    const Case cases[] = {
        {"agent switched off", {0, 2, 0}, false, true},
        {"agent that leaves the position alone", {0, 2, 0}, true, false},
        {"past the mesh's edge", {25, 2, 0}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavScene s;
        ASSERT_TRUE(s.build({floor_box()}));
        NavMeshAgent* a = s.agent(c.at);
        a->update_position = c.update_position;
        a->set_enabled(c.enabled);
        GameObject* walker = a->game_object();
        walker->add_component<Rigidbody>();
        walker->add_component<CapsuleCollider>()->set_center({0, 1, 0});
        // Runs one second. Under earth gravity a body falls about 4.9 m in that time and reaches
        // about 9.8 m/s, so the limits of 3 and 5 below leave room for the step size.
        s.run_until([] { return false; }, 1);
        // Starting from 2, this is below -1 and so under the floor: the mesh is only for finding
        // paths, and no ground collider is added here.
        EXPECT_LT(walker->transform()->position().y, c.at.y - 3);
        EXPECT_LT(walker->get_component<Rigidbody>()->velocity().y, -5);
    }
}
