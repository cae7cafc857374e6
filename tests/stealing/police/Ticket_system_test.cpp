/*
 * Checks how the right to grab and the right to shout pass between cops that queue for one target.
 * The target's Ticket_system is the queue, and each cop's own Ticket_system is an entry whose id
 * is its place in it. Take_Ticket_Request(id) asks for the turn, and Event_anim(2) is the escape
 * that drops the holder and passes the turn on. The rights are flags on the entries, so the tests
 * read the cops as well as the queue.
 */
#include "stealing/police/Ticket_system.hpp"
#include "tests/stealing/stealing_world.hpp"

namespace qn::test {
namespace {

// A target's queue and cops joined in order, each at its own distance from the target.
struct Queue : ::testing::Test, StealingWorld {
    Ticket_system* queue = nullptr;
    std::vector<Ticket_system*> cops;

    Queue() { queue = player->add_component<Ticket_system>(); }

    Ticket_system* join(float distance) {
        GameObject* go = app.create_object("Cop");
        go->transform()->set_position(player->transform()->position() + Vec3(distance, 0, 0));
        auto* t = go->add_component<Ticket_system>();
        t->isTicket_person = true;
        // A cop's own list names the queue it wants to join.
        t->tickets.emplace_back(queue);
        // The entry joins during this frame, so ids follow the order of the join() calls.
        app.step(1.0f / 60);
        cops.push_back(t);
        return t;
    }
    // Writes one group for each cop in joining order: A for the right to grab, V for the right to
    // shout, and a dash for a right not held. "-- AV -- " means the second cop has both.
    std::string rights() const {
        std::string s;
        for (const Ticket_system* c : cops)
            s += c ? std::string(c->isCan_interaction ? "A" : "-") + (c->isCanVoice_interaction ? "V" : "-") + " "
                   : "x ";
        return s;
    }
};

TEST_F(Queue, TurnsAsCopsAskAndEscapesHandItOn) {
    struct Step {
        const char* what;
        std::function<void(Queue&)> act;
        int turn;
        const char* rights;
    };
    // The steps run on one queue and each starts from the state the last one left, so their order
    // matters.
    const std::vector<Step> steps = {
        {"the first cop to join may shout, not grab",
         [](Queue& q) {
             q.join(3);
             // Two cops at the same distance set up the tie that the escape below has to settle.
             q.join(2);
             q.join(2);
         },
         0, "-V -- -- "},
        {"a request with no acting right held takes the turn", [](Queue& q) { q.queue->Take_Ticket_Request(1); }, 1,
         "-- AV -- "},
        {"a request while the holder acts changes nothing", [](Queue& q) { q.queue->Take_Ticket_Request(2); }, 1,
         "-- AV -- "},
        {"a holder that walked off lets the next request through",
         [](Queue& q) {
             // Only the flag is cleared; the turn itself stays at 1 until another cop asks.
             q.cops[1]->isCan_interaction = false;
             q.queue->Take_Ticket_Request(0);
         },
         0, "AV -- -- "},
        {"requests of no entry are ignored",
         [](Queue& q) {
             // Valid ids are 0 to 2 here, so -1 and 7 fall off either end.
             q.queue->Take_Ticket_Request(-1);
             q.queue->Take_Ticket_Request(7);
         },
         0, "AV -- -- "},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*this);
        EXPECT_EQ(queue->cur_id_interaction_ticket, s.turn);
        EXPECT_EQ(rights(), s.rights);
    }
    // The escape drops the holder, renumbers the rest, and the first of the equally near cops gets the turn.
    queue->Event_anim(2);
    // The holder was cops[0], so the old ids 1 and 2 become 0 and 1.
    ASSERT_EQ(queue->tickets.size(), 2u);
    EXPECT_EQ(queue->tickets[0].get(), cops[1]);
    EXPECT_EQ(cops[1]->id_Ticket, 0);
    EXPECT_EQ(cops[2]->id_Ticket, 1);
    EXPECT_EQ(queue->cur_id_interaction_ticket, 0);
    EXPECT_TRUE(cops[1]->isCan_interaction && cops[1]->isCanVoice_interaction);
    EXPECT_FALSE(cops[2]->isCan_interaction || cops[2]->isCanVoice_interaction);
}

TEST_F(Queue, EscapeWithNoTurnAndTheLastCopLeaveASafeQueue) {
    queue->Event_anim(2);
    // -1 means that nobody has the turn, both before a cop has joined and after the last one has
    // left.
    EXPECT_EQ(queue->cur_id_interaction_ticket, -1);
    Ticket_system* only = join(1);
    queue->Take_Ticket_Request(only->id_Ticket);
    queue->Event_anim(1);  // not an escape
    EXPECT_EQ(queue->tickets.size(), 1u);
    queue->Event_anim(2);
    EXPECT_TRUE(queue->tickets.empty());
    EXPECT_EQ(queue->cur_id_interaction_ticket, -1);
}

TEST_F(Queue, CopsOfAnEarlierNightLeaveTheQueue) {
    // The grabbing cop of an arrest kept its turn and went with its night.
    Ticket_system* old = join(1);
    join(2);
    queue->Take_Ticket_Request(old->id_Ticket);
    for (Ticket_system* c : cops) destroy(c->game_object());
    app.step(1.0f / 60);
    // The pointers are dead once the cops are destroyed, and rights() would read through them.
    cops.clear();
    Ticket_system* fresh = join(4);
    // The dead entries no longer count, so the new cop gets id 0 and the right to shout, just like
    // the first to join an empty queue.
    EXPECT_EQ(queue->tickets.size(), 1u);
    EXPECT_EQ(fresh->id_Ticket, 0);
    EXPECT_TRUE(fresh->isCanVoice_interaction);
    queue->Take_Ticket_Request(fresh->id_Ticket);
    EXPECT_TRUE(fresh->isCan_interaction);
}

}  // namespace
}  // namespace qn::test
