/*
 * Turns a platform and tilts the camera from the first touch, with a slow spin when nobody drags.
 * Start() takes the starting angles from the camera's rotation, and each Update() goes from touch
 * movement to angles to the two rotations. The yaw goes to the platform and the tilt to the
 * camera, whose position is not changed here.
 */
#include "player/cameras/AngarCamera.hpp"

#include "platform/engine/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "player/cameras/PlayerCamera.hpp"

namespace qn {

void AngarCamera::bind(Binder<AngarCamera>& b) {
    b.field("platform", &AngarCamera::platform);
    b.field("distance", &AngarCamera::distance);
    b.field("xSpeed", &AngarCamera::xSpeed);
    b.field("ySpeed", &AngarCamera::ySpeed);
    b.field("yMinLimit", &AngarCamera::yMinLimit);
    b.field("yMaxLimit", &AngarCamera::yMaxLimit);
    b.field("distanceMin", &AngarCamera::distanceMin);
    b.field("distanceMax", &AngarCamera::distanceMax);
    b.field("y_const", &AngarCamera::y_const);
    b.field("x", &AngarCamera::x);
    b.field("y", &AngarCamera::y);
}

void AngarCamera::Start() {
    Vec3 e = transform()->euler_angles_world();
    // The starting tilt is kept in y_const as the rest angle that Update() eases back to.
    y_const = y = e.x;
    x = e.y;
}

void AngarCamera::Update() {
    const float dt = Time::delta_time();
    Touch t;
    if (Input::touch_count() > 0 && (t = Input::get_touch(0)).phase == TouchPhase::Moved) {
        touchDeltaPosition = t.deltaPosition;
    } else {
        // Eases back to rest without overshooting, so no small remainder keeps spinning the turntable.
        touchDeltaPosition.x = move_towards(touchDeltaPosition.x, 0, 5 * dt);
        touchDeltaPosition.y = 0;
    }
    // Limits a fast swipe to 6, which then dies down at 5 per second, in 1.2 seconds.
    touchDeltaPosition.x = clamp(touchDeltaPosition.x, -6.0f, 6.0f);
    // With xSpeed 10 and distance 8, a movement of 3 adds 3 * 10 * 8 * 0.02 = 4.8 degrees. The
    // last term takes off 10 degrees a second, touched or not.
    x += touchDeltaPosition.x * xSpeed * distance * 0.02f - 10 * dt;
    y -= touchDeltaPosition.y * ySpeed * 0.02f;
    y = PlayerCamera::ClampAngle(y, yMinLimit, yMaxLimit);
    distance = clamp(distance - 5 * Input::get_axis("Mouse ScrollWheel"), distanceMin, distanceMax);
    transform()->set_rotation(euler({y, 0, 0}));
    if (GameObject* p = platform.get()) {
        p->transform()->set_rotation(euler({0, -x, 0}));
    } else if (!warned_platform_) {
        log_error("AngarCamera on '{}' has no platform to turn", game_object()->name());
        warned_platform_ = true;
    }
    // Runs after the rotation is set, so the eased tilt shows in the next frame.
    if (y != y_const) y = lerp(y, y_const, 2 * dt);
}

}  // namespace qn
