/*
 * Formats whole and floating-point numbers as text, independent of locale. Finite doubles go
 * through write_finite(), which has to_chars find the shortest digits that read back exactly, then
 * lays those digits out again in positional or exponent form. The appending functions do the work
 * in small stack buffers, and the string-returning ones wrap them.
 */
#include "steps/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "steps/json_value.h"

namespace steps {

namespace {

// Writes a finite value in its text form to `out`, which has room for 32
// characters, and returns the end.
char* write_finite(char* out, double value) {
  // Shortest round-trip digits in scientific form: "-d.ddde-XX".
  char sci[32];
  const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  const char* p = sci;
  const char* const end = res.ptr;
  if (*p == '-') {
    *out++ = '-';
    ++p;
  }
  char digits[24];
  std::size_t n = 0;
  // Relies on an 'e' being there, which "nan" and "inf" lack; this is why callers must sort out
  // non-finite values first.
  while (*p != 'e') {
    if (*p != '.') digits[n++] = *p;
    ++p;
  }
  ++p;  // 'e'
  const bool negative_exponent = *p == '-';
  ++p;  // the exponent's sign is always written by to_chars
  int exponent = 0;
  // from_chars accepts no '+', so the sign was skipped above; leading zeros are fine, "05" giving
  // 5.
  std::from_chars(p, end, exponent);
  if (negative_exponent) exponent = -exponent;

  if (exponent < -4 || exponent > 15) {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      std::memcpy(out, digits + 1, n - 1);
      out += n - 1;
    }
    *out++ = 'e';
    *out++ = negative_exponent ? '-' : '+';
    const int magnitude = negative_exponent ? -exponent : exponent;
    // Pads the exponent to two digits, as in "1e-05"; three-digit ones stay as they are.
    if (magnitude < 10) *out++ = '0';
    return std::to_chars(out, out + 4, magnitude).ptr;
  }
  if (exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    // One zero fewer than the exponent's size: 0.00012 has digits "12" and exponent -4, so three
    // zeros follow the point.
    for (int i = -1; i > exponent; --i) *out++ = '0';
    std::memcpy(out, digits, n);
    return out + n;
  }
  const auto whole_digits = static_cast<std::size_t>(exponent) + 1;
  // All digits lie before the point: 1500 has digits "15" and exponent 3, so two zeros fill up
  // four places and the result is "1500.0".
  if (n <= whole_digits) {
    std::memcpy(out, digits, n);
    out += n;
    for (std::size_t i = n; i < whole_digits; ++i) *out++ = '0';
    *out++ = '.';
    *out++ = '0';
    return out;
  }
  // The point falls inside the digits: "125" with exponent 1 becomes "12.5".
  std::memcpy(out, digits, whole_digits);
  out += whole_digits;
  *out++ = '.';
  std::memcpy(out, digits + whole_digits, n - whole_digits);
  return out + (n - whole_digits);
}

}  // namespace

char* write_float_text(char* out, double value) { return write_finite(out, value); }

std::string whole_number_text(std::int64_t value) {
  std::string out;
  append_whole_number_text(out, value);
  return out;
}

void append_whole_number_text(std::string& out, std::int64_t value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

std::string float_text(double value) {
  std::string out;
  append_float_text(out, value);
  return out;
}

void append_float_text(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
  } else if (std::isinf(value)) {
    out += value > 0 ? "inf" : "-inf";
  } else {
    char buf[32];
    out.append(buf, write_finite(buf, value));
  }
}

}  // namespace steps
