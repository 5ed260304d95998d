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
  // Each template's numbers follow the order in which click_text passes its arguments, so the two
  // must change together.
  std::string at_pointer = translated("StepRows", "%1 at the pointer (delay %2s)");
  std::string in_area = translated("StepRows", "%1 in area (%2, %3)-(%4, %5) - delay %6s");
  std::string at_point = translated("StepRows", "%1 at (%2, %3) - delay %4s");
  //: %1 is an action such as "Left Click", %2 the seconds the button stays down.
  std::string held = translated("StepRows", "%1 held %2s");
  //: %1 is a scroll action such as "Scroll Down", %2 its number of wheel notches.
  std::string notches = translated("StepRows", "%1 ×%2");
  std::string drag_at_pointer = translated("StepRows",
                                           "%1 from the pointer to (%2, %3) (delay %4s)");
  // Eight places are in use here; filled reads a single digit after the percent sign, so nine is
  // the most a template can have.
  std::string drag_in_area = translated("StepRows",
                                        "%1 from area (%2, %3)-(%4, %5) to (%6, %7) - delay %8s");
  std::string drag_from_point = translated("StepRows", "%1 from (%2, %3) to (%4, %5) - delay %6s");
  //: %1 is "Key", %2 a key combination such as Ctrl+S.
  std::string keys = translated("StepRows", "%1 %2 - delay %3s");
  //: %1 is "Type", %2 the text it types.
  std::string typed = translated("StepRows", "%1 \"%2\" - delay %3s");
  // Filled in the order of ACTION_TYPES, because action_text uses one index for both arrays.
  std::array<std::string, ACTION_TYPES.size()> actions = [] {
    std::array<std::string, ACTION_TYPES.size()> names;
    for (std::size_t i = 0; i < names.size(); ++i)
      names[i] = action_type_text(std::string(ACTION_TYPES[i]));
    return names;
  }();

  // An action name that is not in the table is shown as the step holds it, untranslated.
  std::string action_text(const std::string& action) const {
    for (std::size_t i = 0; i < ACTION_TYPES.size(); ++i) {
      if (ACTION_TYPES[i] == action) return actions[i];
    }
    return action;
  }
};

// Text to type, as a row shows it: on one line, and cut short when long.
std::string typed_text(const Value* value) {
  if (!value) return missing_text;
  if (!value->is_string()) return value_text(*value);
  constexpr std::size_t most = 40;  // characters, not bytes
  const std::string& text = value->as_string();
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // In UTF-8, bytes of the form 10xxxxxx continue a character, so only the others are counted.
    // "é" is C3 A9: C3 counts, A9 does not. The cut comes at the first byte of character 41, so no
    // character is split, and a text of exactly 40 is shown whole.
    if ((byte & 0xC0) != 0x80 && ++characters > most) {
      shown += "\u2026";
      break;
    }
    // Control characters would break or garble the row: newline and tab appear as two-character
    // escapes, the rest as spaces. Each still counts as one character towards the limit.
    if (byte == '\n')
      shown += "\\n";
    else if (byte == '\t')
      shown += "\\t";
    else if (byte < 0x20 || byte == 0x7F)
      shown += ' ';
    else
      shown += text[i];
  }
  return shown;
}

// A hold of zero reads the same as no hold at all, so such a step gets the plain row without
// "held".
bool held_member(const Value* hold) {
  if (!hold) return false;
  if (hold->is_int()) return hold->as_int() != 0;
  if (hold->is_float()) return hold->as_float() != 0.0;
  return true;  // a wrong value is shown, so that the user sees it
}

