/*
 * Parses JSON text into a Value tree by recursive descent, in one forward pass with no separate
 * token stage. A Reader serves one parse: its cursor moves through the caller's text while
 * read_value picks a reader by the first byte, and arrays and objects call back into it one level
 * deeper. The first failure is recorded as a pointer and a reason, and false then travels up to
 * run, which turns the pointer into a line and column. Given TopLevelElements, the elements of an
 * outermost array are handed out one by one instead of being collected. NaN, Infinity and
 * -Infinity are accepted besides standard JSON.
 */
#include "steps/json_read.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "steps/decimal.h"
#include "steps/texts.h"

namespace steps {

namespace {

// A position in the text and an untranslated reason. Keeping just two pointers makes failing
// cheap; the line and column are worked out once, in locate.
struct Failure {
  const char* at;
  const char* reason;
};

// Holds pointers into the text and to the elements, not copies, so both must outlive the Reader.
// The cursor and the counters move on during run, so each parse needs a Reader of its own.
class Reader {
public:
  // Without `elements` the whole tree is kept in the result.
  explicit Reader(std::string_view text, const TopLevelElements* elements = nullptr)
      : p_(text.data()), end_(text.data() + text.size()), counted_to_(text.data()),
        elements_(elements) {}

  ParseResult run() {
    ParseResult result;
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) {
      fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "the file begins with a byte-order mark"));
    } else {
      skip_space();
      if (read_value(result.value, 0)) {
        skip_space();
        if (p_ == end_) {
          result.ok = true;
          return result;
        }
        fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "text after the value"));
      }
    }
    // What was read before the failure is dropped, so a failed result carries no half-built tree.
    // Elements already handed to `take` are not called back.
    result.value = Value();
    result.error = locate(failure_);
    return result;
  }

