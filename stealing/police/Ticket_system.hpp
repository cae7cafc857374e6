#pragma once
// Takes turns among the cops around one target, so that one cop at a time may grab and one shouts. On
// the target it is the queue: the cops' entries and the index of the one holding the turn. On a cop it
// is that cop's entry: its place in the queue and its two rights; its only list entry is the queue.
#include "platform/engine/Component.hpp"

#include <vector>

namespace qn {

class Ticket_system : public Component {
 public:
    static void bind(Binder<Ticket_system>& b);

    std::vector<Ref<Ticket_system>> tickets;
    int cur_id_interaction_ticket = -1;
    bool isTicket_person = false;
    int id_Ticket = -1;
    bool isCan_interaction = false;
    bool isCanVoice_interaction = false;

    void Start() override;

    void Add_Ticket(Ticket_system* _person);
    void Take_Ticket_Request(int id_request);
    void Take_Ticket(int id_taker);
    void Event_anim(int id_anim);
    void Remove_Ticket(int id_remove);

    // A cop's entry joins the queue it holds as entry 0, once. A cop that gets its target after its
    // start joins then.
    void join();
    bool started() const { return started_; }
    // The queue this cop entry belongs to, or none.
    Ticket_system* queue() const;
    // On the queue: is `entry` listed at its own id?
    bool holds(const Ticket_system* entry) const;

 private:
    bool valid_index(int id) const;
    // Entries of cops destroyed since (an earlier night's) are dropped and the rest renumbered; a turn
    // held by a dropped entry is no longer held.
    void drop_gone();
    bool started_ = false;
};

}  // namespace qn
