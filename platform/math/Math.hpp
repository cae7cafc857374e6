// The math layer of the engine: scalar helpers, vectors, quaternions, rounding; includes the
// colour, random and number-text headers, with the usual game-math semantics for scalars, vectors and quaternions
// unless noted.
//
// Coordinates: y up, left-handed, +z forward, +x right. Yaw 0 faces +z, yaw 90 faces +x.
// Euler angles in degrees apply z, then x, then y:
//   euler(x, y, z) == angle_axis(y, up) * angle_axis(x, right) * angle_axis(z, forward).
// A positive angle about an axis turns clockwise when looking along the axis (left-handed):
// angle_axis(90, up) turns +z into +x.
#pragma once

#include <cmath>
#include <string>

#include "platform/math/Color.hpp"
#include "platform/math/NumberText.hpp"
#include "platform/math/Random.hpp"
#include "platform/math/Types.hpp"

namespace qn {

// ---------------------------------------------------------------- scalars
float clamp(float v, float lo, float hi);
int clamp(int v, int lo, int hi);
float clamp01(float v);

float lerp(float a, float b, float t);  // t clamped to [0, 1]
float lerp_unclamped(float a, float b, float t);
Vec2 lerp(Vec2 a, Vec2 b, float t);  // clamped
Vec3 lerp(Vec3 a, Vec3 b, float t);  // clamped
Vec2 lerp_unclamped(Vec2 a, Vec2 b, float t);
Vec3 lerp_unclamped(Vec3 a, Vec3 b, float t);
/// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
float inverse_lerp(float a, float b, float v);

/// Moves cur toward target by at most max_delta (a negative max_delta moves away).
float move_towards(float cur, float target, float max_delta);
Vec2 move_towards(Vec2 cur, Vec2 target, float max_delta);
Vec3 move_towards(Vec3 cur, Vec3 target, float max_delta);

/// Critically damped spring toward target, velocity kept by the caller.
/// dt <= 0: cur is returned unchanged (velocity too). smooth_time <= 1e-4: arrives at once and
/// velocity becomes zero. Never overshoots target.
float smooth_damp(float cur, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = INFINITY);
Vec3 smooth_damp(Vec3 cur, Vec3 target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed = INFINITY);
float smooth_damp_angle(float cur, float target, float& velocity, float smooth_time, float dt,
                        float max_speed = INFINITY);

/// t - floor(t / length) * length, in [0, length).
float repeat(float t, float length);
/// Goes 0 -> length -> 0 as t increases, period 2 * length.
float ping_pong(float t, float length);
/// Shortest signed difference b - a in degrees, in (-180, 180].
float delta_angle(float a, float b);
/// Interpolates angles in degrees along the shortest path; t clamped.
float lerp_angle(float a, float b, float t);
float move_towards_angle(float cur, float target, float max_delta);
/// 1 for f >= 0 (and for +-0), -1 otherwise.
float sign(float f);
/// Approximately equal: |a - b| < max(1e-6 * max(|a|, |b|), tiny).
bool approximately(float a, float b);
float smooth_step(float from, float to, float t);

// ---------------------------------------------------------------- vectors
float magnitude(Vec3 v);
float magnitude(Vec2 v);
float sqr_magnitude(Vec3 v);
float sqr_magnitude(Vec2 v);
/// Unit vector; a vector shorter than 1e-5 gives the zero vector (never NaN).
Vec3 normalized(Vec3 v);
Vec2 normalized(Vec2 v);
float distance(Vec3 a, Vec3 b);
float distance(Vec2 a, Vec2 b);
float sqr_distance(Vec3 a, Vec3 b);
float dot(Vec3 a, Vec3 b);
float dot(Vec2 a, Vec2 b);
Vec3 cross(Vec3 a, Vec3 b);
/// Unsigned angle in degrees in [0, 180]; 0 if either vector is (nearly) zero.
float angle(Vec3 from, Vec3 to);
/// Angle in degrees in [-180, 180], signed by the side of axis that from x to points to.
float signed_angle(Vec3 from, Vec3 to, Vec3 axis);
Vec3 project(Vec3 v, Vec3 on_normal);
Vec3 project_on_plane(Vec3 v, Vec3 plane_normal);
Vec3 reflect(Vec3 direction, Vec3 normal);
Vec3 clamp_magnitude(Vec3 v, float max_len);
Vec2 clamp_magnitude(Vec2 v, float max_len);
Vec3 scale_per_axis(Vec3 a, Vec3 b);  // component-wise product
Vec3 min_per_axis(Vec3 a, Vec3 b);
Vec3 max_per_axis(Vec3 a, Vec3 b);

// ---------------------------------------------------------------- quaternions
Quat identity_quat();
Quat euler(Vec3 degrees);
Quat euler(float x, float y, float z);
/// Euler angles in degrees, each in [0, 360); euler(euler_angles(q)) is q (up to sign).
/// Round-trips euler() for pitch in (-90, 90). At pitch +-90 (gimbal lock) z is 0.
Vec3 euler_angles(Quat q);
Quat angle_axis(float degrees, Vec3 axis);  // axis need not be unit; zero axis -> identity
/// Rotation whose +z is forward and whose +y lies in the plane of forward and up.
/// forward zero -> identity; forward parallel to up -> the from_to_rotation of +z to forward.
Quat look_rotation(Vec3 forward, Vec3 up = Vec3{0, 1, 0});
Quat slerp(Quat a, Quat b, float t);  // clamped t, shortest path
Quat slerp_unclamped(Quat a, Quat b, float t);
Quat lerp(Quat a, Quat b, float t);  // normalised lerp, clamped, shortest path
Quat lerp_unclamped(Quat a, Quat b, float t);
/// Turns from toward to by at most max_degrees (arrives exactly at to when close enough).
Quat rotate_towards(Quat from, Quat to, float max_degrees);
/// Angle in degrees in [0, 180] between two rotations.
float angle(Quat a, Quat b);
float dot(Quat a, Quat b);
/// Smallest rotation taking direction from to direction to (zero vectors -> identity).
Quat from_to_rotation(Vec3 from, Vec3 to);
Quat inverse(Quat q);
Quat normalized(Quat q);  // zero -> identity
Vec3 rotate(Quat q, Vec3 v);  // q * v
Vec3 forward_of(Quat q);  // q * (0, 0, 1)
Vec3 right_of(Quat q);    // q * (1, 0, 0)
Vec3 up_of(Quat q);       // q * (0, 1, 0)
/// Yaw in degrees in [0, 360) of a horizontal direction (0 for +z, 90 for +x); 0 for vertical/zero.
float yaw_of(Vec3 direction);

/// Translation * rotation * scale.
Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);

// ---------------------------------------------------------------- rounding
/// Nearest whole number, halves to even: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2. NaN and inf pass through.
float round_half_even(float v);
/// round_half_even as int; saturates to INT_MIN / INT_MAX; NaN -> 0.
int round_to_int(float v);
/// Truncation toward zero ("whole part", "cut"); saturating; NaN -> 0.
int cut(float v);
int floor_to_int(float v);  // saturating; NaN -> 0
int ceil_to_int(float v);   // saturating; NaN -> 0
/// Saturating conversion of an already whole float (or any float, truncating) to int; NaN -> 0.
int saturate_to_int(double whole);

}  // namespace qn
