// One seedable random source for the whole game (process-global; the game is single-threaded).
// Built on std::mt19937 with our own uniform mappings, so one seed gives the same sequence
// on every machine and standard library. Tests call qn::random::seed(...).
#pragma once

#include <cstdint>

#include "platform/math/Types.hpp"

namespace qn {

namespace random {
/// Reseed the global source. Before any call the source is seeded with std::mt19937's default (5489).
void seed(uint32_t s);
/// Reseed from the clock and std::random_device (for the real game at start-up; never in tests).
void seed_nondeterministic();
/// Next raw 32-bit draw of the Mersenne twister.
uint32_t next_u32();
/// Uniform in [0, n) without bias (rejection). n == 0 gives 0 without drawing.
uint32_t next_below(uint32_t n);
}  // namespace random

/// Uniform int in [lo, hi], both ends included. lo > hi: the ends are swapped.
int random_int(int lo, int hi);
/// Uniform int in [lo, hi): the C# Random.Range(int, int) convention. hi <= lo gives lo (no draw).
int random_int_exclusive(int lo, int hi);
/// Uniform index 0..n-1; n <= 0 gives 0 (no draw).
int random_index(int n);
/// Uniform float in [lo, hi], both ends included (and reachable); the result never leaves the ends.
float random_float(float lo, float hi);
/// Uniform in [0, 1], both ends included (2^24 evenly spaced values k / (2^24 - 1)).
float random_value();
/// Uniform point inside (or on) the unit sphere (rejection sampling).
Vec3 random_inside_unit_sphere();
/// Uniform point on the unit sphere.
Vec3 random_on_unit_sphere();
/// true with probability p (clamped to [0, 1]).
bool random_chance(float p);

}  // namespace qn
