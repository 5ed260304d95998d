/*
 * Turns values and step lists into indented ASCII JSON text in one pass. Writer walks a value
 * recursively, passing the nesting level down for the indentation, and puts its pieces into a
 * Buffer laid over the result string. The Buffer keeps that string longer than what has been
 * written and cuts it to size only in its destructor, so both entry points close the Buffer's
 * scope before they return the string.
 */
#include "steps/json_write.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "steps/number_text.h"

namespace steps {

namespace {

constexpr char LINE_END = '\n';

// An append-only text that checks its room once per piece and then copies
// without further checks.
class Buffer {
public:
  // `expected` is only a first guess that saves regrowing; a low one costs time, not correctness.
  // The string's earlier content is overwritten from the start.
  explicit Buffer(std::string& text, std::size_t expected) : text_(text) {
    text_.resize(expected < 64 ? 64 : expected);
    at_ = text_.data();
    end_ = at_ + text_.size();
  }
  ~Buffer() { text_.resize(static_cast<std::size_t>(at_ - text_.data())); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // Room for n more characters; pointers from before may move.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) {
      const std::size_t used = static_cast<std::size_t>(at_ - text_.data());
      // Doubling keeps the number of copies small for long texts, while `used + n` covers a single
      // piece larger than that: with 64 characters, 60 used and 200 asked for, the new size is
      // 260.
      text_.resize(std::max(text_.size() * 2, used + n));
      at_ = text_.data() + used;
      end_ = text_.data() + text_.size();
    }
    return at_;
  }
  // Ends a direct write into room(): `to` must lie within the characters asked for, since nothing
  // checks it here.
  void advance(char* to) { at_ = to; }

  Buffer& operator+=(char c) {
    *room(1) = c;
    ++at_;
    return *this;
  }
  // `s` must not point into this buffer's own text, because room() may move that text before the
  // copy.
  Buffer& operator+=(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    at_ += s.size();
    return *this;
  }
  void append(std::size_t count, char c) {
    std::memset(room(count), c, count);
    at_ += count;
  }

private:
  std::string& text_;
  char* at_;
  char* end_;
};

class Writer {
public:
  explicit Writer(Buffer& out) : out_(out) {}

  void value(const Value& v, std::size_t level) {
    struct Visitor {
      Writer& w;
      std::size_t level;
      void operator()(std::nullptr_t) const { w.out_ += "null"; }
      void operator()(bool b) const { w.out_ += b ? "true" : "false"; }
      void operator()(std::int64_t i) const {
        // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot
        // run out of room.
        char* at = w.out_.room(24);
        w.out_.advance(std::to_chars(at, at + 24, i).ptr);
      }
      void operator()(double d) const { w.number(d); }
      void operator()(const std::string& s) const { w.string(s); }
      void operator()(const Array& a) const { w.array(a, level); }
      void operator()(const Object& o) const { w.object(o, level); }
      void operator()(const BigInteger& b) const { w.out_ += b.digits; }
    };
    std::visit(Visitor{*this, level}, v.data);
  }

  // `level` is the depth of the braces themselves: members go one level deeper, and the closing
  // brace returns to `level`. The caller has already placed the cursor where the opening brace
  // belongs.
  void object(const Object& o, std::size_t level) {
    if (o.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    for (const Member& m : o.members()) {
      if (!first) out_ += ',';
      first = false;
      new_line(level + 1);
      string(m.name.str());
      out_ += ": ";
      value(m.value, level + 1);
    }
    new_line(level);
    out_ += '}';
  }

  void array(const Array& a, std::size_t level) {
    if (a.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i) out_ += ',';
      new_line(level + 1);
      value(a[i], level + 1);
    }
    new_line(level);
    out_ += ']';
  }

  // Gives the layout of array() at level 0, but walks pointers to steps instead of values. Each
  // pointer is dereferenced unchecked, so the list must hold no null.
  void steps(const StepList& list) {
    if (list.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out_ += ',';
      new_line(1);
      object(*list[i], 1);
    }
    new_line(0);
    out_ += ']';
  }

private:
  void new_line(std::size_t level) {
    // One line end plus two spaces per level: level 2 asks for 5 characters.
    char* at = out_.room(1 + 2 * level);
    *at++ = LINE_END;
    std::memset(at, ' ', 2 * level);
    out_.advance(at + 2 * level);
  }

