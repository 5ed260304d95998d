// Parsers of the entry fields. (Being written: see the script files work.)
#include "steps/number_text.h"

namespace steps {

std::optional<WholeNumber> parse_whole_number(std::string_view) { return std::nullopt; }
std::optional<double> parse_decimal_number(std::string_view) { return std::nullopt; }

}  // namespace steps
