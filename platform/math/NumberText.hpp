// Text of numbers, independent of the language (always "." as the decimal point, no grouping).
#pragma once

#include <string>
#include <string_view>

namespace qn {

/// Shortest round-trip text of the 32-bit float: 5 -> "5", 2.35f -> "2.35", -0.5f -> "-0.5",
/// 1e7f -> "10000000". No exponent for magnitudes in [1e-5, 1e15); outside that, the general
/// shortest form of std::to_chars ("1e+15", "1e-06"). -0 prints "0"; NaN "NaN";
/// infinities "Infinity" and "-Infinity" (as C# does).
std::string to_text(float v);
std::string to_text(int v);
std::string to_text(long long v);

/// Fixed number of decimals, as C# "0.0" (decimals 1) or "0." / "0" (decimals 0): rounds the
/// float's shortest decimal text to nearest, halves away from zero (2.25f -> "2.3",
/// 2.35f -> "2.4", 0.5f with 0 decimals -> "1"). A result that is all zeros has no minus sign.
/// decimals < 0 counts as 0; more than 30 counts as 30.
std::string format_fixed(float v, int decimals);

/// Whole-string decimal int with an optional sign and surrounding white space (" -12 ").
/// On failure (empty, junk, overflow) returns false and sets out = 0.
bool parse_int(std::string_view s, int& out);
int parse_int_or_zero(std::string_view s);
/// Whole-string decimal float ("1.5", "-2", ".5", "1e3", optional sign and surrounding white
/// space; "." is the only decimal point). On failure (or overflow) returns false and out = 0.
bool parse_float(std::string_view s, float& out);
float parse_float_or_zero(std::string_view s);

}  // namespace qn
