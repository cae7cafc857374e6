/*
 * Lets the player take hold of a heavy body, drag it on a hinge and let it go. A
 * "transform_object" message starts or stops the drag; starting finds the player through the orbit
 * camera, stands it at a handle, joins the two bodies and swaps the turn speeds, and stopping
 * undoes the joint and the speeds. The timer and isStartTimer are shared by Start, both drag steps
 * and Update, which makes the body kinematic once the countdown ends. dragging_ tells whether the
 * saved speeds are valid.
 */
#include "player/carrying/Pull_up_object.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/HingeJoint.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/carrying/AimPoseSelector.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/walking/ThirdPersonCharacter.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"

namespace qn {

void Pull_up_object::bind(Binder<Pull_up_object>& b) {
    b.field("type", &Pull_up_object::type);
    b.field("turn_m_speed_pull", &Pull_up_object::turn_m_speed_pull);
    b.field("turn_m_speed_normal", &Pull_up_object::turn_m_speed_normal);
    b.field("turn_s_speed_pull", &Pull_up_object::turn_s_speed_pull);
    b.field("turn_s_speed_normal", &Pull_up_object::turn_s_speed_normal);
    b.field("aim_pose_selector", &Pull_up_object::aim_pose_selector);
    b.field("scr_ThirdPersonCharacter", &Pull_up_object::scr_ThirdPersonCharacter);
    b.field("scr_ThirdPersonUserControl", &Pull_up_object::scr_ThirdPersonUserControl);
    b.field("scr_IK_Manager", &Pull_up_object::scr_IK_Manager);
    b.field("t_hingeJoint", &Pull_up_object::t_hingeJoint);
    b.field("m_Rigidbody", &Pull_up_object::m_Rigidbody);
    b.field("timer", &Pull_up_object::timer);
    b.field("isStartTimer", &Pull_up_object::isStartTimer);
    b.field("pos_directional_sources", &Pull_up_object::pos_directional_sources);
    b.op("transform_object", &Pull_up_object::transform_object);
    b.op("CreateHingleJoint", &Pull_up_object::CreateHingleJoint);
}

void Pull_up_object::Start() {
    m_Rigidbody = get_component<Rigidbody>();
    if (!m_Rigidbody) log_error("Pull_up_object on '{}': no rigid body to drag", object_name());
    // Gives the body two seconds before Update makes it kinematic.
    timer = Time::time() + 2;
    isStartTimer = true;
}

void Pull_up_object::Update() {
    if (!isStartTimer || Time::time() <= timer) return;
    if (Rigidbody* rb = m_Rigidbody.get()) rb->set_is_kinematic(true);
    isStartTimer = false;
}

void Pull_up_object::OnDisable() {
    // Switched off or destroyed while dragged: the player gets its own pace back.
    if (dragging_) stop_dragging();
}

// Looks the player up once and keeps the references; a later call searches again only while the
// character reference is empty. The pose selector is optional and does not affect the result, but
// all three player components must be there.
bool Pull_up_object::find_player() {
    if (!scr_ThirdPersonCharacter) {
        GameObject* cam = main_camera_object();
        PlayerCamera* orbit = cam ? cam->get_component<PlayerCamera>() : nullptr;
        Transform* player = orbit ? orbit->target.get() : nullptr;
        if (player) {
            scr_ThirdPersonCharacter = player->game_object()->get_component<ThirdPersonCharacter>();
            scr_ThirdPersonUserControl = player->game_object()->get_component<ThirdPersonUserControl>();
            scr_IK_Manager = player->game_object()->get_component<IK_Manager>();
        }
    }
    if (!aim_pose_selector) aim_pose_selector = get_component<AimPoseSelector>();
    return scr_ThirdPersonCharacter && scr_ThirdPersonUserControl && scr_IK_Manager;
}

void Pull_up_object::transform_object(const std::string& text) {
    if (text == "0") {
        start_dragging();
    } else {
        stop_dragging();
    }
    // Recomputed after both starting and stopping, from whatever multiplier the character has at
    // that moment: 1 gives an offset of 0.2.
    if (ThirdPersonCharacter* c = scr_ThirdPersonCharacter.get()) c->m_RunCycleLegOffset = c->m_MoveSpeedMultiplier / 5;
}

void Pull_up_object::start_dragging() {
    if (!find_player()) {
        log_error("Pull_up_object on '{}': no player with a walking and a carrying controller behind the orbit camera",
                  object_name());
        return;
    }
    ThirdPersonCharacter* character = scr_ThirdPersonCharacter.get();
    Transform* player = character->transform();
    // The direction from the object to the player is turned into the object's own space, so the
    // chosen side depends on where the player stands relative to the container and not on its
    // heading in the world.
    const Vec3 local = transform()->inverse_transform_direction(player->position() - transform()->position());
    const int pose = aim_pose_selector ? aim_pose_selector->select(local) : 0;
    // A pose outside the list, negative ones included, gives no side: the player is not moved, but
    // the drag still goes on.
    const Pos_directional_source* side = pose >= 0 && pose < static_cast<int>(pos_directional_sources.size())
                                             ? &pos_directional_sources[static_cast<size_t>(pose)]
                                             : nullptr;
    if (side && side->pos_direction) {
        player->set_position_and_rotation(side->pos_direction->position(), side->pos_direction->rotation());
    } else {
        log_error("Pull_up_object on '{}': no pull side {}; the player stays where it stands", object_name(), pose);
    }
    IK_Manager* ik = scr_IK_Manager.get();
    // Entry 0 is the left hand and entry 1 the right. A side that lacks one gets an empty
    // reference, which also clears a goal left by an earlier drag.
    ik->IK_Goal_Stealing_LH = side && !side->hand_pos.empty() ? side->hand_pos[0] : Ref<Transform>();
    ik->IK_Goal_Stealing_RH = side && side->hand_pos.size() > 1 ? side->hand_pos[1] : Ref<Transform>();
    // Comes after the player has been placed, so the bodies are joined at the handle and not at
    // the distance the player came from.
    CreateHingleJoint(true);
    // A second "0" during a drag must not save again: it would store the pull speeds as the normal
    // ones, and the player would keep turning at 90 and 60 after letting go.
    if (!dragging_) {
        turn_m_speed_normal = character->m_MovingTurnSpeed;
        turn_s_speed_normal = character->m_StationaryTurnSpeed;
    }
    character->m_MovingTurnSpeed = turn_m_speed_pull;
    character->m_StationaryTurnSpeed = turn_s_speed_pull;
    scr_ThirdPersonUserControl->move_multipler = 0.5f;
    if (Rigidbody* rb = m_Rigidbody.get()) rb->set_is_kinematic(false);
    // Cancels a countdown still running from Start or from the last release; otherwise taking the
    // object again one second after letting go would freeze it two seconds into the new drag.
    isStartTimer = false;
    dragging_ = true;
}

void Pull_up_object::stop_dragging() {
    // Runs even when no drag was on, so a stray stop also removes any joint and restarts the
    // three-second countdown.
    timer = Time::time() + 3;
    isStartTimer = true;
    CreateHingleJoint(false);
    // Speeds are given back only when a drag took them: a stop without a start keeps the player's own.
    if (!dragging_) return;
    dragging_ = false;
    if (ThirdPersonCharacter* c = scr_ThirdPersonCharacter.get()) {
        c->m_MovingTurnSpeed = turn_m_speed_normal;
        c->m_StationaryTurnSpeed = turn_s_speed_normal;
    }
    if (ThirdPersonUserControl* u = scr_ThirdPersonUserControl.get()) u->move_multipler = 1;
}

// Keeps at most one hinge per object: switching on destroys the old joint before adding another,
// and switching off destroys it and clears the reference. The anchor and axis are in the object's
// own space.
void Pull_up_object::CreateHingleJoint(bool on) {
    if (!on) {
        if (HingeJoint* j = t_hingeJoint.get()) destroy(j);
        t_hingeJoint = nullptr;
        return;
    }
    Rigidbody* player_body = scr_ThirdPersonCharacter ? scr_ThirdPersonCharacter->get_component<Rigidbody>() : nullptr;
    if (HingeJoint* old = t_hingeJoint.get()) destroy(old);
    HingeJoint* j = game_object()->add_component<HingeJoint>();
    j->set_anchor({0.51f, 0.5f, 3});
    j->set_axis({0, 0, 1});
    j->set_connected_body(player_body);
    j->set_enable_collision(true);
    t_hingeJoint = j;
}

}  // namespace qn
