// The trigger relays: which contacts fire them, what they send to whom, tag renaming, the one-shot
// switch-off, the mirrored leaving argument, and relays wired to nothing.
#include "core/register.hpp"
#include "core/relays/On_trigger_door.hpp"
#include "core/relays/Pointer.hpp"
#include "core/relays/Pointer_enter_exit.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/register.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qn;

namespace {

// Writes down every message it receives, with its argument.
struct Taker : Component {
    // Relays find their receiver's methods by name, so a method has to be listed here to be
    // reached. The tests use these names in name_taker and name_additional_taker.
    static void bind(Binder<Taker>& b) {
        b.op("Take", &Taker::Take);
        b.op("Take_additional", &Taker::Take_additional);
    }
    // Entries stand in the order of arrival, so comparing the whole list checks the order and the
    // number of messages as well as their arguments.
    std::vector<std::string> got;
    // Takes an argument of any kind and writes it as text, which lets one method serve the text,
    // number and object modes alike.
    void Take(Arg a) { got.push_back("Take " + a.describe()); }
    void Take_additional(int v) { got.push_back("Take_additional " + std::to_string(v)); }
};

class Relays : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    GameObject* taker_object = nullptr;
    Taker* taker = nullptr;

    // The test's own class is registered next to the real ones and before its first use, so that
    // its bound methods can be found by name. The log is emptied so that searches see the lines of
    // the current test alone.
    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        ClassRegistry::instance().add<Taker>("Taker");
        log_capture::clear();
        taker_object = app.create_object("Taker");
        taker = taker_object->add_component<Taker>();
    }
    // A collider with a tag, under `parent` when given.
    Collider* body(const char* name, const char* tag, GameObject* parent = nullptr) {
        GameObject* g = app.create_object(name, parent ? parent->transform() : nullptr);
        g->set_tag(tag);
        return g->add_component<BoxCollider>();
    }
    // Puts a trigger collider and the relay on one object. The tests call the trigger methods
    // themselves, so no physics runs and it does not matter where the bodies stand.
    template <class R>
    R* relay(const char* name = "Relay", GameObject* parent = nullptr) {
        GameObject* g = app.create_object(name, parent ? parent->transform() : nullptr);
        g->add_component<BoxCollider>()->set_is_trigger(true);
        return g->add_component<R>();
    }
};

// The mode picks which of the prepared fields is sent, and the others are ignored. In object mode
// the entering collider's object goes out, or the top of its hierarchy when isSend_root_obj is
// set: here Car instead of Body.
TEST_F(Relays, PointerSendsTheArgumentOfItsMode) {
    struct Case {
        const char* name;
        types_message mode;
        bool send_root;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"text", m_string, false, "Take dress"},
        {"whole number", m_int, false, "Take 3"},
        {"fraction", m_float, false, "Take 2.5"},
        {"the entering object", m_object, false, "Take Body"},
        {"the entering object's root", m_object, true, "Take Car"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        taker->got.clear();
        GameObject* car = app.create_object("Car");
        Collider* part = body("Body", "Vehicle", car);
        auto* p = relay<Pointer>();
        p->reaction_tags = {"Vehicle"};
        p->object_taker = taker_object;
        p->name_taker = "Take";
        p->mode = c.mode;
        p->text_message = "dress";
        p->int_message = 3;
        p->float_message = 2.5f;
        p->isSend_root_obj = c.send_root;
        // The message arrives during this call, so the result can be read on the next line without
        // running a frame.
        p->OnTriggerEnter(part);
        EXPECT_EQ(taker->got, std::vector<std::string>{c.expected});
        // Takes the body part with it, since that is a child of the car. The immediate form leaves
        // nothing behind for the next row.
        destroy_immediate(car);
        destroy_immediate(p->game_object());
    }
}

