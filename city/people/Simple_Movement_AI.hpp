#pragma once
// Makes a character walk by its animator's root motion: it turns toward a target point, walks there,
// stops and looks (at someone, or along the point's facing), then takes the next point. Targets come
// from other code (Move_transition), from a patrol over scene points (looping, or random with pauses),
// from a one-way path with a callback at its end (TakePath: the passenger's walk to a car door), or from
// the traffic lanes when the character carries a lane navigation.
#include "platform/engine/Component.hpp"

#include <functional>
#include <vector>

namespace qn {

class Animator;
class LaneNavigation;
class Rigidbody;

class Simple_Movement_AI : public Component {
 public:
    enum class Type_distance { distance = 0, trigger = 1 };
    using Callback = std::function<void(GameObject*)>;

    static void bind(Binder<Simple_Movement_AI>& b);

    Type_distance type_distance = Type_distance::distance;
    float m_MoveSpeedMultiplier = 1;
    float m_RotationSpeedMultipler = 8.5f;
    Ref<Transform> target_move;
    Ref<Transform> target_look;
    float stopping_distance = 1;
    Ref<Animator> anim;
    Ref<Rigidbody> my_Rigidbody;
    Ref<Transform> my_transform;
    bool isMove = false;
    bool isLook = false;
    bool isApply_look_stop = true;
    bool isPatrol = false;
    bool isPatrol_last_stop = false;
    bool isRandom_patrol = false;
    std::vector<Ref<Transform>> patrol_point;
    float patrol_timer = 0;
    float look_timer = 0;
    int id_patrol = 0;
    Ref<LaneNavigation> lane_navigation;
    Ref<Transform> t_transform_move;
    bool isFrezeRot = false;
    Callback callbackEndPath;
    Ref<GameObject> callbackObject;

    // With a target: walk to it. With none: stop at once and look for 2 s.
    void Move_transition(Transform* target);
    void TakePath(std::vector<Ref<Transform>> path);
    void TakePath(std::vector<Ref<Transform>> path, Callback callback, GameObject* argument);

    void Start() override;
    void OnEnable() override;
    void Update() override;

 private:
    void find_parts();
    void patrol_step();
    void walk(float dt);
    void look(float dt);
    void stop_walk();
    Transform* random_point() const;
};

}  // namespace qn
