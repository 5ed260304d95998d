#pragma once
// The command of a tray host for a test's X server: trayer, at the top right
// as on a panel, where the release has it; stalonetray where it has not
// (trayer left Debian after 13). Either owns the tray selection once it is up.

#include <unistd.h>

#include <string>
#include <vector>

namespace test {

inline std::vector<std::string> tray_host_command(std::vector<std::string> trayer_options = {}) {
  if (access("/usr/bin/trayer", X_OK) != 0)
    return {"stalonetray", "--geometry", "1x1-0+0", "--grow-gravity", "NE", "--log-level", "err"};
  std::vector<std::string> argv = {"trayer", "--edge",      "top",    "--align",
                                   "right",  "--widthtype", "request"};
  argv.insert(argv.end(), trayer_options.begin(), trayer_options.end());
  return argv;
}

}  // namespace test
