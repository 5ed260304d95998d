#include "steps/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace steps::detail {

WriteFunction write_function = &::write;
SyncFunction sync_function = &::fsync;

namespace {

std::string error_text(int error) { return std::generic_category().message(error); }

IoResult failure(std::string what, int error) {
  return IoResult{false, std::move(what) + ": " + error_text(error), error};
}

std::string megabytes(std::uintmax_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// `size` is 0 when the file grew past the limit while it was read.
std::string too_large(std::size_t max_bytes, std::uintmax_t size = 0) {
  std::string text = "too large: a script file may hold at most " + megabytes(max_bytes);
  if (size > 0) text += ", and this one holds " + std::to_string(size) + " bytes";
  return text;
}

// A symbolic link is followed, so that saving through it updates the file it
// points to rather than replacing the link with a file.
std::string resolved_target(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
  }
  return path;
}

std::string temporary_beside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return folder + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1));
}

}  // namespace

std::string file_type_name(unsigned file_type) {
  switch (file_type) {
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a named pipe (FIFO)";
    case S_IFCHR:
    case S_IFBLK: return "a device";
    case S_IFSOCK: return "a socket";
    case S_IFREG: return "a file";
    default: return "not a regular file";
  }
}

IoResult replace_file(const std::string& path, std::string_view text) {
  const std::string target = resolved_target(path);
  const std::string temporary = temporary_beside(target);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return failure("cannot create a file in its folder", errno);

  auto abandon = [&](IoResult result) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return result;
  };

  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  }

  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = write_function(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return abandon(failure("cannot write", errno));
    // A short write means the disk is full or the file too big; the rest
    // would not fit either, and half a script is worse than the old one.
    if (static_cast<std::size_t>(written) != left) {
      return abandon(IoResult{false, "cannot write: the disk is full or the file too large"});
    }
    data += written;
    left = 0;
  }
  if (sync_function(fd) != 0) return abandon(failure("cannot write", errno));
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return failure("cannot write", error);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return failure("cannot replace the file", error);
  }
  // The rename lives in the folder: until the folder is on the disk too, a
  // power cut can bring the old file back.
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : target.substr(0, slash);
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return failure("cannot make the change lasting", errno);
  // Some file systems cannot flush a folder at all (EINVAL); nothing more can
  // be done there, and the file itself is on the disk.
  const int synced = sync_function(folder_fd);
  const int error = errno;
  ::close(folder_fd);
  if (synced != 0 && error != EINVAL) return failure("cannot make the change lasting", error);
  return IoResult{true, {}};
}

IoResult check_replaceable(const std::string& path) {
  const std::string target = resolved_target(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return IoResult{false, "it is a folder", EISDIR, S_IFDIR};
  const std::string temporary = temporary_beside(target);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return failure("cannot create a file in its folder", errno);
  ::close(fd);
  ::unlink(temporary.c_str());
  return IoResult{true, {}};
}

IoResult read_file(const std::string& path, std::string& bytes, std::size_t max_bytes) {
  bytes.clear();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer
  // for ever. It changes nothing for a regular file, the only kind read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failure("cannot open", errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat st {};
  if (::fstat(fd, &st) != 0) return failure("cannot read", errno);
  // A folder, a pipe or a device such as /dev/zero has no end to wait for.
  if (!S_ISREG(st.st_mode))
    return IoResult{false, "not a regular file", 0, static_cast<unsigned>(st.st_mode & S_IFMT)};
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  if (size > max_bytes) return IoResult{false, too_large(max_bytes, size), EFBIG};

  // Room for one byte more than the file holds, so that one read sees the
  // end; a file that grows meanwhile is read up to the limit and no further.
  bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (bytes.size() > max_bytes) {
        bytes.clear();
        return IoResult{false, too_large(max_bytes), EFBIG};
      }
      bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      bytes.clear();
      return failure("cannot read", error);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return IoResult{true, {}};
}

}  // namespace steps::detail
