#pragma once
// The characters of a text to type, read from UTF-8 once for every injector,
// so that each backend refuses the same texts before it types anything.

#include <string>
#include <vector>

namespace platform {

// The code points of `utf8`, a line break as '\n' (a "\r\n" pair counts as
// one) and a tab as '\t'. Throws InputError, naming what is wrong, for text
// that is not UTF-8 or holds another control character: no key types those.
std::vector<char32_t> typed_characters(const std::string& utf8);

}  // namespace platform
