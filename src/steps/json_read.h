#pragma once
// The script reader: one JSON value (RFC 8259) plus the bare words NaN,
// Infinity and -Infinity, with object members kept in order.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "steps/json_value.h"

namespace steps {

// Deeper nesting is refused, so that nothing that reads, writes, compares or
// frees a value recurses without bound.
inline constexpr std::size_t MAX_NESTING = 1000;

struct ParseError {
  std::size_t line = 0;    // from 1
  std::size_t column = 0;  // from 1, in characters
  std::string reason;
};

struct ParseResult {
  bool ok = false;
  Value value;       // when ok
  ParseError error;  // when not
};

// Reads a whole file's bytes. A number without fraction and exponent is a
// whole number (a BigInteger beyond 64 bits), any other a double. Strings must
// be well-formed UTF-8; a lone surrogate escape is kept in its 3-byte form.
// Duplicate member names keep the first place and the last value.
ParseResult read_json(std::string_view text);

// A long read watched as it goes. Each element of a top-level array goes to
// `take` as soon as it has been read, and the array itself comes back empty,
// so that a large script never holds all its values twice.
struct TopLevelElements {
  std::function<void(Value&& element)> take;
  // Called after every PROGRESS_EVERY elements with the count so far and the
  // first byte that the reader will still look at: the bytes before it may be
  // given back. Answering false stops the read, which then fails with the
  // reason STOPPED.
  std::function<bool(std::size_t count, const char* needed_from)> progress;
};
inline constexpr std::size_t PROGRESS_EVERY = 4096;
inline constexpr const char* STOPPED = "stopped before the end";

ParseResult read_json(std::string_view text, const TopLevelElements& elements);

// "line 3, column 7: <reason>"
std::string describe(const ParseError& error);

}  // namespace steps
