// The world's contacts: what touched in a step, which pairs began, stayed and ended, and the
// callbacks on both sides.
#include "platform/physics/PhysicsWorldState.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BulletConvert.hpp"

#include <bit>

namespace qn {

using namespace physics_detail;

// --- contacts ending ---------------------------------------------------------------------------

void PhysicsWorld::exits_of(Collider* c, Rigidbody* leaving_body) {
    // The scratch vector is swapped out of the state, so an exits_of started by one of the
    // callbacks below works on a vector of its own instead of clearing this one in mid-loop.
    std::vector<State::Pair> gone;
    gone.swap(s_->gone);
    gone.clear();
    // The pairs of the leaving collider are all erased before the first callback runs, so a nested
    // call can't send the same exit twice. A pair whose Enter hasn't gone out yet is dropped
    // without an exit.
    for (auto it = s_->pairs.begin(); it != s_->pairs.end();) {
        if (it->second.ida == c->id_ || it->second.idb == c->id_) {
            if (it->second.entered) gone.push_back(it->second);
            it = s_->erase_pair(it);
        } else {
            ++it;
        }
    }
    auto leaving_ok = [c](Collider* side) {
        if (side != c) return true;
        GameObject* go = side->game_object();
        return go->active_in_hierarchy() && !go->is_destroying();
    };
    for (State::Pair& p : gone) {
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        if (!a || !b) continue;
        auto deliver_side = [&](Collider* self, Collider* other) {
            if (!leaving_ok(self)) return;
            // For the leaving collider the caller names the body and its own body_ isn't
            // consulted; the other side's body is read as it stands now.
            Rigidbody* body = self == c ? leaving_body : self->body_;
            // The body's object is added only when it differs from the collider's, or the
            // components there would be called twice for one pair. Otherwise the entry stays null.
            GameObject* objs[2] = {self->game_object(), body && body->game_object() != self->game_object() ? body->game_object() : nullptr};
            if (p.trigger) {
                // A component may destroy the other collider; the reference then turns null and
                // the components still to come are passed over.
                Ref<Collider> keep(other);
                for (GameObject* go : objs)
                    each_component(go, kHookTriggerExit, s_->component_walk, [&](Component* comp) {
                        if (keep) comp->OnTriggerExit(keep.get());
                    });
            } else {
                if (!any_takes(objs[0], kHookCollisionExit) && !any_takes(objs[1], kHookCollisionExit)) {
                    for (GameObject* go : objs) size_walk(go, s_->component_walk);
                    return;
                }
                Collision col;
                col.collider = other;
                col.game_object = other->game_object();
                col.transform = other->transform();
                col.rigidbody = other->body_;
                for (GameObject* go : objs)
                    each_component(go, kHookCollisionExit, s_->component_walk,
                                   [&](Component* comp) { comp->OnCollisionExit(col); });
            }
        };
        deliver_side(a, b);
        // Both references are read again, as the first side's callbacks may have destroyed either
        // collider.
        if (p.a && p.b) deliver_side(p.b.get(), p.a.get());
    }
    gone.clear();
    s_->gone.swap(gone);
}

// Turns Bullet's contact points into touches, groups them by pair and compares the groups with the
// pairs known from before. The result is at most one event per pair, which deliver_events sends
// out later; no component is called here.
void PhysicsWorld::collect_contacts() {
    auto& touches = s_->touches;
    touches.clear();
    auto resolve = [](const btCollisionObject* o, int index) -> Collider* {
        if (o->getUserIndex() == kTagCollider) return static_cast<Collider*>(o->getUserPointer());
        if (o->getUserIndex() != kTagBody) return nullptr;
        const auto* b = static_cast<const Rigidbody*>(o->getUserPointer());
        // For a body the point's index is taken as a position in solids_, so that list has to stay
        // in the order of the compound's children. An index out of range yields null and the point
        // is skipped.
        if (index < 0 || index >= static_cast<int>(b->solids_.size())) return nullptr;
        return b->solids_[static_cast<size_t>(index)];
    };
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // Bullet can still hold a manifold for two objects that may no longer collide. Skipping it
        // leaves the pair untouched this step, which becomes an Exit below.
        if (!Filter::allowed(*this, o0, o1)) continue;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            Collider* c0 = resolve(o0, pt.m_index0);
            Collider* c1 = resolve(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool trigger = c0->is_trigger_ || c1->is_trigger_;
            // Bullet also keeps points whose surfaces are slightly apart. A trigger needs a
            // distance of 0 or less, while solids count up to kContactSlop.
            if (pt.getDistance() > (trigger ? 0.0f : kContactSlop)) continue;
            const Vec3 point = to_qn((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
            const Vec3 normal = to_qn(pt.m_normalWorldOnB);
            const uint64_t key = pair_key(c0->id_, c1->id_);
            const auto seq = static_cast<uint32_t>(touches.size());
            // The lower id becomes a and the normal is turned along with it: colliders 3 and 7 are
            // stored as a = 3, b = 7 whichever way Bullet had them, and the normal points from b
            // towards a.
            if (c0->id_ < c1->id_) touches.push_back({key, seq, c0, c1, point, normal, pt.getDistance()});
            else touches.push_back({key, seq, c1, c0, point, -normal, pt.getDistance()});
        }
    }
    // Sorted in place (a stable sort would take a buffer each step).
    std::sort(touches.begin(), touches.end(), [](const State::Touch& x, const State::Touch& y) {
        // Points of one pair become neighbours, and seq keeps them in the order found, which an
        // unstable sort alone would not.
        return x.key != y.key ? x.key < y.key : x.seq < y.seq;
    });

    auto& events = s_->events;
    events.clear();
    // The step number serves as a mark: pairs stamped with it below were touched now, the rest
    // have ended, and no flags need resetting.
    const uint64_t step = ++s_->step_no;
    for (size_t i = 0; i < touches.size();) {
        size_t j = i;
        while (j < touches.size() && touches[j].key == touches[i].key) ++j;
        const State::Touch& t = touches[i];
        auto [it, fresh] = s_->add_pair(t.key);
        State::Pair& p = it->second;
        if (fresh) {
            p.a = t.a;
            p.b = t.b;
            p.ida = t.a->id_;
            p.idb = t.b->id_;
            p.trigger = t.a->is_trigger_ || t.b->is_trigger_;
        }
        p.touched = step;
        // Stay requires that Enter was sent, which deliver_events notes in entered. The last two
        // values are the pair's range in touches: keys K, K, M give first 0, count 2 and then
        // first 2, count 1, so touches must not be reordered before delivery.
        State::Event e{t.key, p.entered ? State::Kind::Stay : State::Kind::Enter, p.trigger, t.a, t.b, p.ida, p.idb, i, j - i};
        if (t.a->body_) e.vel_a = t.a->body_->pre_step_velocity_;
        if (t.b->body_) e.vel_b = t.b->body_->pre_step_velocity_;
        events.push_back(e);
        i = j;
    }
    for (auto it = s_->pairs.begin(); it != s_->pairs.end();) {
        if (it->second.touched == step) {
            ++it;
            continue;
        }
        const State::Pair& p = it->second;
        if (p.entered) events.push_back({it->first, State::Kind::Exit, p.trigger, p.a, p.b, p.ida, p.idb});
        it = s_->erase_pair(it);
    }
    // One event per pair: keys are unique.
    std::sort(events.begin(), events.end(), [](const State::Event& x, const State::Event& y) { return x.key < y.key; });
}

void PhysicsWorld::deliver_events() {
    // Callbacks may add, remove and destroy anything: work on a copy, check each side before each call.
    std::vector<State::Event> events;
    events.swap(s_->events);
    std::vector<State::Touch> touches;
    touches.swap(s_->touches);
    for (const State::Event& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        // The ids are compared too, so a collider that has been given another id since the
        // contacts were gathered doesn't receive this event.
        if (!a || !b || a->id_ != e.ida || b->id_ != e.idb) continue;
        if (e.kind != State::Kind::Exit) {
            auto it = s_->pairs.find(e.key);
            if (it == s_->pairs.end()) continue;  // one side left during an earlier callback
            // Set before the callbacks, so that if one of them takes a collider out of the world,
            // exits_of finds the pair entered and sends the matching exit.
            it->second.entered = true;
        }
        auto side = [&](Collider* self, Collider* other, bool self_is_a) {
            if (!self->in_world() || !other->in_world()) {
                // An Enter or Stay needs both colliders still in the world; an Exit goes through
                // regardless, as its contact is over anyway.
                if (e.kind != State::Kind::Exit) return;
            }
            Rigidbody* body = self->body_;
            GameObject* objs[2] = {self->game_object(),
                                   body && body->game_object() != self->game_object() ? body->game_object() : nullptr};
            if (e.trigger) {
                const uint32_t hook = e.kind == State::Kind::Enter  ? kHookTriggerEnter
                                      : e.kind == State::Kind::Stay ? kHookTriggerStay
                                                                    : kHookTriggerExit;
                Ref<Collider> keep(other);
                for (GameObject* go : objs) {
                    each_component(go, hook, s_->component_walk, [&](Component* c) {
                        if (!keep) return;
                        if (e.kind == State::Kind::Enter) c->OnTriggerEnter(keep.get());
                        else if (e.kind == State::Kind::Stay) c->OnTriggerStay(keep.get());
                        else c->OnTriggerExit(keep.get());
                    });
                }
                return;
            }
            const uint32_t hook = e.kind == State::Kind::Enter  ? kHookCollisionEnter
                                  : e.kind == State::Kind::Stay ? kHookCollisionStay
                                                                : kHookCollisionExit;
            Collision& col = s_->collision;
            // The list grows as it would if it were filled, so that the heap is met when it always was.
            if (col.contacts.capacity() < e.count) col.contacts.reserve(std::bit_ceil(e.count));
            // Nobody on either object takes it: the contact list is not even made.
            if (!any_takes(objs[0], hook) && !any_takes(objs[1], hook)) {
                for (GameObject* go : objs) size_walk(go, s_->component_walk);
                return;
            }
            col.collider = other;
            col.game_object = other->game_object();
            col.transform = other->transform();
            col.rigidbody = other->body_;
            col.relative_velocity = Vec3(0);
            col.contacts.clear();
            if (e.kind != State::Kind::Exit) {
                // The other's velocity minus one's own: with a at (5, 0, 0) and b at rest, a is
                // told (-5, 0, 0) and b (5, 0, 0).
                col.relative_velocity = self_is_a ? e.vel_b - e.vel_a : e.vel_a - e.vel_b;
                for (size_t k = e.first; k < e.first + e.count; ++k) {
                    const State::Touch& t = touches[k];
                    // Stored normals point towards a, so b gets them negated and both sides see a
                    // normal towards themselves.
                    col.contacts.push_back({t.point, self_is_a ? t.normal : -t.normal, t.distance, self, other});
                }
            }
            for (GameObject* go : objs) {
                each_component(go, hook, s_->component_walk, [&](Component* c) {
                    if (e.kind == State::Kind::Enter) c->OnCollisionEnter(col);
                    else if (e.kind == State::Kind::Stay) c->OnCollisionStay(col);
                    else c->OnCollisionExit(col);
                });
            }
        };
        side(a, b, true);
        a = e.a.get();
        b = e.b.get();
        if (a && b && (e.kind == State::Kind::Exit || (a->id_ == e.ida && b->id_ == e.idb))) side(b, a, false);
    }
    // Keep the buffers' capacity for the next step.
    events.clear();
    touches.clear();
    // Handed back only if the state's list is still empty, so that events put there meanwhile
    // aren't swapped away.
    if (s_->events.empty()) s_->events.swap(events);
    if (s_->touches.empty()) s_->touches.swap(touches);
}
}  // namespace qn
