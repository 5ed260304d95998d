#pragma once
// The whole of a file as bytes, empty where it cannot be read: what a test
// compares a written file with.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test {

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace test
