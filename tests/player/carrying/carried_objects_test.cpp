// Hand-held poses of carried objects, and the dragged container: the side the player takes it from,
// the hinge, the half pace, and its rest after being let go.
#include "platform/physics/HingeJoint.hpp"
#include "player/carrying/AimPoseSelector.hpp"
#include "player/carrying/Pull_up_object.hpp"
#include "tests/player/carrying/carrying_fixture.hpp"

using namespace qn;
using test::CarryWorld;
using K = Type_pick_Obj;

namespace {

// Carries objects through the messages and key presses the game uses and checks where they end up.
// One test sends the pose message to a pair of buckets and to cement bags and reads positions
// straight after the call, with no frame in between. The others use a world holding a heavy
// container with a stand on each side; taking it puts the hinge, pace and turn speed in place, and
// letting go must undo them. Settings come before the frames that use them, so the order of the
// setup matters.
GameObject* bucket_pair(K kind) {
    GameObject* o = App::current().create_object("Buckets");
    o->transform()->set_position({4, 2, 4});
    App::current().create_object("Bucket_1", o->transform())->transform()->set_local_position({0.1f, 0.3f, 0.2f});
    App::current().create_object("Bucket_2", o->transform())->transform()->set_local_position({-0.1f, 0.3f, -0.2f});
    Pick_up_object* p = o->add_component<Pick_up_object>();
    p->type = kind;
    p->position = {0.2f, 0, 0.3f};
    // Called by hand once the children, kind and pose are set, because the test runs no frame
    // after building the pair.
    p->Awake();
    return o;
}

TEST(Pick_up_object, TakesItsHandPoseAndRestsByKind) {
    CarryWorld w;
    GameObject* pair = bucket_pair(K::Water);
    pair->transform()->set_rotation(euler(0, 40, 0));
    Transform* b1 = pair->transform()->get_child(0);
    Transform* b2 = pair->transform()->get_child(1);
    // "0" asks for the hand pose: the first bucket takes the position field as it is and the
    // second takes it with z mirrored, 0.3 against -0.3.
    pair->send_message("transform_object", Arg("0"));
    EXPECT_EQ(b1->local_position(), Vec3(0.2f, 0, 0.3f));
    EXPECT_EQ(b2->local_position(), Vec3(0.2f, 0, -0.3f));
    // "1" puts the pair down within the call: the buckets return to their own places, the 40
    // degree turn is dropped and the height goes from 2 to 0.
    pair->send_message("transform_object", Arg("1"));
    EXPECT_EQ(b1->local_position(), Vec3(0.1f, 0.3f, 0.2f));
    EXPECT_EQ(b2->local_position(), Vec3(-0.1f, 0.3f, -0.2f));
    EXPECT_NEAR(euler_angles(pair->transform()->rotation()).y, 0, 1e-3);
    EXPECT_NEAR(pair->transform()->position().y, 0, 1e-3) << "settled on the ground below";

    // A cement bag is only handed back to physics; the generator's argument "2" changes nothing.
    for (const char* arg : {"1", "2"}) {
        GameObject* bag = test::make_carried(K::Cement, {6, 2, 6});
        bag->transform()->set_rotation(euler(0, 30, 0));
        bag->send_message("transform_object", Arg(arg));
        // The buckets dropped to the ground inside the same kind of call, so a height still at 2
        // shows that the message itself did not settle the bag.
        EXPECT_NEAR(bag->transform()->position().y, 2, 1e-4);
        EXPECT_NEAR(euler_angles(bag->transform()->rotation()).y, 30, 1e-3);
    }
}

// The container stands at z 1.3, so its front stand is at 1.3 - 1.1 = 0.2, just ahead of the
// player at the origin, and the back one is at 2.4. Which side is nearer is therefore never in
// doubt.
struct DragWorld : CarryWorld {
    GameObject* bin = nullptr;
    Pull_up_object* pull = nullptr;
    GameObject* front_stand = nullptr;
    GameObject* back_stand = nullptr;

