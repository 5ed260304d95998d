#include "steps/json_write.h"

#include <cmath>

#include "steps/number_text.h"

namespace steps {

namespace {

constexpr char LINE_END = '\n';

class Writer {
public:
  explicit Writer(std::string& out) : out_(out) {}

  void value(const Value& v, std::size_t level) {
    struct Visitor {
      Writer& w;
      std::size_t level;
      void operator()(std::nullptr_t) const { w.out_ += "null"; }
      void operator()(bool b) const { w.out_ += b ? "true" : "false"; }
      void operator()(std::int64_t i) const { append_whole_number_text(w.out_, i); }
      void operator()(double d) const { w.number(d); }
      void operator()(const std::string& s) const { w.string(s); }
      void operator()(const Array& a) const { w.array(a, level); }
      void operator()(const Object& o) const { w.object(o, level); }
      void operator()(const BigInteger& b) const { w.out_ += b.digits; }
    };
    std::visit(Visitor{*this, level}, v.data);
  }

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
      string(m.name);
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
    out_ += LINE_END;
    out_.append(2 * level, ' ');
  }

  void number(double d) {
    if (std::isnan(d)) {
      out_ += "NaN";
    } else if (std::isinf(d)) {
      out_ += d > 0 ? "Infinity" : "-Infinity";
    } else {
      append_float_text(out_, d);
    }
  }

  void unit_escape(unsigned unit) {
    static constexpr char hex[] = "0123456789abcdef";
    const char e[6] = {'\\', 'u', hex[(unit >> 12) & 0xF], hex[(unit >> 8) & 0xF],
                       hex[(unit >> 4) & 0xF], hex[unit & 0xF]};
    out_.append(e, 6);
  }

  // Decodes the UTF-8 (or lone-surrogate WTF-8) sequence at s[i]; gives its
  // length, or 0 for a byte that starts no such sequence.
  static std::size_t decode(const std::string& s, std::size_t i, unsigned& cp) {
    const auto* u = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t left = s.size() - i;
    auto cont = [&](std::size_t k) { return k < left && (u[i + k] & 0xC0) == 0x80; };
    const unsigned b = u[i];
    if (b >= 0xC2 && b <= 0xDF && cont(1)) {
      cp = ((b & 0x1F) << 6) | (u[i + 1] & 0x3F);
      return 2;
    }
    if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
      cp = ((b & 0x0F) << 12) | ((u[i + 1] & 0x3Fu) << 6) | (u[i + 2] & 0x3F);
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
      while (run < n) {
        const auto c = static_cast<unsigned char>(s[run]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
        ++run;
      }
      out_.append(s, i, run - i);
      i = run;
      if (i == n) break;
      const auto c = static_cast<unsigned char>(s[i]);
      switch (c) {
        case '"': out_ += "\\\""; ++i; continue;
        case '\\': out_ += "\\\\"; ++i; continue;
        case '\b': out_ += "\\b"; ++i; continue;
        case '\f': out_ += "\\f"; ++i; continue;
        case '\n': out_ += "\\n"; ++i; continue;
        case '\r': out_ += "\\r"; ++i; continue;
        case '\t': out_ += "\\t"; ++i; continue;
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

  std::string& out_;
};

}  // namespace

std::string write_json(const Value& value) {
  std::string out;
  Writer(out).value(value, 0);
  return out;
}

std::string write_script(const StepList& steps) {
  std::string out;
  out.reserve(160 * steps.size() + 2);
  Writer(out).steps(steps);
  return out;
}

}  // namespace steps
