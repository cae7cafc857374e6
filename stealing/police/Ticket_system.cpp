/*
 * Keeps a queue of cops on the target and passes one turn among them. Cops enter through join and
 * Add_Ticket, ask through Take_Ticket_Request, and get both rights from Take_Ticket, which takes
 * them from the other entries. When the player escapes, Event_anim removes the holder and gives
 * the turn to the nearest cop left. An entry's id_Ticket is its index in the queue's list, and
 * cur_id_interaction_ticket is an index too, so a change of order must renumber both.
 */
#include "stealing/police/Ticket_system.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"

#include <algorithm>

namespace qn {

namespace {

// The starting distance for the nearest-cop search. If no cop is closer than this, entry 0 gets
// the turn.
constexpr float kSearchBound = 100000;

}  // namespace

void Ticket_system::bind(Binder<Ticket_system>& b) {
    b.field("tickets", &Ticket_system::tickets);
    b.field("cur_id_interaction_ticket", &Ticket_system::cur_id_interaction_ticket);
    b.field("isTicket_person", &Ticket_system::isTicket_person);
    b.field("id_Ticket", &Ticket_system::id_Ticket);
    b.field("isCan_interaction", &Ticket_system::isCan_interaction);
    b.field("isCanVoice_interaction", &Ticket_system::isCanVoice_interaction);
    b.op("Add_Ticket", &Ticket_system::Add_Ticket);
    b.op("Take_Ticket_Request", &Ticket_system::Take_Ticket_Request);
    b.op("Take_Ticket", &Ticket_system::Take_Ticket);
    b.op("Event_anim", &Ticket_system::Event_anim);
    b.op("Remove_Ticket", &Ticket_system::Remove_Ticket);
}

void Ticket_system::Start() {
    started_ = true;
    join();
}

Ticket_system* Ticket_system::queue() const { return tickets.empty() ? nullptr : tickets[0].get(); }

// Compares the pointer as well as the range, since an id alone may point at another cop's entry.
bool Ticket_system::holds(const Ticket_system* entry) const {
    return entry && valid_index(entry->id_Ticket) && tickets[static_cast<size_t>(entry->id_Ticket)].get() == entry;
}

void Ticket_system::join() {
    if (!isTicket_person) return;
    Ticket_system* q = queue();
    // Makes join repeatable: a cop already listed is not added twice.
    if (!q || q->holds(this)) return;
    q->Add_Ticket(this);
}

bool Ticket_system::valid_index(int id) const { return id >= 0 && static_cast<size_t>(id) < tickets.size(); }

void Ticket_system::drop_gone() {
    // The holder is remembered by pointer because the erase shifts indexes. With entries A, a
    // destroyed one and C, and the turn at 2, C ends up with id 1 and the turn moves to 1. If the
    // holder itself is gone, the turn stays -1.
    const Ticket_system* holder = valid_index(cur_id_interaction_ticket)
                                      ? tickets[static_cast<size_t>(cur_id_interaction_ticket)].get()
                                      : nullptr;
    const size_t before = tickets.size();
    std::erase_if(tickets, [](const Ref<Ticket_system>& t) { return !t; });
    if (tickets.size() == before) return;
    cur_id_interaction_ticket = -1;
    for (size_t i = 0; i < tickets.size(); ++i) {
        tickets[i]->id_Ticket = static_cast<int>(i);
        if (tickets[i].get() == holder) cur_id_interaction_ticket = static_cast<int>(i);
    }
}

void Ticket_system::Add_Ticket(Ticket_system* _person) {
    if (!_person) return;
    // Dead entries go first, so that the new id, size minus one, matches the final position.
    drop_gone();
    tickets.emplace_back(_person);
    _person->isCan_interaction = false;
    _person->id_Ticket = static_cast<int>(tickets.size()) - 1;
    // With no turn held, entry 0 may shout but not yet grab. Its isCan_interaction stays false, so
    // the first cop to ask, whichever it is, gets the full turn.
    if (cur_id_interaction_ticket == -1) {
        cur_id_interaction_ticket = 0;
        tickets[0]->isCanVoice_interaction = true;
    }
}

void Ticket_system::Take_Ticket_Request(int id_request) {
    // A cop that never joined asks with -1; a request for no entry changes nothing.
    if (!valid_index(id_request) || !tickets[static_cast<size_t>(id_request)]) return;
    const Ticket_system* holder = valid_index(cur_id_interaction_ticket)
                                      ? tickets[static_cast<size_t>(cur_id_interaction_ticket)].get()
                                      : nullptr;
    // A holder that may act keeps the turn; the request is dropped, not stored, so a cop has to
    // ask again later.
    if (cur_id_interaction_ticket < 0 || !holder || !holder->isCan_interaction) Take_Ticket(id_request);
}

void Ticket_system::Take_Ticket(int id_taker) {
    if (!valid_index(id_taker)) {
        log_warning("Ticket_system '{}': no entry {} to give the turn to", object_name(), id_taker);
        return;
    }
    cur_id_interaction_ticket = id_taker;
    for (size_t i = 0; i < tickets.size(); ++i) {
        Ticket_system* t = tickets[i].get();
        if (!t) continue;
        const bool mine = static_cast<int>(i) == id_taker;
        t->isCan_interaction = mine;
        t->isCanVoice_interaction = mine;
    }
}

void Ticket_system::Event_anim(int id_anim) {
    // Event 2 is the one with which Police_victim gives the player control back.
    if (id_anim != 2) return;
    // An escape with no turn held (the grab was not the queue's) hands nothing on.
    if (!valid_index(cur_id_interaction_ticket)) {
        log_warning("Ticket_system '{}': an escape with no turn held; the queue stays as it is", object_name());
        return;
    }
    tickets.erase(tickets.begin() + cur_id_interaction_ticket);
    cur_id_interaction_ticket = -1;
    drop_gone();
    // drop_gone renumbers only when it has dropped something, so the gap left by the erase above
    // is closed here.
    for (size_t i = 0; i < tickets.size(); ++i) tickets[i]->id_Ticket = static_cast<int>(i);
    if (tickets.empty()) return;
    const Vec3 here = transform()->position();
    float best = kSearchBound;
    int nearest = 0;
    for (size_t i = 0; i < tickets.size(); ++i) {
        const float d = distance(tickets[i]->transform()->position(), here);
        if (d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    cur_id_interaction_ticket = nearest;
    Take_Ticket(nearest);
}

void Ticket_system::Remove_Ticket(int id_remove) {
    if (!valid_index(id_remove)) return;
    tickets.erase(tickets.begin() + id_remove);
}

}  // namespace qn
