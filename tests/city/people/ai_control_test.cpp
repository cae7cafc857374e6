// Non-player control: the navigation mesh walk toward a target or at random, the simple mode's
// arrival, and the fall when a car hits hard (and not when it only touches).
#include "city/people/AICharacterControl.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/nav/NavMesh.hpp"
#include "platform/nav/NavMeshAgent.hpp"
#include "platform/nav/NavMeshSurface.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "player/walking/ThirdPersonCharacter.hpp"
#include "tests/city/people/people_fixture.hpp"

using namespace qn;

namespace {

// A walkable square of 40 m round the origin, with the navigation mesh built on it.
struct NavWorld : test::PeopleWorld {
    // The floor hangs under the surface object and is in place before BuildNavMesh runs, so the
    // mesh exists before anyone is spawned on it.
    NavWorld() : test::PeopleWorld(false) {
        GameObject* surface = app->create_object("Sidewalks");
        GameObject* floor = app->create_object("Floor", surface->transform());
        floor->set_tag("Asphalt");
        // The box is 0.1 m thick and centred at -0.05, which puts its top face exactly at y = 0,
        // just under the 0.02 at which people are spawned.
        floor->transform()->set_position({0, -0.05f, 0});
        floor->add_component<BoxCollider>()->set_size({40, 0.1f, 40});
        auto* nav = surface->add_component<NavMeshSurface>();
        nav->agent_radius = 0.3f;
        nav->cell_size = 0.3f;
        nav->build_on_start = false;
        nav->BuildNavMesh();
    }
    // Gives null when the spawn fails. The agent is switched on before the two frames run, so the
    // control that comes back has already been stepped with a live agent.
    AICharacterControl* person(Vec3 at) {
        GameObject* go = spawn("Prefabs/People/Pedestrian_man", at);
        // The spawner wakes a pedestrian's agent once it stands where it walks.
        if (go) go->get_component<NavMeshAgent>()->set_enabled(true);
        frames(2);
        return go ? go->get_component<AICharacterControl>() : nullptr;
    }
    // The velocity is set after the frame, so a caller that steps no further finds it exactly as
    // given. Without gravity the car keeps its height: half of 1.4 m is 0.7, so a centre at 0.8
    // leaves 0.1 m of air above the floor.
    GameObject* car(Vec3 at, Vec3 velocity) {
        GameObject* c = point("Car", at);
        c->set_tag("Vehicle");
        c->add_component<BoxCollider>()->set_size({2, 1.4f, 4.5f});
        auto* rb = c->add_component<Rigidbody>();
        rb->set_mass(1200);
        rb->set_use_gravity(false);
        frames(1);
        rb->set_velocity(velocity);
        return c;
    }
};

// Distance over the ground, leaving height out: from (-10, -10) to (10, 8) it is hypot(20, 18),
// about 26.9 m.
float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(AICharacterControlTest, WalksTheMeshToItsTarget) {
    NavWorld w;
    AICharacterControl* ai = w.person({-10, 0.02f, -10});
    ASSERT_TRUE(ai);
    ASSERT_TRUE(ai->agent);
    EXPECT_FALSE(ai->agent->update_rotation);
    GameObject* target = w.point("Target", {10, 0, 8});
    ai->target = target->transform();
    ASSERT_TRUE(
        w.run_until([&] { return flat(ai->transform()->position(), target->transform()->position()) < 1.5f; }, 40));
    EXPECT_FALSE(log_capture::contains("has no receiver"));
}

TEST(AICharacterControlTest, WandersToRandomMeshPointsAndFindsTheBoxOnce) {
    NavWorld w;
    AICharacterControl* ai = w.person({0, 0.02f, 0});
    ai->isGoTarget = false;
    // The points are random, so many are drawn; each must lie within the floor's half width of 20
    // m, with 1 cm for rounding.
    for (int i = 0; i < 20; ++i) {
        const Vec3 p = ai->GetRandomTargetPoint();
        EXPECT_LE(std::abs(p.x), 20.01f);
        EXPECT_LE(std::abs(p.z), 20.01f);
    }
    const float size = ai->boundsSize;
    // The expected size is the diagonal of the 40 m square, about 56.6. The tolerance leaves room
    // for a mesh that stops short of the floor's edges.
    EXPECT_NEAR(size, std::sqrt(2.0f) * 40, 2.0f);
    const Vec3 start = ai->transform()->position();
    w.seconds(4);
    EXPECT_GT(flat(ai->transform()->position(), start), 1.0f) << "set off for a random point";
    // Compared exactly, since a kept value cannot drift even slightly while the character walks.
    EXPECT_EQ(ai->boundsSize, size) << "the box is kept";
}

TEST(AICharacterControlTest, AGoerWithoutATargetStandsOnceStopped) {
    NavWorld w;
    AICharacterControl* ai = w.person({0, 0.02f, 0});
    ai->target = {};
    const Vec3 start = ai->transform()->position();
    w.seconds(2);
    EXPECT_LT(flat(ai->transform()->position(), start), 0.05f);
}

TEST(AICharacterControlTest, SimpleModeArrivesAtTheStopDistanceAndTakesTheFacing) {
    struct Case {
        const char* name;
        float gap;
        bool arrived;
    };
    // The two gaps sit on either side of the limit and show that it is inclusive: 2.01 still
    // walks, 2 has arrived.
    const Case cases[] = {{"farther than the stop distance walks", 2.01f, false},
                          {"exactly at the stop distance has arrived", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PeopleWorld w;
        GameObject* go = w.spawn("Prefabs/People/Pedestrian_man", {0, 0.02f, 0});
        auto* ai = go->get_component<AICharacterControl>();
        ai->isSimple_waypoint = true;
        ai->isSimple_target_take_rotation = true;
        ai->simple_stop_distance = 2;
        // Placed relative to where the character really stands, so the gap lies along z alone and
        // no height difference adds to it.
        GameObject* target = w.point("Spot", go->transform()->position() + Vec3{0, 0, c.gap}, 90);
        ai->target = target->transform();
        w.frames(1);
        w.frames(1, 0);
        // Arrival is read from the body, which is kinematic once the character has stopped and
        // dynamic while it walks.
        EXPECT_EQ(go->get_component<Rigidbody>()->is_kinematic(), c.arrived);
        if (!c.arrived) continue;
        w.seconds(3);
        EXPECT_NEAR(euler_angles(go->transform()->rotation()).y, 90, 2);
    }
}

TEST(AICharacterControlTest, ACarFellsItOnlyAboveTenMetresASecond) {
    struct Case {
        const char* name;
        float speed;
        bool falls;
    };
    const Case cases[] = {{"at 10 m/s nothing", 10, false}, {"at 10.5 m/s it falls", 10.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavWorld w;
        AICharacterControl* ai = w.person({0, 0.02f, 0});
        GameObject* go = ai->game_object();
        Rigidbody* bones_body = go->transform()->find("Ragdoll")->game_object()->get_component<Rigidbody>();
        EXPECT_FALSE(bones_body->enabled()) << "the bones rest while the character stands";
        GameObject* car = w.car({0, 0.8f, -4}, {0, 0, c.speed});
        // The hit is built by hand and passed straight to the handler, so the speed is exactly the
        // one in the table. The car's nose is still at z = -4 + 2.25 = -1.75, short of the
        // character.
        Collision hit;
        hit.collider = car->get_component<Collider>();
        hit.game_object = car;
        hit.rigidbody = car->get_component<Rigidbody>();
        ai->OnCollisionEnter(hit);
        // Components removed by the hit are looked for only after a frame has passed.
        w.frames(1);
        EXPECT_EQ(go->get_component<AICharacterControl>() == nullptr, c.falls);
        if (!c.falls) continue;
        EXPECT_EQ(go->get_component<NavMeshAgent>(), nullptr);
        EXPECT_FALSE(go->get_component<Animator>()->enabled());
        EXPECT_FALSE(go->get_component<ThirdPersonCharacter>()->enabled());
        // The two bodies swap roles in a fall: the character's own becomes kinematic, while the
        // bones' wakes and turns dynamic.
        EXPECT_TRUE(go->get_component<Rigidbody>()->is_kinematic());
        GameObject* bones = go->transform()->find("Ragdoll")->game_object();
        EXPECT_FALSE(bones->get_component<Rigidbody>()->is_kinematic());
        EXPECT_TRUE(bones->get_component<Rigidbody>()->enabled());
        EXPECT_TRUE(bones->get_component<Collider>()->enabled());
        EXPECT_TRUE(go->get_component<AudioSource>()->isPlaying());
        // A Ref turns false when its object is destroyed, whereas the raw pointer would dangle.
        // The checks at about 9.8 s and 10.2 s bracket the removal.
        Ref<GameObject> body(go);
        w.seconds(9.8f);
        EXPECT_TRUE(body);
        w.seconds(0.4f);
        EXPECT_FALSE(body) << "gone 10 s after the hit";
    }
}

TEST(AICharacterControlTest, ARealCarHitThrowsTheBodyAndBadHitsAreHarmless) {
    NavWorld w;
    AICharacterControl* ai = w.person({0, 0.02f, 0});
    GameObject* go = ai->game_object();
    ai->deathSoundClips.clear();  // no cry to pick from: a silent fall
    // Here physics delivers the hit: the nose starts at z = -0.75 and covers that in about 0.05 s
    // at 15 m/s.
    w.car({0, 0.9f, -3}, {0, 0, 15});
    // Asked through the object, because the control itself is gone after the fall and its pointer
    // must not be used.
    ASSERT_TRUE(w.run_until([&] { return go->get_component<AICharacterControl>() == nullptr; }, 2)) << "never hit";
    Transform* bones = go->transform()->find("Ragdoll");
    const Vec3 before = bones->position();
    w.seconds(1);
    EXPECT_GT(distance(bones->position(), before), 0.3f) << "the ragdoll moves on its own";
    EXPECT_FALSE(go->get_component<AudioSource>()->isPlaying());

    // A "Vehicle" collider without a body counts as standing still.
    AICharacterControl* other = w.person({8, 0.02f, 8});
    GameObject* wall = w.point("Wall", {8, 1, 10});
    wall->set_tag("Vehicle");
    Collision bump;
    bump.collider = wall->add_component<BoxCollider>();
    bump.game_object = wall;
    other->OnCollisionEnter(bump);
    w.frames(1);
    EXPECT_TRUE(other->game_object()->get_component<AICharacterControl>());
}

}  // namespace
