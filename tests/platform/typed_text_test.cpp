// The characters of a text to type: what every injector types, and the texts
// that each refuses before it types anything.

#include "platform/typed_text.h"

#include <gtest/gtest.h>

#include "platform/input.h"

namespace {

TEST(TypedCharacters, ReadsUtf8AndLineBreaks) {
  struct Case {
    const char* text;
    std::u32string characters;
  };
  const Case cases[] = {
      {"", U""},
      {"Grüße, €5", U"Grüße, €5"},
      {"a\r\nb\rc\nd\te", U"a\nb\nc\nd\te"},  // each line break once, whatever its form
      {"\xf0\x9f\x99\x82!", U"\U0001F642!"},
      {"\xc2\xa0", U"\u00a0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<char32_t> read = platform::typed_characters(c.text);
    EXPECT_EQ(std::u32string(read.begin(), read.end()), c.characters);
  }
}

TEST(TypedCharacters, RefusesWhatNoKeyTypes) {
  const char* refused[] = {
      "ok\xff",            // no UTF-8 byte
      "ok\xc3",            // cut off
      "\xc0\xaf",          // overlong '/'
      "\xed\xa0\x80",      // a UTF-16 surrogate
      "\xf4\x90\x80\x80",  // past U+10FFFF
      "a\x01",             // a control character
      "a\x7f",             // Delete
      "\xc2\x85",          // a C1 control character
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_THROW(platform::typed_characters(text), platform::InputError);
  }
}

}  // namespace
