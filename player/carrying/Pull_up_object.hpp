#pragma once
// A heavy object the player drags on foot (the wheeled garbage container). Taken, it stands the player
// at the handle of the side the player came from, puts the hands on that side's handles and ties
// itself to the player with a hinge; the player walks at half speed and turns at the pull speeds.
// Let go, it rolls free and comes to rest (kinematic) 3 s later.
#include "core/shared/Type_pick_Obj.hpp"
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class AimPoseSelector;
class HingeJoint;
class IK_Manager;
class Rigidbody;
class ThirdPersonCharacter;
class ThirdPersonUserControl;

struct Pos_directional_source {
    Ref<Transform> pos_direction;
    std::vector<Ref<Transform>> hand_pos;

    static void bind(RecordBinder<Pos_directional_source>& b) {
        b.field("pos_direction", &Pos_directional_source::pos_direction);
        b.field("hand_pos", &Pos_directional_source::hand_pos);
    }
};

class Pull_up_object : public Component {
 public:
    static void bind(Binder<Pull_up_object>& b);

    Type_pick_Obj type = Type_pick_Obj::Garbage;
    float turn_m_speed_pull = 90;
    float turn_m_speed_normal = 0;
    float turn_s_speed_pull = 60;
    float turn_s_speed_normal = 0;
    Ref<AimPoseSelector> aim_pose_selector;
    Ref<ThirdPersonCharacter> scr_ThirdPersonCharacter;
    Ref<ThirdPersonUserControl> scr_ThirdPersonUserControl;
    Ref<IK_Manager> scr_IK_Manager;
    Ref<HingeJoint> t_hingeJoint;
    Ref<Rigidbody> m_Rigidbody;
    float timer = 0;
    bool isStartTimer = false;
    std::vector<Pos_directional_source> pos_directional_sources;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    void transform_object(const std::string& text);
    void CreateHingleJoint(bool on);

 private:
    bool find_player();
    void start_dragging();
    void stop_dragging();

    bool dragging_ = false;  // the player's turn speeds are held in the normal fields
};

}  // namespace qn
