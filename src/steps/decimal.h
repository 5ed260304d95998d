#pragma once
// Turning checked decimal text into a double, shared by the script reader and
// the delay entry.

#include <string_view>

namespace steps::detail {

// `ascii` is an optional sign, digits with an optional point (at least one
// digit on either side of it), and an optional exponent: "e" or "E", an
// optional sign and digits. Gives the nearest double (ties to even); a
// magnitude beyond the double range gives infinity, one below the smallest
// denormal gives zero, both with the text's sign.
double decimal_to_double(std::string_view ascii);

}  // namespace steps::detail
