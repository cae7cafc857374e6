/*
 * Turns a goal into Move calls for the walking character, either from the navigation agent's
 * desired velocity or from the straight line to the target. On the mesh, MuckAbout supplies a
 * destination when the agent has nearly stopped, with random points drawn inside the mesh's
 * bounding box. A hard vehicle hit ends this: fell shuts down the parts that steer the body and
 * hands it to the ragdoll.
 */
#include "city/people/AICharacterControl.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/nav/NavMesh.hpp"
#include "platform/nav/NavMeshAgent.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "player/walking/ThirdPersonCharacter.hpp"

#include <limits>

namespace qn {

namespace {

constexpr float kNearlyStopped = 0.1f;
constexpr int kFirstArea = 1;

}  // namespace

void AICharacterControl::bind(Binder<AICharacterControl>& b) {
    b.field("isSimple_waypoint", &AICharacterControl::isSimple_waypoint);
    b.field("isSimple_target_take_rotation", &AICharacterControl::isSimple_target_take_rotation);
    b.field("simple_stop_distance", &AICharacterControl::simple_stop_distance);
    b.field("agent", &AICharacterControl::agent);
    b.field("character", &AICharacterControl::character);
    b.field("playerRoot", &AICharacterControl::playerRoot);
    b.field("deathSoundClips", &AICharacterControl::deathSoundClips);
    b.field("boundsSize", &AICharacterControl::boundsSize);
    b.field("findTarget", &AICharacterControl::findTarget);
    b.field("isGoTarget", &AICharacterControl::isGoTarget);
    b.field("target", &AICharacterControl::target);
    b.op("MuckAbout", &AICharacterControl::MuckAbout);
    b.op("DisableRagdoll", &AICharacterControl::DisableRagdoll);
}

void AICharacterControl::Start() {
    character = get_component<ThirdPersonCharacter>();
    m_Rigidbody = get_component<Rigidbody>();
    if (isSimple_waypoint) return;
    agent = get_component_in_children<NavMeshAgent>();
    if (NavMeshAgent* a = agent.get()) {
        a->update_rotation = false;
        a->update_position = true;
    } else {
        log_warning("AICharacterControl on '{}': no navigation agent; the character stands", game_object()->name());
    }
}

void AICharacterControl::Update() {
    if (isSimple_waypoint) walk_simple();
    else navigate();
}

void AICharacterControl::navigate() {
    NavMeshAgent* a = agent.get();
    // An agent off the mesh (a person set down in the road) has no way to plan: it stands, as a
    // disabled one does, until it is back on the sidewalk.
    if (!a || !a->is_active_and_enabled() || a->path_pending() || !a->is_on_nav_mesh()) return;
    MuckAbout();
    ThirdPersonCharacter* c = character.get();
    if (!c) return;
    // Half the agent's velocity is asked for: a length of 3 is passed as 1.5. Inside the stopping
    // distance a zero move is still sent, so the character receives an explicit stop.
    if (a->remaining_distance() > a->stopping_distance) c->Move(a->desired_velocity() / 2.0f, false, false);
    else c->Move({0, 0, 0}, false, false);
}

// Acts only while the desired velocity is below 0.1, so a moving target is looked up again at a
// near standstill, not along the way. With isGoTarget set and no target, the character does not
// fall back to wandering.
void AICharacterControl::MuckAbout() {
    NavMeshAgent* a = agent.get();
    if (!a || length(a->desired_velocity()) >= kNearlyStopped) return;
    if (isGoTarget) {
        if (Transform* t = target.get()) a->SetDestination(t->position());
        return;
    }
    Vec3 p;
    // No mesh point near the draw: no new destination this frame.
    if (random_target_point(p)) a->SetDestination(p);
}

void AICharacterControl::walk_simple() {
    Transform* t = target.get();
    if (!t || !isGoTarget) return;
    ThirdPersonCharacter* c = character.get();
    Rigidbody* rb = m_Rigidbody.get();
    Transform* me = transform();
    Vec3 to = t->position() - me->position();
    if (length(to) <= simple_stop_distance) {
        if (isSimple_target_take_rotation) {
            // Held kinematic so physics does not disturb the turn; walking on releases it below.
            if (rb) rb->set_is_kinematic(true);
            me->set_rotation(slerp(me->rotation(), t->rotation(), 2 * Time::delta_time()));
        }
        if (c) c->Move({0, 0, 0}, false, false);
        return;
    }
    if (rb) rb->set_is_kinematic(false);
    // Shortens only vectors longer than 1: 5 units away gives a move of 1 / 2.3, about 0.43, while
    // 0.5 away gives about 0.22.
    if (length(to) > 1) to = normalize(to);
    if (c) c->Move(to / 2.3f, false, false);
}

bool AICharacterControl::random_target_point(Vec3& out) {
    // A negative size marks the box as not yet measured. It is computed once and kept, while an
    // empty mesh leaves it negative and is tried again on the next call.
    if (boundsSize < 0) {
        const NavMeshTriangulation tri = NavMesh::CalculateTriangulation();
        if (tri.vertices.empty()) return false;
        const float inf = std::numeric_limits<float>::infinity();
        minBoundsPoint = {inf, inf, inf};
        maxBoundsPoint = -minBoundsPoint;
        for (const Vec3& v : tri.vertices) {
            minBoundsPoint = min_per_axis(minBoundsPoint, v);
            maxBoundsPoint = max_per_axis(maxBoundsPoint, v);
        }
        boundsSize = distance(minBoundsPoint, maxBoundsPoint);
    }
    const Vec3 drawn{random_float(minBoundsPoint.x, maxBoundsPoint.x), random_float(minBoundsPoint.y, maxBoundsPoint.y),
                     random_float(minBoundsPoint.z, maxBoundsPoint.z)};
    NavMeshHit hit;
    // The draw can fall anywhere in the box, so it counts only when the mesh is near: with a
    // diagonal of 500 the search reaches 5 units.
    if (!NavMesh::SamplePosition(drawn, hit, boundsSize / 100, kFirstArea)) return false;
    out = hit.position;
    return true;
}

// Falls back to the character's own position, because random_target_point writes its result only
// on success.
Vec3 AICharacterControl::GetRandomTargetPoint() {
    Vec3 p = transform()->position();
    random_target_point(p);
    return p;
}

// Reads against its name: true turns the ragdoll on, false makes the bones kinematic and switches
// their colliders off.
void AICharacterControl::DisableRagdoll(bool active) {
    Transform* root = playerRoot.get();
    if (!root) return;
    // The bones' bodies may be switched off while the character stands (they touch nothing then, and
    // cost a body in the world each): falling switches them on.
    for (Rigidbody* rb : root->game_object()->get_components_in_children<Rigidbody>(true)) {
        rb->set_is_kinematic(!active);
        if (active) rb->set_enabled(true);
    }
    for (Collider* c : root->game_object()->get_components_in_children<Collider>(true)) c->set_enabled(active);
}

void AICharacterControl::OnCollisionEnter(const Collision& collision) {
    const Collider* other = collision.collider.get();
    if (!other || !other->game_object()->compare_tag("Vehicle")) return;
    // A vehicle's collider without a body of its own counts as standing still.
    const Rigidbody* body = collision.rigidbody.get();
    // The vehicle's own speed counts, not the relative one, so walking into a parked car does
    // nothing; exactly 10 is not enough either.
    if (!body || length(body->velocity()) <= kFellingSpeed) return;
    fell();
}

void AICharacterControl::fell() {
    GameObject* go = game_object();
    // Members are still read after this, so the code relies on destroy not freeing the component
    // at once.
    destroy(this);
    // The standing body, animator and agent must let go before the bones take over, or they would
    // fight the ragdoll for pose and position.
    if (Rigidbody* rb = m_Rigidbody.get()) rb->set_is_kinematic(true);
    if (Collider* c = get_component<Collider>()) c->set_is_trigger(true);
    if (Animator* a = get_component<Animator>()) a->set_enabled(false);
    if (NavMeshAgent* a = get_component_in_children<NavMeshAgent>()) destroy(a);
    if (ThirdPersonCharacter* c = get_component<ThirdPersonCharacter>()) c->set_enabled(false);
    DisableRagdoll(true);
    if (!deathSoundClips.empty()) {
        if (AudioSource* s = get_component<AudioSource>()) {
            s->clip = deathSoundClips[static_cast<size_t>(random_index(static_cast<int>(deathSoundClips.size())))];
            s->Play();
        }
    }
    destroy(go, kBodySeconds);
}

}  // namespace qn
