#include "app/settings.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "steps/file_io.h"

#include "steps/number_text.h"
#include "steps/texts.h"

namespace app {

std::string setting_text(const platform::KeyCombination& value) {
  return platform::combination_text(value);
}

std::string setting_text(bool value) { return value ? "true" : "false"; }

std::string setting_text(const std::string& value) { return value; }

std::string read_setting(const std::string& text, platform::KeyCombination& value) {
  const auto parsed = platform::parse_combination(text);
  if (!parsed.combination) return parsed.error;
  if (auto problem = platform::hotkey_problem(*parsed.combination); !problem.empty())
    return problem;
  value = *parsed.combination;
  return {};
}

std::string read_setting(const std::string& text, bool& value) {
  const QString word = QString::fromStdString(text).trimmed().toLower();
  if (word == "true") {
    value = true;
  } else if (word == "false") {
    value = false;
  } else {
    return steps::translated("Settings", "it is neither true nor false");
  }
  return {};
}

std::string read_setting(const std::string& text, std::string& value) {
  value = text;
  return {};
}

std::string setting_text(PauseSetting value) { return steps::float_text(value.seconds); }

std::string read_setting(const std::string& text, PauseSetting& value) {
  const auto seconds = playback::parse_pause(QString::fromStdString(text).trimmed().toStdString());
  if (!seconds) return steps::translated("Settings", "it is not a number of seconds from 0 to 1");
  value.seconds = *seconds;
  return {};
}

std::string setting_text(SpeedSetting value) { return playback::speed_text(value.factor); }

std::string read_setting(const std::string& text, SpeedSetting& value) {
  const auto factor = playback::parse_speed(QString::fromStdString(text).trimmed().toStdString());
  if (!factor) return steps::translated("Settings", "it is not a number from 0.1 to 10");
  value.factor = *factor;
  return {};
}

std::string whole_setting_text(std::int64_t value) { return steps::whole_number_text(value); }

std::string read_whole_setting(const std::string& text, std::int64_t least, std::int64_t most,
                               std::int64_t& value) {
  const auto number = steps::parse_whole_number(text);
  if (!number || !number->fits || number->value < least || number->value > most)
    return steps::filled(steps::translated("Settings", "it is not a whole number from %1 to %2"),
                         {steps::whole_number_text(least), steps::whole_number_text(most)});
  value = number->value;
  return {};
}

std::string read_word_setting(const std::string& text, const char* const* words, std::size_t count,
                              std::size_t& index) {
  const std::string word = QString::fromStdString(text).trimmed().toLower().toStdString();
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    if (word == words[i]) {
      index = i;
      return {};
    }
    list += (i ? ", " : "") + std::string(words[i]);
  }
  return steps::filled(steps::translated("Settings", "it is none of %1"), {list});
}

