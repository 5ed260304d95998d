// The entry parsers never crash, and what they accept writes to a text that
// they accept again with the same value.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "steps/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (const auto whole = steps::parse_whole_number(input)) {
    const auto again = steps::parse_whole_number(whole->text);
    if (!again || again->text != whole->text || again->value != whole->value ||
        again->fits != whole->fits)
      __builtin_trap();
    if (whole->fits && steps::whole_number_text(whole->value) != whole->text) __builtin_trap();
  }

  if (const auto decimal = steps::parse_decimal_number(input)) {
    const auto again = steps::parse_decimal_number(steps::float_text(*decimal));
    if (!again) __builtin_trap();
    if (std::isnan(*decimal)
            ? !std::isnan(*again)
            : std::bit_cast<std::uint64_t>(*again) != std::bit_cast<std::uint64_t>(*decimal))
      __builtin_trap();
  }
  return 0;
}
