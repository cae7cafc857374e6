/*
 * Implements scalar, vector, colour, quaternion and rounding helpers as free functions that keep
 * nothing between calls; smooth_damp therefore carries its velocity in a variable the caller owns.
 * Angles are degrees at the interface and radians inside. The clamped vector, colour and
 * quaternion interpolations limit t and pass on to the unclamped ones, while the angle helpers
 * build on repeat and delta_angle. In the normalizing, angle and rotation-building functions,
 * zero-length input gives a fixed result instead of NaN.
 */
#include "platform/math/Math.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace qn {

// ---------------------------------------------------------------- scalars

float clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

int clamp(int v, int lo, int hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }
Vec2 lerp(Vec2 a, Vec2 b, float t) { return lerp_unclamped(a, b, clamp01(t)); }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerp_unclamped(a, b, clamp01(t)); }
Vec2 lerp_unclamped(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
Vec3 lerp_unclamped(Vec3 a, Vec3 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
Color lerp(Color a, Color b, float t) { return lerp_unclamped(a, b, clamp01(t)); }
Color lerp_unclamped(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The ends may be given in falling order: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75. Equal
// ends give 0, which avoids dividing by zero.
float inverse_lerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return clamp01((v - a) / (b - a));
}

// Landing on the target when it is within reach prevents stepping past it and swinging around it.
// A negative max_delta moves away from the target.
float move_towards(float cur, float target, float max_delta) {
  if (std::fabs(target - cur) <= max_delta) return target;
  return cur + sign(target - cur) * max_delta;
}

Vec2 move_towards(Vec2 cur, Vec2 target, float max_delta) {
  Vec2 d = target - cur;
  float sq = d.x * d.x + d.y * d.y;
  // The zero test protects the division by len below. The sign test is needed because squaring
  // would make a negative max_delta look like reach; such a step moves away instead.
  if (sq == 0.0f || (max_delta >= 0.0f && sq <= max_delta * max_delta)) return target;
  float len = std::sqrt(sq);
  return cur + d / len * max_delta;
}

Vec3 move_towards(Vec3 cur, Vec3 target, float max_delta) {
  Vec3 d = target - cur;
  float sq = d.x * d.x + d.y * d.y + d.z * d.z;
  if (sq == 0.0f || (max_delta >= 0.0f && sq <= max_delta * max_delta)) return target;
  float len = std::sqrt(sq);
  return cur + d / len * max_delta;
}

namespace {
constexpr float kMinSmoothTime = 1e-4f;
}

// A critically damped spring toward target. The caller keeps one velocity per damped value and
// passes it back each step. From 0 to 10 at rest, with smooth_time 1, dt 0.5 and no effective
// speed cap, omega is 2, x is 1, change and temp are both -10, so the result is 10 - 20 * 0.368,
// about 2.63, and velocity becomes about 7.37.
float smooth_damp(float cur, float target, float& velocity, float smooth_time, float dt, float max_speed) {
  // Written as a negation so that a NaN dt is caught too; velocity stays as it was.
  if (!(dt > 0.0f)) return cur;
  if (smooth_time <= kMinSmoothTime) {
    velocity = 0.0f;
    return target;
  }
  const float omega = 2.0f / smooth_time;
  const float x = omega * dt;
  // Approximates exp(-x) and stays between 0 and 1 for positive x, so a long step decays rather
  // than blowing up. At x = 1 it is 1 / 2.715 = 0.368.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = cur - target;
  const float original_to = target;
  const float max_change = max_speed * smooth_time;
  // Limiting the distance the spring sees limits its speed; target is then moved to match the
  // shortened distance, and original_to keeps the real one.
  change = clamp(change, -max_change, max_change);
  target = cur - change;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // Both sides agree when out has passed the target, coming from below or from above, and also
  // when the value already rests on it.
  if ((original_to - cur > 0.0f) == (out > original_to)) {
    out = original_to;
    // Since out was just set to the target, this is 0, which stops leftover speed from carrying
    // the next step past it.
    velocity = (out - original_to) / dt;
  }
  return out;
}

Vec3 smooth_damp(Vec3 cur, Vec3 target, Vec3& velocity, float smooth_time, float dt, float max_speed) {
  if (!(dt > 0.0f)) return cur;
  if (smooth_time <= kMinSmoothTime) {
    velocity = Vec3{0.0f};
    return target;
  }
  const float omega = 2.0f / smooth_time;
  const float x = omega * dt;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = cur - target;
  const Vec3 original_to = target;
  const float max_change = max_speed * smooth_time;
  const float sq = sqr_magnitude(change);
  // The length is capped as a whole, not per axis, so the direction of travel is kept.
  if (sq > max_change * max_change) change = change / std::sqrt(sq) * max_change;
  target = cur - change;
  const Vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  Vec3 out = target + (change + temp) * e;
  // Overshoot: the output has passed the original target.
  if (dot(original_to - cur, out - original_to) > 0.0f) {
    out = original_to;
    velocity = (out - original_to) / dt;
  }
  return out;
}

float smooth_damp_angle(float cur, float target, float& velocity, float smooth_time, float dt, float max_speed) {
  // Moves the target to its nearest equivalent: from 350 toward 10 it becomes 370. The result is
  // not wrapped back into 0..360.
  target = cur + delta_angle(cur, target);
  return smooth_damp(cur, target, velocity, smooth_time, dt, max_speed);
}

float repeat(float t, float length) {
  // floor rounds down, so negative t wraps upward too: t = -1 with length 3 gives -1 + 3 = 2.
  float r = t - std::floor(t / length) * length;
  if (r < 0.0f) r = 0.0f;
  if (r >= length) r = 0.0f;  // float rounding of tiny negative t
  return r;
}

float ping_pong(float t, float length) {
  // One full cycle is there and back, hence twice the length: t = 5 with length 3 stays 5, then 3
  // - |5 - 3| = 1.
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

// The shortest signed turn from a to b, above -180 and up to 180: 350 to 10 gives 20, 10 to 350
// gives 340 - 360 = -20. An exact half turn comes out as +180.
float delta_angle(float a, float b) {
  float d = repeat(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float lerp_angle(float a, float b, float t) { return a + delta_angle(a, b) * clamp01(t); }

float move_towards_angle(float cur, float target, float max_delta) {
  float d = delta_angle(cur, target);
  // Within reach the target is returned as given, not as cur + d. Otherwise the result may leave
  // 0..360: from 350 toward 10 by 15 gives 365.
  if (-max_delta < d && d < max_delta) return target;
  return move_towards(cur, cur + d, max_delta);
}

// Zero counts as positive, so the result is never 0; signed_angle relies on this to keep a half
// turn from becoming 0.
float sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

bool approximately(float a, float b) {
  constexpr float kTiny = 1.401298464e-45f * 8.0f;  // the smallest float, times 8
  // The tolerance scales with the larger magnitude, so near zero the test is almost exact: 0 and
  // 1e-7 differ. kTiny lets 0 equal 0 under the strict comparison.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kTiny);
}

float smooth_step(float from, float to, float t) {
  t = clamp01(t);
  // 3t^2 - 2t^3 has zero slope at both ends: t = 0.25 becomes 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

// ---------------------------------------------------------------- vectors

float magnitude(Vec3 v) { return std::sqrt(sqr_magnitude(v)); }
float magnitude(Vec2 v) { return std::sqrt(sqr_magnitude(v)); }
float sqr_magnitude(Vec3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
float sqr_magnitude(Vec2 v) { return v.x * v.x + v.y * v.y; }

Vec3 normalized(Vec3 v) {
  float m = magnitude(v);
  // The negated test also sends a NaN length to the zero vector.
  if (!(m > kEpsilon)) return Vec3{0.0f};
  return v / m;
}

Vec2 normalized(Vec2 v) {
  float m = magnitude(v);
  if (!(m > kEpsilon)) return Vec2{0.0f};
  return v / m;
}

float distance(Vec3 a, Vec3 b) { return magnitude(a - b); }
float distance(Vec2 a, Vec2 b) { return magnitude(a - b); }
float sqr_distance(Vec3 a, Vec3 b) { return sqr_magnitude(a - b); }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float angle(Vec3 from, Vec3 to) {
  const double ff = double(from.x) * from.x + double(from.y) * from.y + double(from.z) * from.z;
  const double tt = double(to.x) * to.x + double(to.y) * to.y + double(to.z) * to.z;
  const double denom = std::sqrt(ff * tt);
  if (denom < 1e-15) return 0.0f;
  const double d = (double(from.x) * to.x + double(from.y) * to.y + double(from.z) * to.z) / denom;
  // Rounding can push d slightly past 1 for parallel vectors, where acos would give NaN.
  return float(std::acos(std::clamp(d, -1.0, 1.0)) * (180.0 / 3.14159265358979323846));
}

// Positive when cross(from, to) points to the axis's side: from +z to +x about +y gives +90.
float signed_angle(Vec3 from, Vec3 to, Vec3 axis) {
  float a = angle(from, to);
  return a * sign(dot(axis, cross(from, to)));
}

Vec3 project(Vec3 v, Vec3 on_normal) {
  float sq = sqr_magnitude(on_normal);
  if (sq < 1.17549435e-38f) return Vec3{0.0f};
  // Dividing by the squared length lets on_normal have any length.
  return on_normal * (dot(v, on_normal) / sq);
}

Vec3 project_on_plane(Vec3 v, Vec3 plane_normal) {
  float sq = sqr_magnitude(plane_normal);
  if (sq < 1.17549435e-38f) return v;
  return v - plane_normal * (dot(v, plane_normal) / sq);
}

// The normal must have unit length, as nothing here divides by it. (1, -1, 0) off (0, 1, 0) gives
// (1, 1, 0).
Vec3 reflect(Vec3 direction, Vec3 normal) { return direction - 2.0f * dot(normal, direction) * normal; }

Vec3 clamp_magnitude(Vec3 v, float max_len) {
  float sq = sqr_magnitude(v);
  if (sq > max_len * max_len) return v / std::sqrt(sq) * max_len;
  return v;
}

Vec2 clamp_magnitude(Vec2 v, float max_len) {
  float sq = sqr_magnitude(v);
  if (sq > max_len * max_len) return v / std::sqrt(sq) * max_len;
  return v;
}

Vec3 scale_per_axis(Vec3 a, Vec3 b) { return a * b; }
Vec3 min_per_axis(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 max_per_axis(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

// ---------------------------------------------------------------- quaternions

Quat identity_quat() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

Quat angle_axis(float degrees, Vec3 axis) {
  const double len = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
  if (len < 1e-20) return identity_quat();
  // A quaternion holds half the angle, so degrees are multiplied by pi / 360; dividing the sine by
  // len lets the axis have any length.
  const double half = double(degrees) * (3.14159265358979323846 / 360.0);
  const double s = std::sin(half) / len;
  return Quat(float(std::cos(half)), float(axis.x * s), float(axis.y * s), float(axis.z * s));
}

// The roll about z applies first, then x, then y; euler_angles reads the angles back on the same
// order, so the two must change together.
Quat euler(float x, float y, float z) {
  // Computed in double from half angles: q = Ry * Rx * Rz.
  constexpr double k = 3.14159265358979323846 / 360.0;
  const double cx = std::cos(x * k), sx = std::sin(x * k);
  const double cy = std::cos(y * k), sy = std::sin(y * k);
  const double cz = std::cos(z * k), sz = std::sin(z * k);
  // Rx * Rz = (cx, sx, 0, 0) * (cz, 0, 0, sz)
  const double aw = cx * cz, ax = sx * cz, ay = -sx * sz, az = cx * sz;
  // Ry * (Rx Rz) with Ry = (cy, 0, sy, 0)
  const double w = cy * aw - sy * ay;
  const double qx = cy * ax + sy * az;
  const double qy = cy * ay + sy * aw;
  const double qz = cy * az - sy * ax;
  return Quat(float(w), float(qx), float(qy), float(qz));
}

Quat euler(Vec3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }

namespace {
float wrap360(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0.0) r += 360.0;
  float f = float(r);
  // A tiny negative angle plus 360 can round to 360 as a float; this keeps the result below 360.
  if (f >= 360.0f || f < 0.0f) f = 0.0f;
  return f;
}
}  // namespace

// Returns one of the equivalent triples, as asin limits pitch to -90..90 before wrapping:
// euler(100, 0, 0) reads back as about (80, 180, 180).
Vec3 euler_angles(Quat q) {
  double w = q.w, x = q.x, y = q.y, z = q.z;
  const double n = std::sqrt(w * w + x * x + y * y + z * z);
  if (n < 1e-20) return Vec3{0.0f};
  w /= n; x /= n; y /= n; z /= n;
  constexpr double r2d = 180.0 / 3.14159265358979323846;
  // Rotation matrix entries (row, column) of R = Ry(y) Rx(x) Rz(z).
  const double m12 = 2.0 * (y * z - x * w);
  const double sx = std::clamp(-m12, -1.0, 1.0);
  double ex, ey, ez;
  // Near a pitch of +-90 the four entries used below shrink toward zero and atan2 would work on
  // noise, so yaw is taken from other entries there.
  if (std::fabs(sx) < 0.9999995) {
    ex = std::asin(sx);
    const double m10 = 2.0 * (x * y + z * w), m11 = 1.0 - 2.0 * (x * x + z * z);
    const double m02 = 2.0 * (x * z + y * w), m22 = 1.0 - 2.0 * (x * x + y * y);
    ez = std::atan2(m10, m11);
    ey = std::atan2(m02, m22);
  } else {
    // Gimbal lock: pitch +-90, only y -+ z is defined; take z = 0.
    ex = sx > 0 ? 3.14159265358979323846 / 2 : -3.14159265358979323846 / 2;
    ez = 0.0;
    const double m00 = 1.0 - 2.0 * (y * y + z * z), m01 = 2.0 * (x * y - z * w);
    ey = sx > 0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
  }
  return Vec3{wrap360(ex * r2d), wrap360(ey * r2d), wrap360(ez * r2d)};
}

Quat from_to_rotation(Vec3 from, Vec3 to) {
  Vec3 f = normalized(from), t = normalized(to);
  if (sqr_magnitude(f) == 0.0f || sqr_magnitude(t) == 0.0f) return identity_quat();
  const float d = dot(f, t);
  // Directions closer than about 0.08 degrees count as equal.
  if (d >= 1.0f - 1e-6f) return identity_quat();
  if (d <= -1.0f + 1e-6f) {
    // Opposite: half turn about any axis perpendicular to from.
    Vec3 axis = cross(Vec3{1, 0, 0}, f);
    if (sqr_magnitude(axis) < 1e-6f) axis = cross(Vec3{0, 1, 0}, f);
    axis = normalized(axis);
    return Quat(0.0f, axis.x, axis.y, axis.z);
  }
  const Vec3 c = cross(f, t);
  // With d the cosine of the turn, s is twice the cosine of half of it, so s / 2 is w and c / s
  // has the length of the half angle's sine. For opposite vectors s would be 0, which is why they
  // are handled above.
  const float s = std::sqrt((1.0f + d) * 2.0f);
  const float inv = 1.0f / s;
  return normalized(Quat(s * 0.5f, c.x * inv, c.y * inv, c.z * inv));
}

Quat look_rotation(Vec3 forward, Vec3 up) {
  const Vec3 z = normalized(forward);
  if (sqr_magnitude(z) == 0.0f) return identity_quat();
  Vec3 x = cross(up, z);
  const float xm = magnitude(x);
  // No sideways axis exists when up is zero or parallel to forward, so the shortest turn from +z
  // is used and up is ignored.
  if (xm < 1e-6f) return from_to_rotation(Vec3{0, 0, 1}, z);
  x = x / xm;
  const Vec3 y = cross(z, x);
  const glm::mat3 m(x, y, z);  // columns: the images of +x, +y, +z
  return normalized(glm::quat_cast(m));
}

float dot(Quat a, Quat b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

Quat normalized(Quat q) {
  const float n = std::sqrt(dot(q, q));
  if (!(n > 1e-20f)) return identity_quat();
  return Quat(q.w / n, q.x / n, q.y / n, q.z / n);
}

Quat slerp_unclamped(Quat a, Quat b, float t) {
  double cosom = double(a.w) * b.w + double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
  double bw = b.w, bx = b.x, by = b.y, bz = b.z;
  // q and -q are the same rotation; flipping one end makes the path take the shorter way round.
  if (cosom < 0.0) {
    cosom = -cosom;
    bw = -bw; bx = -bx; by = -by; bz = -bz;
  }
  double s0, s1;
  // For nearly equal rotations sinom approaches zero, so plain linear weights replace the
  // division.
  if (cosom > 1.0 - 1e-6) {
    s0 = 1.0 - t;
    s1 = t;
  } else {
    const double om = std::acos(std::min(cosom, 1.0));
    const double sinom = std::sin(om);
    s0 = std::sin((1.0 - t) * om) / sinom;
    s1 = std::sin(t * om) / sinom;
  }
  return normalized(Quat(float(s0 * a.w + s1 * bw), float(s0 * a.x + s1 * bx), float(s0 * a.y + s1 * by),
                         float(s0 * a.z + s1 * bz)));
}

Quat slerp(Quat a, Quat b, float t) { return slerp_unclamped(a, b, clamp01(t)); }

Quat lerp_unclamped(Quat a, Quat b, float t) {
  if (dot(a, b) < 0.0f) b = Quat(-b.w, -b.x, -b.y, -b.z);
  const float s = 1.0f - t;
  return normalized(Quat(s * a.w + t * b.w, s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z));
}

Quat lerp(Quat a, Quat b, float t) { return lerp_unclamped(a, b, clamp01(t)); }

float angle(Quat a, Quat b) {
  const float na = std::sqrt(dot(a, a)), nb = std::sqrt(dot(b, b));
  if (!(na > 0.0f) || !(nb > 0.0f)) return 0.0f;
  // The absolute value treats q and -q as equal, so the angle found is never more than 180
  // degrees.
  const double d = std::min(std::fabs(double(dot(a, b)) / (double(na) * nb)), 1.0);
  if (d > 1.0 - 1e-6) return 0.0f;  // equal within float precision
  return float(std::acos(d) * 2.0 * (180.0 / 3.14159265358979323846));
}

Quat rotate_towards(Quat from, Quat to, float max_degrees) {
  const float a = angle(from, to);
  // angle reports 0 below roughly 0.16 degrees, so the last bit snaps to the target whatever
  // max_degrees is.
  if (a == 0.0f) return to;
  return slerp_unclamped(from, to, std::min(1.0f, max_degrees / a));
}

Quat inverse(Quat q) {
  const float n2 = dot(q, q);
  if (!(n2 > 0.0f)) return identity_quat();
  // Dividing by the squared length gives a true inverse for quaternions that are not unit length
  // as well.
  return Quat(q.w / n2, -q.x / n2, -q.y / n2, -q.z / n2);
}

Vec3 rotate(Quat q, Vec3 v) { return q * v; }
Vec3 forward_of(Quat q) { return q * Vec3{0, 0, 1}; }
Vec3 right_of(Quat q) { return q * Vec3{1, 0, 0}; }
Vec3 up_of(Quat q) { return q * Vec3{0, 1, 0}; }

// The heading ignores y and runs from 0 to below 360: +z is 0, +x is 90, -x is 270. A vertical
// direction has no heading and gives 0.
float yaw_of(Vec3 direction) {
  if (direction.x == 0.0f && direction.z == 0.0f) return 0.0f;
  return wrap360(std::atan2(double(direction.x), double(direction.z)) * (180.0 / 3.14159265358979323846));
}

Mat4 trs(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 m = glm::mat4_cast(rotation);
  // glm indexes columns, so scaling the first three gives rotation times scale: a point is scaled,
  // then rotated, then moved. The rotation should be unit length.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.0f);
  return m;
}

// ---------------------------------------------------------------- rounding

int saturate_to_int(double whole) {
  // Casting NaN or an out-of-range double to int is undefined, so these cases are settled before
  // the cast.
  if (std::isnan(whole)) return 0;
  if (whole >= 2147483647.0) return INT_MAX;
  if (whole <= -2147483648.0) return INT_MIN;
  return static_cast<int>(whole);
}

float round_half_even(float v) {
  // nearbyint rounds in the current mode; the program never leaves the default (to nearest, ties even).
  return std::nearbyint(v);
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int round_to_int(float v) { return saturate_to_int(std::nearbyint(double(v))); }
// Drops the fraction toward zero: -2.7 gives -2, where floor_to_int gives -3.
int cut(float v) { return saturate_to_int(std::trunc(double(v))); }
int floor_to_int(float v) { return saturate_to_int(std::floor(double(v))); }
int ceil_to_int(float v) { return saturate_to_int(std::ceil(double(v))); }

}  // namespace qn
