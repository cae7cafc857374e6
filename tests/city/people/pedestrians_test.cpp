// The simple pedestrians: the walker that stands while its way is blocked, the physics pedestrian's
// hurts, knock-downs, death and return, the visibility swap and the random material.
#include "city/people/PedestrianController.hpp"
#include "city/people/PedestrianMove.hpp"
#include "city/people/Pedestrian_loder.hpp"
#include "city/people/RandomPedestrian.hpp"
#include "platform/anim/Animation.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Material.hpp"
#include "platform/scene/Template.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "player/head/Look_at.hpp"
#include "tests/city/people/people_fixture.hpp"

#include <nlohmann/json.hpp>

using namespace qn;

namespace {

// Tests four separate pedestrian components on objects built by hand, by letting simulated time
// pass or calling their handlers and then reading flags, animation and physics. The controller's
// tests share Victim, which registers these states and builds a body around them. The states have
// names but no clips, enough to check which one is playing and which bSpeed is set.
const Json kClips = Json::parse(R"({"type": "AnimatorController",
  "parameters": [{"name": "bSpeed", "type": "float"}],
  "layers": [{"states": [{"name": "Move"}, {"name": "Drop"}, {"name": "dead"}, {"name": "drop_dead"}]}]})");

TEST(PedestrianMoveTest, StandsWhileBlockedAndWalksOnWhenClear) {
    test::PeopleWorld w;
    GameObject* go = w.point("Pedestrian", {0, 0, 0});
    auto* anim = go->add_component<Animation>();
    // The walker's two clips, under the names the test later asks for.
    anim->clips = {AnimationClipEntry{{}, "LowBoneWalk", 1, WrapMode::Loop},
                   AnimationClipEntry{{}, "LowBoneIdle", 1, WrapMode::Loop}};
    auto* move = go->add_component<PedestrianMove>();
    move->anim = anim;
    // Far beyond what three seconds of walking can cover, so a stop can only come from the wall.
    move->movePoint = {0, 0, 20};
    w.seconds(1);
    EXPECT_TRUE(move->isWalk);
    EXPECT_TRUE(anim->IsPlaying("LowBoneWalk"));
    EXPECT_NEAR(go->transform()->position().z, 1.2f, 0.05f) << "1.2 m a second";
    // Something within the probe 1 to 2 m ahead.
    GameObject* wall = w.point("Wall", {0, 1, 3});
    // The wall's near face is at 3 - 0.2 = 2.8. From z = 1.2 the probe covers about 2.2 to 3.2, so
    // the way is blocked at once.
    wall->add_component<BoxCollider>()->set_size({2, 2, 0.4f});
    // Gives the walker time to notice the wall before its stopping place is noted.
    w.frames(2);
    const float stopped_at = go->transform()->position().z;
    w.seconds(1);
    EXPECT_FALSE(move->isWalk);
    EXPECT_TRUE(anim->IsPlaying("LowBoneIdle"));
    EXPECT_NEAR(go->transform()->position().z, stopped_at, 1e-3);
    destroy(wall);
    w.seconds(1);
    EXPECT_TRUE(move->isWalk);
    // A clear second is worth 1.2 m; asking for just over 1 leaves room for the moment it takes to
    // set off again.
    EXPECT_GT(go->transform()->position().z, stopped_at + 1);
    EXPECT_NEAR(go->transform()->position().y, 0, 1e-3) << "kept on the ground";
}

struct Victim {
    GameObject* go = nullptr;
    PedestrianController* ped = nullptr;
    Animator* anim = nullptr;
    Rigidbody* body = nullptr;
    CapsuleCollider* capsule = nullptr;

