/*
 * Implements member names as single tagged words, objects as ordered vectors, and equality over
 * whole values. A name's text goes through shared_name(), which hands out a string from the
 * process-wide table or refuses; on refusal the name allocates its own copy and sets OWNED to
 * remember that it must free it. Objects search their members front to back, and comparing two
 * values recurses through their arrays and objects.
 */
#include "steps/json_value.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <ostream>
#include <unordered_set>
#include <utility>

namespace steps {

namespace {

// Scripts name a handful of members; these bounds only matter for a file
// made to fill memory with names.
constexpr std::size_t MAX_SHARED_NAME_LENGTH = 64;
constexpr std::size_t MAX_SHARED_NAMES = 4096;

struct SharedNames {
  std::mutex mutex;
  // A node set: a name's address stays put while others are added. Never
  // freed, so a name may outlive any static destructor.
  std::unordered_set<std::string> names;
};

SharedNames& shared_names() {
  static auto* table = new SharedNames;
  return *table;
}

const std::string* shared_name(std::string_view text) {
  if (text.size() > MAX_SHARED_NAME_LENGTH) return nullptr;
  auto& table = shared_names();
  std::lock_guard lock(table.mutex);
  if (auto it = table.names.find(std::string(text)); it != table.names.end()) return &*it;
  if (table.names.size() >= MAX_SHARED_NAMES) return nullptr;
  return &*table.names.emplace(text).first;
}

}  // namespace

Name::Name() : Name(std::string_view()) {}

Name::Name(std::string_view text) {
  if (const std::string* shared = shared_name(text)) {
    bits_ = reinterpret_cast<std::uintptr_t>(shared);
  } else {
    // The lowest bit is free for the flag because a std::string never sits at an odd address;
    // str() masks it off again.
    bits_ = reinterpret_cast<std::uintptr_t>(new std::string(text)) | OWNED;
  }
}

// Only an owned text is duplicated; a shared one is never freed, so copying its pointer is enough.
Name::Name(const Name& other)
    : bits_(other.bits_ & OWNED
                ? reinterpret_cast<std::uintptr_t>(new std::string(other.str())) | OWNED
                : other.bits_) {}

Name::Name(Name&& other) noexcept : bits_(other.bits_) {
  static const std::uintptr_t empty = reinterpret_cast<std::uintptr_t>(shared_name({}));
  other.bits_ = empty;
}

Name& Name::operator=(const Name& other) {
  // Builds the copy before touching this name, so a failed allocation leaves it unchanged.
  if (this != &other) *this = Name(other);
  return *this;
}

Name& Name::operator=(Name&& other) noexcept {
  // The old text passes to `other`, whose destructor frees it if owned.
  if (this != &other) std::swap(bits_, other.bits_);
  return *this;
}

Name::~Name() { release(); }

void Name::release() noexcept {
  if (bits_ & OWNED) delete reinterpret_cast<const std::string*>(bits_ & ~OWNED);
}

std::ostream& operator<<(std::ostream& out, const Name& name) { return out << name.str(); }

Object::Object(std::vector<Member> unique_members) : members_(std::move(unique_members)) {}

const Value* Object::find(std::string_view name) const {
  auto it = std::find_if(members_.begin(), members_.end(),
                         [&](const Member& m) { return m.name == name; });
  return it == members_.end() ? nullptr : &it->value;
}

Value* Object::find(std::string_view name) {
  return const_cast<Value*>(std::as_const(*this).find(name));
}

void Object::set(std::string_view name, Value value) {
  if (Value* existing = find(name)) {
    *existing = std::move(value);
    return;
  }
  // May move every member, so pointers from an earlier find() do not survive it.
  members_.push_back(Member{Name(name), std::move(value)});
}

bool operator==(const Object& a, const Object& b) {
  if (a.members_.size() != b.members_.size()) return false;
  for (std::size_t i = 0; i < a.members_.size(); ++i) {
    if (a.members_[i].name != b.members_[i].name) return false;
    if (!(a.members_[i].value == b.members_[i].value)) return false;
  }
  return true;
}

bool operator==(const Value& a, const Value& b) {
  if (a.data.index() != b.data.index()) return false;
  if (a.is_float()) {
    return std::bit_cast<std::uint64_t>(a.as_float()) == std::bit_cast<std::uint64_t>(b.as_float());
  }
  // Arrays and objects come back to the operator above for their elements, so the bitwise rule for
  // doubles holds at every depth.
  return a.data == b.data;
}

}  // namespace steps
