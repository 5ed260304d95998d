// Which form of the extension goes with which GNOME Shell: the build's
// choice (gnome-shell/shell_form.cmake, from the gnome-shell it finds or the
// package apt offers) and the harness's (from the installed Shell) agree on
// every release's way of saying its version.

#include <gtest/gtest.h>

#include <cstdio>

#include "gnome_shell/headless_shell.h"

namespace {

// What the build's rule makes of `version_text`.
std::string form_the_build_chooses(const std::string& version_text) {
  const std::string command = std::string("'" TUMBLEWICK_CMAKE "' '-DVERSION_TEXT=") +
                              version_text +
                              "' -P '" TUMBLEWICK_SOURCE_DIR "/gnome-shell/shell_form.cmake' 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  const std::string mark = "form: ";
  const auto at = out.find(mark);
  if (at == std::string::npos) return "(no answer: " + out + ")";
  std::string form = out.substr(at + mark.size());
  while (!form.empty() && (form.back() == '\n' || form.back() == ' ')) form.pop_back();
  return form;
}

TEST(ExtensionForm, FollowsTheVersionOfGnomeShell) {
  const std::pair<const char*, const char*> cases[] = {
      {"GNOME Shell 43.9\n", "legacy"},
      {"GNOME Shell 44.10", "legacy"},
      {"GNOME Shell 45.0", "modules"},
      {"GNOME Shell 48.7", "modules"},
      {"GNOME Shell 50.beta", "modules"},
      {"GNOME Shell 51.0", "modules"},
      {"GNOME Shell 100.1", "modules"},
      {"43.9-0+deb12u2", "legacy"},  // apt's version of the package
      {"48.7-0+deb13u1", "modules"},
      {"GNOME Shell 3.38.4", "legacy"},
      {"", ""},
      {"gnome-shell: not found", ""},
  };
  for (const auto& [text, form] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(form_the_build_chooses(text), form);
    EXPECT_EQ(shell_test::extension_form(text), form);
  }
}

// The form built for the installed Shell names its release, and the homepage.
TEST(ExtensionForm, TheInstalledShellsFormNamesItsRelease) {
  const std::string version = shell_test::installed_shell_version();
  const std::string form = shell_test::extension_form(version);
  ASSERT_FALSE(form.empty()) << version;
  const std::string metadata = wayland_test::slurp(
      TUMBLEWICK_BINARY_DIR "/gnome-shell/" + form +
      "/tumblewick@tumblewick.github.io/metadata.json");
  const std::string major = version.substr(version.find_first_of("0123456789"),
                                           version.find('.') - version.find_first_of("0123456789"));
  EXPECT_NE(metadata.find("\"" + major + "\""), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("\"url\": \"https://"), std::string::npos) << metadata;
}

}  // namespace
