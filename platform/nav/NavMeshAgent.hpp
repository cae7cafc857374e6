#pragma once
// An agent that walks the scene's navigation mesh: it follows the corners of a Detour path,
// accelerating toward the next corner up to its speed, turning at its angular speed, and stopping
// within the stopping distance of the end. Paths are computed at once inside SetDestination, so a path
// is never pending. With update_position off the agent only simulates (next position, desired
// velocity) and leaves the transform to someone else, a root-motion walker say.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"
#include "platform/nav/NavMesh.hpp"

#include <memory>

class dtPathCorridor;
class dtQueryFilter;

namespace qn {

class Rigidbody;

class NavMeshWorld;

// The agent's defaults, also what a bad value (negative, not finite) is set back to.
struct NavMeshAgentDefaults {
    float speed = 3.5f;
    float angular_speed = 120.0f;
    float acceleration = 8.0f;
    float stopping_distance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;
    float base_offset = 0.0f;
};

class NavMeshAgent : public Component {
 public:
    static void bind(Binder<NavMeshAgent>& b);
    NavMeshAgent();
    ~NavMeshAgent() override;

    static constexpr NavMeshAgentDefaults kDefaults{};

    float speed = kDefaults.speed;
    float angular_speed = kDefaults.angular_speed;  // degrees per second
    float acceleration = kDefaults.acceleration;
    float stopping_distance = kDefaults.stopping_distance;
    bool auto_braking = true;  // slow down so as to stop at the end of the path
    float radius = kDefaults.radius;
    float height = kDefaults.height;
    float base_offset = kDefaults.base_offset;  // the transform sits this far above the mesh
    bool update_position = true;
    bool update_rotation = true;
    int area_mask = kNavAllAreas;

    // Paths to the mesh point nearest `target` (within NavMeshWorld::kDestinationReach); an unreachable
    // target gives a partial path to the nearest reachable point. False (and a log line) when the agent
    // is not on a mesh or no point of the mesh is near the target.
    bool SetDestination(Vec3 target);
    void ResetPath();
    // Moves the agent to the mesh point nearest `position`, dropping its path.
    bool Warp(Vec3 position);

    bool is_on_nav_mesh() const { return on_mesh_; }
    bool has_path() const { return has_path_; }
    bool path_pending() const { return false; }
    NavMeshPathStatus path_status() const { return status_; }
    bool is_stopped() const { return stopped_; }
    void set_is_stopped(bool on) { stopped_ = on; }
    // The end of the path on the mesh; the agent's own position without a path.
    Vec3 destination() const;
    // Along the path corners (past the 32nd, a straight line to the end); 0 without a path.
    float remaining_distance() const { return remaining_; }
    Vec3 velocity() const { return velocity_; }
    Vec3 desired_velocity() const { return desired_velocity_; }
    Vec3 steering_target() const { return steering_target_; }
    // The simulated position, where the transform goes (base offset included).
    Vec3 next_position() const;
    // Moves the simulated position along the mesh toward `p` (a root-motion walker hands back where it
    // went).
    void set_next_position(Vec3 p);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

 private:
    void move_feet_to(Vec3 feet);
    bool ensure_on_mesh();
    bool place(Vec3 feet);
    void drop_path();
    void follow_transform();
    bool repath(Vec3 target);
    void update_steering();
    void advance(float dt);
    void write_transform();
    void check_values();
    Vec3 feet_of_transform() const;
    // The filter of `area_mask`, made again only when the mask changed.
    const dtQueryFilter& filter();

    static constexpr int kMaxCorners = 32;

    NavMeshWorld* world_ = nullptr;
    Ref<Rigidbody> body_;  // the object's own, once it has one
    std::unique_ptr<dtPathCorridor> corridor_;
    std::unique_ptr<dtQueryFilter> filter_;
    int filter_mask_ = 0;
    std::vector<uint32_t> path_polys_;  // kept between searches so that a new path allocates nothing
    uint64_t mesh_version_ = 0;  // of the mesh the agent last tried to stand on
    bool on_mesh_ = false;
    bool has_path_ = false;
    bool stopped_ = false;
    bool warned_place_ = false;
    bool warned_off_mesh_ = false;
    bool warned_destination_ = false;
    bool warned_values_ = false;
    NavMeshPathStatus status_ = NavMeshPathStatus::Invalid;

    Vec3 position_{0.0f};  // on the mesh
    Vec3 velocity_{0.0f};
    Vec3 desired_velocity_{0.0f};
    Vec3 steering_target_{0.0f};
    Vec3 written_{0.0f};  // where the transform was put (or found) last
    float current_speed_ = 0.0f;
    float remaining_ = 0.0f;
    float desired_speed_ = 0.0f;

    Vec3 corners_[kMaxCorners];
    int corner_count_ = 0;
    bool corners_reach_end_ = false;
    bool corners_fresh_ = false;
};

}  // namespace qn
