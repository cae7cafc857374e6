/*
 * Keeps as many slots as `count` asks for, each holding at most one pooled pedestrian, and drives
 * them all from Update. An empty slot is filled by spawn(), which draws a corner, a neighbour to
 * walk to and a pool object; a filled one is let go, parked, or switched between near and far by
 * its distance from the player. Near pedestrians walk by their own components toward the slot's
 * marker, while far ones have those switched off and are slid along by Update. In both cases
 * next_corner() picks the next leg and moves the marker.
 */
#include "city/people/PeopleSpawner.hpp"

#include "city/people/AICharacterControl.hpp"
#include "city/pool/Pool.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/nav/NavMeshAgent.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "player/clothing/Figure.hpp"
#include "player/head/Head_track.hpp"
#include "player/head/LookAt_Rotation.hpp"
#include "player/walking/ThirdPersonCharacter.hpp"

namespace qn {

namespace {

constexpr float kLookAhead = 1.0f;

// Height is ignored, so a slope or a raised sidewalk does not count as distance. The result stays
// squared to spare a root: callers must compare it with squared radii.
float flat_distance_sq(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

}  // namespace

void PeopleSpawner::WalkPoint::bind(RecordBinder<WalkPoint>& b) {
    b.field("position", &WalkPoint::position);
    b.field("next", &WalkPoint::next);
}

void PeopleSpawner::bind(Binder<PeopleSpawner>& b) {
    b.field("walk_points", &PeopleSpawner::walk_points);
    b.field("pool_names", &PeopleSpawner::pool_names);
    b.field("count", &PeopleSpawner::count);
    b.field("spawn_radius", &PeopleSpawner::spawn_radius);
    b.field("min_spawn_distance", &PeopleSpawner::min_spawn_distance);
    b.field("park_radius", &PeopleSpawner::park_radius);
    b.field("near_radius", &PeopleSpawner::near_radius);
    b.field("far_step_frames", &PeopleSpawner::far_step_frames);
    b.field("walk_speed", &PeopleSpawner::walk_speed);
    b.field("arrive_distance", &PeopleSpawner::arrive_distance);
    b.field("pool", &PeopleSpawner::pool);
    b.field("player", &PeopleSpawner::player);
    b.field("head_target", &PeopleSpawner::head_target);
    b.property("active_count", &PeopleSpawner::active_count);
    b.property("near_count", &PeopleSpawner::near_count);
}

// Only references left unset are looked up. Without a child named "Head" the people look at the
// player's own transform. A missing player is not logged here, but Update then returns before it
// spawns or moves anyone.
void PeopleSpawner::Start() {
    if (!pool) pool = get_component<Pool>();
    if (!player)
        if (GameObject* p = game_object()->app().find_with_tag("Player")) player = p->transform();
    if (!head_target)
        if (Transform* p = player.get()) head_target = p->find("Head") ? p->find("Head") : p;
    if (!pool) log_warning("PeopleSpawner on '{}': no pool; nobody walks", game_object()->name());
    if (pool_names.empty()) log_warning("PeopleSpawner on '{}': no pedestrian names", game_object()->name());
}

bool PeopleSpawner::point_ok(int i) const { return i >= 0 && i < static_cast<int>(walk_points.size()); }

int PeopleSpawner::active_count() const {
    int n = 0;
    for (const Slot& s : slots_) n += s.go ? 1 : 0;
    return n;
}

// The near flag outlives its pedestrian when a slot is emptied, so it counts only together with a
// live object.
int PeopleSpawner::near_count() const {
    int n = 0;
    for (const Slot& s : slots_) n += s.go && s.near ? 1 : 0;
    return n;
}

GameObject* PeopleSpawner::pedestrian(int i) const {
    return i >= 0 && i < static_cast<int>(slots_.size()) ? slots_[static_cast<size_t>(i)].go.get() : nullptr;
}

// A negative count is taken as zero, here and in Update's comparison alike; if the two differed,
// Update would call this in each frame. Slots go from the back, and each pedestrian is parked
// before the marker it walks to is destroyed.
void PeopleSpawner::fit_slots() {
    const size_t want = static_cast<size_t>(std::max(0, count));
    while (slots_.size() > want) {
        park(slots_.back());
        if (Transform* t = slots_.back().target.get()) destroy(t->game_object());
        slots_.pop_back();
    }
    while (slots_.size() < want) {
        Slot s;
        // The marker belongs to the slot, not to the pedestrian: it is made once and serves each
        // newcomer the slot receives.
        s.target = game_object()->app().create_object("Walk_target", transform())->transform();
        slots_.push_back(s);
    }
}

// Returns true only once a pedestrian stands on the sidewalk. Each failure comes before s.go is
// set, so the slot stays empty and is tried again in a later frame.
bool PeopleSpawner::spawn(Slot& s) {
    Pool* p = pool.get();
    Transform* pl = player.get();
    if (!p || !pl || pool_names.empty() || walk_points.empty()) return false;
    // A corner at a fair distance, drawn evenly among those in the ring round the player.
    const Vec3 at = pl->position();
    // With the default radii of 12 and 70 a corner passes when its squared distance lies between
    // 144 and 4900.
    const float lo = min_spawn_distance * min_spawn_distance, hi = spawn_radius * spawn_radius;
    int chosen = -1, seen = 0;
    for (int i = 0; i < static_cast<int>(walk_points.size()); ++i) {
        const float d = flat_distance_sq(walk_points[static_cast<size_t>(i)].position, at);
        if (d < lo || d > hi || walk_points[static_cast<size_t>(i)].next.empty()) continue;
        // An even draw in one pass without a list: the n-th fitting corner replaces the choice
        // with chance 1/n. With three corners the last wins 1/3 of the time, and the second keeps
        // its place with 1/2 * 2/3, again 1/3.
        if (random_index(++seen) == 0) chosen = i;
    }
    if (chosen < 0) {
        no_corner_frame_ = frame_;
        return false;
    }
    const WalkPoint& from = walk_points[static_cast<size_t>(chosen)];
    const int to = from.next[static_cast<size_t>(random_index(static_cast<int>(from.next.size())))];
    if (!point_ok(to)) {
        if (!warned_points_)
            log_error("PeopleSpawner on '{}': walk point {} leads to {}, which is not a walk point",
                      game_object()->name(), chosen, to);
        warned_points_ = true;
        return false;
    }
    // A kind drawn whose objects are all out would grow the pool for good (the kinds' shares wander, and
    // each new high stays): the next kind with one free walks instead.
    const size_t kinds = pool_names.size();
    const size_t drawn = static_cast<size_t>(random_index(static_cast<int>(kinds)));
    // With 5 kinds and 3 drawn, the search goes 3, 4, 0, 1, 2. If none has a free object the drawn
    // kind stands, and the pool is asked for it all the same.
    size_t pick = drawn;
    for (size_t k = 0; k < kinds; ++k) {
        if (!p->has_free_object(pool_names[(drawn + k) % kinds])) continue;
        pick = (drawn + k) % kinds;
        break;
    }
    GameObject* go = p->Instantiate_obj(pool_names[pick]);
    if (!go) return false;
    s.go = go;
    // The parts are fetched again at each hand-out, because the slot may get another object, even
    // of another kind, than it had before.
    s.ai = go->get_component<AICharacterControl>();
    s.agent = go->get_component_in_children<NavMeshAgent>();
    s.character = go->get_component<ThirdPersonCharacter>();
    s.anim = go->get_component<Animator>();
    s.body = go->get_component<Rigidbody>();
    s.capsule = go->get_component<CapsuleCollider>();
    s.figure = go->get_component_in_children<Figure>();
    s.from = chosen;
    s.to = to;
    const Vec3 a = from.position, b = walk_points[static_cast<size_t>(to)].position;
    // Starting somewhere along the leg rather than at its corner keeps newcomers from all
    // appearing on the same spots.
    const Vec3 start = a + (b - a) * random_float(0, 1);
    go->transform()->set_position_and_rotation(start, euler(0, LookAt_Rotation::yaw_of(b.x - a.x, b.z - a.z, 0), 0));
    if (Transform* t = s.target.get()) t->set_position(b);
    if (AICharacterControl* ai = s.ai.get()) {
        ai->target = s.target;
        ai->isGoTarget = true;
    }
    if (Head_track* h = go->get_component<Head_track>())
        if (Transform* head = head_target.get()) h->Take_head_target(head);
    // The flag is forced to true so that set_near() does not return early: the object's parts must
    // be switched to the far state whatever the slot held before. The same call drops a hold left
    // over from the slot's last pedestrian. Update decides about near in the next frame.
    s.near = true;
    set_near(s, false);
    // Needs the far state set just above: from then on the figure is posed only when told that it
    // moved, and it has just been placed.
    if (Figure* f = s.figure.get()) f->moved();
    return true;
}

// The early return makes this cheap to call in each frame; the parts are touched only when the
// pedestrian crosses near_radius. A hold ends with the switch, since only near pedestrians are
// checked for vehicles.
void PeopleSpawner::set_near(Slot& s, bool near) {
    if (s.near == near) return;
    s.near = near;
    if (Rigidbody* rb = s.body.get()) rb->set_enabled(near);
    if (CapsuleCollider* c = s.capsule.get()) c->set_enabled(near);
    if (Animator* a = s.anim.get()) a->set_enabled(near);
    if (ThirdPersonCharacter* c = s.character.get()) c->set_enabled(near);
    if (NavMeshAgent* a = s.agent.get()) a->set_enabled(near);
    if (AICharacterControl* ai = s.ai.get()) ai->set_enabled(near);
    // Far away the figure is posed only when the spawner moves it.
    if (Figure* f = s.figure.get()) f->set_posed_when_moved(!near);
    if (s.held)
        if (NavMeshAgent* a = s.agent.get()) a->set_is_stopped(false);
    s.held = false;
}

void PeopleSpawner::hold_for_vehicles(Slot& s) {
    // A person does not walk into a car standing in the way (and shove it along): it waits.
    Transform* t = s.go->transform();
    RaycastHit hit;
    bool blocked = false;
    // Cast from one unit above the pedestrian's position, so that the ground and low kerbs do not
    // stop it. Triggers are ignored, or an invisible zone in front of a car would be hit in its
    // place.
    if (Physics::Raycast(t->position() + Vec3{0, 1, 0}, t->forward(), hit, kLookAhead, Physics::kDefaultRaycastLayers,
                         QueryTriggerInteraction::Ignore))
        if (const Collider* c = hit.collider.get()) {
            const GameObject* g = c->game_object();
            blocked = g->compare_tag("Vehicle") || g->compare_tag("TrafficCar");
            // The collider hit may sit on an untagged child of the car, so the object that carries
            // the rigidbody is asked as well.
            if (!blocked)
                if (const Rigidbody* rb = c->attached_rigidbody()) {
                    const GameObject* owner = rb->game_object();
                    blocked = owner->compare_tag("Vehicle") || owner->compare_tag("TrafficCar");
                }
        }
    // Acts only when the answer changes. While held, the AI control is off and the agent is
    // stopped; both are undone in the first check that finds the way free.
    if (blocked == s.held) return;
    s.held = blocked;
    if (AICharacterControl* ai = s.ai.get()) ai->set_enabled(!blocked);
    if (NavMeshAgent* a = s.agent.get()) a->set_is_stopped(blocked);
}

// Accepts an empty slot, which fit_slots() may pass. The slot lets go of the object first;
// deactivating it is what hands it back.
void PeopleSpawner::park(Slot& s) {
    GameObject* go = s.go.get();
    s.go = {};
    if (!go) return;
    // Back to the pool; the next hand-out sets the parts for its own distance.
    if (Figure* f = s.figure.get()) f->set_posed_when_moved(false);
    go->set_active(false);
}

// s.to must be a valid index on entry. spawn() and the check below keep it so, provided
// walk_points does not shrink while people walk. At a dead end the pedestrian turns round.
void PeopleSpawner::next_corner(Slot& s) {
    const WalkPoint& here = walk_points[static_cast<size_t>(s.to)];
    int next = s.from;
    if (!here.next.empty()) {
        // Onward rather than back the way it came, where there is a choice.
        const int n = static_cast<int>(here.next.size());
        const int pick = random_index(n);
        next = here.next[static_cast<size_t>(pick)];
        // Coming from 4 with next = {4, 7}: pick 0 gives 4, so (0 + 1) % 2 = 1 gives 7 instead.
        if (next == s.from && n > 1) next = here.next[static_cast<size_t>((pick + 1) % n)];
    }
    if (!point_ok(next)) next = s.from;
    s.from = s.to;
    s.to = next;
    if (Transform* t = s.target.get()) t->set_position(walk_points[static_cast<size_t>(next)].position);
}

void PeopleSpawner::Update() {
    if (static_cast<int>(slots_.size()) != std::max(0, count)) fit_slots();
    Transform* pl = player.get();
    if (!pl) return;
    ++frame_;
    const Vec3 at = pl->position();
    const float park_sq = park_radius * park_radius, near_sq = near_radius * near_radius;
    const float arrive_sq = arrive_distance * arrive_distance;
    // At least 1, as it is the divisor of the remainders below.
    const int every = std::max(1, far_step_frames);
    // A far pedestrian moves once in `every` frames, so its step covers that many, taking the
    // current frame's length for all: at 0.02 s and 4 frames it is 0.08 s, or 0.112 units at a
    // speed of 1.4.
    const float far_dt = Time::delta_time() * static_cast<float>(every);
    bool spawned = false;
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        GameObject* go = s.go.get();
        if (!go) {
            // One newcomer a frame keeps the cost of a hand-out spread out.
            if (!spawned && no_corner_frame_ != frame_) spawned = spawn(s);
            continue;
        }
        if (!s.ai || !go->active_self()) {
            // Felled by a car (its body goes by itself), or taken away by someone else.
            if (Figure* f = s.figure.get()) f->set_posed_when_moved(false);
            // Unlike park(), this leaves the object's active state alone. The slot can take a
            // newcomer from the next frame.
            s.go = {};
            continue;
        }
        Transform* t = go->transform();
        const Vec3 pos = t->position();
        const float d = flat_distance_sq(pos, at);
        if (d > park_sq) {
            park(s);
            continue;
        }
        set_near(s, d < near_sq);
        const Vec3 goal = walk_points[static_cast<size_t>(s.to)].position;
        if (s.near) {
            if (flat_distance_sq(pos, goal) < arrive_sq) next_corner(s);
            // Adding the slot index spreads the ray casts over the frames: with 4 frames, slot 0
            // is checked in frame 4, slot 1 in frame 3 and slot 2 in frame 2. Between checks the
            // last answer holds.
            if ((static_cast<long>(i) + frame_) % every == 0) hold_for_vehicles(s);
            // The AI control is off during a hold, so the spawner itself gives the character a
            // standing move in each frame.
            if (s.held)
                if (ThirdPersonCharacter* c = s.character.get()) c->Move({0, 0, 0}, false, false);
            continue;
        }
        if ((static_cast<long>(i) + frame_) % every != 0) continue;
        // The height is left out, so sliding keeps the height the pedestrian already has.
        const Vec3 to{goal.x - pos.x, 0, goal.z - pos.z};
        const float left = length(to);
        const float step = walk_speed * far_dt;
        if (Figure* f = s.figure.get()) f->moved();
        // A corner within one step is landed on exactly, without carrying the rest of the step
        // over. This also catches a distance of zero, which would otherwise be a divisor below.
        if (left <= step) {
            t->set_position({goal.x, pos.y, goal.z});
            next_corner(s);
            continue;
        }
        t->set_position_and_rotation(pos + to * (step / left), euler(0, LookAt_Rotation::yaw_of(to.x, to.z, 0), 0));
    }
}

}  // namespace qn
