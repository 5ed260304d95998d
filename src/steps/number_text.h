#pragma once
// The number text forms shared by the list view, the edit entries, status
// texts and script files, and the parsers of the entry fields.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace steps {

struct Value;

// Plain decimal, "-" when negative.
std::string whole_number_text(std::int64_t value);

// Shortest round-trip digits; positional for decimal exponents -4 to 15 with
// ".0" on whole values, exponent form ("1e-05", "2.5e+16") otherwise;
// "nan", "inf", "-inf" for the non-finite values.
std::string float_text(double value);

// The same forms appended to `out`, for writers that build one long text.
void append_whole_number_text(std::string& out, std::int64_t value);
void append_float_text(std::string& out, double value);
// A finite value's form written at `out`, which has room for 32 characters;
// gives the end of what was written.
char* write_float_text(char* out, double value);

// The text a value shows in the list view and the edit entries: numbers in
// their forms above, a text unchanged, and anything else as its JSON text.
std::string value_text(const Value& value);

// A whole number typed into an entry (the X and Y entries, the repeat count):
// white space, an optional sign, digits of any script with single underscores
// between them, white space.
struct WholeNumber {
  std::string text;        // canonical decimal text: "-" when negative, no leading zeros
  bool fits = true;        // false when beyond the signed 64-bit range
  std::int64_t value = 0;  // the value; saturated at the range's end when it does not fit
};
std::optional<WholeNumber> parse_whole_number(std::string_view utf8);

// A decimal number typed into the delay entry: the whole-number rules plus a
// point, fraction and exponent, or inf / infinity / nan in any case.
std::optional<double> parse_decimal_number(std::string_view utf8);

}  // namespace steps
