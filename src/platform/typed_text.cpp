/*
 * Decodes UTF-8 strictly, one character a turn: the lead byte gives the length, the following
 * bytes add their bits, then line breaks and control characters are dealt with. The first fault
 * throws, so a caller gets the whole text or nothing.
 */
#include "platform/typed_text.h"

#include "platform/input.h"

namespace platform {

std::vector<char32_t> typed_characters(const std::string& utf8) {
  std::vector<char32_t> characters;
  characters.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  auto not_utf8 = [&](std::size_t at) {
    return InputError("Cannot type the text: it is not UTF-8 (byte " + std::to_string(at + 1) +
                      ").");
  };
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i];
    int length = 0;
    char32_t c = 0;
    // Leads 0xc0 and 0xc1 fall through to the refusal, since they could only begin overlong forms.
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if (lead >= 0xc2 && lead < 0xe0) {
      length = 2;
      c = lead & 0x1f;
    } else if (lead >= 0xe0 && lead < 0xf0) {
      length = 3;
      c = lead & 0x0f;
    } else if (lead >= 0xf0 && lead < 0xf5) {
      length = 4;
      c = lead & 0x07;
    } else {
      throw not_utf8(i);
    }
    // Checked first so that the loop below never reads past the end.
    if (i + static_cast<std::size_t>(length) > size) throw not_utf8(i);
    for (int k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xc0) != 0x80) throw not_utf8(i);
      // For e2 82 ac, c goes from 0x2 to 0x82 to 0x20ac.
      c = (c << 6) | (bytes[i + k] & 0x3f);
    }
    // Overlong forms, UTF-16 surrogates and code points past Unicode's end.
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10ffff)) ||
        (c >= 0xd800 && c <= 0xdfff))
      throw not_utf8(i);
    i += static_cast<std::size_t>(length);
    if (c == '\r') {
      // The '\r' of a pair adds nothing, as the next turn adds the '\n'; a lone '\r' becomes one.
      if (i < size && bytes[i] == '\n') continue;
      c = '\n';
    }
    if ((c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7f && c < 0xa0))
      throw InputError("Cannot type the text: it holds a control character (code " +
                       std::to_string(static_cast<unsigned>(c)) + ") that no key types.");
    characters.push_back(c);
  }
  return characters;
}

}  // namespace platform
