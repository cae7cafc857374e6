#pragma once
// The town's walking people: keeps `count` pedestrians from its pool on the sidewalks around the
// player, walking corner to corner along the walk points (round the blocks, and over the crossings),
// and parks those that fall behind. Near the player a pedestrian is a full character on the
// navigation mesh (locomotion, animator, body, head tracking, and the fall when a car hits it); farther
// away all of that rests and the spawner slides it along its sidewalk itself, a few pedestrians a frame,
// as the traffic does with distant cars. A near pedestrian with a car just ahead waits for it.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

#include <string>
#include <vector>

namespace qn {

class AICharacterControl;
class Animator;
class CapsuleCollider;
class Figure;
class NavMeshAgent;
class Pool;
class Rigidbody;
class ThirdPersonCharacter;

class PeopleSpawner : public Component {
 public:
    // A corner of a sidewalk and the corners one can walk to from it.
    struct WalkPoint {
        static void bind(RecordBinder<WalkPoint>& b);
        Vec3 position{0, 0, 0};
        std::vector<int> next;
    };

    static void bind(Binder<PeopleSpawner>& b);

    std::vector<WalkPoint> walk_points;
    std::vector<std::string> pool_names;  // the pool entries pedestrians come from
    int count = 40;
    float spawn_radius = 70;
    float min_spawn_distance = 12;
    float park_radius = 90;
    float near_radius = 25;
    int far_step_frames = 4;  // a distant pedestrian moves every this many frames
    float walk_speed = 1.4f;
    float arrive_distance = 1.5f;
    Ref<Pool> pool;
    Ref<Transform> player;
    Ref<Transform> head_target;  // where the people look when the player passes close

    void Start() override;
    void Update() override;

    // The pedestrians out now, and how many of them walk as full characters.
    int active_count() const;
    int near_count() const;
    // The pedestrian walking in slot `i`, or none.
    GameObject* pedestrian(int i) const;

 private:
    struct Slot {
        Ref<GameObject> go;
        Ref<AICharacterControl> ai;
        Ref<NavMeshAgent> agent;
        Ref<ThirdPersonCharacter> character;
        Ref<Animator> anim;
        Ref<Rigidbody> body;
        Ref<CapsuleCollider> capsule;
        Ref<Figure> figure;
        Ref<Transform> target;  // the spawner's own marker the character heads for
        int from = 0;
        int to = 0;
        bool near = false;
        bool held = false;  // waiting for a car in the way
    };

    void fit_slots();
    bool spawn(Slot& s);
    void set_near(Slot& s, bool near);
    void park(Slot& s);
    void hold_for_vehicles(Slot& s);
    void next_corner(Slot& s);
    bool point_ok(int i) const;

    std::vector<Slot> slots_;
    long frame_ = 0;
    // The frame in which no corner lay in the ring round the player: every other empty slot would
    // search the same corners in vain that frame.
    long no_corner_frame_ = -1;
    bool warned_points_ = false;
};

}  // namespace qn
