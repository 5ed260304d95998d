#pragma once
// A fresh folder under the temporary directory for one test, removed with
// everything in it when the test ends. Entered, it is also the working
// directory meanwhile: the working script file's name is relative.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace test {

class WorkFolder {
public:
  enum class Enter { no, yes };

  explicit WorkFolder(const std::string& prefix, Enter enter = Enter::yes) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
    if (enter == Enter::yes) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~WorkFolder() {
    std::error_code ignored;
    if (previous_) std::filesystem::current_path(*previous_, ignored);
    if (!kept_) std::filesystem::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Leaves the folder behind, for a person to look into after a failure.
  void keep() { kept_ = true; }

private:
  bool kept_ = false;
  std::filesystem::path path_;
  std::optional<std::filesystem::path> previous_;
};

}  // namespace test
