// A person's idles and carrying: the phone and bench poses and their props, an object held on its
// hand goals and let go, the pool's objects by name, and the timed look at the player.
#include "city/people/IK_Manager_AI.hpp"
#include "city/people/Random_Human.hpp"
#include "city/pool/Pool.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "tests/city/people/people_fixture.hpp"

#include <nlohmann/json.hpp>

using namespace qn;

namespace {

// Sets up one passenger with a holding point and a right-hand point, both its children, and an
// IK_Manager_AI wired to them. The tests send messages to the person or call the manager directly,
// let frames or seconds pass, then read both the manager's own fields and the goals its Animator
// recorded. Each table case and each pass of a loop builds a new world, so props, held objects and
// weights do not carry over from one to the next.
struct IdleWorld : test::PeopleWorld {
    GameObject* person = nullptr;
    IK_Manager_AI* ik = nullptr;
    Animator* anim = nullptr;
    GameObject* holder = nullptr;

    IdleWorld() {
        person = spawn("Prefabs/People/Passenger", {0, 0.02f, 0});
        holder = app->create_object("Pick_up_point", person->transform());
        holder->transform()->set_local_position({0, 1, 0.4f});
        // Off at the start, so that finding it on after a pick-up shows that the pick-up did it.
        holder->add_component<CapsuleCollider>()->set_enabled(false);
        GameObject* hand = app->create_object("Right_hand", person->transform());
        hand->transform()->set_local_position({0.3f, 1.2f, 0.2f});
        ik = person->add_component<IK_Manager_AI>();
        ik->pick_Up_Point = holder;
        ik->base_IK.pos_right_hand = hand->transform();
        anim = person->get_component<Animator>();
        // The hand and holder are assigned before any frame runs, so the manager never updates
        // without them.
        frames(2);
    }
    const AnimatorIKGoalRecord& right() const { return anim->ik_goal(AvatarIKGoal::RightHand); }
    const AnimatorIKGoalRecord& left() const { return anim->ik_goal(AvatarIKGoal::LeftHand); }
    // The hand point is created empty, so its child count is the number of props given to it.
    int props() const { return static_cast<int>(ik->base_IK.pos_right_hand->children().size()); }
};

TEST(IK_Manager_AITest, IdlesTakeTheirPosesAndProps) {
    struct Case {
        const char* name;
        bool bench;
        bool phone;
        int props;
    };
    // BenchSittingIdle2 expects no bench pose although its name begins with BenchSittingIdle: the
    // pose goes by the whole name, not by its beginning.
    const Case cases[] = {
        {"BenchSittingIdle", true, false, 0}, {"BenchSittingIdle2", false, false, 0},
        {"PhoneIdle", false, true, 1},        {"OfficeSittingReadingLeanBackIdle", false, false, 1},
        {"CoffeeIdle", false, false, 1},      {"OfficeSittingHandRestFingerTap2", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleWorld w;
        w.person->send_message("Take_message", std::string(c.name));
        w.frames(2);
        EXPECT_EQ(w.anim->current_state_name(0), c.name);
        EXPECT_EQ(w.ik->base_IK.is_IK_BenchSittingIdle, c.bench);
        EXPECT_EQ(w.ik->base_IK.is_IK_PhoneIdle, c.phone);
        EXPECT_EQ(w.props(), c.props);
        Transform* me = w.person->transform();
        // The bench offsets are in the person's space and the goals in world space, hence
        // transform_point. A position weight of 1 with a rotation weight of 0 puts the hand in
        // place but leaves its turn to the clip.
        if (c.bench) {
            EXPECT_LT(distance(w.left().position, me->transform_point(w.ik->base_IK.pos_IK_BenchSittingIdle_LH)), 1e-4);
            EXPECT_LT(distance(w.right().position, me->transform_point(w.ik->base_IK.pos_IK_BenchSittingIdle_RH)),
                      1e-4);
            EXPECT_FLOAT_EQ(w.right().position_weight, 1);
            EXPECT_FLOAT_EQ(w.right().rotation_weight, 0);
        }
        if (c.phone) {
            // In the head's space, one unit up from the configured offset.
            Transform* head = w.person->get_component<Random_Human>()->pos_Head.get();
            // The unit is added before the transform, so it follows the head's own turn and scale;
            // added afterwards it would be straight up in the world.
            const Vec3 want = head->transform_point(w.ik->base_IK.pos_IK_PhoneIdle_RH + Vec3{0, 1, 0});
            EXPECT_LT(distance(w.right().position, want), 1e-4);
        }
    }
    IdleWorld twice;
    twice.ik->Take_message("PhoneIdle");
    twice.ik->Take_message("PhoneIdle");
    EXPECT_EQ(twice.props(), 2) << "a second phone does not take the first away";
}

TEST(IK_Manager_AITest, HoldsOnTheHandGoalsAndLetsGo) {
    for (bool keep_active : {true, false}) {
        SCOPED_TRACE(keep_active ? "dropped and left out" : "dropped and put away");
        IdleWorld w;
        GameObject* bag = w.point("Bag", {3, 0.2f, 3});
        auto* body = bag->add_component<Rigidbody>();
        auto* col = bag->add_component<BoxCollider>();
        GameObject* lh = w.app->create_object("IK_GOAL_LH", bag->transform());
        lh->transform()->set_local_position({-0.2f, 0, 0});
        GameObject* rh = w.app->create_object("IK_GOAL_RH", bag->transform());
        rh->transform()->set_local_position({0.2f, 0, 0});
        // Put away first, so that the active check below proves that taking the object brings it
        // out.
        bag->set_active(false);
        w.person->send_message("Take_obj", bag);
        EXPECT_TRUE(bag->active_self());
        EXPECT_TRUE(w.ik->is_Pick_Up);
        EXPECT_EQ(bag->transform()->parent(), w.holder->transform());
        // While held, the bag must neither fall nor collide on its own; the holder's capsule is
        // switched on in its place.
        EXPECT_TRUE(body->is_kinematic());
        EXPECT_FALSE(col->enabled());
        EXPECT_TRUE(w.holder->get_component<CapsuleCollider>()->enabled());
        w.frames(2);
        // The goal children are read after the bag has moved to the holder, so the hands must
        // follow the carried bag and not the spot where it was picked up.
        EXPECT_LT(distance(w.left().position, lh->transform()->position()), 1e-4);
        EXPECT_LT(distance(w.right().position, rh->transform()->position()), 1e-4);
        EXPECT_FLOAT_EQ(w.left().rotation_weight, 1);
        EXPECT_FALSE(log_capture::contains("has no receiver")) << "a plain object gets no put-down pose";

        // The argument only decides whether the bag stays active. Parent, body, colliders and flag
        // are restored either way, so a bag that was put away is ready for its next use.
        w.person->send_message("Drop_obj", keep_active);
        EXPECT_FALSE(w.ik->is_Pick_Up);
        EXPECT_EQ(bag->transform()->parent(), nullptr);
        EXPECT_FALSE(body->is_kinematic());
        EXPECT_TRUE(col->enabled());
        EXPECT_EQ(bag->active_self(), keep_active);
        EXPECT_FALSE(w.holder->get_component<CapsuleCollider>()->enabled());
        // This counts most in the put-away pass: a manager still keeping the bag would switch it
        // on again here, since the argument is true.
        w.ik->Drop_obj(true);  // nothing held: nothing happens
        EXPECT_EQ(bag->active_self(), keep_active);
    }
}

TEST(IK_Manager_AITest, PoolObjectsByNameAndBadNames) {
    IdleWorld w;
    GameObject* cam = w.app->create_object("Main Camera");
    cam->set_tag("MainCamera");
    Resources::add_from_json("Prefabs/Test/Box", Json{{"type", "Template"}, {"object", {{"name", "Box"}}}});
    w.app->begin_build();
    auto* pool = cam->add_component<Pool>();
    main_pool entry;
    // The entry is called Cement while its object is called Box, so the request has to be matched
    // with the entry's name.
    entry.names = {"Cement"};
    entry.template_ = Resources::load_template("Prefabs/Test/Box");
    entry.count_in_pool = 2;
    pool->pool.push_back(entry);
    w.app->end_build();
    w.frames(1);
    // Drop is a command in this message, not an object's name; with empty hands it must do
    // nothing.
    w.person->send_message("Take_message_pick_up", std::string("Drop"));  // nothing held
    w.person->send_message("Take_message_pick_up", std::string("Nothing_by_this_name"));
    EXPECT_FALSE(w.ik->is_Pick_Up) << "an unknown name gives nothing to hold";
    w.person->send_message("Take_message_pick_up", std::string("Cement"));
    ASSERT_TRUE(w.ik->is_Pick_Up);
    // Kept apart from t_obj, because the object is still needed for the last check, after the
    // manager has let go.
    GameObject* box = w.ik->t_obj.get();
    w.person->send_message("Take_message_pick_up", std::string("Cement"));
    // The pool holds two, so a second one was there to give. The same pointer shows that the full
    // hands stopped it, not an empty pool.
    EXPECT_EQ(w.ik->t_obj.get(), box) << "holding: a second name is ignored";
    w.person->send_message("Take_message_pick_up", std::string("Drop"));
    EXPECT_FALSE(w.ik->is_Pick_Up);
    EXPECT_FALSE(box->active_self()) << "back to the pool";
}

TEST(IK_Manager_AITest, LooksAtThePlayerForTenSecondsAndStopsForAnyoneElse) {
    IdleWorld w;
    GameObject* player = w.point("Player", {0, 0, 3});
    player->set_tag("Player");
    w.person->send_message("Take_message_trigger", player);
    EXPECT_EQ(w.ik->base_IK.target.get(), player->transform());
    w.seconds(1.5f);
    EXPECT_GT(w.ik->base_IK.look_weight, 0.85f);
    EXPECT_FLOAT_EQ(w.anim->look_at().weight, w.ik->base_IK.look_weight);
    // The look has now run for 7.5 seconds and is still at full weight. The next 3 bring it to
    // 10.5, just past the ten-second limit, and only the flag is expected to be down by then.
    w.seconds(6);
    EXPECT_FLOAT_EQ(w.ik->base_IK.look_weight, 1);
    w.seconds(3);
    EXPECT_FALSE(w.ik->base_IK.isLook_to_player) << "the look timer ran out";
    // Time for the weight to fade out; the target is checked only after that.
    w.seconds(3);
    EXPECT_FALSE(w.ik->base_IK.target);
    EXPECT_FLOAT_EQ(w.anim->look_at().weight, 0);

    w.person->send_message("Take_message_trigger", player);
    w.seconds(2);
    // The dog is not given the Player tag. The flag must fall within the message itself, with no
    // frame in between, while the target gets three seconds to go.
    w.person->send_message("Take_message_trigger", w.point("Dog", {1, 0, 1}));
    EXPECT_FALSE(w.ik->base_IK.isLook_to_player);
    w.seconds(3);
    EXPECT_FALSE(w.ik->base_IK.target);
}

}  // namespace