namespace {

// Whole numbers in screen range, split at the commas; nothing unless there
// are exactly `count` of them.
std::optional<std::vector<int>> screen_numbers(const std::string& text, std::size_t count) {
  std::vector<int> numbers;
  std::string_view rest = text;
  while (true) {
    const auto comma = rest.find(',');
    const auto number = steps::parse_whole_number(rest.substr(0, comma));
    if (!number || !number->fits || number->value < -1'000'000 || number->value > 1'000'000)
      return std::nullopt;
    numbers.push_back(static_cast<int>(number->value));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

}  // namespace

std::string setting_text(const PointSetting& value) {
  if (!value.point) return {};
  return steps::whole_number_text(value.point->x) + "," + steps::whole_number_text(value.point->y);
}

std::string read_setting(const std::string& text, PointSetting& value) {
  if (QString::fromStdString(text).trimmed().isEmpty()) {
    value.point.reset();
    return {};
  }
  const auto numbers = screen_numbers(text, 2);
  if (!numbers) return steps::translated("Settings", "it is not a point X,Y");
  value.point = platform::ScreenPoint{(*numbers)[0], (*numbers)[1]};
  return {};
}

std::string setting_text(const AreaSetting& value) {
  if (!value.area) return {};
  const platform::ScreenRect& a = *value.area;
  return steps::whole_number_text(a.x) + "," + steps::whole_number_text(a.y) + "," +
         steps::whole_number_text(std::int64_t{a.x} + a.width - 1) + "," +
         steps::whole_number_text(std::int64_t{a.y} + a.height - 1);
}

std::string read_setting(const std::string& text, AreaSetting& value) {
  if (QString::fromStdString(text).trimmed().isEmpty()) {
    value.area.reset();
    return {};
  }
  const auto n = screen_numbers(text, 4);
  if (!n || (*n)[2] < (*n)[0] || (*n)[3] < (*n)[1])
    return steps::translated("Settings", "it is not an area X0,Y0,X1,Y1");
  value.area = platform::ScreenRect{(*n)[0], (*n)[1], (*n)[2] - (*n)[0] + 1, (*n)[3] - (*n)[1] + 1};
  return {};
}

std::string setting_text(const RecentScripts& value) {
  std::string text;
  for (const std::string& path : value.paths) {
    if (path.empty() || path.find('\n') != std::string::npos) continue;
    text += (text.empty() ? "" : "\n") + path;
  }
  return text;
}

std::string read_setting(const std::string& text, RecentScripts& value) {
  // A hand-edited list may repeat a path or run long; it is read as the
  // program would have written it.
  RecentScripts read;
  std::string_view rest = text;
  while (!rest.empty() && read.paths.size() < MAX_RECENT_SCRIPTS) {
    const auto end = rest.find('\n');
    const std::string path(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!path.empty() && std::find(read.paths.begin(), read.paths.end(), path) == read.paths.end())
      read.paths.push_back(path);
  }
  value = std::move(read);
  return {};
}

std::string default_settings_path() {
  // A relative XDG_CONFIG_HOME is to be ignored, which QStandardPaths of Qt
  // 6.4 does not do.
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.config";
  return (base + "/tumblewick/tumblewick.conf").toStdString();
}

namespace {

// Far more than any settings file needs; a larger file is not one.
constexpr std::size_t MAX_SETTINGS_BYTES = 1 << 20;

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// One line of the file as the reader sees it. The writer keeps every line but
// the one it changes as it stood, so comments, unknown keys and their order
// survive; only a line that is none of these is left out.
struct IniLine {
  enum Kind { blank, comment, group, key, junk } kind = blank;
  std::string_view text;   // the whole line, without its end
  std::string_view name;   // the group's or the key's
  std::string_view value;  // a key's, as it stands in the file
};

IniLine read_line(std::string_view text) {
  IniLine line{IniLine::blank, text, {}, {}};
  const std::string_view body = trimmed(text);
  if (body.empty()) return line;
  if (body.front() == '#' || body.front() == ';') {
    line.kind = IniLine::comment;
  } else if (body.front() == '[' && body.back() == ']' && body.size() > 2) {
    line.kind = IniLine::group;
    line.name = trimmed(body.substr(1, body.size() - 2));
  } else if (const auto equals = body.find('=');
             equals != std::string_view::npos && !trimmed(body.substr(0, equals)).empty()) {
    line.kind = IniLine::key;
    line.name = trimmed(body.substr(0, equals));
    line.value = trimmed(body.substr(equals + 1));
  } else {
    line.kind = IniLine::junk;
  }
  return line;
}

// The file's lines; a "\r" before a line's end is no part of it.
std::vector<IniLine> read_lines(std::string_view bytes) {
  std::vector<IniLine> lines;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    std::string_view text = bytes.substr(0, end);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back(read_line(text));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  return lines;
}

// A value as QSettings writes it and as people do: double quotes keep spaces,
// commas and semicolons; a backslash escapes the next character; outside
// quotes a semicolon starts a comment. A list ("a, b") stays one text.
std::string value_text(std::string_view raw) {
  std::string text;
  std::size_t kept = 0;  // up to the last character that is not outer space
  bool quoted = false;
  if (raw.substr(0, 2) == "@@") raw.remove_prefix(1);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '"') {
      quoted = !quoted;
      kept = text.size();
      continue;
    }
    if (c == ';' && !quoted) break;
    if (c == '\\' && i + 1 < raw.size()) {
      switch (raw[++i]) {
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        default: c = raw[i];
      }
      text += c;
      kept = text.size();
      continue;
    }
    text += c;
    if (quoted || (c != ' ' && c != '\t')) kept = text.size();
  }
  text.resize(kept);
  return text;
}

// The value as the file holds it: quoted where the bare text would not read
// back the same, by this reader or by QSettings.
std::string file_value(const std::string& text) {
  bool plain = text.empty() || (text.front() != ' ' && text.back() != ' ');
  for (const char c : text)
    plain = plain && static_cast<unsigned char>(c) >= 0x20 &&
            std::string_view(";,=#\"\\").find(c) == std::string_view::npos;
  if (plain) return text.empty() || text.front() != '@' ? text : "@" + text;
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default: quoted += c;
    }
  }
  return quoted + "\"";
}

