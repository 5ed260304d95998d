#include "platform/quoted_text.h"

namespace platform {

std::string quoted(std::string_view text, std::string_view mark) {
  std::size_t characters = 0;
  std::size_t end = 0;
  for (; end < text.size(); ++end) {
    // A byte that continues a sequence starts no character.
    if ((static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) continue;
    if (characters == MOST_QUOTED) break;
    ++characters;
  }
  std::string out(mark);
  out += text.substr(0, end);
  if (end < text.size()) out += "...";
  out += mark;
  return out;
}

}  // namespace platform
