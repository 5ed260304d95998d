#pragma once
// The "Edit step" dialog: plain widgets in the toolkit's default colours.

#include <QDialog>
#include <functional>

#include "platform/window.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace app {

class EditDialog final : public QDialog {
  Q_OBJECT
public:
  EditDialog(QWidget* owner, const platform::EditDialogContents& contents,
             platform::EditSaveHandler on_save);

  platform::EditDialogValues values() const;
  // What the Save button and Enter do: hands the values over and closes once
  // they are saved; otherwise comes back to the front with the wrong entry
  // focused.
  void press_save();

  QLineEdit* x_entry = nullptr;  // point steps only
  QLineEdit* y_entry = nullptr;
  QLineEdit* delay_entry = nullptr;
  QComboBox* action_dropdown = nullptr;
  QCheckBox* at_pointer_checkbox = nullptr;
  // The members of the other actions; each row shows only while the chosen
  // action uses it.
  QLineEdit* amount_entry = nullptr;
  QLineEdit* hold_entry = nullptr;
  QLineEdit* to_x_entry = nullptr;
  QLineEdit* to_y_entry = nullptr;
  QLineEdit* keys_entry = nullptr;
  QLineEdit* text_entry = nullptr;

private:
  // Shows the rows that the chosen action uses and hides the others.
  void show_action_rows();

  platform::EditSaveHandler on_save_;
  bool is_area_ = false;
  QWidget* point_rows_ = nullptr;  // X and Y, which keys and text do not use
  QWidget* amount_row_ = nullptr;
  QWidget* hold_row_ = nullptr;
  QWidget* to_rows_ = nullptr;
  QWidget* keys_row_ = nullptr;
  QWidget* text_row_ = nullptr;
};

}  // namespace app