    DragWorld() {
        bin = app->create_object("Container");
        bin->set_tag("Pick_up");
        bin->transform()->set_position({0, 0.6f, 1.3f});
        bin->add_component<BoxCollider>()->set_size({1, 1.2f, 1});
        bin->add_component<Rigidbody>()->set_mass(40);
        AimPoseSelector* sel = bin->add_component<AimPoseSelector>();
        // Entry 0 points to -z and entry 1 to +z, the same order in which Front and Back are
        // appended below; keep the two orders in step.
        sel->poses = {{0, {0, 0, -1}, 60}, {1, {0, 0, 1}, 180}};
        pull = bin->add_component<Pull_up_object>();
        pull->turn_m_speed_pull = 50;
        pull->turn_s_speed_pull = 30;
        front_stand = side("Front", {0, 0, -1.1f}, 0);
        back_stand = side("Back", {0, 0, 1.1f}, 180);
        orbit->target = player->transform();
        frames(3);
    }
    // Adds a stand and appends it to the container's list, so the order of calls sets its index.
    // The yaw makes each stand face the container: 0 from the front, 180 from the back.
    GameObject* side(const char* name, Vec3 local, float yaw) {
        GameObject* s = app->create_object(name, bin->transform());
        s->transform()->set_local_position(local);
        s->transform()->set_local_rotation(euler(0, yaw, 0));
        Pos_directional_source src;
        src.pos_direction = s->transform();
        src.hand_pos = {app->create_object("LH", s->transform())->transform(),
                        app->create_object("RH", s->transform())->transform()};
        pull->pos_directional_sources.push_back(src);
        return s;
    }
};

TEST(Pull_up_object, DragsFromTheSideThePlayerCameFrom) {
    DragWorld w;
    // Read before the container is taken, since dragging replaces it with turn_m_speed_pull, 50
    // here.
    const float moving = w.character->m_MovingTurnSpeed;
    w.carry_mode(true);
    w.press_e();
    ASSERT_TRUE(w.holds(w.bin));
    EXPECT_EQ(w.ik->type_pick_up, K::Garbage);
    EXPECT_LT(distance(w.player->transform()->position(), w.front_stand->transform()->position()), 0.2f);
    EXPECT_EQ(w.ik->IK_Goal_Stealing_LH.get(), w.front_stand->transform()->find("LH"));
    HingeJoint* joint = w.pull->t_hingeJoint.get();
    ASSERT_TRUE(joint);
    EXPECT_EQ(joint->anchor(), Vec3(0.51f, 0.5f, 3));
    EXPECT_EQ(joint->connected_body(), w.player->get_component<Rigidbody>());
    EXPECT_EQ(w.control->move_multipler, 0.5f);
    EXPECT_EQ(w.character->m_MovingTurnSpeed, 50);
    EXPECT_FLOAT_EQ(w.character->m_RunCycleLegOffset, w.character->m_MoveSpeedMultiplier / 5);

    w.press_e();
    EXPECT_FALSE(w.ik->is_Pick_Up);
    // The hold ends within press_e's two frames, but the hinge and the player's speeds are checked
    // one frame later.
    w.frames(1);
    EXPECT_FALSE(w.pull->t_hingeJoint);
    EXPECT_EQ(w.control->move_multipler, 1);
    EXPECT_EQ(w.character->m_MovingTurnSpeed, moving);
    // Taken again within 3 s: it never rests in between.
    w.seconds(2);
    // Over 4 s pass between the first release and the check below, so a 3 s wait that kept running
    // through this second hold would have made the body kinematic by then.
    w.ik->Up_Down();
    w.frames(2);
    w.seconds(2);
    EXPECT_FALSE(w.bin->get_component<Rigidbody>()->is_kinematic());
    w.ik->Button_Down();
    w.seconds(3.2f);
    EXPECT_TRUE(w.bin->get_component<Rigidbody>()->is_kinematic()) << "at rest 3 s after it was let go";
}

TEST(Pull_up_object, SwitchedOffWhileDraggedGivesThePlayerItsPaceBack) {
    DragWorld w;
    w.carry_mode(true);
    w.press_e();
    ASSERT_TRUE(w.holds(w.bin));
    // No key is pressed here: losing the object has to end the hold by itself, within two frames.
    w.bin->set_active(false);
    w.frames(2);
    EXPECT_FALSE(w.ik->is_Pick_Up);
    EXPECT_EQ(w.control->move_multipler, 1);
    EXPECT_TRUE(w.player->get_component<DriveVehicle>()->enabled());
}

}  // namespace
