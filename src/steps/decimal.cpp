/*
 * Converts checked decimal text by taking off the sign, giving the rest to from_chars and putting
 * the sign back. When from_chars reports a range error it stores no value, so leading_exponent
 * tells from the text whether the number was too large or too small.
 */
#include "steps/decimal.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace steps::detail {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal exponent of the first non-zero digit of the value; only its
// sign matters, so it saturates far from the int range.
std::int64_t leading_exponent(std::string_view s) {
  std::size_t i = 0;
  std::int64_t integer_digits = 0;
  bool seen_nonzero = false;
  std::int64_t zeros_after_point = 0;
  while (i < s.size() && is_digit(s[i])) {
    if (s[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++integer_digits;
    ++i;
  }
  std::int64_t lead = integer_digits - 1;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] == '0' && !seen_nonzero) {
      ++zeros_after_point;
      ++i;
    }
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  // For 0.005 two zeros follow the point, so lead is -3; with e400 the sum is 397, which means
  // overflow.
  if (!seen_nonzero) lead = -zeros_after_point - 1;
  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    for (; i < s.size() && is_digit(s[i]); ++i) {
      // Further digits are dropped past this bound, so a long exponent cannot overflow.
      if (exponent < 1'000'000'000'000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return lead + exponent;
}

}  // namespace

double decimal_to_double(std::string_view ascii) {
  bool negative = false;
  // from_chars does not accept a leading plus.
  if (!ascii.empty() && (ascii.front() == '+' || ascii.front() == '-')) {
    negative = ascii.front() == '-';
    ascii.remove_prefix(1);
  }
  double value = 0.0;
  const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value,
                                   std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    value = leading_exponent(ascii) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  // Negating last keeps the sign of a zero too.
  return negative ? -value : value;
}

}  // namespace steps::detail
