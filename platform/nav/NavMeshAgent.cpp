/*
 * Moves an agent along a Detour path corridor and keeps its transform in step. On each Update the
 * agent first makes sure it stands on the current mesh, then takes up moves others made to the
 * transform, then advances along the path corners, and last writes the transform back. position_,
 * the feet on the mesh, is what the simulation works from; written_ holds the transform as last
 * seen, so a difference between the two sides means someone else moved it. Whatever changes the
 * corridor clears corners_fresh_, and update_steering then works out the corners and the remaining
 * distance again.
 */
#include "platform/nav/NavMeshAgent.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavMeshWorld.hpp"
#include "platform/nav/NavQueryFilter.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <DetourPathCorridor.h>

#include <cmath>
#include <vector>

namespace qn {
namespace {

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 vec(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

// The fields are plain members with no setter to check them, so check_values looks them over
// before the agent uses them. Properties bound without a setter are results of the simulation.
void NavMeshAgent::bind(Binder<NavMeshAgent>& b) {
    using A = NavMeshAgent;
    b.field("speed", &A::speed);
    b.field("angularSpeed", &A::angular_speed);
    b.field("acceleration", &A::acceleration);
    b.field("stoppingDistance", &A::stopping_distance);
    b.field("autoBraking", &A::auto_braking);
    b.field("radius", &A::radius);
    b.field("height", &A::height);
    b.field("baseOffset", &A::base_offset);
    b.field("updatePosition", &A::update_position);
    b.field("updateRotation", &A::update_rotation);
    b.field("areaMask", &A::area_mask);
    b.property("destination", &A::destination, &A::SetDestination);
    b.property("isStopped", &A::is_stopped, &A::set_is_stopped);
    b.property("nextPosition", &A::next_position, &A::set_next_position);
    b.property("remainingDistance", &A::remaining_distance);
    b.property("pathPending", &A::path_pending);
    b.property("hasPath", &A::has_path);
    b.property("isOnNavMesh", &A::is_on_nav_mesh);
    b.property("pathStatus", &A::path_status);
    b.property("velocity", &A::velocity);
    b.property("desiredVelocity", &A::desired_velocity);
    b.property("steeringTarget", &A::steering_target);
    b.op("ResetPath", &A::ResetPath);
}

NavMeshAgent::NavMeshAgent()
    : corridor_(std::make_unique<dtPathCorridor>()),
      filter_(std::make_unique<dtQueryFilter>(nav_filter(area_mask))),
      filter_mask_(area_mask) {
    // Allocates the corridor's polygon buffer, so it has to run before the first reset or move.
    corridor_->init(NavMeshWorld::kMaxPathPolygons);
    // A search fills up to the longest path: held from the start, the first path of a pooled agent
    // that wakes in the middle of a game takes nothing from the heap.
    path_polys_.reserve(NavMeshWorld::kMaxPathPolygons);
}

// Defined here because the header only forward-declares the Detour types, and unique_ptr needs
// them complete to delete them.
NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::Awake() { world_ = &game_object()->app().service<NavMeshWorld>(); }

void NavMeshAgent::OnEnable() {
    if (!world_) return;
    check_values();
    if (!world_->has_mesh()) {
        // Noting the version of a world without a mesh lets ensure_on_mesh see a later mesh as new
        // and place the agent then.
        mesh_version_ = world_->version();
        return;
    }
    if (place(feet_of_transform())) write_transform();
}

void NavMeshAgent::OnDisable() {
    // Has to run while on_mesh_ still holds its old value: drop_path resets the corridor only for
    // an agent that stands on the mesh.
    drop_path();
    on_mesh_ = false;
    mesh_version_ = 0;
    velocity_ = Vec3(0.0f);
    current_speed_ = 0;
}

void NavMeshAgent::Update() {
    if (!ensure_on_mesh()) {
        velocity_ = desired_velocity_ = Vec3(0.0f);
        return;
    }
    check_values();
    follow_transform();
    // Following a jump of the transform can fail to find mesh at the new spot, which takes the
    // agent off the mesh after the check above.
    if (!on_mesh_) return;
    const float dt = Time::delta_time();
    // advance divides by dt, so with time standing still only the steering values are refreshed.
    if (dt > 0) {
        advance(dt);
        const Vec3 flat(velocity_.x, 0.0f, velocity_.z);
        // Turns only for a horizontal speed above 0.0001, since a shorter vector gives no usable
        // heading. At 120 degrees per second and a dt of 0.02 the turn is at most 2.4 degrees.
        if (update_rotation && glm::dot(flat, flat) > 1e-8f) {
            Transform* t = transform();
            t->set_rotation(rotate_towards(t->rotation(), look_rotation(flat), angular_speed * dt));
        }
    } else {
        update_steering();
    }
    write_transform();
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    const std::string& name = game_object()->name();
    if (!finite(target)) {
        log_warning("NavMeshAgent on '{}': destination ({}, {}, {}) is not finite", name, target.x, target.y, target.z);
        return false;
    }
    // The error is logged once and armed again when place succeeds, so a caller that retries every
    // frame does not flood the log.
    if (!is_active_and_enabled() || !ensure_on_mesh()) {
        if (!warned_off_mesh_) {
            log_error("NavMeshAgent on '{}': SetDestination needs an enabled agent placed on a navigation mesh", name);
            warned_off_mesh_ = true;
        }
        return false;
    }
    check_values();
    // Takes up an outside move first, so that the path starts where the transform is now.
    follow_transform();
    if (!on_mesh_ || !repath(target)) {
        if (!warned_destination_) {
            log_warning("NavMeshAgent on '{}': no reachable navigation mesh within {} m of ({}, {}, {})", name,
                        NavMeshWorld::kDestinationReach, target.x, target.y, target.z);
            warned_destination_ = true;
        }
        return false;
    }
    warned_destination_ = false;
    return true;
}

// drop_path leaves the speed alone, so it is cleared here; otherwise the next path would begin at
// the old pace.
void NavMeshAgent::ResetPath() {
    drop_path();
    velocity_ = Vec3(0.0f);
    current_speed_ = 0;
}

bool NavMeshAgent::Warp(Vec3 position) {
    if (!finite(position) || !is_active_and_enabled() || !world_ || !world_->has_mesh()) {
        log_warning("NavMeshAgent on '{}': Warp needs an enabled agent, a navigation mesh and a finite position",
                    game_object()->name());
        return false;
    }
    // A failed placement has already dropped the path and taken the agent off the mesh, not just
    // left it where it was.
    if (!place(position)) return false;
    velocity_ = Vec3(0.0f);
    current_speed_ = 0;
    write_transform();
    return true;
}

// Over the mesh for a small move; a jump stands anew and keeps the destination.
void NavMeshAgent::move_feet_to(Vec3 feet) {
    // The corridor slides along neighbouring polygons and suits short moves only. With a radius of
    // 0.5, anything beyond 2.5 units is looked up on the mesh again.
    if (distance(feet, position_) > 2.0f + radius) {
        const bool had_path = has_path_;
        // Read before place, which drops the path and with it the target.
        const Vec3 dest = destination();
        if (place(feet) && had_path) repath(dest);
    } else {
        const dtQueryFilter& f = filter();
        corridor_->movePosition(&feet.x, world_->query(), &f);
        position_ = vec(corridor_->getPos());
        corners_fresh_ = false;
    }
}

Vec3 NavMeshAgent::destination() const { return has_path_ ? vec(corridor_->getTarget()) : position_; }

Vec3 NavMeshAgent::next_position() const { return position_ + Vec3(0.0f, base_offset, 0.0f); }

void NavMeshAgent::set_next_position(Vec3 p) {
    if (!on_mesh_ || !finite(p) || !ensure_on_mesh()) return;
    const Vec3 feet = p - Vec3(0.0f, base_offset, 0.0f);
    move_feet_to(feet);
    // The move made the corners stale; this brings the steering values up to date for whoever
    // reads them before the next Update.
    update_steering();
    write_transform();
}

bool NavMeshAgent::ensure_on_mesh() {
    if (!world_ || !world_->has_mesh()) {
        if (on_mesh_) drop_path();
        on_mesh_ = false;
        mesh_version_ = world_ ? world_->version() : 0;
        return false;
    }
    if (mesh_version_ != world_->version()) {
        // A new mesh: the old polygons are gone, so stand again and path again.
        const bool had_path = has_path_;
        // Has to be read while has_path_ is still set, or it would give the agent's own position.
        const Vec3 dest = destination();
        // An agent that stood on the old mesh keeps its simulated position, which may differ from
        // the transform when update_position is off.
        const Vec3 from = on_mesh_ ? position_ : feet_of_transform();
        on_mesh_ = false;
        has_path_ = false;
        if (place(from) && had_path) repath(dest);
    }
    return on_mesh_;
}

bool NavMeshAgent::place(Vec3 feet) {
    // Recorded even if the search below fails, so that an agent too far from the mesh searches
    // once per mesh version and not every frame.
    mesh_version_ = world_->version();
    NavPoint p;
    if (!world_->nearest_point(feet, world_->placement_extents(radius, height), area_mask, p)) {
        on_mesh_ = false;
        drop_path();
        if (!warned_place_) {
            log_warning("NavMeshAgent on '{}': not close enough to the navigation mesh to be placed at ({}, {}, {})",
                        game_object()->name(), feet.x, feet.y, feet.z);
            warned_place_ = true;
        }
        return false;
    }
    corridor_->reset(p.poly, &p.position.x);
    corners_fresh_ = false;
    position_ = p.position;
    // Takes the transform as it is now, so that follow_transform does not mistake the gap to the
    // new position for an outside move.
    written_ = transform()->position();
    on_mesh_ = true;
    warned_place_ = warned_off_mesh_ = false;
    // Comes last because it copies position_ into the steering target and resets the corridor,
    // which needs on_mesh_ set.
    drop_path();
    return true;
}

// current_speed_ stays, so an agent that is placed anew and paths again at once keeps its pace.
void NavMeshAgent::drop_path() {
    has_path_ = false;
    status_ = NavMeshPathStatus::Invalid;
    remaining_ = 0;
    corner_count_ = 0;
    desired_speed_ = 0;
    desired_velocity_ = Vec3(0.0f);
    steering_target_ = position_;
    corners_fresh_ = false;
    // Shrinks the corridor to the polygon under the agent. Off the mesh there is no such polygon
    // to keep.
    if (on_mesh_) corridor_->reset(corridor_->getFirstPoly(), &position_.x);
}

void NavMeshAgent::follow_transform() {
    if (!update_position || !on_mesh_) return;
    const Vec3 now = transform()->position();
    // The limit is a squared distance: differences up to 0.0001 units count as rounding.
    if (!finite(now) || sqr_distance(now, written_) <= 1e-8f) return;
    // Someone else moved the transform: the agent goes along.
    const Vec3 feet = now - Vec3(0.0f, base_offset, 0.0f);
    move_feet_to(feet);
    written_ = now;
}

// Both early returns come before the corridor is touched, so a failed search leaves the earlier
// path in force.
bool NavMeshAgent::repath(Vec3 target) {
    NavPoint end;
    float d = 0;
    if (!world_->closest_point(target, NavMeshWorld::kDestinationReach, area_mask, end, d)) return false;
    const NavPoint start{corridor_->getFirstPoly(), position_};
    std::vector<uint32_t>& polys = path_polys_;
    Vec3 end_at;
    bool partial = false;
    if (!world_->find_path(start, end, area_mask, polys, end_at, partial)) return false;
    corridor_->setCorridor(&end_at.x, polys.data(), static_cast<int>(polys.size()));
    corners_fresh_ = false;
    has_path_ = true;
    status_ = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    // Run at once so that the remaining distance and steering target are right as soon as
    // SetDestination returns.
    update_steering();
    return true;
}

void NavMeshAgent::update_steering() {
    if (!has_path_ || !on_mesh_) {
        corner_count_ = 0;
        remaining_ = 0;
        steering_target_ = position_;
        desired_speed_ = 0;
        desired_velocity_ = Vec3(0.0f);
        return;
    }
    // The corners only change when the corridor does (a move, a new path).
    if (!corners_fresh_) {
        const dtQueryFilter& f = filter();
        float verts[kMaxCorners * 3];
        unsigned char flags[kMaxCorners];
        dtPolyRef refs[kMaxCorners];
        const int n = corridor_->findCorners(verts, flags, refs, kMaxCorners, world_->query(), &f);
        corner_count_ = n;
        for (int i = 0; i < n; ++i) corners_[i] = vec(&verts[i * 3]);
        // findCorners drops corners the agent already stands on, so none left counts as being at
        // the end.
        corners_reach_end_ = n == 0 || (flags[n - 1] & DT_STRAIGHTPATH_END) != 0;
        const Vec3 end = vec(corridor_->getTarget());
        remaining_ = 0;
        Vec3 from = position_;
        for (int i = 0; i < n; ++i) {
            remaining_ += distance(from, corners_[i]);
            from = corners_[i];
        }
        // More corners than looked at: the rest counts as a straight line, so never more than the truth.
        if (!corners_reach_end_) remaining_ += distance(from, end);
        steering_target_ = n > 0 ? corners_[0] : end;
        corners_fresh_ = true;
    }

    // Worked out on every call, outside the cached part, because the speed, the stopping distance
    // and the stopped flag can change while the corridor does not.
    const bool arrived = corners_reach_end_ && remaining_ <= stopping_distance;
    desired_speed_ = (stopped_ || arrived) ? 0.0f : speed;
    // The highest speed from which the agent can still stop in time, v = sqrt(2 * a * s). At
    // acceleration 8 with 0.25 left it is 2; with 1 left it is 4, so a speed of 3.5 stands. The
    // root never sees a negative number, since an arrived agent has a desired speed of 0.
    if (auto_braking && corners_reach_end_ && desired_speed_ > 0)
        desired_speed_ = std::min(desired_speed_, std::sqrt(2.0f * acceleration * (remaining_ - stopping_distance)));
    desired_velocity_ = normalized(steering_target_ - position_) * desired_speed_;
}

void NavMeshAgent::advance(float dt) {
    if (!has_path_) {
        velocity_ = Vec3(0.0f);
        current_speed_ = 0;
        update_steering();
        return;
    }
    update_steering();
    // Braking uses the same rate, so a stopped agent glides to a halt: at acceleration 8 and dt
    // 0.02 the speed changes by at most 0.16.
    current_speed_ = move_towards(current_speed_, desired_speed_, acceleration * dt);
    const Vec3 start = position_;
    const dtQueryFilter& f = filter();
    float step = current_speed_ * dt;
    // Along the corners, so that a fast step never cuts one.
    for (int i = 0; i < corner_count_ && step > 1e-6f; ++i) {
        // step is the length still to walk this frame. With 0.07 to go and a corner 0.03 away, the
        // agent reaches the corner and spends the other 0.04 toward the next.
        const float d = distance(position_, corners_[i]);
        const bool reaches = d <= step;
        const Vec3 to = reaches ? corners_[i] : position_ + (corners_[i] - position_) * (step / d);
        step = reaches ? step - d : 0.0f;
        corridor_->movePosition(&to.x, world_->query(), &f);
        // Read back because the corridor keeps the move on the mesh, so it may end short of the
        // point asked for.
        position_ = vec(corridor_->getPos());
        corners_fresh_ = false;
        // At the end of the path the speed drops to zero at once, so that the next path starts
        // from rest.
        if (reaches && i == corner_count_ - 1 && corners_reach_end_) current_speed_ = 0;
    }
    if (corner_count_ == 0 && corners_reach_end_) current_speed_ = 0;
    // Taken from the distance really covered, so an agent held back by the mesh edge reports less
    // than its current speed.
    velocity_ = (position_ - start) / dt;
    update_steering();
}

void NavMeshAgent::write_transform() {
    if (!update_position || !on_mesh_) return;
    Transform* t = transform();
    const Vec3 want = next_position();
    if (sqr_distance(t->position(), want) > 1e-12f) t->set_position(want);
    // Reads back what the transform holds, not what was asked for, since follow_transform compares
    // against it exactly.
    written_ = t->position();
    // Set down on the mesh, a falling body has landed. Kept, its speed would grow frame by frame while
    // the mesh holds it a little above the ground, until one step carried it through the ground.
    if (!body_) body_ = get_component<Rigidbody>();
    // Only downward speed is taken away; sideways and upward speed stay, and kinematic or disabled
    // bodies are left alone.
    if (Rigidbody* rb = body_.get(); rb && !rb->is_kinematic() && rb->is_active_and_enabled()) {
        Vec3 v = rb->velocity();
        if (v.y < 0) {
            v.y = 0;
            rb->set_velocity(v);
        }
    }
}

void NavMeshAgent::check_values() {
    const NavMeshAgentDefaults& d = kDefaults;
    bool bad = false;
    auto fix = [&](float& v, float fallback, bool signed_ok) {
        // Zero is accepted. Only base_offset may be negative, to set the transform below the mesh.
        if (!std::isfinite(v) || (!signed_ok && v < 0)) {
            v = fallback;
            bad = true;
        }
    };
    fix(speed, d.speed, false);
    fix(angular_speed, d.angular_speed, false);
    fix(acceleration, d.acceleration, false);
    fix(stopping_distance, d.stopping_distance, false);
    fix(radius, d.radius, false);
    fix(height, d.height, false);
    fix(base_offset, d.base_offset, true);
    if (bad && !warned_values_) {
        log_error("NavMeshAgent on '{}': a setting was negative or not finite, set back to its default",
                  game_object()->name());
        warned_values_ = true;
    }
}

const dtQueryFilter& NavMeshAgent::filter() {
    // Assigned in place, so the reference handed out keeps pointing at the same object.
    if (filter_mask_ != area_mask) {
        *filter_ = nav_filter(area_mask);
        filter_mask_ = area_mask;
    }
    return *filter_;
}

Vec3 NavMeshAgent::feet_of_transform() const { return transform()->position() - Vec3(0.0f, base_offset, 0.0f); }

}  // namespace qn
