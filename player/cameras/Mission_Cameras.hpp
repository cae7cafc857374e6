#pragma once
// The scripted camera shots that missions, tutorials, jobs and a few services embed as
// `camera_manager`. A shot takes the main camera from the player through its waypoints and then glides
// back to where it started or ends behind the hub's fade; meanwhile the orbit camera and the HUD
// controls are off. The owner calls Initialization once at its start and Comparison every frame.
//
// Plain records filled in the scene, not components; the owner's update is their only driver.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"
#include "platform/math/Math.hpp"

#include <string>
#include <vector>

namespace qn {

class Component;
class GameUI;
class Mission_Message;
class PlayerCamera;
class Transform;
class UI_element;

// One shot.
struct Cameras {
    static void bind(RecordBinder<Cameras>& b);

    std::string Name;
    std::vector<Ref<Transform>> transforms;
    Ref<Transform> target;
    bool isCanLerp = false;
    int cur_camera = 0;
    float speed_camera = 1;
    float close_dist = 0.5f;
    bool isBlack_in_Start = false;
    bool isBlack_in_Finish = false;
    bool isMessage_Before = false;
    bool isMessage_After = false;
    bool isMessage_Talk = false;
    Ref<Transform> player_pos_before;
    Ref<Transform> player_pos_after;
    bool is_rec_cam_pos = false;
    bool is_Come_Back = false;
    bool isNext_camera = false;
};

class Mission_Cameras {
 public:
    static void bind(RecordBinder<Mission_Cameras>& b);

    Ref<Transform> camera;
    std::vector<Cameras> cameras;
    Ref<UI_element> scr_UI_element;
    Ref<PlayerCamera> scr_PlayerCamera;
    Ref<GameUI> scr_GameUI;
    int cur_cam = 0;
    Ref<Transform> player;
    // The owner's text kit, or none (then the shots' message flags are ignored). Only read while `mbh`,
    // which holds it, is alive.
    Mission_Message* message_manager = nullptr;
    Ref<Component> mbh;
    bool isWork = false;
    Vec3 camPos_start{0, 0, 0};
    Quat camRot_Start{1, 0, 0, 0};

    // Binds the hub, the orbit camera, the HUD, the player and the main camera; keeps the owner's text
    // kit (or none) and the owner.
    void Initialization(Mission_Message* _message_manager, Component* _mbh);
    // Advances every running shot; the owner calls it once a frame.
    void Comparison();
    // Shot id_cam runs from the next Comparison on.
    void Start_Lerp_Camera(int id_cam);
    // Ends shot id_cam at once, behind the fade; the orbit camera takes over from where it stands.
    void Stop_Lerp_Camera(int id_cam);
    // The orbit camera on and the HUD controls shown, or both off.
    void Enable_Control(bool isEnable);

 private:
    void opening_actions();
    void glide(size_t i);
    void closing_actions(size_t i);
    // Starts the shot after i when i asks for it and there is one.
    void chain_next(size_t i);
    void next_text(const Cameras& shot);
    void fade();
    Mission_Message* messages() const;
};

}  // namespace qn
