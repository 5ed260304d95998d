#pragma once
// Children of a test that die with it, so that a test run that crashes leaves
// no server or program behind.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace test {

// Starts `args` with environment `env`, in `cwd` when given. Its standard
// output and error go to /dev/null, except `keep_fd`, which it inherits.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& cwd = {}, int keep_fd = -1) {
  // Everything is made before the fork: the child only makes system calls.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copy = env;
  std::vector<char*> envp;
  for (auto& entry : env_copy) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> paths;
  if (copy[0].find('/') != std::string::npos) {
    paths.push_back(copy[0]);
  } else {
    std::stringstream search(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string folder; std::getline(search, folder, ':');)
      paths.push_back(folder + "/" + copy[0]);
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (keep_fd != 1) dup2(null_fd, 1);
    if (keep_fd != 2) dup2(null_fd, 2);
    for (const auto& path : paths) execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// The environment of this process with the `replaced` entries ("NAME=value")
// in place of its own and without the `removed` names. The program under
// test speaks English, whatever language the tests run in, unless `replaced`
// names a language of its own (LANG, LANGUAGE, LC_ALL or LC_MESSAGES).
inline std::vector<std::string> environment_with(const std::vector<std::string>& replaced,
                                                 const std::vector<std::string>& removed = {}) {
  static const std::vector<std::string> language_names = {"LANG", "LANGUAGE", "LC_ALL",
                                                          "LC_MESSAGES"};
  const auto is_language = [](const std::string& name) {
    for (const auto& l : language_names)
      if (l == name) return true;
    return false;
  };
  bool language_given = false;
  for (const auto& r : replaced)
    if (is_language(r.substr(0, r.find('=')))) language_given = true;
  std::vector<std::string> env;
  if (!language_given) env.push_back("LANG=C.UTF-8");
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool kept = !is_language(name);
    for (const auto& r : replaced)
      if (r.substr(0, r.find('=')) == name) kept = false;
    for (const auto& r : removed)
      if (r == name) kept = false;
    if (kept) env.push_back(text);
  }
  env.insert(env.end(), replaced.begin(), replaced.end());
  return env;
}

}  // namespace test
