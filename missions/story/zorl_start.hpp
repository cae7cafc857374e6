#pragma once
// The start point of each game, on the main-camera object: puts the player at one of the start points
// (the index is drawn once per visit to the city and shared with the garage, which puts the owned car
// and two-wheeler at the matching points) and plays the phone intro.
#include "core/hub/StartPointLink.hpp"

#include <vector>

namespace qn {

class Animator;
class IK_Manager;
class PlayerCamera;
class Transform;
class UI_element;

class zorl_start : public StartPointLink {
 public:
    static void bind(Binder<zorl_start>& b);

    // The first phone intro of a visit also swings the camera in front of the player.
    bool isFirst_start = true;
    Ref<Transform> main_Camera;
    Ref<PlayerCamera> scr_PlayerCamera;
    Ref<UI_element> scr_UI_element;
    Ref<Animator> anim_player;
    Ref<IK_Manager> scr_IK_Manager;
    Ref<Animator> anim_white_Warp;
    float camera_cliping_max = 0;
    // -1 until drawn.
    int id_start = -1;
    // Parallel lists: entry k of each is the player's, the two-wheeler's and the car's place of start k.
    std::vector<Ref<Transform>> start_points;
    std::vector<Ref<Transform>> start_points_scooter;
    std::vector<Ref<Transform>> start_points_car;
    // Leaves the player where the scene put it.
    bool isTest = false;

    void Start() override;
    // The phone intro again (the HUD calls it when the big map closes).
    void Start_anim() override;
    // The player and the two-wheeler to start point id_warp, behind the fade.
    void Warp_palyer(int id_warp);

    // The shared start index: 0 when a house is owned, else drawn once from the start points. The
    // garage calls it too, so that whichever starts first draws and the other takes the same index.
    int Take_start_index() override;
    const Transform* start_point_car(int index) const override;
    const Transform* start_point_scooter(int index) const override;

 private:
    Routine phone_intro();
    void place_player();
};

}  // namespace qn