// A collider whose parent is tagged TrafficCar is turned away before anything is sent, unless
// isEnter_Car is set. The second message has its own method and number and follows the first; it
// goes out even in transform mode, where the first one is skipped.
TEST_F(Relays, PointerTagsTrafficCarsAndTheSecondMessage) {
    struct Case {
        const char* name;
        const char* parent_tag;  // none: the collider has no parent
        bool enter_car;
        types_message mode;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a collider without a parent always counts", nullptr, false, m_int, {"Take 1", "Take_additional 7"}},
        {"a traffic car's part is ignored", "TrafficCar", false, m_int, {}},
        {"unless cars are let in", "TrafficCar", true, m_int, {"Take 1", "Take_additional 7"}},
        {"another parent counts", "Untagged", false, m_int, {"Take 1", "Take_additional 7"}},
        {"no first message in transform mode, still the second", nullptr, false, m_transform, {"Take_additional 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        taker->got.clear();
        GameObject* parent = nullptr;
        if (c.parent_tag) {
            parent = app.create_object("Parent");
            parent->set_tag(c.parent_tag);
        }
        Collider* who = body("Who", "Player", parent);
        auto* p = relay<Pointer>();
        p->reaction_tags = {"Player"};
        p->object_taker = taker_object;
        p->name_taker = "Take";
        p->mode = c.mode;
        p->int_message = 1;
        p->isEnter_Car = c.enter_car;
        p->name_additional_taker = "Take_additional";
        p->int_additional_message = 7;
        p->OnTriggerEnter(who);
        EXPECT_EQ(taker->got, c.expected);
        // The child goes before its parent. The other way round the parent would take the child
        // along, and this pointer would refer to a destroyed object.
        destroy_immediate(who->game_object());
        if (parent) destroy_immediate(parent);
        destroy_immediate(p->game_object());
    }
}

// The final tag goes to the listed objects if there are any and to the entering object if not; an
// empty one changes no tag. Apart from that, the relay switches its own object off after firing
// unless isDontDeactive is set.
TEST_F(Relays, PointerRenamesTagsAndSwitchesItselfOff) {
    GameObject* a = app.create_object("A");
    GameObject* b = app.create_object("B");
    struct Case {
        const char* name;
        std::string final_tag;
        std::vector<Ref<GameObject>> renames;
        bool stay;
        // Tags of the entering object, A and B afterwards; whether the relay is still on.
        std::string who_tag, a_tag, b_tag;
        bool relay_on;
    };
    const std::vector<Case> cases = {
        {"the entering object takes the final tag", "Done", {}, false, "Done", "Untagged", "Untagged", false},
        {"the listed objects take it instead", "Done", {a, b}, true, "Player", "Done", "Done", true},
        {"an empty final tag renames nothing", "", {a, b}, false, "Player", "Untagged", "Untagged", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A and B are shared by the rows, so the tags left by the row before have to be undone.
        a->set_tag("Untagged");
        b->set_tag("Untagged");
        Collider* who = body("Who", "Player");
        // No method name: renaming and switching off happen all the same.
        auto* p = relay<Pointer>();
        p->reaction_tags = {"Player"};
        p->final_tag = c.final_tag;
        p->obj_tag_renames = c.renames;
        p->isDontDeactive = c.stay;
        p->OnTriggerEnter(who);
        EXPECT_EQ(who->game_object()->tag(), c.who_tag);
        EXPECT_EQ(a->tag(), c.a_tag);
        EXPECT_EQ(b->tag(), c.b_tag);
        EXPECT_EQ(p->game_object()->active_self(), c.relay_on);
        EXPECT_TRUE(taker->got.empty());
        destroy_immediate(who->game_object());
        destroy_immediate(p->game_object());
    }
}

// The relay goes through its list of tags and fires for each entry that matches, so a tag listed
// twice sends twice. The number was not set, which is why the message carries 0.
TEST_F(Relays, PointerListsOfTagsFireOncePerMatchingEntry) {
    Collider* who = body("Who", "Player");
    auto* p = relay<Pointer>();
    p->reaction_tags = {"Player", "Vehicle", "Player"};
    p->object_taker = taker_object;
    p->name_taker = "Take";
    p->mode = m_int;
    // Keeps the relay on, since the same one is used for a second round below.
    p->isDontDeactive = true;
    p->OnTriggerEnter(who);
    EXPECT_EQ(taker->got, (std::vector<std::string>{"Take 0", "Take 0"}));
    // Renamed by the first entry, the object no longer matches the third.
    taker->got.clear();
    p->final_tag = "Seen";
    // The tag is compared afresh for each entry. The first match sends and renames the object to
    // "Seen", so the third entry finds no "Player" any more and one message arrives instead of
    // two.
    p->OnTriggerEnter(who);
    EXPECT_EQ(taker->got, std::vector<std::string>{"Take 0"});
    EXPECT_EQ(who->game_object()->tag(), "Seen");
}

// With isTake_root and no target set, the relay looks up its own hierarchy to the top, past the
// parent Middle to Root. It then stores the result in object_taker, where later firings find it.
TEST_F(Relays, PointerTakesItsRootAsTargetAndKeepsIt) {
    GameObject* root = app.create_object("Root");
    auto* own = root->add_component<Taker>();
    GameObject* middle = app.create_object("Middle", root->transform());
    auto* p = relay<Pointer>("Relay", middle);
    p->reaction_tags = {"Player"};
    p->name_taker = "Take";
    p->mode = m_string;
    p->text_message = "hi";
    p->isTake_root = true;
    p->isDontDeactive = true;
    Collider* who = body("Who", "Player");
    p->OnTriggerEnter(who);
    EXPECT_EQ(own->got, std::vector<std::string>{"Take hi"});
    EXPECT_EQ(p->object_taker.get(), root);
    // The fixture's receiver has the same method but lies outside the relay's hierarchy, so it
    // must hear nothing.
    EXPECT_TRUE(taker->got.empty());
}

// A relay can fail in two ways: it has no target, or its target lacks the named method. Neither
// may crash; each leaves a line in the log that names the method, and a missing target also names
// the relay and its object.
TEST_F(Relays, RelaysWiredToNothingSayItInTheLog) {
    Collider* who = body("Who", "Player");
    auto* p = relay<Pointer>();
    p->reaction_tags = {"Player"};
    p->name_taker = "Take";
    // Lets the same relay be fired again after a target has been given to it.
    p->isDontDeactive = true;
    p->OnTriggerEnter(who);
    EXPECT_TRUE(log_capture::contains("Pointer on 'Relay': no target for 'Take'"));
    p->object_taker = taker_object;
    p->name_taker = "No_such_method";
    p->OnTriggerEnter(who);
    EXPECT_TRUE(log_capture::contains("'Taker' has nothing that answers 'No_such_method'"));

    // The door relay answers to leaving, so its missing target is reported by the exit call and
    // not by an entry.
    auto* door = relay<On_trigger_door>("Door");
    door->reaction_tag = "Player";
    door->name_message_taker = "Take";
    door->OnTriggerExit(who);
    EXPECT_TRUE(log_capture::contains("On_trigger_door on 'Door': no target for 'Take'"));
    auto* zone = relay<Pointer_enter_exit>("Zone");
    zone->reaction_tags = {"Player"};
    zone->name_taker = "Take";
    zone->OnTriggerEnter(who);
    EXPECT_TRUE(log_capture::contains("Pointer_enter_exit on 'Zone': no target for 'Take'"));
    zone->object_taker = taker_object;
    zone->name_taker = "No_such_method";
    // The missing method is tried on the way out, so the leaving path is covered too. Its log line
    // is worded differently from the one of Pointer.
    zone->OnTriggerExit(who);
    EXPECT_TRUE(log_capture::contains("SendMessage No_such_method has no receiver!"));
    // A wrong method name must not fall through to one of the methods the receiver does have.
    EXPECT_TRUE(taker->got.empty());
}

// Entering and leaving send to the same method. A fraction changes sign on the way out, 5 and then
// -5, while text and whole numbers are repeated unchanged. In object mode the second message
// carries the zone itself, so the receiver can tell the two apart.
TEST_F(Relays, EnterExitMirrorsItsArgumentOnLeaving) {
    struct Case {
        const char* name;
        types_message mode;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a fraction comes back negated", m_float, {"Take 5", "Take -5"}},
        {"an object: the entering one, then the zone itself", m_object, {"Take Who", "Take Zone"}},
        {"text both ways", m_string, {"Take noise", "Take noise"}},
        {"a whole number both ways", m_int, {"Take 2", "Take 2"}},
        {"nothing in transform mode", m_transform, {}},
    };
    Collider* who = body("Who", "Player");
    // Carries a tag that is not on the list. It enters first and leaves last, so a missing tag
    // check would show up as extra messages at either end of the list.
    Collider* other = body("Other", "Untagged");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        taker->got.clear();
        auto* zone = relay<Pointer_enter_exit>("Zone");
        zone->reaction_tags = {"Player"};
        zone->object_taker = taker_object;
        zone->name_taker = "Take";
        zone->mode = c.mode;
        zone->text_message = "noise";
        zone->int_message = 2;
        zone->float_message = 5;
        zone->OnTriggerEnter(other);
        zone->OnTriggerEnter(who);
        zone->OnTriggerExit(who);
        zone->OnTriggerExit(other);
        EXPECT_EQ(taker->got, c.expected);
        // Unlike Pointer with its default settings, the zone stays on after firing, as it still
        // has to report the leaving.
        EXPECT_TRUE(zone->game_object()->active_self());
        EXPECT_EQ(who->game_object()->tag(), "Player");
        // The zone is made anew for each row, while the two bodies outside the loop are used
        // again.
        destroy_immediate(zone->game_object());
    }
}

// Three steps narrow down the one case that fires: entering with the right tag and leaving with a
// wrong one are both silent, and leaving with the right tag sends id_message as a whole number.
TEST_F(Relays, DoorRelayFiresOnlyOnLeavingWithItsTag) {
    auto* door = relay<On_trigger_door>("Door");
    door->reaction_tag = "Player";
    door->message_taker = taker_object;
    door->name_message_taker = "Take";
    door->id_message = 4;
    Collider* who = body("Who", "Player");
    Collider* other = body("Other", "Vehicle");
    door->OnTriggerEnter(who);
    EXPECT_TRUE(taker->got.empty());
    door->OnTriggerExit(other);
    EXPECT_TRUE(taker->got.empty());
    door->OnTriggerExit(who);
    EXPECT_EQ(taker->got, std::vector<std::string>{"Take 4"});
}

}  // namespace