private:
  // Returns false so that callers can write `return fail(...)`. Each read_ method that returns
  // false has come through here, which is what lets run rely on failure_.
  bool fail(const char* at, const char* reason) {
    failure_ = Failure{at, reason};
    return false;
  }

  // Lines and columns are counted up to `to` once and for all, so that the
  // bytes before it are never looked at again (they may have been given back).
  void count_to(const char* to) {
    const char* q = counted_to_;
    if (to <= q) return;
    const auto* last_break = static_cast<const char*>(
        ::memrchr(q, '\n', static_cast<std::size_t>(to - q)));
    if (last_break) {
      line_ += static_cast<std::size_t>(std::count(q, last_break + 1, '\n'));
      column_ = 1;
      q = last_break + 1;
    }
    for (; q < to; ++q) {
      // UTF-8 continuation bytes (10xxxxxx) are not counted, so a column is a count of characters,
      // not bytes: "é" takes two bytes but one column.
      if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) ++column_;
    }
    counted_to_ = to;
  }

  ParseError locate(const Failure& f) {
    count_to(std::min(f.at, end_));
    ParseError e;
    e.line = line_;
    e.column = column_;
    e.reason = f.reason;
    return e;
  }

  // The scanning loops work on local copies of the position: written
  // through a member, every step would be reloaded after each store into a
  // string, which may alias it.
  void skip_space() {
    const char* p = p_;
    const char* const end = end_;
    while (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    p_ = p;
  }

  // Moves the cursor only on a full match, so after false the caller can still try something else
  // at the same place. What follows the word is not looked at: "truex" gives true here, and the x
  // is refused by whoever reads on.
  bool word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::memcmp(p_, w.data(), w.size()) != 0)
      return false;
    p_ += w.size();
    return true;
  }

  // Expects the cursor on the first byte of the value, with white space already skipped. `depth`
  // is the number of arrays and objects around the value, 0 for the outermost; the two container
  // readers get it one higher.
  bool read_value(Value& out, std::size_t depth) {
    if (p_ == end_) return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "unexpected end of file"));
    switch (*p_) {
      case '[': return read_array(out, depth + 1);
      case '{': return read_object(out, depth + 1);
      case '"': {
        std::string s;
        if (!read_string(s)) return false;
        out.data = std::move(s);
        return true;
      }
      case 't':
        if (word("true")) {
          out.data = true;
          return true;
        }
        break;
      case 'f':
        if (word("false")) {
          out.data = false;
          return true;
        }
        break;
      case 'n':
        if (word("null")) {
          out.data = nullptr;
          return true;
        }
        break;
      case 'N':
        if (word("NaN")) {
          out.data = std::numeric_limits<double>::quiet_NaN();
          return true;
        }
        break;
      case 'I':
        if (word("Infinity")) {
          out.data = std::numeric_limits<double>::infinity();
          return true;
        }
        break;
      case '-':
        // Tried before read_number, which would take the minus sign and then fail on the I.
        if (word("-Infinity")) {
          out.data = -std::numeric_limits<double>::infinity();
          return true;
        }
        return read_number(out);
      default:
        if (*p_ >= '0' && *p_ <= '9') return read_number(out);
        break;
    }
    return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "unexpected character"));
  }

  // Checks the JSON grammar by hand first and converts afterwards, so forms that a conversion
  // routine might let through, such as "1." or ".5", never reach it. The cursor must stand on a
  // digit or a minus sign.
  bool read_number(Value& out) {
    const char* start = p_;
    auto digit = [this] { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; };
    if (*p_ == '-') ++p_;
    if (!digit()) return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "invalid number"));
    // A leading zero ends the whole part. In "012" the number is 0, and the 1 is left for the
    // caller, which refuses it as unexpected text.
    if (*p_ == '0') {
      ++p_;
    } else {
      while (digit()) ++p_;
    }
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (!digit()) return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "invalid number"));
      while (digit()) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digit()) return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "invalid number"));
      while (digit()) ++p_;
    }
    // A number with neither a fraction nor an exponent stays an integer, so 1 and 1.0 give
    // different types.
    if (whole) {
      std::int64_t i = 0;
      const auto res = std::from_chars(start, p_, i);
      if (res.ec == std::errc()) {
        out.data = i;
      } else {
        // The syntax is already checked, so the conversion can fail only by range.
        // 9223372036854775807 still fits; 9223372036854775808 is kept as its digits, sign
        // included, so that no precision is lost.
        out.data = BigInteger{std::string(start, p_)};
      }
      return true;
    }
    out.data = detail::decimal_to_double(
        std::string_view(start, static_cast<std::size_t>(p_ - start)));
    return true;
  }

  static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads the four hex digits after "\u"; p_ stands on the first of them.
  bool read_hex4(unsigned& unit) {
    // Checked before any digit is read, so the loop cannot run past the end of the text.
    if (end_ - p_ < 4) return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "invalid \\u escape"));
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex_value(p_[i]);
      if (h < 0) return fail(p_ + i, QT_TRANSLATE_NOOP("ScriptReader", "invalid \\u escape"));
      unit = unit * 16 + static_cast<unsigned>(h);
    }
    p_ += 4;
    return true;
  }

  // Encodes any value up to 0x10FFFF without refusing surrogates. For 0xE9 the second branch gives
  // C3 A9.
  static void append_utf8(std::string& s, unsigned c) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (c >> 18));
      s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // Length of the well-formed UTF-8 sequence at p_, or 0.
  std::size_t utf8_length() const {
    const auto* u = reinterpret_cast<const unsigned char*>(p_);
    const std::size_t left = static_cast<std::size_t>(end_ - p_);
    // Tests the bound before the byte, so a sequence cut off by the end of the text counts as
    // malformed and nothing past the end is read.
    auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
      return i < left && u[i] >= lo && u[i] <= hi;
    };
    const unsigned b = u[0];
    // Lead bytes 80 to BF are stray continuations, and C0 and C1 could only begin overlong forms;
    // they fall through to 0. The narrower second-byte ranges below shut out overlong forms after
    // E0 and F0, and values above U+10FFFF after F4.
    if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
    if (b == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (b == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;  // no raw surrogates
    if (b == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (b == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
  }

  bool read_string(std::string& s) {
    ++p_;  // the opening quote
    for (;;) {
      const char* const run = p_;
      const char* p = p_;
      const char* const end = end_;
      while (p != end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p;
      }
      p_ = p;
      s.append(run, p);
      if (p_ == end_) return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "unterminated string"));
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20)
        return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "control character in a string"));
      if (c >= 0x80) {
        const std::size_t n = utf8_length();
        if (n == 0) return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "invalid UTF-8"));
        s.append(p_, n);
        p_ += n;
        continue;
      }
      // A backslash.
      ++p_;
      if (p_ == end_) return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "unterminated string"));
      switch (*p_++) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          unsigned unit = 0;
          if (!read_hex4(unit)) return false;
          if (unit >= 0xD800 && unit <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
            const char* save = p_;
            p_ += 2;
            unsigned low = 0;
            if (!read_hex4(low)) return false;
            if (low >= 0xDC00 && low <= 0xDFFF) {
              unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else {
              p_ = save;  // a lone high surrogate; the next escape stands alone
            }
          }
          append_utf8(s, unit);  // a lone surrogate keeps its 3-byte form
          break;
        }
        // The cursor is already past the escape letter, so two back is the backslash.
        default: return fail(p_ - 2, QT_TRANSLATE_NOOP("ScriptReader", "invalid escape"));
      }
    }
  }

  bool read_array(Value& out, std::size_t depth) {
    // Arrays and objects share this limit, which bounds the recursion and so the stack that
    // hostile or broken input can use.
    if (depth > MAX_NESTING)
      return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "nested too deeply"));
    // Depth 1 is reached only by the outermost value, so nested arrays are still built whole.
    if (depth == 1 && elements_) return read_taken_array(out);
    ++p_;
    std::vector<Value>& items = scratch_values(depth);
    const std::size_t base = items.size();
    skip_space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      out.data = Array();
      return true;
    }
    for (;;) {
      skip_space();
      items.emplace_back();
      // The reference into `items` stays valid during the call, because nested arrays are deeper
      // and use other scratch vectors. After a comma a value is required, so "[1,]" fails on the
      // bracket.
      if (!read_value(items.back(), depth)) return false;
      skip_space();
      if (p_ == end_) return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "unexpected end of file"));
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != ']') return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "expected ',' or ']'"));
      ++p_;
      break;
    }
    Array array;
    // The elements move into an array reserved at their exact count, while the scratch vector
    // keeps its capacity for the next array at this level.
    array.reserve(items.size() - base);
    for (std::size_t i = base; i < items.size(); ++i) array.push_back(std::move(items[i]));
    items.resize(base);
    out.data = std::move(array);
    return true;
  }

  // The top-level array, each element handed on as soon as it is read.
  bool read_taken_array(Value& out) {
    ++p_;
    // The result stays an empty array; the elements reach the caller through `take` alone.
    out.data = Array();
    skip_space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    std::size_t count = 0;
    for (;;) {
      skip_space();
      if (count % PROGRESS_EVERY == 0 && count > 0 && elements_->progress) {
        // Must come before the call: `progress` is told the cursor and may give back the bytes
        // before it, after which they can no longer be counted.
        count_to(p_);
        // `count` elements have been taken by now. Nothing is reported at 0 or after the last
        // element, so an array of exactly PROGRESS_EVERY elements reports nothing. Returning false
        // ends the parse as a failure.
        if (!elements_->progress(count, p_)) return fail(p_, STOPPED);
      }
      Value element;
      if (!read_value(element, 1)) return false;
      ++count;
      elements_->take(std::move(element));
      skip_space();
      if (p_ == end_) return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "unexpected end of file"));
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != ']') return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "expected ',' or ']'"));
      ++p_;
      return true;
    }
  }

  bool read_object(Value& out, std::size_t depth) {
    if (depth > MAX_NESTING)
      return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "nested too deeply"));
    ++p_;
    skip_space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      out.data = Object();
      return true;
    }
    // Steps of one script mostly have the same members, so the size of the
    // previous object at this level is a good guess for this one's.
    std::size_t& guess = size_guess(depth);
    std::vector<Member> members;
    members.reserve(guess);
    std::unordered_map<std::string, std::size_t> place;  // only for wide objects
    std::string name;
    for (;;) {
      skip_space();
      if (p_ == end_) return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "unexpected end of file"));
      if (*p_ != '"') return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "expected a member name"));
      name.clear();
      if (!read_string(name)) return false;
      skip_space();
      if (p_ == end_ || *p_ != ':')
        return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "expected ':'"));
      ++p_;
      skip_space();
      // A repeated name keeps its first place and takes the last value.
      const std::size_t earlier = find_member(members, place, name);
      if (earlier == members.size()) {
        // The member is added first and its value read in place, which saves a move. `members` is
        // local to this call, so nested objects cannot shift it.
        members.push_back(Member{known_name(name), Value()});
        if (!read_value(members.back().value, depth)) return false;
      } else {
        Value value;
        if (!read_value(value, depth)) return false;
        members[earlier].value = std::move(value);
      }
      skip_space();
      if (p_ == end_) return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "unexpected end of file"));
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != '}') return fail(p_, QT_TRANSLATE_NOOP("ScriptReader", "expected ',' or '}'"));
      ++p_;
      break;
    }
    // Set only when an object with members is complete; an empty one returns earlier and leaves
    // the guess alone.
    guess = members.size();
    out.data = Object(std::move(members));
    return true;
  }

  // The place of `name` among the members read so far, or their count. Small
  // objects are searched in order; wide ones get an index, so that a
  // hand-made object with many members does not take quadratic time.
  static std::size_t find_member(const std::vector<Member>& members,
                                 std::unordered_map<std::string, std::size_t>& place,
                                 const std::string& name) {
    constexpr std::size_t LINEAR = 16;
    if (members.size() < LINEAR) {
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].name == name) return i;
      }
      return members.size();
    }
    if (place.empty()) {
      // Runs once, when the 17th name is looked up: the 16 members so far are entered with places
      // 0 to 15.
      for (std::size_t i = 0; i < members.size(); ++i) place.emplace(members[i].name.str(), i);
    }
    // A new name is entered with the place it is about to get, so the caller must append the
    // member next or the index no longer matches. A known name keeps its entry, and its earlier
    // place is returned.
    const auto [it, added] = place.try_emplace(name, members.size());
    return it->second;
  }

  // A script names the same few members in every step: they are found among
  // the names met so far, without the shared table's lock.
  Name known_name(const std::string& text) {
    constexpr std::size_t REMEMBERED = 32;
    for (const Name& known : names_) {
      if (known == text) return known;
    }
    Name made(text);
    // The cap keeps the linear search short when an input has many different names; those past the
    // first 32 are made anew each time.
    if (names_.size() < REMEMBERED) names_.push_back(made);
    return made;
  }

  // One scratch vector per nesting level, reused by every array at that
  // level, so that a long array grows its storage only once.
  std::vector<Value>& scratch_values(std::size_t depth) {
    if (values_.size() <= depth) values_.resize(depth + 1);
    return values_[depth];
  }
  std::size_t& size_guess(std::size_t depth) {
    if (guesses_.size() <= depth) guesses_.resize(depth + 1, 0);
    return guesses_[depth];
  }

  const char* p_;
  const char* end_;
  // Where the counting of lines and columns stands.
  const char* counted_to_;
  // The position of counted_to_, both counted from 1.
  std::size_t line_ = 1;
  std::size_t column_ = 1;
  const TopLevelElements* elements_;
  std::vector<Name> names_;
  Failure failure_{nullptr, ""};
  // A deque, so that growing it keeps the references that outer levels hold.
  std::deque<std::vector<Value>> values_;
  std::deque<std::size_t> guesses_;
};

}  // namespace

ParseResult read_json(std::string_view text) { return Reader(text).run(); }

// If the outermost value is not an array, `elements` goes unused and the value is returned whole.
ParseResult read_json(std::string_view text, const TopLevelElements& elements) {
  return Reader(text, &elements).run();
}

std::string describe(const ParseError& error) {
  // The reason is translated only here, so ParseError keeps the source text. The context must
  // match the one in the QT_TRANSLATE_NOOP marks, or the lookup finds no translation.
  return filled(translated("ScriptReader", "line %1, column %2: %3"),
                {std::to_string(error.line), std::to_string(error.column),
                 translated("ScriptReader", error.reason.c_str())});
}

}  // namespace steps
