// The hotkey box on a desktop that offers no global hotkeys.

#include <QFrame>
#include <QLabel>
#include <QLayout>

#include "app/main_window.h"
#include "app/palette.h"

namespace app {

void MainWindow::show_hotkeys_unavailable(const std::string& why) {
  QFrame* box = widgets_.hotkey_section;
  auto* note = box->findChild<QLabel*>("hotkeys_unavailable_note", Qt::FindDirectChildrenOnly);
  // The note is built once and found again by its object name, so a later call only replaces the
  // text. The rows to hide are direct child frames of the box; a recursive search would also hide
  // frames nested in the title row.
  if (!note) {
    for (QFrame* row : box->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
      if (row != widgets_.hotkey_title_row) row->hide();
    note = new QLabel(box);
    note->setObjectName("hotkeys_unavailable_note");
    note->setWordWrap(true);
    note->setStyleSheet(
        QString("QLabel { color: %1; background: transparent; border: none; }").arg(TEXT_COLOR));
    note->setContentsMargins(10, 0, 10, 10);
    box->layout()->addWidget(note);
  }
  note->setText(QString::fromStdString(why));
  note->show();
}

}  // namespace app