// The file with `key` of `group` set to `text`: the key's last line in the
// group is replaced (the last is the one read), or a new line ends the
// group's first section, or a new section ends the file.
std::string with_setting(std::string_view bytes, const std::string& group, const std::string& key,
                         const std::string& text) {
  const std::vector<IniLine> lines = read_lines(bytes);
  const std::string line = key + "=" + file_value(text);
  std::optional<std::size_t> replaced, section_end;
  std::string_view current;
  bool section_done = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const IniLine& l = lines[i];
    if (l.kind == IniLine::group) {
      if (current == group && section_end) section_done = true;
      current = l.name;
      if (current == group && !section_done) section_end = i;
    } else if (current == group) {
      if (l.kind == IniLine::key && l.name == key) replaced = i;
      if (l.kind != IniLine::blank && !section_done) section_end = i;
    }
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == IniLine::junk) continue;
    out += replaced == i ? std::string_view(line) : lines[i].text;
    out += '\n';
    if (!replaced && section_end == i) out += line + "\n";
  }
  if (!replaced && !section_end) {
    if (!out.empty() && out.substr(out.size() - std::min<std::size_t>(out.size(), 2)) != "\n\n")
      out += '\n';
    out += "[" + group + "]\n" + line + "\n";
  }
  return out;
}

// Reads the file without ever blocking (a named pipe would wait for a writer
// for ever) and refuses what is not a regular file of a sane size. An empty
// result when it was read or when there is none (`missing` set then).
std::string read_settings_file(const std::string& path, std::string& bytes, bool& missing) {
  const steps::detail::IoResult read = steps::detail::read_file(path, bytes, MAX_SETTINGS_BYTES);
  missing = !read.ok && read.error == ENOENT;
  if (read.ok || missing) return {};
  if (read.file_type != 0)
    return "it is " + steps::detail::file_type_name(read.file_type) + ", not a settings file";
  if (read.error == EFBIG)
    return "it is larger than " + std::to_string(MAX_SETTINGS_BYTES >> 20) +
           " MB, too large for a settings file";
  return read.reason;
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
  std::vector<std::string> problems;
  std::string bytes;
  bool missing = false;
  if (const std::string why = read_settings_file(path_, bytes, missing); !why.empty()) {
    problems.push_back(
        steps::filled(steps::translated("Settings", "%1 cannot be read: %2."), {path_, why}));
  } else if (!missing) {
    std::map<std::string, std::string_view, std::less<>> found;  // "group/key": its value
    std::string_view group;
    bool junk = false;
    for (const IniLine& line : read_lines(bytes)) {
      if (line.kind == IniLine::group) group = line.name;
      if (line.kind == IniLine::key)
        found[std::string(group) + "/" + std::string(line.name)] = line.value;
      junk = junk || line.kind == IniLine::junk;
    }
    if (junk)
      problems.push_back(steps::filled(
          steps::translated("Settings", "Parts of %1 are not settings and were skipped."),
          {path_}));
    for_each_setting(values_, [&](const char* group, const char* key, auto& field) {
      const auto where = found.find(std::string(group) + "/" + key);
      if (where == found.end()) return;
      const std::string text = value_text(where->second);
      if (auto why = read_setting(text, field); !why.empty())
        problems.push_back(
            steps::filled(steps::translated("Settings", "%1=%2 in [%3] is not used: %4"),
                          {key, text, group, why}));
    });
  }
  if (values_.record_hotkey == values_.play_hotkey) {
    problems.push_back(steps::filled(
        steps::translated("Settings",
                          "The record and play hotkeys are both %1; F6 and F9 are used."),
        {platform::combination_text(values_.record_hotkey)}));
    values_.record_hotkey = Settings{}.record_hotkey;
    values_.play_hotkey = Settings{}.play_hotkey;
  }
  if (!problems.empty()) {
    std::string list;
    for (std::size_t i = 0; i < problems.size(); ++i) list += (i ? "\n" : "") + problems[i];
    problem_ = steps::filled(
        steps::translated("Settings",
                          "Settings: %1\nThe defaults are used instead; the file is "
                          "left as it is until you change a setting."),
        {list});
  }
}

std::string SettingsStore::write(const char* group, const char* key, const std::string& text) {
  // Read again: another window or run may have changed other settings since
  // start-up, and only this one key is ours to change. What cannot be read is
  // never replaced, since its content would be lost.
  std::string bytes;
  bool missing = false;
  if (const std::string why = read_settings_file(path_, bytes, missing); !why.empty())
    return steps::filled(steps::translated("Settings", "Could not save %1: %2"), {path_, why});
  // The file holds the desktop's grant of remote control where no secret
  // store keeps it: it and its folder are the user's alone, and a file or
  // folder of an earlier version loses what others could read.
  const QString folder = QFileInfo(QString::fromStdString(path_)).absolutePath();
  if (const auto made = steps::detail::make_private_folder(folder.toStdString()); !made.ok) {
    if (missing)
      return steps::filled(
          steps::translated("Settings", "Could not save %1: cannot make the folder %2"),
          {path_, folder.toStdString()});
  }
  const steps::detail::IoResult written = steps::detail::replace_file(
      path_, with_setting(bytes, group, key, text), steps::detail::Readers::user_only);
  if (!written.ok)
    return steps::filled(steps::translated("Settings", "Could not save %1: %2"),
                         {path_, written.reason});
  return {};
}

}  // namespace app