// Works in two stages: first the action's wording, with any notches or hold added to it, then the
// template for the place. at_pointer wins over area, and area over x and y, when a step has
// several of them. Members are read unguarded, so the caller holds the list lock or owns the step
// alone.
std::string click_text(const ClickStep& step, const RowTexts& texts) {
  const std::string name = action_of(step);
  std::string action = texts.action_text(name);
  const std::string delay = member_text(step, "delay_before_this_click");
  // Null for an unknown action name; the step then skips the switch and is shown like a plain
  // click, without hold or amount.
  const Action* row = find_action(name);
  bool drag = false;
  if (row) {
    switch (row->kind) {
      // Keys and typed text have no place on the screen, so these two return before the place is
      // looked at.
      case ActionKind::key: return filled(texts.keys, {action, member_text(step, "keys"), delay});
      case ActionKind::type:
        return filled(texts.typed, {action, typed_text(step.find("text")), delay});
      case ActionKind::scroll:
        if (const Value* amount = step.find("amount"))
          action = filled(texts.notches, {action, value_text(*amount)});
        break;
      // Falls through on purpose: a drag can be held too, and gets the same "held" wording as a
      // click.
      case ActionKind::drag: drag = true; [[fallthrough]];
      case ActionKind::click:
        if (const Value* hold = step.find("hold"); can_hold(*row) && held_member(hold))
          action = filled(texts.held, {action, value_text(*hold)});
        break;
    }
  }
  // Static, because the lambda returns a reference to it. An `area` or `to` that is absent or not
  // an object reads as an empty object, so its coordinates show as "?".
  static const Object no_members;
  const auto members = [](const Value* value) -> const Object& {
    return value && value->is_object() ? value->as_object() : no_members;
  };
  const Object& to = members(drag ? step.find("to") : nullptr);
  if (const Value* here = step.find("at_pointer"); here && *here == Value(true)) {
    if (drag)
      return filled(texts.drag_at_pointer,
                    {action, member_text(to, "x"), member_text(to, "y"), delay});
    return filled(texts.at_pointer, {action, delay});
  }
  // The member's presence alone chooses the area wording; an area of the wrong type still gets an
  // area row, with "?" for its corners.
  if (const Value* area = step.find("area")) {
    const Object& corners = members(area);
    if (drag)
      return filled(texts.drag_in_area,
                    {action, member_text(corners, "x0"), member_text(corners, "y0"),
                     member_text(corners, "x1"), member_text(corners, "y1"), member_text(to, "x"),
                     member_text(to, "y"), delay});
    return filled(texts.in_area, {action, member_text(corners, "x0"), member_text(corners, "y0"),
                                  member_text(corners, "x1"), member_text(corners, "y1"), delay});
  }
  if (drag)
    return filled(texts.drag_from_point, {action, member_text(step, "x"), member_text(step, "y"),
                                          member_text(to, "x"), member_text(to, "y"), delay});
  return filled(texts.at_point, {action, member_text(step, "x"), member_text(step, "y"), delay});
}

}  // namespace

// The visitor needs an overload for each type the value can hold. Strings come back without
// quotes, so the text 5 and the number 5 look alike; non-empty arrays and objects are only hinted
// at, which keeps a row short.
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

// Looks up all the templates for a single step; for a whole list use step_rows, which shares one
// set.
std::string format_click_text(const ClickStep& step) { return click_text(step, RowTexts{}); }

std::vector<std::string> step_rows(const StepList& list) {
  std::vector<std::string> rows;
  rows.reserve(list.size());
  const RowTexts texts;
  std::size_t n = 0;
  for (const auto& step : list) {
    // Counted up before use, so the first step is "1. " although its position in the list is 0.
    rows.push_back(whole_number_text(static_cast<std::int64_t>(++n)) + ". " +
                   click_text(*step, texts));
  }
  return rows;
}

void show_step_rows(const std::vector<std::string>& rows) {
  auto& view = platform::window();
  // Read before the rows are removed and applied once the new ones are in, so the view stays at
  // about the same place.
  const double fraction = view.scroll_fraction();
  view.remove_all_rows();
  view.append_rows(rows);
  view.scroll_to_fraction(fraction);
  note_list_change();
}

namespace {
// Guards only the hook, apart from the list's own lock.
std::mutex hook_mutex;
std::function<void()> list_change_hook;
}  // namespace

// An empty function turns the notification off.
void set_list_change_hook(std::function<void()> hook) {
  std::lock_guard lock(hook_mutex);
  list_change_hook = std::move(hook);
}

void note_list_change() {
  std::function<void()> hook;
  {
    std::lock_guard lock(hook_mutex);
    // Copied so that the call below runs with the mutex released; the hook may then call
    // set_list_change_hook without a deadlock. A hook replaced in between can still run once more
    // from this copy.
    hook = list_change_hook;
  }
  if (hook) hook();
}

void refresh_step_list() {
  std::vector<std::string> rows;
  // Only the making of the rows happens under the list lock. Showing them calls the window and the
  // change hook, which must not run inside a with_list job.
  with_list([&](StepList& list) { rows = step_rows(list); });
  show_step_rows(rows);
}

}  // namespace steps
