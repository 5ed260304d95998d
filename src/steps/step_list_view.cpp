// The text view of the step list.

#include <array>
#include <mutex>
#include <vector>

#include "platform/services.h"
#include "steps/number_text.h"
#include "steps/step_list.h"
#include "steps/step_rows.h"
#include "steps/texts.h"

namespace steps {

namespace {

// A member that a hand-made file left out shows as "?", so a broken step
// still gets its row and the user can see what is missing.
constexpr const char* missing_text = "?";

std::string member_text(const Object& object, std::string_view name) {
  const Value* value = object.find(name);
  return value ? value_text(*value) : missing_text;
}

// The row templates in the user's language, looked up once per list: a
// lookup takes the translators' lock, and a large script has millions of rows.
struct RowTexts {
  std::string at_pointer = translated("StepRows", "%1 at the pointer (delay %2s)");
  std::string in_area = translated("StepRows", "%1 in area (%2, %3)-(%4, %5) - delay %6s");
  std::string at_point = translated("StepRows", "%1 at (%2, %3) - delay %4s");
  std::array<std::string, ACTION_TYPES.size()> actions = [] {
    std::array<std::string, ACTION_TYPES.size()> names;
    for (std::size_t i = 0; i < names.size(); ++i)
      names[i] = action_type_text(std::string(ACTION_TYPES[i]));
    return names;
  }();

  std::string action_text(const std::string& action) const {
    for (std::size_t i = 0; i < ACTION_TYPES.size(); ++i) {
      if (ACTION_TYPES[i] == action) return actions[i];
    }
    return action;
  }
};

std::string click_text(const ClickStep& step, const RowTexts& texts) {
  const std::string action = texts.action_text(action_of(step));
  const std::string delay = member_text(step, "delay_before_this_click");
  if (const Value* here = step.find("at_pointer"); here && *here == Value(true))
    return filled(texts.at_pointer, {action, delay});
  if (const Value* area = step.find("area")) {
    static const Object no_corners;
    const Object& corners = area->is_object() ? area->as_object() : no_corners;
    return filled(texts.in_area, {action, member_text(corners, "x0"), member_text(corners, "y0"),
                                  member_text(corners, "x1"), member_text(corners, "y1"), delay});
  }
  return filled(texts.at_point, {action, member_text(step, "x"), member_text(step, "y"), delay});
}

}  // namespace

std::string value_text(const Value& value) {
  struct Visitor {
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return whole_number_text(i); }
    std::string operator()(double d) const { return float_text(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Array& a) const { return a.empty() ? "[]" : "[...]"; }
    std::string operator()(const Object& o) const { return o.empty() ? "{}" : "{...}"; }
    std::string operator()(const BigInteger& b) const { return b.digits; }
  };
  return std::visit(Visitor{}, value.data);
}

std::string format_click_text(const ClickStep& step) { return click_text(step, RowTexts{}); }

std::vector<std::string> step_rows(const StepList& list) {
  std::vector<std::string> rows;
  rows.reserve(list.size());
  const RowTexts texts;
  std::size_t n = 0;
  for (const auto& step : list) {
    rows.push_back(whole_number_text(static_cast<std::int64_t>(++n)) + ". " +
                   click_text(*step, texts));
  }
  return rows;
}

void show_step_rows(const std::vector<std::string>& rows) {
  auto& view = platform::window();
  const double fraction = view.scroll_fraction();
  view.remove_all_rows();
  view.append_rows(rows);
  view.scroll_to_fraction(fraction);
  note_list_change();
}

namespace {
std::mutex hook_mutex;
std::function<void()> list_change_hook;
}  // namespace

void set_list_change_hook(std::function<void()> hook) {
  std::lock_guard lock(hook_mutex);
  list_change_hook = std::move(hook);
}

void note_list_change() {
  std::function<void()> hook;
  {
    std::lock_guard lock(hook_mutex);
    hook = list_change_hook;
  }
  if (hook) hook();
}

void refresh_step_list() {
  std::vector<std::string> rows;
  with_list([&](StepList& list) { rows = step_rows(list); });
  show_step_rows(rows);
}

}  // namespace steps
