#pragma once
// JSON values as a script holds them: objects keep the order of their members,
// and whole and floating-point numbers stay two kinds.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace steps {

struct Value;
struct Member;

// A member's name. The steps of a script repeat the same few names, so a short
// name is shared from a table that lasts as long as the process and costs a
// member one pointer; a long name, or any name once the table is full, is the
// member's own copy, so that no file can grow the table without bound. Safe
// to make and read from any thread.
class Name {
public:
  Name();
  Name(std::string_view text);  // NOLINT: a name is made wherever text is
  Name(const char* text) : Name(std::string_view(text)) {}
  Name(const std::string& text) : Name(std::string_view(text)) {}
  Name(const Name& other);
  Name(Name&& other) noexcept;
  Name& operator=(const Name& other);
  Name& operator=(Name&& other) noexcept;
  ~Name();

  const std::string& str() const { return *reinterpret_cast<const std::string*>(bits_ & ~OWNED); }
  operator std::string_view() const { return str(); }  // NOLINT
  std::size_t size() const { return str().size(); }

  friend bool operator==(const Name& a, const Name& b) {
    return a.bits_ == b.bits_ || a.str() == b.str();
  }
  friend bool operator==(const Name& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const Name& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const Name& a, const char* b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& out, const Name& name);

private:
  static constexpr std::uintptr_t OWNED = 1;
  void release() noexcept;
  std::uintptr_t bits_;  // a `const std::string*`, OWNED set when this name owns it
};

using Array = std::vector<Value>;

// An ordered record of named members with unique names. Setting a member that
// exists replaces its value in its place; a new member goes after the last.
class Object {
public:
  Object() = default;
  // Takes members whose names are already unique, in their order.
  explicit Object(std::vector<Member> unique_members);

  const Value* find(std::string_view name) const;
  Value* find(std::string_view name);
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  void set(std::string_view name, Value value);
  const std::vector<Member>& members() const { return members_; }
  std::size_t size() const;
  bool empty() const;
  friend bool operator==(const Object&, const Object&);

private:
  std::vector<Member> members_;
};

// A whole number beyond the signed 64-bit range, kept as its decimal text so
// that it writes back exactly as it was read.
struct BigInteger {
  std::string digits;  // optional "-", then decimal digits without leading zeros
  friend bool operator==(const BigInteger&, const BigInteger&) = default;
};

struct Value {
  // Strings hold UTF-8; a lone surrogate read from a \u escape is kept in the
  // same three-byte form (WTF-8) so that it is written back as it came.
  using Data = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Array, Object,
                            BigInteger>;
  Data data;

  Value();
  Value(std::nullptr_t);
  Value(bool b);
  Value(int i);
  Value(std::int64_t i);
  Value(double d);
  Value(const char* s);
  Value(std::string s);
  Value(std::string_view s);
  Value(Array a);
  Value(Object o);
  Value(BigInteger b);

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
  bool is_bool() const { return std::holds_alternative<bool>(data); }
  bool is_int() const { return std::holds_alternative<std::int64_t>(data); }
  bool is_float() const { return std::holds_alternative<double>(data); }
  bool is_big_int() const { return std::holds_alternative<BigInteger>(data); }
  bool is_number() const { return is_int() || is_float() || is_big_int(); }
  bool is_string() const { return std::holds_alternative<std::string>(data); }
  bool is_array() const { return std::holds_alternative<Array>(data); }
  bool is_object() const { return std::holds_alternative<Object>(data); }

  std::int64_t as_int() const { return std::get<std::int64_t>(data); }
  double as_float() const { return std::get<double>(data); }
  const std::string& as_string() const { return std::get<std::string>(data); }
  const Array& as_array() const { return std::get<Array>(data); }
  Array& as_array() { return std::get<Array>(data); }
  const Object& as_object() const { return std::get<Object>(data); }
  Object& as_object() { return std::get<Object>(data); }

  // Same kind and same value; floats compare by bits, so NaN equals NaN and
  // 0.0 differs from -0.0 (two values that write differently are different).
  friend bool operator==(const Value&, const Value&);
};

struct Member {
  Name name;
  Value value;
};

// Defined here, where Member is complete: a variant needs every kind
// complete wherever it is made.
inline Value::Value() : data(nullptr) {}
inline Value::Value(std::nullptr_t) : data(nullptr) {}
inline Value::Value(bool b) : data(b) {}
inline Value::Value(int i) : data(std::int64_t{i}) {}
inline Value::Value(std::int64_t i) : data(i) {}
inline Value::Value(double d) : data(d) {}
inline Value::Value(const char* s) : data(std::string(s)) {}
inline Value::Value(std::string s) : data(std::move(s)) {}
inline Value::Value(std::string_view s) : data(std::string(s)) {}
inline Value::Value(Array a) : data(std::move(a)) {}
inline Value::Value(Object o) : data(std::move(o)) {}
inline Value::Value(BigInteger b) : data(std::move(b)) {}
inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }

}  // namespace steps
