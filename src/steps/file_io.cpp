#include "steps/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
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

namespace {

// Opens a regular file of at most `max_bytes` for reading; `fd` is -1 on failure.
IoResult open_regular(const std::string& path, std::size_t max_bytes, int& fd,
                      std::uintmax_t& size) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer
  // for ever. It changes nothing for a regular file, the only kind read.
  fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failure("cannot open", errno);
  struct stat st {};
  IoResult refused;
  if (::fstat(fd, &st) != 0) {
    refused = failure("cannot read", errno);
  } else if (!S_ISREG(st.st_mode)) {
    // A folder, a pipe or a device such as /dev/zero has no end to wait for.
    refused = IoResult{false, "not a regular file", 0, static_cast<unsigned>(st.st_mode & S_IFMT)};
  } else if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    refused = IoResult{false, too_large(max_bytes, static_cast<std::uintmax_t>(st.st_size)), EFBIG};
  } else {
    size = static_cast<std::uintmax_t>(st.st_size);
    return IoResult{true, {}};
  }
  ::close(fd);
  fd = -1;
  return refused;
}

struct Closer {
  int fd;
  ~Closer() { ::close(fd); }
};

// Reads to the end into a buffer that `grow` makes at least the size asked
// (false when it cannot): room for one byte more than the file holds, so that
// one read sees the end; a file that grows meanwhile is read up to the limit
// and no further. Gives the count of bytes read.
template <class Grow>
IoResult read_all(int fd, std::uintmax_t size, std::size_t max_bytes, char*& data, Grow grow,
                  std::size_t& used) {
  std::size_t room = static_cast<std::size_t>(size) + 1;
  if (!grow(room)) return IoResult{false, "not enough memory to load it"};
  used = 0;
  for (;;) {
    if (used == room) {
      if (room > max_bytes) return IoResult{false, too_large(max_bytes), EFBIG};
      room = std::min(room * 2, max_bytes + 1);
      if (!grow(room)) return IoResult{false, "not enough memory to load it"};
    }
    const ssize_t n = ::read(fd, data + used, room - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure("cannot read", errno);
    if (n == 0) return IoResult{true, {}};
    used += static_cast<std::size_t>(n);
  }
}

}  // namespace

IoResult read_file(const std::string& path, std::string& bytes, std::size_t max_bytes) {
  bytes.clear();
  int fd = -1;
  std::uintmax_t size = 0;
  if (IoResult opened = open_regular(path, max_bytes, fd, size); !opened.ok) return opened;
  Closer closer{fd};
  char* data = nullptr;
  std::size_t used = 0;
  IoResult result = read_all(
      fd, size, max_bytes, data,
      [&](std::size_t room) {
        bytes.resize(room);
        data = bytes.data();
        return true;
      },
      used);
  if (!result.ok) {
    bytes.clear();
    return result;
  }
  bytes.resize(used);
  return result;
}

FileText::~FileText() { clear(); }

void FileText::clear() {
  if (data_) ::munmap(data_, mapped_);
  data_ = nullptr;
  size_ = mapped_ = released_ = 0;
}

bool FileText::reserve(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t wanted = (bytes + page - 1) / page * page;
  if (wanted <= mapped_) return true;
  void* grown = data_ ? ::mremap(data_, mapped_, wanted, MREMAP_MAYMOVE)
                      : ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                               -1, 0);
  if (grown == MAP_FAILED) return false;
  data_ = static_cast<char*>(grown);
  mapped_ = wanted;
  // No MADV_HUGEPAGE here or on the heap: where the kernel defragments on such
  // a fault (its default for madvised memory), a fragmented machine stalls in
  // compaction and a 90 MB read takes three times as long now and then; with
  // 4 KB pages it costs the same every time.
  return true;
}

void FileText::release_before(const char* from) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (from < data_ || from > data_ + size_) return;
  const std::size_t whole = static_cast<std::size_t>(from - data_) / page * page;
  if (whole <= released_) return;
  // Pages of private anonymous memory: given back, they cost nothing more.
  ::madvise(data_ + released_, whole - released_, MADV_DONTNEED);
  released_ = whole;
}

IoResult read_file(const std::string& path, FileText& text, std::size_t max_bytes) {
  text.clear();
  int fd = -1;
  std::uintmax_t size = 0;
  if (IoResult opened = open_regular(path, max_bytes, fd, size); !opened.ok) return opened;
  Closer closer{fd};
  std::size_t used = 0;
  IoResult result = read_all(
      fd, size, max_bytes, text.data_, [&](std::size_t room) { return text.reserve(room); }, used);
  if (!result.ok) {
    text.clear();
    return result;
  }
  text.size_ = used;
  return result;
}

}  // namespace steps::detail
