#pragma once
// The user a compositor of the tests runs as. As root, each compositor runs as
// an unprivileged user of its own (sway will not run as root at all), made
// here when missing, while the programs under test stay root.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace test {

// The user `name`, made first when missing; nullptr, with `error` saying why,
// when useradd fails. `for_what` ends the message (" for sway").
inline const passwd* unprivileged_user(const char* name, const std::string& for_what,
                                       std::string& error) {
  if (!getpwnam(name)) {
    const std::string add = std::string(
                                "useradd --system --no-create-home --shell /usr/sbin/nologin ") +
                            name + " >/dev/null 2>&1";
    [[maybe_unused]] int rc = std::system(add.c_str());
  }
  const passwd* user = getpwnam(name);
  if (!user)
    error = std::string("cannot make the unprivileged user ") + name + for_what +
            " (useradd failed)";
  return user;
}

// The start of a compositor's command line: a clean environment with
// `runtime_dir` as its XDG_RUNTIME_DIR, private to the compositor; as root,
// through runuser as the user `name`, who is handed the folder. Empty, with
// `error` saying why, when that user cannot be had.
inline std::vector<std::string> compositor_command(const char* name, const std::string& for_what,
                                                   const std::string& runtime_dir,
                                                   std::string& error) {
  std::vector<std::string> argv;
  if (geteuid() == 0) {
    const passwd* user = unprivileged_user(name, for_what, error);
    if (!user) return {};
    if (chown(runtime_dir.c_str(), user->pw_uid, user->pw_gid) != 0) {
      error = "cannot hand the runtime folder to " + std::string(name);
      return {};
    }
    argv = {"/usr/sbin/runuser", "-u", name, "--"};
  }
  chmod(runtime_dir.c_str(), 0700);
  for (const char* word : {"/usr/bin/env", "-i", "PATH=/usr/bin:/bin"}) argv.push_back(word);
  argv.push_back("XDG_RUNTIME_DIR=" + runtime_dir);
  return argv;
}

}  // namespace test
