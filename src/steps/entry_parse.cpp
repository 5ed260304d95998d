// The parsers of the entry fields. Entries come from a Qt line edit, so any
// Unicode white space or decimal digit (full-width, Arabic-Indic, ...) may
// reach them; both count as their ASCII counterparts.
#include <QChar>
#include <QList>
#include <QString>
#include <charconv>
#include <cmath>
#include <limits>

#include "steps/decimal.h"
#include "steps/number_text.h"

namespace steps {

namespace {

using CodePoints = QList<uint>;

CodePoints code_points(std::string_view utf8) {
  // Bytes that are not UTF-8 become U+FFFD, which no rule accepts.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUcs4();
}

// The code points between leading and trailing white space.
struct Span {
  const uint* begin;
  const uint* end;
  bool empty() const { return begin == end; }
  uint peek() const { return *begin; }
};

Span trimmed(const CodePoints& text) {
  Span s{text.data(), text.data() + text.size()};
  while (!s.empty() && QChar::isSpace(s.peek())) ++s.begin;
  while (!s.empty() && QChar::isSpace(*(s.end - 1))) --s.end;
  return s;
}

int digit_of(uint c) {
  if (QChar::category(c) != QChar::Number_DecimalDigit) return -1;
  return QChar::digitValue(c);
}

// Reads one or more digits with single underscores between two digits and
// appends them to `out` in ASCII. Gives false, consuming nothing useful, when
// no digit stands at the start or an underscore is not between two digits.
bool read_digits(Span& s, std::string& out) {
  if (s.empty() || digit_of(s.peek()) < 0) return false;
  for (;;) {
    out += static_cast<char>('0' + digit_of(s.peek()));
    ++s.begin;
    if (s.empty()) return true;
    if (s.peek() == '_') {
      ++s.begin;
      if (s.empty() || digit_of(s.peek()) < 0) return false;
      continue;
    }
    if (digit_of(s.peek()) < 0) return true;
  }
}

bool read_sign(Span& s, std::string& out) {
  if (s.empty() || (s.peek() != '+' && s.peek() != '-')) return false;
  out += static_cast<char>(s.peek());
  ++s.begin;
  return true;
}

bool equals_ignoring_case(Span s, std::string_view word) {
  if (static_cast<std::size_t>(s.end - s.begin) != word.size()) return false;
  for (char w : word) {
    uint c = *s.begin++;
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c != static_cast<uint>(w)) return false;
  }
  return true;
}

}  // namespace

std::optional<WholeNumber> parse_whole_number(std::string_view utf8) {
  const CodePoints text = code_points(utf8);
  Span s = trimmed(text);
  std::string sign;
  read_sign(s, sign);
  std::string digits;
  if (!read_digits(s, digits) || !s.empty()) return std::nullopt;

  const auto first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() - 1 : first);
  const bool negative = sign == "-" && digits != "0";

  WholeNumber result;
  result.text = negative ? "-" + digits : digits;
  const auto res = std::from_chars(result.text.data(), result.text.data() + result.text.size(),
                                   result.value);
  if (res.ec == std::errc::result_out_of_range) {
    result.fits = false;
    result.value = negative ? std::numeric_limits<std::int64_t>::min()
                            : std::numeric_limits<std::int64_t>::max();
  }
  return result;
}

std::optional<double> parse_decimal_number(std::string_view utf8) {
  const CodePoints text = code_points(utf8);
  Span s = trimmed(text);
  std::string number;
  const bool has_sign = read_sign(s, number);
  const bool negative = has_sign && number == "-";

  if (equals_ignoring_case(s, "inf") || equals_ignoring_case(s, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_case(s, "nan")) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return negative ? -nan : nan;
  }

  const bool integer_part = !s.empty() && s.peek() != '.';
  if (integer_part && !read_digits(s, number)) return std::nullopt;
  if (!s.empty() && s.peek() == '.') {
    number += '.';
    ++s.begin;
    const bool fraction = !s.empty() && digit_of(s.peek()) >= 0;
    if (fraction && !read_digits(s, number)) return std::nullopt;
    if (!integer_part && !fraction) return std::nullopt;
    if (!fraction) number += '0';  // "5." reads as 5.0
  }
  if (!integer_part && number.find('.') == std::string::npos) return std::nullopt;
  if (!s.empty() && (s.peek() == 'e' || s.peek() == 'E')) {
    number += 'e';
    ++s.begin;
    read_sign(s, number);
    if (!read_digits(s, number)) return std::nullopt;
  }
  if (!s.empty()) return std::nullopt;
  if (number.size() > 1 && number[0] == '.') number.insert(0, 1, '0');
  if (number.size() > 2 && (number[0] == '+' || number[0] == '-') && number[1] == '.') {
    number.insert(1, 1, '0');
  }
  return detail::decimal_to_double(number);
}

}  // namespace steps
