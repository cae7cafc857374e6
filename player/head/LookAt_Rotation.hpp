#pragma once
// Turns an object about its vertical axis toward another, at once (speed 0) or by a frame's share of
// `speed`; pitch and roll stay as they are. Walkers, the room editor and the police use it.
namespace qn {

class Transform;

class LookAt_Rotation {
 public:
    static void Rotation(Transform* me, Transform* target, float speed);
    // The yaw in degrees that faces along `dir` on the ground; `fallback` when `dir` is vertical.
    static float yaw_of(float dir_x, float dir_z, float fallback);
};

}  // namespace qn
