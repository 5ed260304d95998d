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

private:
  platform::EditSaveHandler on_save_;
};

}  // namespace app
