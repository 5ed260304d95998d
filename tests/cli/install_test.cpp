// Installing into a prefix gives the program, its icon, a valid desktop entry
// and the files that desktops, the manual and the shell look for; the
// installed program finds its icon in its data folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* app_id = "io.github.tumblewick.Tumblewick";

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What `command` prints on standard output.
std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

// The words of `text` that match `pattern`'s first group, in order.
std::vector<std::string> matches(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
    found.push_back((*it)[1]);
  return found;
}

std::string read_text(const fs::path& file) {
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

// Width and height from a PNG file's header chunk; 0 x 0 for anything else.
std::array<std::uint32_t, 2> png_size(const fs::path& file) {
  std::array<unsigned char, 24> head{};
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  const std::string signature(reinterpret_cast<const char*>(head.data()), 8);
  if (!in || signature != "\x89PNG\r\n\x1a\n" ||
      std::string(head.begin() + 12, head.begin() + 16) != "IHDR")
    return {0, 0};
  const auto at = [&](std::size_t i) {
    return std::uint32_t{head[i]} << 24 | std::uint32_t{head[i + 1]} << 16 |
           std::uint32_t{head[i + 2]} << 8 | std::uint32_t{head[i + 3]};
  };
  return {at(16), at(20)};
}

class Install : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    prefix_ = fs::temp_directory_path() / ("tumblewick-install-" + std::to_string(getpid()));
    fs::remove_all(prefix_);
    status_ = run("cmake --install '" TUMBLEWICK_BINARY_DIR "' --prefix '" + prefix_.string() +
                  "' >/dev/null");
  }
  static void TearDownTestSuite() { fs::remove_all(prefix_); }
  void SetUp() override { ASSERT_EQ(status_, 0); }

  static inline fs::path prefix_;
  static inline int status_ = -1;
};

TEST_F(Install, PutsEveryFileWhereItsReaderLooks) {
  const std::string id = app_id;
  for (const std::string& relative : std::vector<std::string>{
           "bin/tumblewick", "share/tumblewick/tumblewick.ico", "share/man/man1/tumblewick.1.gz",
           "share/metainfo/" + id + ".metainfo.xml", "share/applications/" + id + ".desktop",
           "share/icons/hicolor/scalable/apps/" + id + ".svg",
           "share/bash-completion/completions/tumblewick", "share/doc/tumblewick/copyright",
           "share/doc/tumblewick/changelog.gz"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix_ / relative)) << relative;
  }
}

TEST_F(Install, IconsHaveTheSizeOfTheirThemeFolder) {
  for (const std::uint32_t size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon = prefix_ / "share/icons/hicolor" / folder / "apps" /
                          (std::string(app_id) + ".png");
    EXPECT_EQ(png_size(icon), (std::array<std::uint32_t, 2>{size, size})) << icon;
  }
}

TEST_F(Install, DesktopEntryIsValidAndStartsTheInstalledProgram) {
  const fs::path desktop = prefix_ / "share/applications" / (std::string(app_id) + ".desktop");
  EXPECT_EQ(run("desktop-file-validate '" + desktop.string() + "'"), 0);
  const std::string text = read_text(desktop);
  EXPECT_NE(text.find("Exec=" + (prefix_ / "bin/tumblewick").string()), std::string::npos);
  // KWin offers its fake input only to a program whose entry asks for it.
  EXPECT_NE(text.find("\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"), std::string::npos);
  // The theme icon and the AppStream entry go by the desktop file's name.
  EXPECT_NE(text.find(std::string("\nIcon=") + app_id + "\n"), std::string::npos);
  const std::string metainfo = read_text(prefix_ / "share/metainfo" /
                                         (std::string(app_id) + ".metainfo.xml"));
  EXPECT_NE(metainfo.find(std::string("<id>") + app_id + "</id>"), std::string::npos);
  EXPECT_NE(metainfo.find(std::string(">") + app_id + ".desktop</launchable>"), std::string::npos);
}

// The manual page is written from the same table as --help: every command
// has its SYNOPSIS line, and every option that the command's own help lists
// is under that command in OPTIONS.
TEST_F(Install, ManualPageHasEveryCommandAndOption) {
  const std::string program = (prefix_ / "bin/tumblewick").string();
  std::string page = output_of("gzip -dc '" +
                               (prefix_ / "share/man/man1/tumblewick.1.gz").string() + "'");
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  const auto section = [&](const std::string& start) {
    const auto from = page.find(start);
    if (from == std::string::npos) return std::string();
    const auto to = page.find("\n.S", from + start.size());
    return page.substr(from, to == std::string::npos ? std::string::npos : to - from);
  };
  const std::string synopsis = section(".SH SYNOPSIS");
  ASSERT_FALSE(synopsis.empty()) << page;
  EXPECT_FALSE(section(".SH EXAMPLES").empty());

  const auto commands = matches(output_of("'" + program + "' --help"),
                                std::regex(R"(\n  or:  tumblewick ([a-z]+))"));
  ASSERT_GE(commands.size(), 5u);
  for (const std::string& command : commands) {
    EXPECT_NE(synopsis.find("\\fBtumblewick\\fR \\fB" + command + "\\fR"), std::string::npos)
        << command << " in\n"
        << synopsis;
    const auto options = matches(output_of("'" + program + "' " + command + " --help"),
                                 std::regex(R"(\n +(?:-[a-z], )?(--[a-z-]+))"));
    const std::string listed = section(".SS \"Options of " + command + ":\"");
    for (const std::string& option : options) {
      if (option == "--help") continue;  // listed once, for every command
      EXPECT_NE(listed.find("\\fB" + option + "\\fR"), std::string::npos)
          << command << " " << option << " in\n"
          << listed;
    }
  }
  EXPECT_NE(section(".SH OPTIONS").find("\\fB--help\\fR"), std::string::npos);
}

}  // namespace
