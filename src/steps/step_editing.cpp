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
  return contents;
}

// A coordinate entry: a whole number that fits the step's 64-bit members.
std::optional<std::int64_t> coordinate(const std::string& text) {
  const std::optional<WholeNumber> number = parse_whole_number(text);
  if (!number || !number->fits) return std::nullopt;
  return number->value;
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
  std::optional<std::int64_t> x;
  std::optional<std::int64_t> y;
  if (!is_area) {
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
  if (!is_area && !x)
    return refuse(platform::EditField::x,
                  QT_TRANSLATE_NOOP("StepEditing", "X must be a whole number."));
  if (!is_area && !y)
    return refuse(platform::EditField::y,
                  QT_TRANSLATE_NOOP("StepEditing", "Y must be a whole number."));
  if (!delay)
    return refuse(platform::EditField::delay,
                  QT_TRANSLATE_NOOP("StepEditing", "Delay must be a number."));
  with_list([&](StepList&) {
    if (!is_area) {
      step->set("x", *x);
      step->set("y", *y);
    }
    step->set("delay_before_this_click", *delay);
    step->set("action_type", values.action_text);
    // A step that never had the member keeps its old shape unless the box is ticked.
    if (values.at_pointer || step->find("at_pointer")) step->set("at_pointer", values.at_pointer);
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
