#include "steps/json_value.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace steps {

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
  members_.push_back(Member{std::string(name), std::move(value)});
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
  return a.data == b.data;
}

}  // namespace steps
