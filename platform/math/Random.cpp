/*
 * Draws every random value from one shared Mersenne twister, so the results depend on the seed and
 * on the order and number of draws made before. Integers go through rejection sampling and floats
 * through a 24-bit fraction; the sphere points and the chance test build on those floats. Adding
 * or removing a draw shifts all later results for a given seed.
 */
#include "platform/math/Random.hpp"

#include <chrono>
#include <cmath>
#include <random>
#include <utility>

namespace qn {

namespace {
std::mt19937& engine() {
  static std::mt19937 e;  // default seed 5489 until seeded
  return e;
}
}  // namespace

namespace random {

void seed(uint32_t s) { engine().seed(s); }

void seed_nondeterministic() {
  std::random_device rd;
  const auto t = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  engine().seed(static_cast<uint32_t>(rd() ^ t ^ (t >> 32)));
}

uint32_t next_u32() { return static_cast<uint32_t>(engine()()); }

uint32_t next_below(uint32_t n) {
  if (n == 0) return 0;
  // Largest multiple of n that fits in 2^32; draws at or above it are rejected.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % n);
  for (;;) {
    const uint32_t x = next_u32();
    if (x < limit) return x % n;
  }
}

}  // namespace random

int random_int(int lo, int hi) {
  if (lo > hi) std::swap(lo, hi);
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - static_cast<int64_t>(lo)) + 1;
  // The full int range has a span of 2^32, which would truncate to 0 in 32 bits, so it takes a raw
  // draw instead.
  const uint32_t off = span == (uint64_t{1} << 32) ? random::next_u32() : random::next_below(static_cast<uint32_t>(span));
  return static_cast<int>(static_cast<int64_t>(lo) + off);
}

int random_int_exclusive(int lo, int hi) {
  if (hi <= lo) return lo;
  return random_int(lo, hi - 1);
}

int random_index(int n) {
  if (n <= 0) return 0;
  return static_cast<int>(random::next_below(static_cast<uint32_t>(n)));
}

float random_value() {
  const uint32_t k = random::next_u32() >> 8;  // 0 .. 2^24 - 1, each exact in float
  return static_cast<float>(k) / 16777215.0f;
}

float random_float(float lo, float hi) {
  const float t = random_value();
  if (t >= 1.0f) return hi;
  if (t <= 0.0f) return lo;
  // Computed in double because hi - lo can overflow a float; the clamp below catches rounding past
  // an end.
  const float r = static_cast<float>(static_cast<double>(lo) + (static_cast<double>(hi) - lo) * t);
  const float mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo;
  return r < mn ? mn : (r > mx ? mx : r);
}

Vec3 random_inside_unit_sphere() {
  for (;;) {
    const float x = random_float(-1.0f, 1.0f);
    const float y = random_float(-1.0f, 1.0f);
    const float z = random_float(-1.0f, 1.0f);
    if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
  }
}

Vec3 random_on_unit_sphere() {
  for (;;) {
    const Vec3 v = random_inside_unit_sphere();
    const float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    // Very short vectors are redrawn, which avoids dividing by a length near zero.
    if (sq > 1e-6f) return v / std::sqrt(sq);
  }
}

bool random_chance(float p) {
  // Written as a negation so that NaN also gives false; neither early return consumes a draw.
  if (!(p > 0.0f)) return false;
  if (p >= 1.0f) return true;
  return random_value() < p;
}

}  // namespace qn
