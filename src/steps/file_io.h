#pragma once
// Whole-file reads and replacing writes for script files.

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace steps::detail {

// The call that writes bytes to a file; ::write, and in tests one that
// writes less than it is asked to.
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);
extern WriteFunction write_function;

// The call that flushes a file or a folder to the disk; ::fsync, and in tests
// one that records what it was given.
using SyncFunction = int (*)(int fd);
extern SyncFunction sync_function;

struct IoResult {
  bool ok = false;
  std::string reason;  // why not, in plain words
  // What a failed read met, for a caller that words it its own way: the
  // error of the call that failed (ENOENT: there is no file; EFBIG: over the
  // limit), and the type bits (S_IFMT) of a file that is not a regular one.
  int error = 0;
  unsigned file_type = 0;
};

// What a file of the type bits `file_type` (S_IFMT of st_mode) is, in words
// that fit "PATH is ...": "a folder", "a named pipe (FIFO)", "a device".
std::string file_type_name(unsigned file_type);

// Writes `text` to a new file beside `path` and renames it over `path`, so
// that a failed write leaves the old file as it was and no stray file. An
// existing file keeps its permissions. The file and then its folder are
// flushed to the disk, so that once this returns a power cut can bring back
// neither the old file nor an empty one.
IoResult replace_file(const std::string& path, std::string_view text);

// Whether replace_file could write `path` now: it is no folder, and a new
// file can be made in its folder. Nothing is left behind.
IoResult check_replaceable(const std::string& path);

// Reads the whole of a regular file of at most `max_bytes` bytes. Opening
// never blocks (a FIFO nobody writes to is refused like a folder or a device),
// and a file that is too large is refused before anything is read.
IoResult read_file(const std::string& path, std::string& bytes, std::size_t max_bytes);

// A file's bytes in pages of their own, so that a reader done with the front
// of a large file gives those pages back while it reads on.
class FileText {
public:
  FileText() = default;
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;
  ~FileText();

  std::string_view view() const { return {data_, size_}; }
  // Gives back the whole pages before `from`, a byte of view(); what they
  // held must not be looked at again.
  void release_before(const char* from);

private:
  friend IoResult read_file(const std::string& path, FileText& text, std::size_t max_bytes);
  void clear();
  bool reserve(std::size_t bytes);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;
  std::size_t released_ = 0;
};

// As above, into pages that can be given back.
IoResult read_file(const std::string& path, FileText& text, std::size_t max_bytes);

}  // namespace steps::detail
