/*
 * Pins the numeric contract of the math helpers: rounding, text conversion, scalar easing,
 * vectors, quaternions and random draws. Most tests feed fixed inputs to free functions and
 * compare the results, exactly where a value must be reproduced to the bit and within a tolerance
 * where trigonometry or accumulated steps blur it. Rotations are compared by the angle between
 * them rather than by component, because quaternions of opposite sign turn a vector the same way.
 * The random helpers draw from one shared generator, so each random test seeds it before its first
 * draw and stays repeatable in any test order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "platform/math/Math.hpp"

using namespace qn;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A tolerance of 0 turns this into an exact comparison, used where a clamp or a jump must land on
// the target itself. Negative and positive zero still count as equal.
void expect_vec_near(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Same rotation (q and -q are the same rotation).
void expect_same_rotation(Quat a, Quat b, float tol_deg = 0.05f) { EXPECT_LT(angle(a, b), tol_deg); }

// Measures around the circle, so 359.99 and 0 are 0.01 apart, and -30 and 330 are the same angle.
float angle_diff(float a, float b) { return std::fabs(delta_angle(a, b)); }

}  // namespace

// ---------------------------------------------------------------- rounding

TEST(MathRounding, RoundHalfEvenTable) {
  struct Row { float in; float out; };
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 20.5 gives 20. The -0.5 row can't
  // tell -0 from 0, since the two compare equal.
  const Row rows[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2}, {6.5f, 6}, {20.5f, 20},
                      {-0.5f, -0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {7.0f, 7}, {0.0f, 0}};
  for (const Row& r : rows) EXPECT_EQ(round_half_even(r.in), r.out) << r.in;
  // NaN can't be a row of the table: it compares unequal even to itself, so the equality check
  // would fail on a correct result.
  EXPECT_TRUE(std::isnan(round_half_even(kNaN)));
}

TEST(MathRounding, RoundToIntTable) {
  struct Row { float in; int out; };
  // Out-of-range input saturates, where a plain cast to int would be undefined. 2147483648.0f is
  // 2^31, one more than INT_MAX, so it must clamp; -2147483648.0f is exactly INT_MIN and fits. NaN
  // maps to 0.
  const Row rows[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2}, {6.5f, 6}, {-3.5f, -4},
                      {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {INFINITY, INT_MAX}, {-INFINITY, INT_MIN},
                      {kNaN, 0}, {2147483648.0f, INT_MAX}, {-2147483648.0f, INT_MIN}};
  for (const Row& r : rows) EXPECT_EQ(round_to_int(r.in), r.out) << r.in;
}

TEST(MathRounding, CutTable) {
  struct Row { float in; int out; };
  // Drops the fraction toward zero, so -2.9 gives -2 where a floor would give -3. The limits and
  // NaN follow the same rules as round_to_int.
  const Row rows[] = {{2.9f, 2}, {-2.9f, -2}, {0.99f, 0}, {-0.99f, 0}, {5.0f, 5}, {-5.0f, -5},
                      {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {kNaN, 0}, {INFINITY, INT_MAX}};
  for (const Row& r : rows) EXPECT_EQ(cut(r.in), r.out) << r.in;
}

TEST(MathRounding, FloorCeil) {
  // Floor goes toward negative infinity, so -0.5 becomes -1, while cut takes -0.99 to 0.
  EXPECT_EQ(floor_to_int(-0.5f), -1);
  EXPECT_EQ(floor_to_int(2.7f), 2);
  EXPECT_EQ(ceil_to_int(2.1f), 3);
  EXPECT_EQ(ceil_to_int(-2.1f), -2);
  EXPECT_EQ(floor_to_int(kNaN), 0);
  EXPECT_EQ(ceil_to_int(1e30f), INT_MAX);
}

// ---------------------------------------------------------------- text

TEST(MathText, ToTextFloatTable) {
  struct Row { float in; const char* out; };
  // Prints the short decimal that stands for the float, so 0.1f is "0.1" and not a long binary
  // expansion. Negative zero loses its sign. Very large and very small values switch to an
  // exponent: 1e7 and 0.00001 are still written out, 1e15 and 1e-6 are not.
  const Row rows[] = {{5.0f, "5"},       {2.35f, "2.35"},     {12.3f, "12.3"},     {0.1f, "0.1"},
                      {-0.5f, "-0.5"},   {100.0f, "100"},     {7.0f, "7"},         {0.0f, "0"},
                      {-0.0f, "0"},      {1e7f, "10000000"},  {2.5f, "2.5"},       {-10.0f, "-10"},
                      {0.00001f, "0.00001"}, {123456.7f, "123456.7"}, {1e15f, "1e+15"}, {1e-6f, "1e-06"},
                      {0.3f, "0.3"}};
  for (const Row& r : rows) EXPECT_EQ(to_text(r.in), r.out) << r.out;
  EXPECT_EQ(to_text(kNaN), "NaN");
  EXPECT_EQ(to_text(INFINITY), "Infinity");
  EXPECT_EQ(to_text(-INFINITY), "-Infinity");
}

TEST(MathText, ToTextRoundTrips) {
  // Values that need many digits or sit at a limit: 16777216 is 2^24, past which floats skip odd
  // integers, and the next two are the largest finite and the smallest normal float.
  const float values[] = {0.1f + 0.2f, 1.0f / 3.0f, 16777216.0f, 3.4028235e38f, 1.17549435e-38f, 98765.4321f};
  for (float v : values) {
    float back = 0;
    ASSERT_TRUE(parse_float(to_text(v), back)) << to_text(v);
    // Exact equality is meant: the text must carry enough digits to get back the very same float.
    EXPECT_EQ(back, v) << to_text(v);
  }
}

TEST(MathText, ToTextInt) {
  EXPECT_EQ(to_text(0), "0");
  EXPECT_EQ(to_text(-42), "-42");
  // INT_MIN has no positive counterpart in int, so a conversion that negates first and then prints
  // digits would overflow here.
  EXPECT_EQ(to_text(INT_MIN), "-2147483648");
}

TEST(MathText, FormatFixed) {
  // Ties go away from zero here, unlike round_half_even: 2.25 becomes 2.3 and -1.25 becomes -1.3.
  EXPECT_EQ(format_fixed(2.25f, 1), "2.3");
  // The float nearest to 2.35 lies slightly below it, so rounding the stored binary value would
  // give 2.3. The expected 2.4 follows the decimal 2.35 instead.
  EXPECT_EQ(format_fixed(2.35f, 1), "2.4");
  EXPECT_EQ(format_fixed(2.0f, 1), "2.0");
  // The carry has to run through the whole part: 9.96 rounds up to 10.0 and gains a digit.
  EXPECT_EQ(format_fixed(9.96f, 1), "10.0");
  EXPECT_EQ(format_fixed(-1.25f, 1), "-1.3");
  // A negative value that rounds to zero loses its minus sign, so no "-0.0" appears.
  EXPECT_EQ(format_fixed(-0.01f, 1), "0.0");
  EXPECT_EQ(format_fixed(0.5f, 0), "1");
  EXPECT_EQ(format_fixed(12.4f, 0), "12");
  EXPECT_EQ(format_fixed(99.5f, 0), "100");
  EXPECT_EQ(format_fixed(3.14159f, 3), "3.142");
  EXPECT_EQ(format_fixed(1e7f, 2), "10000000.00");
}

TEST(MathText, ParseInt) {
  int v = 99;
  EXPECT_TRUE(parse_int("42", v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(parse_int("  -17 ", v));
  EXPECT_EQ(v, -17);
  EXPECT_TRUE(parse_int("+8", v));
  EXPECT_EQ(v, 8);
  EXPECT_TRUE(parse_int("2147483647", v));
  EXPECT_EQ(v, INT_MAX);
  EXPECT_TRUE(parse_int("-2147483648", v));
  EXPECT_EQ(v, INT_MIN);
  // Spaces around a number are accepted, but not inside it or after its sign. At most one sign may
  // stand in front, and values one past either end of the int range fail instead of wrapping or
  // clamping.
  const char* bad[] = {"", "   ", "abc", "12a", "1.5", "2147483648", "-2147483649", "+-3", "-+3", "--3", "++3",
                       "- 3", "1 2", "0x10", "+", "-", "1e3", "99999999999999999999"};
  for (const char* s : bad) {
    // Reset before each call, so that the 0 checked below shows the failed parse wrote it and not
    // that an earlier pass left it.
    v = 99;
    EXPECT_FALSE(parse_int(s, v)) << '"' << s << '"';
    EXPECT_EQ(v, 0) << '"' << s << '"';
  }
  // This form folds failure into 0, so its caller can't tell "x" from a real "0".
  EXPECT_EQ(parse_int_or_zero("x"), 0);
  EXPECT_EQ(parse_int_or_zero(" 12"), 12);
}

TEST(MathText, ParseFloat) {
  float v = 9;
  EXPECT_TRUE(parse_float("1.5", v));
  EXPECT_EQ(v, 1.5f);
  EXPECT_TRUE(parse_float(" -2 ", v));
  EXPECT_EQ(v, -2.0f);
  EXPECT_TRUE(parse_float(".5", v));
  EXPECT_EQ(v, 0.5f);
  EXPECT_TRUE(parse_float("+1e3", v));
  EXPECT_EQ(v, 1000.0f);
  EXPECT_TRUE(parse_float("2.35", v));
  EXPECT_EQ(v, 2.35f);
  // A comma is no decimal separator, and the words "inf" and "nan" are refused. 1e99 is well
  // formed but beyond the largest float, about 3.4e38, so it counts as a failure and not as
  // infinity.
  for (const char* s : {"", "1,5", "abc", "1.5x", "inf", "nan", "--1", "+-1", "-+1", "1e99", ".", "-", "+"}) {
    v = 9;
    EXPECT_FALSE(parse_float(s, v)) << '"' << s << '"';
    EXPECT_EQ(v, 0.0f);
  }
}

// ---------------------------------------------------------------- scalars

TEST(MathScalar, LerpClamps) {
  EXPECT_EQ(lerp(0.0f, 10.0f, 0.5f), 5.0f);
  EXPECT_EQ(lerp(0.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_EQ(lerp(0.0f, 10.0f, -1.0f), 0.0f);
  EXPECT_EQ(lerp_unclamped(0.0f, 10.0f, 2.0f), 20.0f);
  // t of 1.6 is clamped to 1, so the result must be the end point exactly, hence the zero
  // tolerance.
  expect_vec_near(lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 1.6f), Vec3{2, 4, 6}, 0);
  expect_vec_near(lerp_unclamped(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 1.5f), Vec3{3, 6, 9}, 0);
  EXPECT_EQ(lerp(Color::black(), Color::white(), 5.0f), Color::white());
  EXPECT_EQ(lerp(Color::black(), Color::white(), 0.5f), (Color{0.5f, 0.5f, 0.5f, 1}));
  Vec2 v2 = lerp(Vec2{0, 0}, Vec2{1, 1}, -3.0f);
  EXPECT_EQ(v2, Vec2(0, 0));
}

TEST(MathScalar, InverseLerp) {
  // Equal ends would divide by zero, so the answer is 0 whatever the value.
  EXPECT_EQ(inverse_lerp(3.0f, 3.0f, 3.0f), 0.0f);
  EXPECT_EQ(inverse_lerp(3.0f, 3.0f, 10.0f), 0.0f);
  EXPECT_EQ(inverse_lerp(0.0f, 10.0f, 5.0f), 0.5f);
  EXPECT_EQ(inverse_lerp(0.0f, 10.0f, 20.0f), 1.0f);
  // A descending range works too: (20 - 10) / (0 - 10) is -1, which clamps to 0.
  EXPECT_EQ(inverse_lerp(10.0f, 0.0f, 20.0f), 0.0f);
}

TEST(MathScalar, ClampAndMoveTowards) {
  EXPECT_EQ(clamp(5, 0, 3), 3);
  EXPECT_EQ(clamp(-1.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(clamp01(1.5f), 1.0f);
  EXPECT_EQ(move_towards(0.0f, 10.0f, 3.0f), 3.0f);
  // A full step would reach 12; the move stops on the target instead of passing it.
  EXPECT_EQ(move_towards(9.0f, 10.0f, 3.0f), 10.0f);
  EXPECT_EQ(move_towards(5.0f, 10.0f, -1.0f), 4.0f);  // negative step moves away
  expect_vec_near(move_towards(Vec3{0, 0, 0}, Vec3{10, 0, 0}, 4.0f), Vec3{4, 0, 0}, 0);
  expect_vec_near(move_towards(Vec3{0, 0, 0}, Vec3{1, 0, 0}, 4.0f), Vec3{1, 0, 0}, 0);
}

TEST(MathScalar, SmoothDamp) {
  float vel = 5.0f;
  // The velocity is passed by reference and carried from call to call. With no smoothing time the
  // value jumps to the target and the velocity is cleared, so no old speed leaks into later calls.
  EXPECT_EQ(smooth_damp(0.0f, 10.0f, vel, 0.0f, 0.02f), 10.0f);
  EXPECT_EQ(vel, 0.0f);
  vel = 2.0f;
  EXPECT_EQ(smooth_damp(1.0f, 10.0f, vel, 0.3f, 0.0f), 1.0f);  // no time, no motion
  EXPECT_EQ(vel, 2.0f);
  vel = 0.0f;
  // At the target with no elapsed time, a velocity derived as distance over time would be 0 / 0;
  // the check below rules out a NaN that would spoil every later step.
  EXPECT_EQ(smooth_damp(4.0f, 4.0f, vel, 0.3f, 0.0f), 4.0f);
  EXPECT_FALSE(std::isnan(vel));
  // Converges without overshoot.
  float x = 0.0f;
  vel = 0.0f;
  // 500 steps of 0.02 make 10 seconds, over thirty times the smoothing time. The bound is asserted
  // at every step, since an overshoot that later settles would not show in the final value.
  for (int i = 0; i < 500; ++i) {
    x = smooth_damp(x, 10.0f, vel, 0.3f, 0.02f);
    ASSERT_LE(x, 10.0f);
  }
  EXPECT_NEAR(x, 10.0f, 1e-3f);
  // max_speed limits the step.
  vel = 0.0f;
  // A speed limit of 1 over 0.1 seconds allows 0.1 of travel, plus a little for rounding.
  float y = smooth_damp(0.0f, 100.0f, vel, 1.0f, 0.1f, 1.0f);
  EXPECT_LE(y, 0.1f + 1e-4f);

  Vec3 v3{1, 1, 1};
  expect_vec_near(smooth_damp(Vec3{0, 0, 0}, Vec3{1, 2, 3}, v3, 0.0f, 0.02f), Vec3{1, 2, 3}, 0);
  expect_vec_near(v3, Vec3{0, 0, 0}, 0);
  Vec3 p{0, 0, 0};
  v3 = Vec3{0};
  for (int i = 0; i < 500; ++i) p = smooth_damp(p, Vec3{5, 0, -5}, v3, 0.2f, 0.02f);
  expect_vec_near(p, Vec3{5, 0, -5}, 1e-3f);
}

TEST(MathScalar, RepeatPingPong) {
  EXPECT_EQ(repeat(370.0f, 360.0f), 10.0f);
  EXPECT_EQ(repeat(-10.0f, 360.0f), 350.0f);
  EXPECT_EQ(repeat(360.0f, 360.0f), 0.0f);
  // Adding 360 to -1e-7 rounds to exactly 360 in float, which lies outside the half-open range, so
  // the wrap needs care at that end.
  EXPECT_GE(repeat(-1e-7f, 360.0f), 0.0f);
  EXPECT_LT(repeat(-1e-7f, 360.0f), 360.0f);
  // The value climbs to 2 and comes back down: 3 is one past the peak and gives 1, and 4 completes
  // the cycle at 0.
  EXPECT_EQ(ping_pong(3.0f, 2.0f), 1.0f);
  EXPECT_EQ(ping_pong(1.0f, 2.0f), 1.0f);
  EXPECT_EQ(ping_pong(4.0f, 2.0f), 0.0f);
}

TEST(MathScalar, AnglesAcross360) {
  EXPECT_FLOAT_EQ(delta_angle(350.0f, 10.0f), 20.0f);
  EXPECT_FLOAT_EQ(delta_angle(10.0f, 350.0f), -20.0f);
  EXPECT_FLOAT_EQ(delta_angle(0.0f, 180.0f), 180.0f);
  EXPECT_FLOAT_EQ(delta_angle(180.0f, 0.0f), 180.0f);  // (-180, 180]
  EXPECT_FLOAT_EQ(delta_angle(0.0f, 720.0f + 90.0f), 90.0f);
  // The result is not wrapped: 350 plus half of the 20 degree gap is 360, not 0.
  EXPECT_FLOAT_EQ(lerp_angle(350.0f, 10.0f, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(lerp_angle(10.0f, 350.0f, 0.5f), 0.0f);
  EXPECT_FLOAT_EQ(lerp_angle(350.0f, 10.0f, 3.0f), 370.0f);  // clamped t
  EXPECT_FLOAT_EQ(move_towards_angle(350.0f, 10.0f, 5.0f), 355.0f);
  // The step exceeds the 20 degrees left, so the target comes back as it was passed, 10 and not
  // 370.
  EXPECT_FLOAT_EQ(move_towards_angle(350.0f, 10.0f, 50.0f), 10.0f);
}

TEST(MathScalar, SignApproximately) {
  // Zero counts as positive, so the result can't be used to detect zero.
  EXPECT_EQ(sign(0.0f), 1.0f);
  EXPECT_EQ(sign(-0.0f), 1.0f);
  EXPECT_EQ(sign(-3.0f), -1.0f);
  EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(approximately(1.0f, 1.001f));
  EXPECT_TRUE(approximately(0.0f, 0.0f));
}

// ---------------------------------------------------------------- vectors

TEST(MathVector, Basics) {
  EXPECT_EQ(magnitude(Vec3{3, 4, 0}), 5.0f);
  EXPECT_EQ(sqr_magnitude(Vec3{3, 4, 0}), 25.0f);
  expect_vec_near(normalized(Vec3{0, 0, 5}), Vec3{0, 0, 1}, 0);
  expect_vec_near(normalized(Vec3{0, 0, 0}), Vec3{0, 0, 0}, 0);
  // A vector this short is treated as having no direction and gives zero, just as the zero vector
  // does, instead of blowing up rounding noise to unit length.
  expect_vec_near(normalized(Vec3{1e-7f, 0, 0}), Vec3{0, 0, 0}, 0);
  EXPECT_EQ(distance(Vec3{1, 1, 1}, Vec3{1, 1, 4}), 3.0f);
  expect_vec_near(cross(Vec3{1, 0, 0}, Vec3{0, 1, 0}), Vec3{0, 0, 1}, 0);
  EXPECT_NEAR(angle(Vec3{1, 0, 0}, Vec3{0, 1, 0}), 90.0f, 1e-4f);
  EXPECT_NEAR(angle(Vec3{1, 0, 0}, Vec3{-1, 0, 0}), 180.0f, 1e-4f);
  EXPECT_EQ(angle(Vec3{0, 0, 0}, Vec3{0, 1, 0}), 0.0f);
  // Turning from +z to +x about +y counts as positive, in line with the yaw convention tested
  // below.
  EXPECT_NEAR(signed_angle(Vec3{0, 0, 1}, Vec3{1, 0, 0}, Vec3{0, 1, 0}), 90.0f, 1e-4f);
  EXPECT_NEAR(signed_angle(Vec3{1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0}), -90.0f, 1e-4f);
  // The length of the axis must not matter: dot 8 over squared length 4 is 2, and 2 times (0, 2,
  // 0) is (0, 4, 0).
  expect_vec_near(project(Vec3{3, 4, 5}, Vec3{0, 2, 0}), Vec3{0, 4, 0});
  expect_vec_near(project_on_plane(Vec3{3, 4, 5}, Vec3{0, 2, 0}), Vec3{3, 0, 5});
  expect_vec_near(clamp_magnitude(Vec3{0, 10, 0}, 2.0f), Vec3{0, 2, 0});
  expect_vec_near(clamp_magnitude(Vec3{0, 1, 0}, 2.0f), Vec3{0, 1, 0});
}

// ---------------------------------------------------------------- quaternions

TEST(MathQuat, YawConvention) {
  expect_vec_near(rotate(euler(0, 90, 0), Vec3{0, 0, 1}), Vec3{1, 0, 0});
  expect_vec_near(rotate(euler(0, 0, 0), Vec3{0, 0, 1}), Vec3{0, 0, 1});
  expect_vec_near(rotate(angle_axis(90, Vec3{0, 1, 0}), Vec3{0, 0, 1}), Vec3{1, 0, 0});
  // Positive pitch looks down (left-handed: +x turns +z toward -y).
  expect_vec_near(rotate(euler(90, 0, 0), Vec3{0, 0, 1}), Vec3{0, -1, 0});
  // Positive roll turns +x toward +y: z 90 turns +x into +y.
  expect_vec_near(rotate(euler(0, 0, 90), Vec3{1, 0, 0}), Vec3{0, 1, 0});
  EXPECT_NEAR(yaw_of(Vec3{1, 0, 0}), 90.0f, 1e-4f);
  // Yaw is reported from 0 up to 360, so -x gives 270 rather than -90.
  EXPECT_NEAR(yaw_of(Vec3{-1, 0, 0}), 270.0f, 1e-4f);
  expect_vec_near(forward_of(euler(0, 90, 0)), Vec3{1, 0, 0});
}

TEST(MathQuat, EulerOrder) {
  const Vec3 e{30, 40, 50};
  // Factor order matters: with three nonzero angles, swapping any two factors would give another
  // rotation.
  const Quat composed = angle_axis(e.y, Vec3{0, 1, 0}) * angle_axis(e.x, Vec3{1, 0, 0}) * angle_axis(e.z, Vec3{0, 0, 1});
  expect_same_rotation(euler(e), composed, 0.01f);
}

TEST(MathQuat, EulerRoundTrips) {
  // Pitches stay within 90 degrees of level, counting 340 as -20, so each rotation has one set of
  // angles and the input itself must come back, wrapped into 0 to 360.
  const Vec3 table[] = {{0, 0, 0}, {0, 90, 0}, {10, 20, 30}, {45, 270, 0}, {-30, 10, 5}, {80, 359, 359},
                        {-89, 180, 90}, {0, 0, 180}, {20, 0, 0}, {340, 45, 0}, {0, 300, 12.5f}};
  for (const Vec3& e : table) {
    const Vec3 back = euler_angles(euler(e));
    EXPECT_GE(back.x, 0.0f); EXPECT_LT(back.x, 360.0f);
    EXPECT_GE(back.y, 0.0f); EXPECT_LT(back.y, 360.0f);
    EXPECT_GE(back.z, 0.0f); EXPECT_LT(back.z, 360.0f);
    EXPECT_LT(angle_diff(back.x, e.x), 0.01f) << e.x << " " << e.y << " " << e.z;
    EXPECT_LT(angle_diff(back.y, e.y), 0.01f) << e.x << " " << e.y << " " << e.z;
    EXPECT_LT(angle_diff(back.z, e.z), 0.01f) << e.x << " " << e.y << " " << e.z;
  }
  EXPECT_NEAR(euler_angles(euler(-20, 0, 0)).x, 340.0f, 1e-3f);
  // Gimbal lock: the rotation survives.
  for (const Vec3& e : {Vec3{90, 30, 0}, Vec3{-90, 30, 20}, Vec3{90, 0, 45}}) {
    // At a pitch of 90 or -90, yaw and roll turn about the same line, so many angle sets describe
    // one rotation. Only the rebuilt rotation is compared, with a looser limit.
    const Vec3 back = euler_angles(euler(e));
    EXPECT_FALSE(std::isnan(back.x) || std::isnan(back.y) || std::isnan(back.z));
    expect_same_rotation(euler(back), euler(e), 0.1f);
  }
}

TEST(MathQuat, LookRotation) {
  expect_same_rotation(look_rotation(Vec3{0, 0, 1}), identity_quat());
  expect_same_rotation(look_rotation(Vec3{1, 0, 0}), euler(0, 90, 0));
  expect_same_rotation(look_rotation(Vec3{0, 0, -1}), euler(0, 180, 0));
  expect_same_rotation(look_rotation(Vec3{-3, 0, 0}), euler(0, 270, 0));
  const Vec3 dir = normalized(Vec3{1, -1, 1});
  const Quat q = look_rotation(dir);
  expect_vec_near(forward_of(q), dir);
  EXPECT_NEAR(right_of(q).y, 0.0f, 1e-5f);  // no roll
  EXPECT_GT(up_of(q).y, 0.0f);
  expect_same_rotation(look_rotation(Vec3{0, 0, 0}), identity_quat());
  // Straight up and down run along the up direction, so no sideways axis can be derived from the
  // two; the result must still be finite and face the right way.
  for (const Vec3& f : {Vec3{0, 1, 0}, Vec3{0, -2, 0}}) {
    const Quat p = look_rotation(f);
    EXPECT_FALSE(std::isnan(p.w) || std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
    expect_vec_near(forward_of(p), normalized(f));
  }
  // Custom up.
  const Quat r = look_rotation(Vec3{0, 0, 1}, Vec3{1, 0, 0});
  expect_vec_near(up_of(r), Vec3{1, 0, 0});
}

TEST(MathQuat, SlerpLerpRotateTowards) {
  const Quat a = euler(0, 0, 0), b = euler(0, 90, 0);
  expect_same_rotation(slerp(a, b, 0.5f), euler(0, 45, 0));
  expect_same_rotation(slerp(a, b, 2.0f), b);
  expect_same_rotation(slerp_unclamped(a, b, 2.0f), euler(0, 180, 0));
  expect_same_rotation(lerp(a, b, 1.5f), b);
  // Halfway between the ends a normalised blend and a spherical one agree, so 45 is expected here;
  // at other fractions they would differ.
  expect_same_rotation(lerp(a, b, 0.5f), euler(0, 45, 0));
  // Shortest path even if b is given with the other sign.
  const Quat nb(-b.w, -b.x, -b.y, -b.z);
  // Blending toward the flipped sign without correcting it would take the long way round and end
  // at a yaw of 225 instead of 45.
  expect_same_rotation(slerp(a, nb, 0.5f), euler(0, 45, 0));
  expect_same_rotation(rotate_towards(a, b, 30.0f), euler(0, 30, 0));
  expect_same_rotation(rotate_towards(a, b, 100.0f), b);
  EXPECT_NEAR(angle(a, b), 90.0f, 1e-3f);
  EXPECT_EQ(angle(b, b), 0.0f);
  EXPECT_NEAR(angle(a, nb), 90.0f, 1e-3f);
}

TEST(MathQuat, FromToInverse) {
  expect_vec_near(rotate(from_to_rotation(Vec3{0, 0, 1}, Vec3{1, 0, 0}), Vec3{0, 0, 1}), Vec3{1, 0, 0});
  // Opposite directions have a zero cross product, so there is no unique axis and any
  // perpendicular one will do. Only the turned vector is checked, not the quaternion.
  expect_vec_near(rotate(from_to_rotation(Vec3{0, 0, 1}, Vec3{0, 0, -3}), Vec3{0, 0, 1}), Vec3{0, 0, -1});
  expect_vec_near(rotate(from_to_rotation(Vec3{1, 0, 0}, Vec3{-1, 0, 0}), Vec3{1, 0, 0}), Vec3{-1, 0, 0});
  const Quat q = euler(10, 20, 30);
  expect_same_rotation(q * inverse(q), identity_quat());
  const Vec3 v{1, 2, 3};
  expect_vec_near(rotate(inverse(q), rotate(q, v)), v);
}

// ---------------------------------------------------------------- random

TEST(MathRandom, IntInclusive) {
  random::seed(1234);
  bool saw0 = false, saw1 = false;
  for (int i = 0; i < 200; ++i) {
    const int r = random_int(0, 1);
    ASSERT_TRUE(r == 0 || r == 1);
    saw0 = saw0 || r == 0;
    saw1 = saw1 || r == 1;
  }
  EXPECT_TRUE(saw0);
  EXPECT_TRUE(saw1);
  std::set<int> seen;
  for (int i = 0; i < 500; ++i) {
    const int r = random_int(5, 3);  // swapped
    ASSERT_GE(r, 3);
    ASSERT_LE(r, 5);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(random_int(7, 7), 7);
  for (int i = 0; i < 100; ++i) {
    // The full int range holds 2^32 values, a count that wraps to 0 in 32 bits. Any result is
    // valid, so the loop only exercises the call.
    const int r = random_int(INT_MIN, INT_MAX);
    (void)r;
  }
  for (int i = 0; i < 100; ++i) {
    const int r = random_int(-3, -1);
    ASSERT_GE(r, -3);
    ASSERT_LE(r, -1);
  }
}

TEST(MathRandom, IndexAndExclusive) {
  random::seed(99);
  // An empty range gives 0, which is no valid index into an empty list, so callers have to check
  // for emptiness themselves.
  EXPECT_EQ(random_index(0), 0);
  EXPECT_EQ(random_index(-5), 0);
  std::set<int> seen;
  for (int i = 0; i < 600; ++i) {
    const int r = random_index(6);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 6);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 6u);
  for (int i = 0; i < 300; ++i) {
    const int r = random_int_exclusive(128, 255);
    ASSERT_GE(r, 128);
    ASSERT_LT(r, 255);
  }
  EXPECT_EQ(random_int_exclusive(4, 4), 4);
}

TEST(MathRandom, FloatWithinEnds) {
  random::seed(7);
  // Both start outside the range on the far side, so the first draw replaces them.
  float lo_seen = 10, hi_seen = -10;
  for (int i = 0; i < 2000; ++i) {
    const float r = random_float(0.8f, 2.0f);
    ASSERT_GE(r, 0.8f);
    ASSERT_LE(r, 2.0f);
    lo_seen = std::min(lo_seen, r);
    hi_seen = std::max(hi_seen, r);
    const float v = random_value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    // Neither 0.1 nor 0.3 is exact in binary, so scaling a fraction into the range could round
    // past an end; the result must stay inside all the same.
    const float w = random_float(0.1f, 0.3f);
    ASSERT_GE(w, 0.1f);
    ASSERT_LE(w, 0.3f);
  }
  EXPECT_LT(lo_seen, 0.85f);
  EXPECT_GT(hi_seen, 1.95f);
  EXPECT_EQ(random_float(3.0f, 3.0f), 3.0f);
  const float rev = random_float(5.0f, 1.0f);
  EXPECT_GE(rev, 1.0f);
  EXPECT_LE(rev, 5.0f);
  for (int i = 0; i < 200; ++i) ASSERT_LE(sqr_magnitude(random_inside_unit_sphere()), 1.0f);
}

TEST(MathRandom, SeedDeterminism) {
  // Mixes three kinds of draw in one sequence, so a change in how many numbers any of them takes
  // from the generator shifts the values after it.
  auto draw = [] {
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) {
      out.push_back(float(random_int(0, 1000)));
      out.push_back(random_float(-5.0f, 5.0f));
      out.push_back(float(random_index(17)));
    }
    return out;
  };
  random::seed(42);
  const auto a = draw();
  random::seed(42);
  const auto b = draw();
  random::seed(43);
  const auto c = draw();
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Pinned values: std::mt19937 is fully specified, and so are our mappings.
  random::seed(5489);
  // 5489 is the default seed of std::mt19937, and this is the first number it yields.
  EXPECT_EQ(random::next_u32(), 3499211612u);
  random::seed(42);
  const int first = random_int(0, 99);
  random::seed(42);
  EXPECT_EQ(random_int(0, 99), first);
}
