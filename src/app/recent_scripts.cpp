#include "app/recent_scripts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/main_window.h"
#include "app/palette.h"
#include "app/settings.h"
#include "app/tooltip.h"
#include "platform/services.h"
#include "steps/script_file.h"

namespace app {

namespace {

// The file's name first, then its folder with the home folder as "~": the
// names tell the scripts apart, the folders two of the same name.
QString entry_text(int number, const std::string& path) {
  const QString file = QFile::decodeName(QByteArray::fromStdString(path));
  const QFileInfo info(file);
  QString folder = QDir::toNativeSeparators(info.absolutePath());
  const QString home = QDir::homePath();
  if (folder == home || folder.startsWith(home + '/')) folder = '~' + folder.mid(home.size());
  QString name = info.fileName();
  name.replace('&', "&&");  // a lone & would mark a shortcut letter
  folder.replace('&', "&&");
  // Numbers 1 to 9 and 0 for the tenth are the keys that choose an entry.
  const QString key = number < 10 ? QString("&%1").arg(number) : QString("1&0");
  //: A recent script in the menu: %1 its number key, %2 its file name, %3
  //: its folder.
  return QCoreApplication::translate("RecentScripts", "%1  %2  (%3)").arg(key, name, folder);
}

}  // namespace

std::string canonical_script_path(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return path;
  const fs::path canonical = fs::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : canonical).string();
}

std::vector<std::string> with_recent(const std::vector<std::string>& paths,
                                     const std::string& path) {
  const std::string canonical = canonical_script_path(path);
  std::vector<std::string> list{canonical};
  for (const std::string& entry : paths) {
    if (list.size() == MAX_RECENT_SCRIPTS) break;
    // An entry written by hand may name the same file another way.
    if (entry != canonical && canonical_script_path(entry) != canonical) list.push_back(entry);
  }
  return list;
}

RecentScriptsMenu::RecentScriptsMenu(MainWindow& window, SettingsStore& settings)
    : QObject(&window), settings_(settings) {
  auto* load_button = window.findChild<QPushButton*>("load_button");
  auto* row = load_button ? qobject_cast<QHBoxLayout*>(load_button->parentWidget()->layout())
                          : nullptr;
  button_ = new QPushButton(QString::fromUtf8("\u25BE"),
                            load_button ? load_button->parentWidget() : &window);
  button_->setObjectName("recent_button");
  button_->setAccessibleName(QCoreApplication::translate("RecentScripts", "Recent scripts"));
  button_->setCursor(Qt::PointingHandCursor);
  button_->setFocusPolicy(Qt::StrongFocus);
  // The arrow is the button's own text; Qt's menu mark beside it would be
  // a second one.
  button_->setStyleSheet(secondary_button_style() +
                         " QPushButton::menu-indicator { image: none; width: 0px; }");
  button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // As tall as Load Script, and narrow: it reads as that button's arrow.
  button_->setFixedWidth(button_->fontMetrics().height() * 2);
  if (row) {
    const int at = row->indexOf(load_button);
    row->insertSpacing(at + 1, 3);
    row->insertWidget(at + 2, button_);
  }

  menu_ = new QMenu(button_);
  menu_->setObjectName("recent_menu");
  menu_->setTitle(QCoreApplication::translate("RecentScripts", "Recent scripts"));
  menu_->setToolTipsVisible(true);
  button_->setMenu(menu_);
  // Filled as it opens, so that it always shows the list the file keeps.
  connect(menu_, &QMenu::aboutToShow, this, &RecentScriptsMenu::fill_menu);
  fill_menu();
  tooltip_ = std::make_unique<ToolTip>(
      button_, QCoreApplication::translate("RecentScripts", "Recent scripts"));
  // The open menu takes the pointer's leave, which would close the help.
  connect(menu_, &QMenu::aboutToShow, this, [this] { tooltip_->hide(); });

  steps::set_script_file_used([this](const std::string& path) { note_used(path); });
}

RecentScriptsMenu::~RecentScriptsMenu() { steps::set_script_file_used({}); }

void RecentScriptsMenu::fill_menu() {
  menu_->clear();
  const std::vector<std::string> paths = this->paths();
  int number = 0;
  for (const std::string& path : paths) {
    QAction* entry = menu_->addAction(entry_text(++number, path));
    entry->setToolTip(QFile::decodeName(QByteArray::fromStdString(path)));
    // Loaded once the menu has closed: the load runs the event loop while it
    // reads, and the next opening of the menu replaces this action.
    connect(entry, &QAction::triggered, this,
            [this, path] { QTimer::singleShot(0, this, [this, path] { open_recent(path); }); });
  }
  if (paths.empty())
    menu_->addAction(QCoreApplication::translate("RecentScripts", "No recent scripts"))
        ->setEnabled(false);
  menu_->addSeparator();
  QAction* clear_entry = menu_->addAction(QCoreApplication::translate("RecentScripts", "Clear"));
  clear_entry->setObjectName("recent_clear");
  clear_entry->setEnabled(!paths.empty());
  connect(clear_entry, &QAction::triggered, this, &RecentScriptsMenu::clear);
}

void RecentScriptsMenu::note_used(const std::string& path) {
  if (path.find('\n') != std::string::npos) return;
  keep(with_recent(paths(), path));
}

void RecentScriptsMenu::open_recent(const std::string& path) {
  if (steps::load_script_file(path) != steps::LoadEnd::failed) return;
  std::vector<std::string> left = paths();
  left.erase(std::remove(left.begin(), left.end(), path), left.end());
  keep(std::move(left));
}

void RecentScriptsMenu::clear() { keep({}); }

std::vector<std::string> RecentScriptsMenu::paths() const {
  return unsaved_ ? *unsaved_ : settings_.values().recent_scripts.paths;
}

void RecentScriptsMenu::keep(std::vector<std::string> paths) {
  if (paths == this->paths()) return;
  // A settings file that held what could not be used stays as it is until
  // the user changes a setting; loading a script is not that, so the list
  // lasts for this run only.
  if (!settings_.problem().empty()) {
    unsaved_ = std::move(paths);
    return;
  }
  if (auto failure = settings_.set(&Settings::recent_scripts, RecentScripts{std::move(paths)});
      !failure.empty())
    platform::window().show_notice(failure);
}

}  // namespace app