  void number(double d) {
    // to_chars would give words without an exponent, which write_float_text cannot take apart, so
    // the non-finite values are settled here.
    if (std::isnan(d)) {
      out_ += "NaN";
    } else if (std::isinf(d)) {
      out_ += d > 0 ? "Infinity" : "-Infinity";
    } else {
      char* at = out_.room(32);
      out_.advance(write_float_text(at, d));
    }
  }

  void unit_escape(unsigned unit) {
    static constexpr char hex[] = "0123456789abcdef";
    char* e = out_.room(6);
    e[0] = '\\';
    e[1] = 'u';
    e[2] = hex[(unit >> 12) & 0xF];
    e[3] = hex[(unit >> 8) & 0xF];
    e[4] = hex[(unit >> 4) & 0xF];
    e[5] = hex[unit & 0xF];
    out_.advance(e + 6);
  }

  // Decodes the UTF-8 (or lone-surrogate WTF-8) sequence at s[i]; gives its
  // length, or 0 for a byte that starts no such sequence.
  static std::size_t decode(const std::string& s, std::size_t i, unsigned& cp) {
    const auto* u = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t left = s.size() - i;
    // Also refuses a position past the end, so a sequence cut short by the end of the string fails
    // instead of being read beyond it.
    auto cont = [&](std::size_t k) { return k < left && (u[i + k] & 0xC0) == 0x80; };
    const unsigned b = u[i];
    // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms of ASCII characters.
    if (b >= 0xC2 && b <= 0xDF && cont(1)) {
      cp = ((b & 0x1F) << 6) | (u[i + 1] & 0x3F);
      return 2;
    }
    if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
      cp = ((b & 0x0F) << 12) | ((u[i + 1] & 0x3Fu) << 6) | (u[i + 2] & 0x3F);
      // Below 0x800 the form is overlong. Surrogates, 0xD800 to 0xDFFF, pass on purpose, so a lone
      // one is written back as its own escape.
      return cp >= 0x800 ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      cp = ((b & 0x07) << 18) | ((u[i + 1] & 0x3Fu) << 12) | ((u[i + 2] & 0x3Fu) << 6) |
           (u[i + 3] & 0x3F);
      return cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 0;
    }
    return 0;
  }

  void string(const std::string& s) {
    out_ += '"';
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
      std::size_t run = i;
      // Plain characters are gathered and copied as one piece; the run stops at whatever needs an
      // escape, including 0x7F and every byte of a multi-byte sequence.
      while (run < n) {
        const auto c = static_cast<unsigned char>(s[run]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
        ++run;
      }
      out_ += std::string_view(s).substr(i, run - i);
      i = run;
      if (i == n) break;
      const auto c = static_cast<unsigned char>(s[i]);
      switch (c) {
        case '"':
          out_ += "\\\"";
          ++i;
          continue;
        case '\\':
          out_ += "\\\\";
          ++i;
          continue;
        case '\b':
          out_ += "\\b";
          ++i;
          continue;
        case '\f':
          out_ += "\\f";
          ++i;
          continue;
        case '\n':
          out_ += "\\n";
          ++i;
          continue;
        case '\r':
          out_ += "\\r";
          ++i;
          continue;
        case '\t':
          out_ += "\\t";
          ++i;
          continue;
        default: break;
      }
      if (c < 0x80) {
        unit_escape(c);
        ++i;
        continue;
      }
      unsigned cp = 0;
      const std::size_t len = decode(s, i, cp);
      if (len == 0) {
        // Not text; only a caller that filled the string with raw bytes can
        // get here, and the replacement character keeps the file readable.
        unit_escape(0xFFFD);
        // Moves on by a single byte, so each undecodable byte gets its own replacement: a string
        // ending in the cut-off pair E2 82 yields two.
        ++i;
        continue;
      }
      if (cp >= 0x10000) {
        cp -= 0x10000;
        unit_escape(0xD800 + (cp >> 10));
        unit_escape(0xDC00 + (cp & 0x3FF));
      } else {
        unit_escape(cp);
      }
      i += len;
    }
    out_ += '"';
  }

  Buffer& out_;
};

}  // namespace

std::string write_json(const Value& value) {
  std::string out;
  {
    // The inner scope matters: until the Buffer is destroyed, `out` still carries unused
    // characters at its end.
    Buffer buffer(out, 256);
    Writer(buffer).value(value, 0);
  }
  return out;
}

std::string write_script(const StepList& steps) {
  std::string out;
  {
    // Steps as the system makes them take 130 to 230 characters.
    Buffer buffer(out, 192 * steps.size() + 2);
    Writer(buffer).steps(steps);
  }
  return out;
}

}  // namespace steps
