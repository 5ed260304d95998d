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

  auto* column = new QVBoxLayout(this);
  column->setSpacing(2);
  auto add = [column](QWidget* widget) { column->addWidget(widget, 0, Qt::AlignHCenter); };

  if (contents.is_area) {
    column->addSpacing(10);
    auto* area = new QLabel(q(contents.area_text), this);
    area->setObjectName("area_label");
    area->setAlignment(Qt::AlignCenter);
    add(area);
    column->addSpacing(5);
  } else {
    add(new QLabel(tr("X:"), this));
    x_entry = new QLineEdit(q(contents.x_text), this);
    x_entry->setObjectName("x_entry");
    x_entry->setAccessibleName(tr("X:"));
    add(x_entry);
    add(new QLabel(tr("Y:"), this));
    y_entry = new QLineEdit(q(contents.y_text), this);
    y_entry->setObjectName("y_entry");
    y_entry->setAccessibleName(tr("Y:"));
    add(y_entry);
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
  // A name from a hand-made file that is none of the seven stays the choice
  // until the user picks another: it is shown without being offered.
  const QString preset = q(contents.action_preset);
  if (const int at = action_dropdown->findData(preset); at >= 0) {
    action_dropdown->setCurrentIndex(at);
  } else {
    action_dropdown->setEditable(true);
    action_dropdown->setInsertPolicy(QComboBox::NoInsert);
    action_dropdown->setCurrentIndex(-1);
    action_dropdown->setEditText(preset);
    // Read-only: the text changes only by picking one of the seven.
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
    case platform::EditField::none: break;
  }
  if (wrong) {
    wrong->setFocus(Qt::OtherFocusReason);
    wrong->selectAll();
  }
}

}  // namespace app
