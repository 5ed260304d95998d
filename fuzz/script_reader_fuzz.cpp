// Whatever the reader accepts, the writer writes in a form that reads back to
// the same value and writes again to the same bytes; a script (an array of
// objects) writes the same as a step list as it does as a plain value.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "steps/json_read.h"
#include "steps/json_write.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const steps::ParseResult first = steps::read_json(input);
  // The elements of a top-level array taken one at a time read the same, and
  // fail at the same place.
  {
    steps::Array taken;
    steps::TopLevelElements elements;
    elements.take = [&](steps::Value&& v) { taken.push_back(std::move(v)); };
    const steps::ParseResult one_by_one = steps::read_json(input, elements);
    if (one_by_one.ok != first.ok) __builtin_trap();
    if (!first.ok && steps::describe(one_by_one.error) != steps::describe(first.error))
      __builtin_trap();
    if (first.ok && first.value.is_array() && !(steps::Value(std::move(taken)) == first.value))
      __builtin_trap();
    if (first.ok && !first.value.is_array() && !(one_by_one.value == first.value)) __builtin_trap();
  }
  if (!first.ok) {
    if (first.error.line == 0 || first.error.column == 0 || first.error.reason.empty())
      __builtin_trap();
    return 0;
  }
  const std::string once = steps::write_json(first.value);
  const steps::ParseResult second = steps::read_json(once);
  if (!second.ok) __builtin_trap();
  if (!(second.value == first.value)) __builtin_trap();
  if (steps::write_json(second.value) != once) __builtin_trap();
  for (unsigned char c : once) {
    if (c >= 0x80 || (c < 0x20 && c != '\n')) __builtin_trap();  // pure ASCII
  }

  if (first.value.is_array()) {
    steps::StepList list;
    for (const steps::Value& element : first.value.as_array()) {
      if (!element.is_object()) return 0;
      list.push_back(std::make_shared<steps::ClickStep>(element.as_object()));
    }
    if (steps::write_script(list) != once) __builtin_trap();
  }
  return 0;
}