    // The animator, body and capsule are added before the controller, and one frame runs at the
    // end, so a test gets a victim that has already started. The pointers are into the world's
    // objects, so the world must outlive it.
    explicit Victim(test::PeopleWorld& w, Vec3 at = {0, 0.05f, 0}) {
        Resources::add_from_json("Animators/Victim", kClips);
        go = w.point("Victim", at);
        body = go->add_component<Rigidbody>();
        capsule = go->add_component<CapsuleCollider>();
        capsule->set_center({0, 0.9f, 0});
        anim = go->add_component<Animator>();
        anim->controller = Resources::load<AnimatorController>("Animators/Victim");
        ped = go->add_component<PedestrianController>();
        w.frames(1);
    }
};

TEST(PedestrianControllerTest, HurtsKnockDownsAndRules) {
    struct Case {
        const char* name;
        float damage;
        float health;
        bool flees;
        bool knocked;
    };
    // Health starts at 100. A hit of 30 leaves 70, but exactly 99 is a knock-down and takes only
    // 15, leaving 85. With 99.5 the fraction is dropped from the loss, 100 - 99 = 1, yet it does
    // not count as the knock-down value.
    const Case cases[] = {
        {"an ordinary hit", 30, 70, true, false},
        {"a knock-down", 99, 85, false, true},
        {"99.5 is an ordinary hit of 99", 99.5f, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PeopleWorld w;
        Victim v(w);
        v.ped->ApplyDamage(c.damage);
        EXPECT_FLOAT_EQ(v.ped->HP_enemy, c.health);
        EXPECT_EQ(v.ped->add_damage, c.flees);
        EXPECT_EQ(v.ped->drop, c.knocked);
        w.frames(2);
        if (c.flees) {
            EXPECT_FLOAT_EQ(v.anim->GetFloat("bSpeed"), 1);
        }
        if (c.knocked) {
            EXPECT_EQ(v.anim->current_state_name(0), "Drop");
            // Lying down, the victim is moved by no force and blocks nobody; both settings must be
            // undone when it gets up, within 3.6 seconds.
            EXPECT_TRUE(v.body->is_kinematic());
            EXPECT_TRUE(v.capsule->is_trigger());
            w.seconds(3.6f);
            EXPECT_FALSE(v.ped->drop);
            EXPECT_FALSE(v.body->is_kinematic());
            EXPECT_FALSE(v.capsule->is_trigger());
        } else {
            // Just past five seconds the flight is over and the speed setting falls from 1 to 0.5.
            w.seconds(5.1f);
            EXPECT_FALSE(v.ped->add_damage);
            EXPECT_FLOAT_EQ(v.anim->GetFloat("bSpeed"), 0.5f);
        }
    }
}

TEST(PedestrianControllerTest, DiesLeavesLootOnceAndComesBackWhole) {
    for (bool with_respawn : {true, false}) {
        SCOPED_TRACE(with_respawn ? "at the respawn point" : "no respawn point: up where it fell");
        test::PeopleWorld w;
        // Made before the victim, whose constructor already runs a frame, so the point is there
        // from the victim's first update.
        if (with_respawn) w.point("RESPAWN", {30, 0, 30});
        Resources::add_from_json("Prefabs/Test/Loot", Json{{"type", "Template"}, {"object", {{"name", "Loot"}}}});
        Victim v(w, {5, 0.05f, 5});
        v.ped->loot = Resources::load_template("Prefabs/Test/Loot");
        v.ped->ApplyDamage(150);
        EXPECT_EQ(v.anim->current_state_name(0), "dead");
        EXPECT_FALSE(v.capsule->enabled());
        // If this hit started the death afresh, the loot would come late or twice, which the times
        // and the count below would catch.
        v.ped->ApplyDamage(40);  // the dead take no more hits
        // The two waits bracket the return: nothing after 9.5 seconds, everything done by 10.2.
        w.seconds(9.5f);
        EXPECT_EQ(w.app->find("Loot(Clone)"), nullptr);
        w.seconds(0.7f);
        GameObject* loot = w.app->find("Loot(Clone)");
        ASSERT_TRUE(loot);
        // Loot stays where the victim fell, even when the victim itself comes back at the respawn
        // point.
        EXPECT_LT(distance(loot->transform()->position(), Vec3{5, 0, 5}), 0.5f);
        int loots = 0;
        // Looking up by name gives a single object and would hide a second loot, so all objects
        // are visited; returning true keeps the visit going.
        w.app->visit_objects([&](const GameObject* g) {
            loots += g->name() == "Loot(Clone)";
            return true;
        });
        EXPECT_EQ(loots, 1);
        EXPECT_FLOAT_EQ(v.ped->HP_enemy, 100);
        EXPECT_TRUE(v.capsule->enabled());
        const Vec3 back = v.go->transform()->position();
        if (with_respawn) EXPECT_LT(distance(back, Vec3{30, 0, 30}), 0.5f);
        else EXPECT_LT(distance(back, Vec3{5, 0, 5}), 0.5f);
    }
}

TEST(PedestrianControllerTest, StandsStillWithoutSteeringAndDrive) {
    test::PeopleWorld w;
    Victim v(w);
    w.seconds(2);
    // The margin leaves room for dropping from the starting height of 0.05 to the ground.
    EXPECT_LT(length(v.go->transform()->position() - Vec3{0, 0, 0}), 0.1f);
    // Called once, not in each frame, so the test asks only for some way forward and not for a set
    // speed.
    v.ped->OnAIUpdate(0, 0, 1, false);
    w.seconds(1);
    EXPECT_GT(v.go->transform()->position().z, 0.05f) << "driven forward";
}

TEST(PedestrianLoderTest, SwapsTheAnimatorAndTheCameraFacerOnVisibility) {
    test::PeopleWorld w;
    GameObject* go = w.point("Pedestrian", {0, 0, 0});
    auto* anim = go->add_component<Animator>();
    GameObject* model = w.app->create_object("Model", go->transform());
    auto* face = model->add_component<Look_at>();
    auto* loder = model->add_component<Pedestrian_loder>();
    loder->anim = anim;
    loder->scr_Look_at = face;
    // The handlers are called by hand, so no camera has to see the model. After each call just one
    // of the two parts is on: the camera facer while visible, the animator while not.
    loder->OnBecameVisible();
    EXPECT_FALSE(anim->enabled());
    EXPECT_TRUE(face->enabled());
    loder->OnBecameInvisible();
    EXPECT_TRUE(anim->enabled());
    EXPECT_FALSE(face->enabled());
    // Either part may be missing.
    auto* bare = w.app->create_object("Bare")->add_component<Pedestrian_loder>();
    // Nothing is compared here; the calls only have to return with both parts unset.
    bare->OnBecameVisible();
    bare->OnBecameInvisible();
}

TEST(RandomPedestrianTest, DressesEveryRendererInOneMaterialOfTheFolder) {
    test::PeopleWorld w;
    GameObject* go = w.point("Pedestrian", {0, 0, 0});
    auto* a = w.app->create_object("A", go->transform())->add_component<SkinnedMeshRenderer>();
    auto* b = w.app->create_object("B", go->transform())->add_component<SkinnedMeshRenderer>();
    auto* r = go->add_component<RandomPedestrian>();
    r->loadPath_materials = "Materials/People/";
    r->renderers = {a, b};
    w.frames(1);
    // Must hold before the path is read through the pointer below.
    ASSERT_TRUE(a->shared_material());
    // The same pointer on both renderers: one material is drawn for the whole pedestrian, not one
    // for each part.
    EXPECT_EQ(a->shared_material(), b->shared_material());
    EXPECT_EQ(a->shared_material()->path.rfind("Materials/People/", 0), 0u);

    auto* empty = w.app->create_object("Empty")->add_component<RandomPedestrian>();
    empty->loadPath_materials = "Materials/Nothing_here/";
    // A real renderer is given, so the empty folder is the only thing that can stop the dressing.
    empty->renderers = {a};
    w.frames(1);
    EXPECT_TRUE(log_capture::contains("no materials under 'Materials/Nothing_here/'"));
}

}  // namespace
