#pragma once
// The third-person orbit camera of the player on foot, on the main-camera object. Its `target` is the
// player's root: other features find the player through it. It drifts back behind the player after a
// pause without input, re-centres on request, widens the view with speed and turns by a finger drag, or on
// the desktop by a mouse drag that starts off the controls (or with the right button held).
#include "core/hub/OrbitCameraLink.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/PhysicsTypes.hpp"

#include <vector>

namespace qn {

class Camera;
class Image;
class Rigidbody;
class TouchDragArea;

class PlayerCamera : public OrbitCameraLink {
 public:
    static void bind(Binder<PlayerCamera>& b);

    Ref<Transform> target;
    Transform* followed() const override { return target.get(); }
    int lineOfSightMask = 0;
    float smoothTime = 0.15f;
    float smoothRotate = 0.1f;
    float xSpeed = 150;
    float ySpeed = 150;
    float yMinLimit = -40;
    float yMaxLimit = 60;
    float cameraDistance = 2.5f;
    Vec3 targetOffset{0, 0, 0};
    bool visibleMouseCursor = true;
    float x = 0;
    float y = 0;
    float ySmooth = 0;
    float zSmooth = 0;
    float xSmooth2 = 0;
    float ySmooth2 = 0;
    float distance = 10;
    Vec3 targetPos{0, 0, 0};
    Ref<Rigidbody> controller;
    float pos_cam = 0;
    Vec2 dir_rot{0, 0};
    Vec2 mouse_pos{0, 0};
    Vec2 cam_rot{0, 0};
    float add_time_to_forvard = 0;
    float time_to_forward = 0;  // -1: a fresh re-centre request, -2: one in progress
    float h = 0;
    float v = 0;
    float input_x = 0;
    float input_y = 0;
    Ref<Camera> cam;
    std::vector<Color> colors_button{Color{1, 1, 1, 0.1f}, Color{1, 1, 1, 0.33f}};
    Ref<Image> button_allignCamera;
    Ref<Image> button_run;
    // Where drags turn the view; without one, the right half of the screen below two thirds of its height.
    Ref<TouchDragArea> drag_area;

    void Look_camera_forward();
    void Button_look_camera_forward(int id_button);
    void Look_camera(float yaw, float pitch, float pause_to_forward);
    static float ClampAngle(float angle, float min, float max);
    float AdjustLineOfSight(Vec3 from, Vec3 direction) const;
    // The view distance along `direction` that keeps the camera's near plane out of what the line of
    // sight meets: a sphere of the near plane's reach, cast from the look point.
    float clear_view_distance(Vec3 from, Vec3 direction, float wanted) const;
    // The desktop mouse is turning the view this frame.
    bool mouse_looking() const { return mouse_look_ || Input::get_mouse_button(1); }

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

 private:
    void finger_drag(float now);
    void mouse_look(float now);
    bool over_control(Vec2 screen) const;
    void colour_buttons(float target_yaw);
    void set_color(const Ref<Image>& img, size_t index);
    bool in_drag_area(Vec2 p) const;

    float yVelocity_ = 0;
    float zVelocity_ = 0;
    float xSmooth2Velocity_ = 0;
    float ySmooth2Velocity_ = 0;
    Vec3 posVelocity_{0, 0, 0};
    float distanceVelocity_ = 0;
    bool mouse_look_ = false;  // the left button was pressed off the controls and is held
    mutable std::vector<RaycastHit> sight_hits_;  // kept, so that the line of sight costs no heap call
};

}  // namespace qn
