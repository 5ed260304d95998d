#include "steps/step_editing.h"

#include "platform/services.h"
#include "steps/number_text.h"
#include "steps/script_file.h"
#include "steps/step_list.h"
#include "steps/texts.h"

namespace steps {

std::optional<int> drag_index;

namespace {

void warn_nothing_selected() {
  platform::window().show_warning(translated("StepEditing", "Nothing selected"),
                                  translated("StepEditing", "Click a step in the list first."));
}

std::optional<std::size_t> selected_position() {
  const std::vector<int> rows = platform::window().selected_rows();
  if (rows.empty() || rows.front() < 0) return std::nullopt;
  return static_cast<std::size_t>(rows.front());
}

// An entry's text for a member; empty where a hand-made file left it out, so
// the user types a value instead of editing a placeholder.
std::string entry_text(const Object& object, std::string_view name) {
  const Value* value = object.find(name);
  return value ? value_text(*value) : std::string();
}

std::string corner_text(const Object* area, std::string_view name) {
  const Value* value = area ? area->find(name) : nullptr;
  return value ? value_text(*value) : "?";
}

platform::EditDialogContents dialog_contents(const ClickStep& step) {
  platform::EditDialogContents contents;
  contents.is_area = is_area_step(step);
  if (contents.is_area) {
    const Value* area = step.find("area");
    const Object* corners = area->is_object() ? &area->as_object() : nullptr;
    contents.area_text = filled(translated("StepEditing",
                                           "Random area:\n(%1, %2) to (%3, %4)\n(delete and "
                                           "re-pick to change the area)"),
                                {corner_text(corners, "x0"), corner_text(corners, "y0"),
                                 corner_text(corners, "x1"), corner_text(corners, "y1")});
  } else {
    contents.x_text = entry_text(step, "x");
    contents.y_text = entry_text(step, "y");
  }
  contents.delay_text = entry_text(step, "delay_before_this_click");
  contents.action_preset = action_of(step);
  const Value* here = step.find("at_pointer");
  contents.at_pointer = here && *here == Value(true);
  contents.amount_text = entry_text(step, "amount");
  contents.hold_text = entry_text(step, "hold");
  if (const Value* to = step.find("to"); to && to->is_object()) {
    contents.to_x_text = entry_text(to->as_object(), "x");
    contents.to_y_text = entry_text(to->as_object(), "y");
  }
  contents.keys_text = entry_text(step, "keys");
  contents.text = entry_text(step, "text");
  return contents;
}

// A coordinate entry: a whole number that fits the step's 64-bit members.
std::optional<std::int64_t> coordinate(const std::string& text) {
  const std::optional<WholeNumber> number = parse_whole_number(text);
  if (!number || !number->fits) return std::nullopt;
  return number->value;
}

// The members of the chosen action, read from the dialog's entries. An entry
// left empty sets nothing, so that a step keeps its shape unless the user
// gives the member a value.
struct ActionEntries {
  std::optional<std::int64_t> amount;
  std::optional<double> hold;
  std::optional<std::int64_t> to_x, to_y;
  std::optional<std::string> keys, text;
};

struct EntryRefusal {
  platform::EditField field;
  const char* title;
  const char* message;
};

// Reads what the chosen action uses; the first wrong entry from the top, if
// any, comes back instead.
std::optional<EntryRefusal> read_entries(const Action& action, const ClickStep& step,
                                         const platform::EditDialogValues& values,
                                         ActionEntries& entries) {
  const char* invalid_number = QT_TRANSLATE_NOOP("StepEditing", "Invalid number");
  // An entry emptied of a member that the step has is refused like a wrong
  // one: members are never removed.
  const auto empty = [&step](const std::string& text, std::string_view member) {
    return text.find_first_not_of(" \t") == std::string::npos && !step.find(member);
  };
  if (action.kind == ActionKind::scroll && !empty(values.amount_text, "amount")) {
    const std::optional<WholeNumber> number = parse_whole_number(values.amount_text);
    if (!number || !number->fits || number->value < 1 || number->value > MOST_NOTCHES)
      return EntryRefusal{
          platform::EditField::amount, invalid_number,
          QT_TRANSLATE_NOOP("StepEditing", "Amount must be a whole number from 1 to 100.")};
    entries.amount = number->value;
  }
  if (can_hold(action) && !empty(values.hold_text, "hold")) {
    const std::optional<double> seconds = parse_decimal_number(values.hold_text);
    if (!seconds || !(*seconds >= 0.0 && *seconds <= LONGEST_HOLD))
      return EntryRefusal{
          platform::EditField::hold, invalid_number,
          QT_TRANSLATE_NOOP("StepEditing", "Hold must be a number of seconds from 0 to 60.")};
    entries.hold = *seconds;
  }
  if (action.kind == ActionKind::drag) {
    entries.to_x = coordinate(values.to_x_text);
    if (!entries.to_x)
      return EntryRefusal{platform::EditField::to_x, invalid_number,
                          QT_TRANSLATE_NOOP("StepEditing", "To X must be a whole number.")};
    entries.to_y = coordinate(values.to_y_text);
    if (!entries.to_y)
      return EntryRefusal{platform::EditField::to_y, invalid_number,
                          QT_TRANSLATE_NOOP("StepEditing", "To Y must be a whole number.")};
  }
  if (action.kind == ActionKind::key) {
    const platform::ParsedCombination parsed = platform::parse_combination(values.keys_text);
    if (!parsed.combination)
      return EntryRefusal{platform::EditField::keys,
                          QT_TRANSLATE_NOOP("StepEditing", "Invalid keys"),
                          QT_TRANSLATE_NOOP("StepEditing",
                                            "Keys must be a key with any of Ctrl, Alt, Shift and "
                                            "Super, such as Ctrl+S, Enter or Alt+F4.")};
    entries.keys = platform::combination_text(*parsed.combination);
  }
  if (action.kind == ActionKind::type) {
    if (values.text.empty())
      return EntryRefusal{platform::EditField::text,
                          QT_TRANSLATE_NOOP("StepEditing", "Nothing to type"),
                          QT_TRANSLATE_NOOP("StepEditing", "Type needs a text to type.")};
    entries.text = values.text;
  }
  return std::nullopt;
}

void set_entries(ClickStep& step, const ActionEntries& entries) {
  if (entries.amount) step.set("amount", *entries.amount);
  if (entries.hold) step.set("hold", *entries.hold);
  if (entries.to_x && entries.to_y) {
    // Other members of a hand-made `to` stay in their places.
    Value* to = step.find("to");
    Object end = to && to->is_object() ? to->as_object() : Object{};
    end.set("x", *entries.to_x);
    end.set("y", *entries.to_y);
    step.set("to", std::move(end));
  }
  if (entries.keys) step.set("keys", *entries.keys);
  if (entries.text) step.set("text", *entries.text);
}

}  // namespace

void delete_selected_click() {
  const std::optional<std::size_t> position = selected_position();
  if (!position) {
    warn_nothing_selected();
    return;
  }
  const std::optional<std::size_t> remaining = remove_step_at(*position);
  refresh_step_list();
  // A row past the end of the list can only be left from a view that a
  // concurrent change has not rebuilt yet; there is nothing to delete then.
  if (!remaining) return;
  save_working_script();
  platform::window().set_status(
      filled(translated("StepEditing", "Deleted step %1. %2 steps remain."),
             {whole_number_text(static_cast<std::int64_t>(*position) + 1),
              whole_number_text(static_cast<std::int64_t>(*remaining))}));
}

void edit_selected_click() {
  const std::optional<std::size_t> position = selected_position();
  if (!position) {
    warn_nothing_selected();
    return;
  }
  StepPtr step;
  platform::EditDialogContents contents;
  with_list([&](StepList& list) {
    if (*position >= list.size()) return;
    step = list[*position];
    contents = dialog_contents(*step);
  });
  if (!step) return;
  const bool is_area = contents.is_area;
  platform::window().open_edit_dialog(contents,
                                      [step, is_area](const platform::EditDialogValues& values) {
                                        return save_edit(step, is_area, values);
                                      });
}

platform::EditSaveResult save_edit(const StepPtr& step, bool is_area,
                                   const platform::EditDialogValues& values) {
  const std::optional<double> delay = parse_decimal_number(values.delay_text);
  const Action* action = find_action(values.action_text);
  // Keys and text have no point: the dialog hides X and Y for them, and the
  // step keeps the ones it has.
  const bool pointed = !action || uses_point(*action);
  std::optional<std::int64_t> x;
  std::optional<std::int64_t> y;
  if (!is_area && pointed) {
    x = coordinate(values.x_text);
    y = coordinate(values.y_text);
  }
  // The first wrong entry from the top is named, and the dialog puts the
  // cursor there.
  const auto refuse = [](platform::EditField field, const char* message) {
    platform::window().show_warning(translated("StepEditing", "Invalid number"),
                                    translated("StepEditing", message));
    return platform::EditSaveResult{false, field};
  };
  if (!is_area && pointed && !x)
    return refuse(platform::EditField::x,
                  QT_TRANSLATE_NOOP("StepEditing", "X must be a whole number."));
  if (!is_area && pointed && !y)
    return refuse(platform::EditField::y,
                  QT_TRANSLATE_NOOP("StepEditing", "Y must be a whole number."));
  if (!delay)
    return refuse(platform::EditField::delay,
                  QT_TRANSLATE_NOOP("StepEditing", "Delay must be a number."));
  ActionEntries entries;
  if (action) {
    std::optional<EntryRefusal> refusal;
    with_list([&](StepList&) { refusal = read_entries(*action, *step, values, entries); });
    if (refusal) {
      platform::window().show_warning(translated("StepEditing", refusal->title),
                                      translated("StepEditing", refusal->message));
      return platform::EditSaveResult{false, refusal->field};
    }
  }
  with_list([&](StepList&) {
    if (!is_area && pointed) {
      step->set("x", *x);
      step->set("y", *y);
    }
    step->set("delay_before_this_click", *delay);
    step->set("action_type", values.action_text);
    // A step that never had the member keeps its old shape unless the box is ticked.
    if (values.at_pointer || step->find("at_pointer")) step->set("at_pointer", values.at_pointer);
    set_entries(*step, entries);
  });
  refresh_step_list();
  save_working_script();
  return {true, platform::EditField::none};
}

void on_drag_start(int y) { drag_index = platform::window().nearest_row(y); }

void on_drag_motion(int y) {
  const std::optional<int> row = platform::window().nearest_row(y);
  if (!row || !drag_index || *row == *drag_index || *row < 0 || *drag_index < 0) return;
  if (!swap_steps(static_cast<std::size_t>(*drag_index), static_cast<std::size_t>(*row))) return;
  refresh_step_list();
  platform::window().select_row(*row);
  drag_index = row;
  save_working_script();
}

}  // namespace steps
