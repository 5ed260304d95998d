#include "app/edit_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

#include "steps/click_step.h"
#include "steps/texts.h"

namespace app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The style's light palette with every colour marked as set: a palette with
// nothing marked counts as no palette, and the children would fall back to the
// application's dark one.
QPalette plain_palette(const QStyle& style) {
  const QPalette light = style.standardPalette();
  QPalette palette;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto r = static_cast<QPalette::ColorRole>(role);
      if (r == QPalette::NoRole) continue;
      palette.setBrush(group, r, light.brush(group, r));
    }
  }
  return palette;
}

}  // namespace

EditDialog::EditDialog(QWidget* owner, const platform::EditDialogContents& contents,
                       platform::EditSaveHandler on_save)
    : QDialog(owner, Qt::Window), on_save_(std::move(on_save)) {
  setObjectName("edit_dialog");
  setWindowTitle(tr("Edit step"));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  resize(280, 340);
  // The main window's colours must not reach this dialog: it takes the
  // style's own light palette and the default font.
  setStyleSheet(QString());
  setPalette(plain_palette(*style()));
  setFont(QApplication::font());
  setAutoFillBackground(true);

  is_area_ = contents.is_area;
  auto* column = new QVBoxLayout(this);
  column->setSpacing(2);
  auto add = [column](QWidget* widget) { column->addWidget(widget, 0, Qt::AlignHCenter); };
  // A labelled entry in a row of its own, which the chosen action shows or hides.
  auto entry_row = [](QWidget* row, const QString& label, const std::string& text,
                      const char* name) {
    auto* rows = qobject_cast<QVBoxLayout*>(row->layout());
    rows->addWidget(new QLabel(label, row), 0, Qt::AlignHCenter);
    auto* entry = new QLineEdit(q(text), row);
    entry->setObjectName(name);
    entry->setAccessibleName(label);
    rows->addWidget(entry, 0, Qt::AlignHCenter);
    return entry;
  };
  auto rows_widget = [this](const char* name) {
    auto* row = new QWidget(this);
    row->setObjectName(name);
    auto* rows = new QVBoxLayout(row);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    return row;
  };

  if (contents.is_area) {
    column->addSpacing(10);
    auto* area = new QLabel(q(contents.area_text), this);
    area->setObjectName("area_label");
    area->setAlignment(Qt::AlignCenter);
    add(area);
    column->addSpacing(5);
  } else {
    point_rows_ = rows_widget("point_rows");
    x_entry = entry_row(point_rows_, tr("X:"), contents.x_text, "x_entry");
    y_entry = entry_row(point_rows_, tr("Y:"), contents.y_text, "y_entry");
    add(point_rows_);
  }
  add(new QLabel(tr("Delay before this click (seconds):"), this));
  delay_entry = new QLineEdit(q(contents.delay_text), this);
  delay_entry->setObjectName("delay_entry");
  delay_entry->setAccessibleName(tr("Delay before this click (seconds):"));
  add(delay_entry);
  add(new QLabel(tr("Action Type:"), this));
  action_dropdown = new QComboBox(this);
  action_dropdown->setObjectName("action_dropdown");
  action_dropdown->setAccessibleName(tr("Action Type:"));
  // Each choice shows its name in the user's language and keeps the English
  // one, which is what the script file holds.
  for (auto name : steps::ACTION_TYPES) {
    const std::string english(name);
    action_dropdown->addItem(q(steps::action_type_text(english)), q(english));
  }
  // A name from a hand-made file that is none of the table's stays the choice
  // until the user picks another: it is shown without being offered.
  const QString preset = q(contents.action_preset);
  if (const int at = action_dropdown->findData(preset); at >= 0) {
    action_dropdown->setCurrentIndex(at);
  } else {
    action_dropdown->setEditable(true);
    action_dropdown->setInsertPolicy(QComboBox::NoInsert);
    action_dropdown->setCurrentIndex(-1);
    action_dropdown->setEditText(preset);
    // Read-only: the text changes only by picking one of the table's.
    action_dropdown->lineEdit()->setReadOnly(true);
  }
  add(action_dropdown);
  column->addSpacing(5);
  at_pointer_checkbox = new QCheckBox(tr("Click wherever the pointer is"), this);
  at_pointer_checkbox->setObjectName("at_pointer_checkbox");
  at_pointer_checkbox->setAccessibleName(tr("Click wherever the pointer is"));
  at_pointer_checkbox->setChecked(contents.at_pointer);
  at_pointer_checkbox->setToolTip(
      tr("The step clicks where the pointer is when its turn comes, and never moves it; its X and "
         "Y are kept but not used."));
  add(at_pointer_checkbox);

  amount_row_ = rows_widget("amount_row");
  amount_entry = entry_row(amount_row_, tr("Notches (1 to 100):"), contents.amount_text,
                           "amount_entry");
  amount_entry->setPlaceholderText(QStringLiteral("1"));
  add(amount_row_);
  hold_row_ = rows_widget("hold_row");
  hold_entry = entry_row(hold_row_, tr("Hold the button (seconds):"), contents.hold_text,
                         "hold_entry");
  hold_entry->setPlaceholderText(QStringLiteral("0"));
  add(hold_row_);
  to_rows_ = rows_widget("to_rows");
  to_x_entry = entry_row(to_rows_, tr("Drag to X:"), contents.to_x_text, "to_x_entry");
  to_y_entry = entry_row(to_rows_, tr("Drag to Y:"), contents.to_y_text, "to_y_entry");
  add(to_rows_);
  keys_row_ = rows_widget("keys_row");
  keys_entry = entry_row(keys_row_, tr("Keys:"), contents.keys_text, "keys_entry");
  keys_entry->setPlaceholderText(QStringLiteral("Ctrl+S"));
  add(keys_row_);
  text_row_ = rows_widget("text_row");
  text_entry = entry_row(text_row_, tr("Text to type:"), contents.text, "text_entry");
  add(text_row_);
  show_action_rows();
  connect(action_dropdown, &QComboBox::currentIndexChanged, this, [this] { show_action_rows(); });

  column->addSpacing(10);
  // Enter anywhere in the dialog presses Save, its default button; Escape
  // closes it as Cancel does, changing nothing.
  auto* buttons = new QDialogButtonBox(this);
  auto* save = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
  save->setObjectName("save_button");
  save->setAccessibleName(tr("Save"));
  save->setDefault(true);
  auto* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("cancel_button");
  cancel->setAccessibleName(tr("Cancel"));
  cancel->setAutoDefault(false);
  add(buttons);
  column->addSpacing(10);
  column->addStretch(1);
  connect(save, &QPushButton::clicked, this, [this] { press_save(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void EditDialog::show_action_rows() {
  const QVariant english = action_dropdown->currentData();
  const steps::Action* action = english.isValid()
                                    ? steps::find_action(english.toString().toStdString())
                                    : nullptr;
  const auto kind = action ? action->kind : steps::ActionKind::click;
  const bool pointed = !action || steps::uses_point(*action);
  if (point_rows_) point_rows_->setVisible(pointed);
  at_pointer_checkbox->setVisible(pointed);
  amount_row_->setVisible(kind == steps::ActionKind::scroll);
  hold_row_->setVisible(action && steps::can_hold(*action));
  to_rows_->setVisible(kind == steps::ActionKind::drag);
  keys_row_->setVisible(kind == steps::ActionKind::key);
  text_row_->setVisible(kind == steps::ActionKind::type);
}

platform::EditDialogValues EditDialog::values() const {
  platform::EditDialogValues values;
  if (x_entry) values.x_text = x_entry->text().toStdString();
  if (y_entry) values.y_text = y_entry->text().toStdString();
  values.delay_text = delay_entry->text().toStdString();
  // A listed choice gives its English name; a name from the file that is none
  // of them is kept as it stands.
  const QVariant english = action_dropdown->currentData();
  values.action_text =
      (english.isValid() ? english.toString() : action_dropdown->currentText()).toStdString();
  values.at_pointer = at_pointer_checkbox->isChecked();
  values.amount_text = amount_entry->text().toStdString();
  values.hold_text = hold_entry->text().toStdString();
  values.to_x_text = to_x_entry->text().toStdString();
  values.to_y_text = to_y_entry->text().toStdString();
  values.keys_text = keys_entry->text().toStdString();
  values.text = text_entry->text().toStdString();
  return values;
}

void EditDialog::press_save() {
  if (!on_save_) return;
  const platform::EditSaveResult result = on_save_(values());
  if (result.saved) {
    close();
    return;
  }
  // The warning box belonged to the main window, and a window manager may
  // have raised that above this dialog.
  raise();
  activateWindow();
  QLineEdit* wrong = nullptr;
  switch (result.wrong) {
    case platform::EditField::x: wrong = x_entry; break;
    case platform::EditField::y: wrong = y_entry; break;
    case platform::EditField::delay: wrong = delay_entry; break;
    case platform::EditField::amount: wrong = amount_entry; break;
    case platform::EditField::hold: wrong = hold_entry; break;
    case platform::EditField::to_x: wrong = to_x_entry; break;
    case platform::EditField::to_y: wrong = to_y_entry; break;
    case platform::EditField::keys: wrong = keys_entry; break;
    case platform::EditField::text: wrong = text_entry; break;
    case platform::EditField::none: break;
  }
  if (wrong) {
    wrong->setFocus(Qt::OtherFocusReason);
    wrong->selectAll();
  }
}

}  // namespace app
