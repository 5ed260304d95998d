#pragma once
// A value from a file or the command line, as a message quotes it.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The most characters of a value that a message quotes.
inline constexpr std::size_t MOST_QUOTED = 80;

// `text` between `mark`s, whole when it has at most MOST_QUOTED characters,
// else its first MOST_QUOTED and "...", so that a value of 100 KB read from a
// script does not fill the terminal or the dialog. A character is a UTF-8
// sequence, never cut in two.
std::string quoted(std::string_view text, std::string_view mark = "\"");

}  // namespace platform
