/*
 * Converts numbers to text and back on top of std::to_chars and std::from_chars, so the locale has
 * no effect. Both float writers take their digits from the shortest round-trip text, and fixed
 * decimals are rounded on that text rather than on the binary value. The parsers trim, check the
 * leading characters and demand that the whole text is consumed; the output is zeroed first and
 * set only on success.
 */
#include "platform/math/NumberText.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace qn {

namespace {

// Callers must rule out finite values first, since whatever is not NaN comes back as an infinity.
std::string special_text(float v) {
  if (std::isnan(v)) return "NaN";
  return v > 0 ? "Infinity" : "-Infinity";
}

// Shortest round-trip digits in fixed notation (works for every finite float).
std::string shortest_fixed(float v) {
  // The longest float in fixed form takes about 50 characters, so the buffer suffices and r.ec is
  // not checked.
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string to_text(float v) {
  if (!std::isfinite(v)) return special_text(v);
  if (v == 0.0f) return "0";
  const float m = std::fabs(v);
  if (m >= 1e-5f && m < 1e15f) return shortest_fixed(v);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
  return std::string(buf, r.ptr);
}

std::string to_text(int v) { return std::to_string(v); }
std::string to_text(long long v) { return std::to_string(v); }

std::string format_fixed(float v, int decimals) {
  if (!std::isfinite(v)) return special_text(v);
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  std::string s = shortest_fixed(std::fabs(v));
  const bool negative = std::signbit(v);
  std::string int_part, frac;
  if (auto dot = s.find('.'); dot != std::string::npos) {
    int_part = s.substr(0, dot);
    frac = s.substr(dot + 1);
  } else {
    int_part = s;
  }
  bool round_up = false;
  if (static_cast<int>(frac.size()) > decimals) {
    // 2.35f is stored slightly below 2.35, yet its text digit '5' still rounds it to 2.4 at one
    // decimal.
    round_up = frac[decimals] >= '5';  // halves away from zero on the decimal text
    frac.resize(decimals);
  } else {
    frac.append(decimals - frac.size(), '0');
  }
  if (round_up) {
    std::string digits = int_part + frac;
    int i = static_cast<int>(digits.size()) - 1;
    // Carries through trailing nines: 9.96 at one decimal gives "99", which becomes "00" with i at
    // -1; the inserted 1 makes "100", split from the right into 10 and 0.
    for (; i >= 0; --i) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
    }
    if (i < 0) digits.insert(digits.begin(), '1');
    int_part = digits.substr(0, digits.size() - frac.size());
    frac = digits.substr(digits.size() - frac.size());
  }
  bool all_zero = true;
  // Tested after rounding, so -0.04 at one decimal gives "0.0" without a minus.
  for (char c : int_part + frac) all_zero = all_zero && c == '0';
  std::string out;
  if (negative && !all_zero) out += '-';
  out += int_part;
  if (decimals > 0) {
    out += '.';
    out += frac;
  }
  return out;
}

bool parse_int(std::string_view s, int& out) {
  out = 0;
  s = trim(s);
  if (s.empty()) return false;
  const bool plus = s.front() == '+';
  // from_chars does not accept a leading plus, so it is removed here.
  if (plus) s.remove_prefix(1);
  {
    // After the sign there must be a digit (from_chars would take "-" itself after a "+").
    std::string_view body = (!plus && !s.empty() && s.front() == '-') ? s.substr(1) : s;
    if (body.empty() || body.front() < '0' || body.front() > '9') return false;
  }
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // from_chars stops at the first character it cannot use, so "12abc" parses as 12 and only the
  // end pointer reveals the junk.
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

int parse_int_or_zero(std::string_view s) {
  int v = 0;
  parse_int(s, v);
  return v;
}

bool parse_float(std::string_view s, float& out) {
  out = 0.0f;
  s = trim(s);
  if (s.empty()) return false;
  const bool plus = s.front() == '+';
  if (plus) s.remove_prefix(1);
  {
    // Only decimal text (digits, '.', exponent) is accepted: no "inf", "nan" or hex.
    std::string_view body = (!plus && !s.empty() && s.front() == '-') ? s.substr(1) : s;
    // A lone "." passes this check but from_chars refuses it.
    if (body.empty() || !((body.front() >= '0' && body.front() <= '9') || body.front() == '.')) return false;
  }
  float v = 0.0f;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

float parse_float_or_zero(std::string_view s) {
  float v = 0.0f;
  parse_float(s, v);
  return v;
}

}  // namespace qn
