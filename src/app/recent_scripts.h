#pragma once
// "Recent scripts": the scripts last loaded or saved, in a menu on a small
// button beside Load Script, kept in the settings file.

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QPushButton;

namespace app {

class MainWindow;
class SettingsStore;
class ToolTip;

// The path a script is known by in the list: absolute, with its links and
// dot segments resolved as far as the file still exists.
std::string canonical_script_path(const std::string& path);

// The list with `path` put first and any other entry for the same file taken
// out, cut to MAX_RECENT_SCRIPTS.
std::vector<std::string> with_recent(const std::vector<std::string>& paths,
                                     const std::string& path);

class RecentScriptsMenu final : public QObject {
  Q_OBJECT
public:
  // Puts the button right of the window's Load Script button.
  RecentScriptsMenu(MainWindow& window, SettingsStore& settings);
  ~RecentScriptsMenu() override;

  QPushButton* button() const { return button_; }
  QMenu* menu() const { return menu_; }

  // A script was loaded or saved: it goes to the top of the list.
  void note_used(const std::string& path);
  // Loads a script of the list as Load Script does; one that cannot be
  // loaded leaves the list once the loader has said why.
  void open_recent(const std::string& path);
  // Empties the list.
  void clear();

private:
  void fill_menu();
  std::vector<std::string> paths() const;
  void keep(std::vector<std::string> paths);

  SettingsStore& settings_;
  QPushButton* button_ = nullptr;
  QMenu* menu_ = nullptr;
  std::unique_ptr<ToolTip> tooltip_;
  std::optional<std::vector<std::string>> unsaved_;
};

}  // namespace app
