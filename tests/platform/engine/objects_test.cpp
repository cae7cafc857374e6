// Objects, hierarchy, lookups, tags and layers, references and destruction, and the log capture.
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "tests/platform/engine/test_util.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qn;

namespace {

// Each engine test builds a small tree in its own App, changes it, and compares lookups,
// references and logged errors with what the tree should give. A plain destroy takes effect when
// app.step finishes the frame, while destroy_immediate acts inside the call, so checks are placed
// on both sides of a step. The empty component types here serve only as things to look up by type,
// with ObBPlus there to test lookup through a base class. Log lines are kept in a capture shared
// by all tests, so it is cleared before a message is expected; the last two tests exercise that
// capture without an App.
struct ObA : Component {};
struct ObB : Component {};
struct ObBPlus : ObB {};

// Keeps order and duplicates: an object with two ObA components appears twice, which the lookup
// test relies on.
std::vector<std::string> names_of(const std::vector<ObA*>& v) {
    std::vector<std::string> out;
    for (ObA* c : v) out.push_back(c->object_name());
    return out;
}

TEST(EngineObjects, RefsReadAsNoneOnceTheTargetIsDestroyedAtTheEndOfTheFrame) {
    App app(quiet());
    GameObject* go = app.create_object("Go");
    GameObject* child = app.create_object("Child", go->transform());
    Ref<GameObject> r_go(go), r_child(child);
    // Held as a reference to the base class, so the check also covers a component whose exact type
    // the holder does not name.
    Ref<Component> r_comp(child->add_component<ObA>());
    Ref<Transform> r_tr(go->transform());
    // Never assigned, to set apart from a reference whose target has gone: both read as none, but
    // only this one is unset.
    Ref<ObA> never;

    app.destroy(go);
    EXPECT_TRUE(go->is_destroying());
    EXPECT_TRUE(r_go && r_child && r_comp && r_tr) << "still there until the end of the frame";
    // Only Go was passed to destroy, and its child can still be found by name until the frame
    // ends.
    EXPECT_EQ(app.find("Child"), child);
    app.step();
    EXPECT_FALSE(r_go);
    EXPECT_FALSE(r_child) << "children go with their parent";
    EXPECT_FALSE(r_comp);
    EXPECT_FALSE(r_tr);
    EXPECT_TRUE(r_go == nullptr);
    EXPECT_FALSE(r_go.is_unset()) << "set, to something that has gone";
    EXPECT_TRUE(never.is_unset());
    EXPECT_EQ(app.object_count(), 0u);

    // A new object in the recycled slot is not the old one.
    GameObject* fresh = app.create_object("Fresh");
    EXPECT_FALSE(r_go);
    Ref<GameObject> r_fresh(fresh);
    // Compares a live reference with a dead one. They must differ even if the new object took over
    // the old one's place.
    EXPECT_NE(r_fresh, r_go);

    app.destroy_immediate(fresh);
    EXPECT_FALSE(r_fresh) << "destroy-immediate takes effect inside the call";
    EXPECT_EQ(app.find("Fresh"), nullptr);
}

TEST(EngineObjects, RefsMadeUnderOneAppReadAsNoneUnderTheNext) {
    // Declared outside the block so that it outlives the first App, and with it the object it
    // points to.
    Ref<GameObject> kept;
    {
        App first(quiet());
        kept = first.create_object("Kept");
    }
    App second(quiet());
    // Gives the second App an object that could be mistaken for the old one if references were
    // matched by place alone.
    second.create_object("Other");
    EXPECT_FALSE(kept);
}

TEST(EngineObjects, DelayedDestroyCountsGameTime) {
    App app(quiet());
    GameObject* go = app.create_object("Later");
    Ref<GameObject> r(go);
    app.destroy(go, 1.0f);
    // While the delay runs the object is not yet being destroyed; that state begins only when the
    // time is up.
    EXPECT_FALSE(go->is_destroying());
    // The delay is 1.0 second: 0.9 passes here, the paused frames add nothing, and the last 0.1
    // completes it.
    app.run_game_seconds(0.9f);
    EXPECT_TRUE(r);
    app.set_time_scale(0);
    // Frames still run at time scale 0, but game time stands still. A countdown by frames or real
    // time would run out here.
    app.run_frames(120);
    EXPECT_TRUE(r) << "a paused game does not count down";
    app.set_time_scale(1);
    app.run_game_seconds(0.1f);
    EXPECT_FALSE(r);

    Ref<Component> rc(app.create_object("Holder")->add_component<ObA>());
    app.destroy(rc.get(), 0.5f);
    app.run_game_seconds(0.4f);
    EXPECT_TRUE(rc);
    // 0.4 + 0.2 = 0.6 seconds, clearly past the delay of 0.5, so the check does not depend on
    // landing exactly on it.
    app.run_game_seconds(0.2f);
    EXPECT_FALSE(rc);
    EXPECT_NE(app.find("Holder"), nullptr) << "destroying a component leaves its object";
}

TEST(EngineObjects, HierarchyNamesPathsChildrenAndSiblings) {
    App app(quiet());
    GameObject* cam = app.create_object("Main Camera");
    GameObject* canvas = app.create_object("Canvas", cam->transform());
    GameObject* money = app.create_object("Money", canvas->transform());
    GameObject* a = app.create_object("A", canvas->transform());
    GameObject* b = app.create_object("B", canvas->transform());

    EXPECT_EQ(money->transform()->path(), "Main Camera/Canvas/Money");
    // The leading slash is accepted here; other lookups in these tests leave it out.
    EXPECT_EQ(app.find_by_path("/Main Camera/Canvas/Money"), money);
    EXPECT_EQ(app.find_by_path("Main Camera/Canvas/Nope"), nullptr);
    // The path is relative: it starts with a child of the transform, not with the transform's own
    // name.
    EXPECT_EQ(cam->transform()->find("Canvas/B"), b->transform());
    EXPECT_EQ(cam->transform()->find("B"), nullptr) << "a name is a direct child";
    EXPECT_EQ(canvas->transform()->child_count(), 3);
    // Children keep their order of creation: Money 0, A 1, B 2.
    EXPECT_EQ(canvas->transform()->get_child(2), b->transform());
    EXPECT_EQ(money->transform()->root(), cam->transform());
    EXPECT_TRUE(money->transform()->is_child_of(cam->transform()));
    EXPECT_FALSE(cam->transform()->is_child_of(money->transform()));

    log_capture::clear();
    // With three children, 3 is the first index out of range. It gives null and logs an error.
    EXPECT_EQ(canvas->transform()->get_child(3), nullptr);
    EXPECT_TRUE(log_capture::contains("Transform child out of bounds"));

    struct Move {
        GameObject* who;
        int to;
        std::vector<std::string> order;
    };
    // The moves run one after another on the same children, so each expected order starts from the
    // one before and rows cannot be reordered freely. From Money, A, B the first gives B, Money,
    // A; the second puts B last again; the third brings A to the front; the fourth leaves Money
    // where it already is.
    const Move moves[] = {
        {b, 0, {"B", "Money", "A"}},
        {b, 1 << 30, {"Money", "A", "B"}},  // past the end: last
        {a, -3, {"A", "Money", "B"}},       // before the start: first
        {money, 1, {"A", "Money", "B"}},
    };
    for (const Move& m : moves) {
        m.who->transform()->set_sibling_index(m.to);
        std::vector<std::string> got;
        for (Transform* t : canvas->transform()->children()) got.push_back(t->game_object()->name());
        EXPECT_EQ(got, m.order) << m.who->name() << " to " << m.to;
    }
    EXPECT_EQ(money->transform()->sibling_index(), 1);

    GameObject* second_root = app.create_object("Second");
    // Objects without a parent are siblings of each other too: Main Camera is 0 and this one is 1.
    EXPECT_EQ(second_root->transform()->sibling_index(), 1);
    second_root->transform()->set_as_first_sibling();
    EXPECT_EQ(app.roots().front(), second_root->transform());
}

TEST(EngineObjects, FindSkipsInactiveObjectsButPathLookupDoesNot) {
    App app(quiet());
    GameObject* root = app.create_object("Root");
    // Created before the other Twin and under the first root, so it comes first in scene order
    // whenever it is active.
    GameObject* hidden = app.create_object("Twin", root->transform());
    GameObject* shown = app.create_object("Twin");
    hidden->set_active(false);
    EXPECT_EQ(app.find("Twin"), shown);
    // Giving find a path does not change its rule: the inactive Twin is still skipped. Only
    // find_by_path returns it.
    EXPECT_EQ(app.find("Root/Twin"), nullptr);
    EXPECT_EQ(app.find_by_path("Root/Twin"), hidden);
    hidden->set_active(true);
    EXPECT_EQ(app.find("Twin"), hidden) << "scene order, depth first";
    // The free function takes no App and must give the same answer as the App's own lookup.
    EXPECT_EQ(find_object("Root/Twin"), hidden);
}

TEST(EngineObjects, ActiveInHierarchyFollowsEveryAncestor) {
    struct Case {
        bool root, mid, leaf;
        bool mid_in, leaf_in;
    };
    // An object is active in the hierarchy only if its own flag and those of all its ancestors are
    // on. In the fourth row only the leaf is off, so mid stays active and leaf does not.
    const Case cases[] = {
        {true, true, true, true, true},     {false, true, true, false, false}, {true, false, true, false, false},
        {true, true, false, true, false},   {false, false, true, false, false},
    };
    for (const Case& k : cases) {
        App app(quiet());
        GameObject* root = app.create_object("root");
        GameObject* mid = app.create_object("mid", root->transform());
        GameObject* leaf = app.create_object("leaf", mid->transform());
        leaf->set_active(k.leaf);
        mid->set_active(k.mid);
        root->set_active(k.root);
        SCOPED_TRACE(testing::Message() << k.root << k.mid << k.leaf);
        EXPECT_EQ(root->active_in_hierarchy(), k.root);
        EXPECT_EQ(mid->active_in_hierarchy(), k.mid_in);
        EXPECT_EQ(leaf->active_in_hierarchy(), k.leaf_in);
        EXPECT_EQ(leaf->active_self(), k.leaf) << "the own flag is kept";
        // Moving the leaf to the root leaves only its own flag.
        leaf->transform()->set_parent(nullptr);
        // In the second row, for example, the leaf was inactive only because of root, so it
        // becomes active as soon as it has left.
        EXPECT_EQ(leaf->active_in_hierarchy(), k.leaf);
    }
}

TEST(EngineObjects, TagsAndTheMainCamera) {
    App app(quiet());
    GameObject* first = app.create_object("First");
    GameObject* second = app.create_object("Second");
    EXPECT_EQ(first->tag(), "Untagged");
    EXPECT_EQ(app.main_camera_object(), nullptr);
    first->set_tag("MainCamera");
    second->set_tag("MainCamera");
    // Two objects carry the tag; the first in the scene is the one returned.
    EXPECT_EQ(app.main_camera_object(), first);
    EXPECT_EQ(main_camera_object(), first);
    EXPECT_TRUE(first->compare_tag("MainCamera"));
    first->set_active(false);
    EXPECT_EQ(app.main_camera_object(), second) << "only active objects count";
    EXPECT_EQ(app.find_all_with_tag("MainCamera").size(), 1u);
    first->set_active(true);
    // An object has one tag, so setting a new one takes it out of the camera lookup although it is
    // active again.
    first->set_tag("Player");
    EXPECT_EQ(app.main_camera_object(), second);
    EXPECT_EQ(app.find_with_tag("Player"), first);
    app.destroy_immediate(second);
    EXPECT_EQ(app.main_camera_object(), nullptr);
}

TEST(EngineObjects, LayersStayWithinZeroToThirtyOne) {
    App app(quiet());
    GameObject* go = app.create_object("L");
    EXPECT_EQ(go->layer(), 0);
    go->set_layer(31);
    EXPECT_EQ(go->layer(), 31);
    log_capture::clear();
    // 32 and -1 lie just outside the range. A refused value leaves the layer at 31; clamping would
    // have turned the final -1 into 0. Each refusal logs one line, hence the count of 2.
    for (int bad : {32, -1}) go->set_layer(bad);
    EXPECT_EQ(go->layer(), 31);
    EXPECT_EQ(log_capture::count("outside 0 to 31"), 2);
}

TEST(EngineObjects, ComponentLookupsOnSelfChildrenAndParents) {
    App app(quiet());
    GameObject* top = app.create_object("top");
    GameObject* left = app.create_object("left", top->transform());
    GameObject* left_leaf = app.create_object("left_leaf", left->transform());
    GameObject* right = app.create_object("right", top->transform());
    auto* b_top = top->add_component<ObBPlus>();
    // The components are added out of tree order, to left_leaf and right before left. The expected
    // left, left, left_leaf, right can therefore come only from walking the tree, not from the
    // order of adding.
    left_leaf->add_component<ObA>();
    right->add_component<ObA>();
    auto* a_left = left->add_component<ObA>();
    auto* a_left2 = left->add_component<ObA>();

    EXPECT_EQ(top->get_component<ObA>(), nullptr);
    EXPECT_EQ(top->get_component<ObB>(), b_top) << "a derived class answers for its base";
    EXPECT_EQ(top->get_component<Transform>(), top->transform());
    EXPECT_EQ(a_left->get_component<ObA>(), a_left) << "the first of the object's components";
    EXPECT_EQ(left->get_components<ObA>(), (std::vector<ObA*>{a_left, a_left2}));
    EXPECT_EQ(top->get_component_in_children<ObA>(), a_left) << "depth first, parents before children";
    EXPECT_EQ(names_of(top->get_components_in_children<ObA>()),
              (std::vector<std::string>{"left", "left", "left_leaf", "right"}));
    EXPECT_EQ(left_leaf->get_component_in_parent<ObB>(), b_top);
    EXPECT_EQ(left_leaf->get_component_in_parent<ObA>(), left_leaf->get_component<ObA>()) << "self first";
    EXPECT_EQ(a_left->get_component_in_parent<ObB>(), b_top);

    // Switching off left hides left_leaf beneath it as well, so of the four ObA components only
    // the one on right is found by default.
    left->set_active(false);
    EXPECT_EQ(top->get_component_in_children<ObA>(), right->get_component<ObA>());
    EXPECT_EQ(names_of(top->get_components_in_children<ObA>()), (std::vector<std::string>{"right"}));
    // Passing true includes inactive objects, which brings back both components on left and the
    // one on left_leaf.
    EXPECT_EQ(top->get_component_in_children<ObA>(true), a_left);
    EXPECT_EQ(top->get_components_in_children<ObA>(true).size(), 4u);

    app.destroy(a_left);
    EXPECT_EQ(left->get_component<ObA>(), a_left) << "until the end of the frame";
    app.step();
    EXPECT_EQ(left->get_component<ObA>(), a_left2);
    // Left is still inactive, so the default search passes over a_left2 and ends at right; the
    // next one includes it and meets it first.
    EXPECT_EQ(app.find_object_of_type<ObA>(), right->get_component<ObA>());
    EXPECT_EQ(app.find_object_of_type<ObA>(true), a_left2);
}

// Moves objects around the hierarchy while the object it sits on goes.
struct ObMover : Component {
    Ref<GameObject> other;
    bool self_out = false;
    // Runs while the component's object is being destroyed, so both moves are attempted on a
    // hierarchy that is being taken down. The Ref is tested first because it stays unset in the
    // moving-out case.
    void OnDestroy() override {
        if (self_out) transform()->set_parent(nullptr);
        if (other) other->transform()->set_parent(transform());
    }
};

TEST(EngineObjects, ReparentingIntoOrOutOfAnObjectBeingDestroyedIsRefused) {
    for (bool self_out : {true, false}) {
        SCOPED_TRACE(self_out ? "moving out" : "moving in");
        App app(quiet());
        GameObject* parent = app.create_object("Parent");
        GameObject* child = app.create_object("Child", parent->transform());
        GameObject* outsider = app.create_object("Outsider");
        auto* m = child->add_component<ObMover>();
        m->self_out = self_out;
        // Set only for moving in, so each pass attempts exactly one kind of forbidden move.
        if (!self_out) m->other = outsider;
        log_capture::clear();
        app.destroy(parent);
        app.step();
        app.step();
        // Both passes must end alike: Parent and Child are gone, and Outsider remains a root at
        // the origin, which makes the object count 1.
        EXPECT_EQ(app.find("Child"), nullptr);
        EXPECT_EQ(app.find("Outsider"), outsider);
        EXPECT_EQ(outsider->transform()->parent(), nullptr);
        EXPECT_EQ(outsider->transform()->position(), Vec3(0, 0, 0));
        EXPECT_EQ(app.object_count(), 1u);
        EXPECT_TRUE(log_capture::contains("being destroyed"));
    }
}

TEST(EngineObjects, ReparentingSwitchesActivityAndRefusesCycles) {
    App app(quiet());
    GameObject* hidden = app.create_object("Hidden");
    hidden->set_active(false);
    GameObject* go = app.create_object("Go");
    GameObject* kid = app.create_object("Kid", go->transform());
    // Go and Kid keep their own flags on; they become inactive only through the new parent, two
    // levels up from Kid. Moving Go back to the root is therefore enough to reactivate both.
    go->transform()->set_parent(hidden->transform());
    EXPECT_FALSE(kid->active_in_hierarchy());
    go->transform()->set_parent(nullptr);
    EXPECT_TRUE(kid->active_in_hierarchy());

    log_capture::clear();
    // Kid's parent is Go, so this would close a loop with no root. The move is refused with an
    // error and Go keeps its place.
    go->transform()->set_parent(kid->transform());
    EXPECT_EQ(go->transform()->parent(), nullptr);
    EXPECT_TRUE(log_capture::contains("cannot become a child of its own child"));
}

TEST(EngineLog, CaptureKeepsLinesForTests) {
    log_capture::clear();
    log_info("plain {}", 1);
    log_warning("careful {}", "now");
    log_error("SendMessage {} has no receiver!", "X");
    // ASSERT stops the test here on a wrong size, because the lines below index into the list.
    ASSERT_EQ(log_capture::lines().size(), 3u);
    EXPECT_EQ(log_capture::lines()[0].level, LogLevel::Info);
    EXPECT_EQ(log_capture::lines()[1].text, "careful now");
    EXPECT_EQ(log_capture::lines()[2].level, LogLevel::Error);
    EXPECT_TRUE(log_capture::contains("SendMessage X has no receiver!"));
    // Counts lines, not occurrences: the letter n appears four times in these texts, twice in the
    // last one, but in three lines.
    EXPECT_EQ(log_capture::count("n"), 3);
    EXPECT_FALSE(log_capture::contains("absent"));
    log_capture::clear();
    EXPECT_TRUE(log_capture::lines().empty());
}

TEST(EngineLog, DebugLinesAreCapturedButNeverPrinted) {
    log_capture::clear();
    log_capture::set_echo(true);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    log_debug("screenPosition = ({}, {})", 1, 2);
    log_info("an info line");
    // Reading the streams also ends their capture. Both are joined, so the test does not depend on
    // which one a level is written to.
    const std::string printed = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    // Echo is shared state. It is switched off before the checks, because a failing ASSERT below
    // would leave the function early and keep it on for later tests.
    log_capture::set_echo(false);
    EXPECT_EQ(printed.find("screenPosition"), std::string::npos) << printed;
    // The counter-check: without it, a run that printed nothing at all would pass the search for
    // the debug text.
    EXPECT_NE(printed.find("an info line"), std::string::npos) << printed;
    ASSERT_EQ(log_capture::lines().size(), 2u);
    EXPECT_EQ(log_capture::lines()[0].level, LogLevel::Debug);
    EXPECT_TRUE(log_capture::contains("screenPosition = (1, 2)"));
}

}  // namespace
