#pragma once
// The main window's widget operations, as the logic code sees them.
//
// Every operation may be called from any thread. The window carries each one
// out on the UI thread and returns once it has been carried out (for a read,
// with its value), in the order in which the operations were made. The one
// exception is show_warning called off the UI thread: it is queued and the
// caller goes on. Never call any of these while holding the step list's lock.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"

namespace platform {

struct FileDialogOptions {
  std::string title;              // "Save script as", "Load script"
  std::string type_label;         // "Tumblewick script"
  std::string type_pattern;       // "*.json"
  std::string default_extension;  // ".tumblewick.json" for the save dialog; empty for open
};

// What the step edit dialog shows when it opens.
struct EditDialogContents {
  bool is_area = false;
  std::string area_text;  // area steps: the three-line label
  std::string x_text;     // point steps: x in its number text form
  std::string y_text;
  std::string delay_text;
  std::string action_preset;  // may be a name that is none of the action types
  bool at_pointer = false;    // the step clicks wherever the pointer is
  // The members of the other actions in their text forms, empty where the
  // step has none: the dialog shows those that the chosen action uses.
  std::string amount_text;
  std::string hold_text;
  std::string to_x_text;
  std::string to_y_text;
  std::string keys_text;
  std::string text;
};

// What the user has typed when pressing Save.
struct EditDialogValues {
  std::string x_text;
  std::string y_text;
  std::string delay_text;
  std::string action_text;
  bool at_pointer = false;
  // Read only where the chosen action uses them; an empty one leaves a member
  // that the step never had absent.
  std::string amount_text;
  std::string hold_text;
  std::string to_x_text;
  std::string to_y_text;
  std::string keys_text;
  std::string text;
};

// The entries of the edit dialog that a failed Save can point at.
enum class EditField { none, x, y, delay, amount, hold, to_x, to_y, keys, text };

// What Save came to: saved (the dialog closes), or the entry that holds what
// could not be used.
struct EditSaveResult {
  bool saved = false;
  EditField wrong = EditField::none;
};
using EditSaveHandler = std::function<EditSaveResult(const EditDialogValues&)>;

class WindowOps {
public:
  virtual ~WindowOps() = default;

  // status_label
  virtual void set_status(const std::string& text) = 0;
  virtual std::string status_text() = 0;

  // buttons
  virtual void set_record_button_text(const std::string& text) = 0;
  virtual void set_play_button_text(const std::string& text) = 0;
  virtual void set_pick_button_enabled(bool enabled) = 0;
  virtual void set_pick_area_button_enabled(bool enabled) = 0;

  // Where the Record button is on the screen, in the input listener's
  // screen pixels; nothing where there is no such button.
  virtual std::optional<ScreenRect> record_button_rect() { return std::nullopt; }

  // values that live in the window
  virtual bool deviation_var() = 0;
  virtual bool random_delay_var() = 0;
  virtual bool random_breaks_var() = 0;
  virtual std::string repeat_entry_text() = 0;
  // The "Record Keys" switch: whether a recording records the keys typed
  // meanwhile. Off where there is no such switch.
  virtual bool record_keys_var() { return false; }
  // The pause field's text, seconds after each injected operation; empty
  // where there is no such field, and the pause stays as it was set.
  virtual std::string pause_entry_text() { return {}; }
  // The Speed field's text; empty where there is none (the command line).
  virtual std::string speed_entry_text() { return {}; }

  // step_list, rows counted from 0
  virtual void remove_all_rows() = 0;  // also clears the selection
  virtual void append_rows(const std::vector<std::string>& rows) = 0;
  virtual int row_count() = 0;
  virtual double scroll_fraction() = 0;  // share of all rows above the top visible row
  virtual void scroll_to_fraction(double fraction) = 0;
  virtual void clear_selection() = 0;
  virtual void select_row(int row) = 0;  // a row the view lacks is ignored
  virtual void see_row(int row) = 0;     // scrolls the row into view; a missing row is ignored
  virtual std::vector<int> selected_rows() = 0;
  // The visible row nearest to a height in pixels from the list's top edge;
  // nothing when the view is empty.
  virtual std::optional<int> nearest_row(int y) = 0;

  // boxes and dialogs (UI thread only, except show_warning)
  virtual void show_warning(const std::string& title, const std::string& message) = 0;
  // A problem the user should know of that must not get in the way (a failed
  // autosave): shown without a modal box.
  virtual void show_notice(const std::string& message) = 0;
  virtual std::optional<std::string> ask_save_path(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> ask_open_path(const FileDialogOptions& options) = 0;
  // Opens a non-modal "Edit step" dialog. `on_save` runs on the UI thread when
  // the user presses Save; the dialog closes when it answers true.
  virtual void open_edit_dialog(const EditDialogContents& contents, EditSaveHandler on_save) = 0;

  // The area pick overlay: full screen, translucent, on top, no decorations.
  // Coordinates are screen pixels as the input listener reports them.
  virtual void open_overlay() = 0;
  virtual int overlay_add_rect(int x, int y) = 0;  // a rubber band with both corners at (x, y)
  virtual void overlay_move_rect(int id, int x0, int y0, int x1, int y1) = 0;
  virtual void close_overlay() = 0;
  // One line telling the user what a pick wants, near the pointer: on the
  // overlay when it is open, otherwise in a small window of its own. Escape
  // there runs `on_cancel` on the UI thread. Safe to close when not shown.
  virtual void show_pick_hint(const std::string& text, std::function<void()> on_cancel) = 0;
  virtual void close_pick_hint() = 0;
  // Where no listener can see the clicks (a native Wayland session), the
  // overlay reports the pointer itself: open_overlay() then covers every
  // output, and the listener made here gets the overlay's presses, releases
  // and motion, in the coordinates that playback uses, on a thread of its
  // own. Call it with the overlay open; throws InputError when this window
  // cannot.
  virtual std::unique_ptr<Listener> listen_on_overlay(MouseHandlers) {
    throw InputError("This window cannot report clicks on its overlay.");
  }
};

}  // namespace platform
