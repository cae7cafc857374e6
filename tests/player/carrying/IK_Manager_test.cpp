// The player's carrying controller: taking from objects and stocks by kind and mode, putting down into
// stocks and onto markers, forced put-downs, objects lost from the hands, and the hand and foot goals.
#include "platform/anim/Animator.hpp"
#include "platform/physics/Physics.hpp"
#include "tests/player/carrying/carrying_fixture.hpp"

using namespace qn;
using test::CarryWorld;
using K = Type_pick_Obj;

namespace {

// Each row presses E once and compares what changed. Rows that take something go on to a second E,
// which puts the object back and checks that the hands, the stock and the vehicle entry return to
// their earlier state.
TEST(IK_Manager, TakesFromObjectsAndStocksByKindAndMode) {
    struct Case {
        const char* name;
        bool mission;
        bool from_stock;
        K kind;
        int count;  // of the stock
        bool pickable;
        bool takes;  // something lands in the hands
        // Read between the two presses, while the object is still in the hands. Water is the case
        // where taking leaves the count as it was.
        int count_after;
        const char* pool_name;  // asked of the pool, "" for none
    };
    const Case cases[] = {
        {"carrying mode off: E does nothing", false, false, K::Cement, 0, true, false, 0, ""},
        {"a loose bag", true, false, K::Cement, 0, true, true, 0, ""},
        {"a cement stock gives one of its bags", true, true, K::Cement, 2, true, true, 1, "Cement"},
        {"water never runs out", true, true, K::Water, 1, true, true, 1, "Water"},
        {"an empty stock gives nothing", true, true, K::Sand, 0, true, false, 0, ""},
        {"a stock that may not be taken from", true, true, K::Sand, 3, false, false, 3, ""},
        {"a mixer takes deliveries only", true, true, K::ConcreteMixer, 2, true, false, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarryWorld w;
        GameObject* loose = nullptr;
        Obj_stock* s = nullptr;
        if (c.from_stock) {
            s = w.stock(c.kind, c.count, 3);
            s->isPickable = c.pickable;
        } else {
            loose = test::make_carried(c.kind, {0, 1, 0.7f});
            // A kinematic body stays where it is put, so the object is still in front of the
            // player when E is pressed.
            loose->get_component<Rigidbody>()->set_is_kinematic(true);
        }
        if (c.mission) w.carry_mode(true);
        // The reach is worked out as frames pass, so the object or stock gets two of them to be
        // noticed before the key press.
        w.frames(2);
        w.press_e();
        EXPECT_EQ(w.ik->is_Pick_Up, c.takes);
        // Vehicle entry is off exactly while something is held, so the player cannot get into a
        // vehicle with full hands.
        EXPECT_EQ(w.player->get_component<DriveVehicle>()->enabled(), !c.takes) << "vehicle entry";
        if (s) {
            EXPECT_EQ(s->Count, c.count_after);
        }
        // A loose object is picked up as it is, so the pool must not be asked. A stock asks it for
        // an object by the name of the kind.
        EXPECT_EQ(w.pool->asked.empty() ? std::string() : w.pool->asked[0], c.pool_name);
        if (!c.takes) continue;
        GameObject* held = w.ik->obj.get();
        ASSERT_TRUE(held);
        if (loose) {
            EXPECT_EQ(held, loose);
        }
        EXPECT_EQ(w.ik->type_pick_up, c.kind);
        // A held object hangs on the pick-up point with its physics and collider off. Putting it
        // down has to undo all three, which the second half checks.
        EXPECT_EQ(held->transform()->parent(), w.ik->pick_Up_Point->transform());
        EXPECT_TRUE(held->get_component<Rigidbody>()->is_kinematic());
        EXPECT_FALSE(held->get_component<BoxCollider>()->enabled());
        EXPECT_TRUE(w.ik->pick_Up_Point->enabled());
        // The hand goals are children of the held object itself, so the hands follow it wherever
        // it is carried.
        EXPECT_EQ(w.ik->IK_Goal_Stealing_LH.get(), held->transform()->find("IK_GOAL_LH"));
        EXPECT_EQ(w.ik->IK_Goal_Stealing_RH.get(), held->transform()->find("IK_GOAL_RH"));

        // E again puts it down: into the stock it came from, else at the player's level of the tree,
        // back in the hands of physics.
        w.press_e();
        EXPECT_FALSE(w.ik->is_Pick_Up);
        if (s) {
            EXPECT_EQ(held->transform()->parent(), s->transform());
            // Back in the stock the object becomes an inactive child of it.
            EXPECT_FALSE(held->active_self());
        } else {
            EXPECT_EQ(held->transform()->parent(), w.player->transform()->parent());
            EXPECT_FALSE(held->get_component<Rigidbody>()->is_kinematic());
            EXPECT_TRUE(held->get_component<BoxCollider>()->enabled());
        }
        EXPECT_FALSE(w.ik->pick_Up_Point->enabled());
        EXPECT_TRUE(w.player->get_component<DriveVehicle>()->enabled());
    }
}

TEST(IK_Manager, MixedStockGivesTheFirstKindThatMayBeTaken) {
    struct Case {
        const char* name;
        bool first_pickable;
        int first_count;
        int second_count;
        const char* pool_name;
    };
    const Case cases[] = {
        {"first collection closed: the next one that holds some", false, 2, 1, "Sand"},
        {"first collection empty", true, 0, 1, "Sand"},
        {"first collection open", true, 2, 1, "Cement"},
        {"none qualifies: nothing is given", false, 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarryWorld w;
        // The stock's own count is 3 in each row, but the collections decide. With the first one
        // closed and holding 2, and the second holding 1, Sand is asked for. When the second holds
        // 0 as well, nothing is given in spite of the 3.
        Obj_stock* s = w.stock(K::Cement_Sand_Stone_Canister_Wood, 3, 0);
        s->collection.resize(2);
        s->collection[0].type = K::Cement;
        s->collection[0].isPickable = c.first_pickable;
        s->collection[0].count_obj = c.first_count;
        s->collection[1].type = K::Sand;
        s->collection[1].count_obj = c.second_count;
        w.carry_mode(true);
        w.press_e();
        EXPECT_EQ(w.pool->asked.empty() ? std::string() : w.pool->asked[0], c.pool_name);
        // An empty pool name also stands for the expectation that the hands stay empty.
        EXPECT_EQ(w.ik->is_Pick_Up, *c.pool_name != '\0');
    }
}

// The object is picked up before the stock exists, so the first E cannot concern the stock and the
// second is purely a put-down. Each row then checks the object's parent, its visibility and the
// message sent.
TEST(IK_Manager, PutsDownIntoStocksByKind) {
    struct Case {
        const char* name;
        K held;
        K stock;
        bool goes_in;
        const char* message;  // heard by the stock's own object or the building element, "" for none
    };
    const Case cases[] = {
        {"same kind", K::Cement, K::Cement, true, ""},
        {"another kind stays where it was dropped", K::Sand, K::Cement, false, ""},
        {"a canister refills a generator", K::Canister, K::Generator, true, "Refill"},
        {"a cement bag goes into a mixer", K::Cement, K::ConcreteMixer, true, "AddObj"},
        {"a concrete bucket does not go into a mixer", K::Concrete, K::ConcreteMixer, false, ""},
        {"concrete poured at a concrete stock", K::Concrete, K::Concrete, true, "Add_Concrete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarryWorld w;
        GameObject* loose = test::make_carried(c.held, {0, 1, 0.7f});
        loose->get_component<Rigidbody>()->set_is_kinematic(true);
        w.carry_mode(true);
        w.press_e();
        // The stock comes into reach while the object is held.
        Obj_stock* s = w.stock(c.stock, 0, 2, {0, 0.5f, 1.2f});
        // Two frames bring the new stock into reach. The two hard checks after them keep the
        // put-down from being judged when the setup did not come about.
        w.frames(2);
        ASSERT_TRUE(w.ik->is_Pick_Up);
        ASSERT_EQ(w.ik->stock_in_reach(), s);
        w.press_e();
        GameObject* obj = w.ik->obj.get();
        ASSERT_TRUE(obj);
        EXPECT_EQ(obj->transform()->parent() == s->transform(), c.goes_in);
        // Going in and being hidden belong together: an object that is refused must stay visible
        // in the world.
        EXPECT_EQ(!obj->active_self(), c.goes_in);
        test::SiteProbe* own = s->get_component<test::SiteProbe>();
        // Some messages go to the stock's own object and others to the building element, so both
        // probes are added up and the total has to be exactly 1.
        const int heard = own->count(c.message) + w.probe->count(c.message);
        if (*c.message) {
            EXPECT_EQ(heard, 1);
        }
        // A later forced put-down (a job's, with nothing in the hands) adds nothing twice.
        const int count = s->Count;
        w.ik->Button_Down();
        // The manager still refers to the object it last put down, so a second put-down must
        // neither count it again nor move it.
        EXPECT_EQ(s->Count, count);
        EXPECT_EQ(obj->transform()->parent() == s->transform(), c.goes_in);
    }
}

TEST(IK_Manager, PlacesOnMarkersAndPutsDownWhenCarryingEnds) {
    CarryWorld w;
    GameObject* plank = test::make_carried(K::Wood, {0, 1, 0.7f}, "Plank");
    plank->get_component<Rigidbody>()->set_is_kinematic(true);
    w.carry_mode(true);
    w.press_e();
    ASSERT_TRUE(w.holds(plank));
    // The marker is created only once the plank is in the hands, and under the site, like other
    // building parts.
    GameObject* marker = w.app->create_object("Marker", w.site->transform());
    marker->set_tag("Plant_Place");
    marker->transform()->set_position({0, 0.5f, 0.8f});
    marker->add_component<BoxCollider>()->set_size({1, 1, 0.2f});
    // The marker's kind differs from the plank's, so the offer below cannot come from the two
    // being equal.
    marker->add_component<Plant_place>()->type = K::Generator;
    test::SiteProbe* heard = marker->add_component<test::SiteProbe>();
    w.frames(2);
    EXPECT_TRUE(w.ik->plant_in_reach()) << "a plank in front of a marker may be placed";
    w.press_e();
    // The marker hears Plant once, with the held plank as its argument, which tells it which
    // object was placed.
    ASSERT_EQ(heard->count("Plant"), 1);
    EXPECT_EQ(heard->args[0], plank);

    // Carrying mode switched off while holding: the object is put down first, with its message.
    GameObject* bag = test::make_carried(K::Garbage, {3, 1, 3}, "Bag");
    // The plank's offer lasts until the reach meets nothing.
    w.player->transform()->set_position({3, 0.05f, -3});
    // From z -3 the bag at z 3 is 6 m away, so the reach finds nothing and the old offer goes. The
    // next move, to z 2.2, leaves the bag 0.8 m ahead, where it becomes the new offer.
    w.frames(2);
    EXPECT_FALSE(w.ik->offered());
    w.player->transform()->set_position({3, 0.05f, 2.2f});
    w.frames(3);
    ASSERT_EQ(w.ik->offered(), bag);
    w.press_e();
    ASSERT_TRUE(w.holds(bag));
    // Leaving the mode has to empty the hands at once, with no frame in between; otherwise the bag
    // would stay attached with no mode left to release it.
    w.carry_mode(false);
    EXPECT_FALSE(w.ik->is_Pick_Up);
    EXPECT_EQ(bag->transform()->parent(), nullptr);
    EXPECT_NEAR(euler_angles(bag->transform()->rotation()).y, 0, 1e-3) << "a garbage bag stands upright";
}

// Other code may destroy or switch off an object while it is carried. The manager has to notice in
// its own frames and free the hands, the pick-up point and the vehicle entry, though no put-down
// was asked for.
TEST(IK_Manager, ObjectLostFromTheHandsFreesThem) {
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "switched off");
        CarryWorld w;
        GameObject* box = test::make_carried(K::Pizza, {0, 1, 0.7f}, "Box");
        box->get_component<Rigidbody>()->set_is_kinematic(true);
        w.carry_mode(true);
        w.press_e();
        ASSERT_TRUE(w.holds(box));
        if (destroyed) {
            destroy(box);
        } else {
            box->set_active(false);
        }
        w.frames(2);
        EXPECT_FALSE(w.ik->is_Pick_Up);
        EXPECT_FALSE(w.ik->pick_Up_Point->enabled());
        EXPECT_TRUE(w.player->get_component<DriveVehicle>()->enabled());
        EXPECT_TRUE(log_capture::contains("the hands are free"));
        // A destroyed box must not be touched again, so its parent is looked at only in the pass
        // where it was merely switched off.
        if (!destroyed) {
            EXPECT_NE(box->transform()->parent(), w.ik->pick_Up_Point->transform());
        }
        w.press_e();  // nothing held, nothing offered: nothing happens
        EXPECT_FALSE(w.ik->is_Pick_Up);
    }
}

TEST(IK_Manager, PutDownInsideAWallLandsOnThePlayersSide) {
    CarryWorld w;
    GameObject* box = test::make_carried(K::Cement, {0, 1, 0.7f}, "Box");
    box->get_component<Rigidbody>()->set_is_kinematic(true);
    w.carry_mode(true);
    w.press_e();
    ASSERT_TRUE(w.holds(box));
    // A wall closes in on the hands.
    GameObject* wall = w.app->create_object("Wall");
    wall->transform()->set_position({0, 1, 0.5f});
    // The wall is 0.3 m thick and centred at 0.5, so it reaches from z 0.35 to 0.65. The player
    // stands on the lower side, and the box has to end below 0.35.
    wall->add_component<BoxCollider>()->set_size({4, 3, 0.3f});
    w.frames(1);
    // Button_Down puts the object down without a key press, the way a job forces it.
    w.ik->Button_Down();
    EXPECT_LT(box->transform()->position().z, 0.35f);
    EXPECT_TRUE(log_capture::contains("inside 'Wall'"));
}

// Carrying mode is never switched on here, so the flags alone decide. The left hand and the left
// foot both have a goal, but only the hand's flag is set, and only the hand gets a weight of 1.
TEST(IK_Manager, GoalsApplyByTheirFlagsWhateverTheMode) {
    CarryWorld w;
    Animator* a = w.animator();
    GameObject* grip = w.app->create_object("Grip");
    grip->transform()->set_position({0.3f, 1.1f, 0.4f});
    w.ik->IK_Goal_Stealing_LH = grip->transform();
    w.ik->IK_Goal_LF = grip->transform();
    w.ik->isEnable_hand = true;
    w.frames(2);
    EXPECT_EQ(a->GetIKPositionWeight(AvatarIKGoal::LeftHand), 1);
    EXPECT_EQ(a->GetIKPosition(AvatarIKGoal::LeftHand), grip->transform()->position());
    EXPECT_EQ(a->GetIKPositionWeight(AvatarIKGoal::LeftFoot), 0) << "feet only with their flag";
    w.ik->isEnable_hand = false;
    w.frames(2);
    EXPECT_EQ(a->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0) << "a released goal lets go";

    // An arm flex waits while a goal is enabled, then plays from the grounded state.
    w.ik->isEnable_foot = true;
    // The request is made once, while a foot goal is enabled. It must be remembered, because the
    // flex starts after the flag is cleared with no second call.
    w.ik->Arm_Flex();
    w.frames(2);
    EXPECT_EQ(a->current_state_name(0), "Grounded");
    w.ik->isEnable_foot = false;
    w.frames(2);
    EXPECT_EQ(a->current_state_name(0), "ArmFlex0");
}

TEST(IK_Manager, BackBagSlotHoldsOneBag) {
    CarryWorld w;
    // The first bag is held by a Ref, which reads as empty once the object is destroyed. A plain
    // pointer could not show that.
    Ref<GameObject> first = w.app->create_object("Bag_1");
    GameObject* second = w.app->create_object("Bag_2");
    w.ik->BagSet(first.get());
    w.ik->BagSet(second);
    w.frames(1);
    EXPECT_FALSE(first) << "the old bag is destroyed";
    EXPECT_EQ(second->transform()->parent(), w.player->transform()->find("Bag_point"));
    EXPECT_EQ(second->transform()->local_position(), Vec3(0));
    // BagGet hands the bag over and also moves it, from the bag point to the player itself, so a
    // caller gets an object whose parent has changed.
    EXPECT_EQ(w.ik->BagGet(), second);
    EXPECT_EQ(second->transform()->parent(), w.player->transform());
    // BagClean leaves the slot empty, even after BagGet has moved the bag out from under its
    // point.
    w.ik->BagClean();
    w.frames(1);
    EXPECT_FALSE(w.ik->bag());
}

}  // namespace
