#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "console.h"
#include "out_of_memory.h"
#include "raw_io.h"

namespace recio {
namespace {

constexpr int kMaxOpenFiles = 61;
constexpr std::size_t kMaxName = FileName::kMax;

// Made before anything runs: even a report at start-up finds them closed.
constinit std::array<TextFile, kMaxOpenFiles> g_text_files;
constinit std::array<RecordFile, kMaxOpenFiles> g_record_files;

int open_count() {
  int n = 0;
  for (const TextFile& f : g_text_files) n += f.is_open() ? 1 : 0;
  for (const RecordFile& f : g_record_files) n += f.is_open() ? 1 : 0;
  return n;
}

bool is_open_name(std::string_view name) {
  for (const TextFile& f : g_text_files) {
    if (f.is_open() && f.name() == name) return true;
  }
  for (const RecordFile& f : g_record_files) {
    if (f.is_open() && f.name() == name) return true;
  }
  return false;
}

FileId id_of(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// What the descriptor is; a directory is refused.
OpenedFile described(int fd, bool writable, const FileName& path) {
  OpenedFile f;
  f.fd = fd;
  f.writable = writable;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      fatal(Error::is_directory, Op::open, path);
    }
    f.regular = S_ISREG(st.st_mode);
    f.pipe = S_ISFIFO(st.st_mode);
    f.id = id_of(st);
  }
  return f;
}

[[noreturn]] void open_refused(const FileName& path) {
  if (errno == ENOENT || errno == ENOTDIR) fatal(Error::no_such_file, Op::open, path);
  if (errno == EISDIR) fatal(Error::is_directory, Op::open, path);
  fatal(Error::cannot_open, Op::open, path, std::strerror(errno));
}

// An existing file to read: opened for reading only, so that a named pipe
// has the program as its reader and not also as a writer of it (its end
// comes when its writers leave). Opening does not wait for a pipe's
// writer; its first read does.
OpenedFile open_to_read(const FileName& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) open_refused(path);
  OpenedFile f = described(fd, false, path);
  if (!f.pipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return f;
}

// An existing file the program is to write: opened for reading and
// writing, and refused at the open when it cannot be written. A named pipe
// is opened for writing only, which waits for its reader: opened for both
// it would not wait, and a report written before the reader came would be
// lost when the program closed it.
OpenedFile open_to_write(const FileName& path) {
  struct stat st {};
  const bool fifo = ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  const int fd = ::open(path.c_str(), (fifo ? O_WRONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) open_refused(path);
  return described(fd, true, path);
}

OpenedFile create_new(const FileName& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) {
      // The existence test follows a link and the creation does not.
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0)
        fatal(Error::file_exists, Op::open, path, "a symbolic link to a file that does not exist");
      fatal(Error::file_exists, Op::open, path);
    }
    fatal(Error::cannot_open, Op::open, path, std::strerror(errno));
  }
  return described(fd, true, path);
}

OpenedFile open_file(const FileName& path, OpenMode mode) {
  fill_standard_descriptors();  // before any file takes a free descriptor
  switch (mode) {
    case OpenMode::existing:
      return open_to_read(path);
    case OpenMode::new_file:
      return create_new(path);
    case OpenMode::existing_or_new:
      break;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? open_to_write(path) : create_new(path);
}

// A free slot for a file of that name; the name is checked first.
template <class File, std::size_t N>
File& free_slot(std::array<File, N>& slots, std::string_view name) {
  if (name.find('\0') != std::string_view::npos) fatal(Error::bad_file_name, Op::open, name);
  if (open_count() >= kMaxOpenFiles) fatal(Error::too_many_files, Op::open, name);
  for (File& f : slots) {
    if (!f.is_open()) return f;
  }
  fatal(Error::too_many_files, Op::open, name);
}

}  // namespace

void reopen_for_writing(OpenedFile& file, const FileName& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) fatal(Error::cannot_open, Op::write, path, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || id_of(st) != file.id) {
    ::close(fd);
    fatal(Error::cannot_open, Op::write, path, "the name now leads to another file");
  }
  ::close(file.fd);
  file.fd = fd;
  file.writable = true;
  file.pipe = false;
}

std::string_view file_name(std::string_view typed) {
  const std::size_t first = typed.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = typed.find_last_not_of(' ');
  return typed.substr(first, last - first + 1).substr(0, kMaxName);
}

bool file_exists(std::string_view typed) {
  const std::string_view name = file_name(typed);
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  if (is_open_name(name)) return true;
  FileName path;
  path.assign(name);
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

FileId file_id(std::string_view typed) {
  const std::string_view name = file_name(typed);
  if (name.empty() || name.find('\0') != std::string_view::npos) return {};
  FileName path;
  path.assign(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return id_of(st);
}

TextHandle open_text(std::string_view typed, OpenMode mode) {
  const std::string_view name = file_name(typed);
  TextFile& f = free_slot(g_text_files, name);
  {
    // Memory first: nothing is created when there is none.
    const OpeningFile opening(name);
    if (!f.prepare(name)) fatal(Error::no_memory, Op::open, name);
  }
  f.attach(open_file(f.name_, mode));
  return TextHandle(f);
}

RecordHandle open_records(std::string_view typed, OpenMode mode) {
  const std::string_view name = file_name(typed);
  RecordFile& f = free_slot(g_record_files, name);
  {
    const OpeningFile opening(name);
    if (!f.prepare(name)) fatal(Error::no_memory, Op::open, name);
  }
  f.attach(open_file(f.name_, mode));
  return RecordHandle(f);
}

void close(TextFile& file, Disposition d) {
  if (file.is_open()) file.release(d);
}

void close(RecordFile& file, Disposition d) {
  if (file.is_open()) file.release(d);
}

void close_all_files() {
  for (TextFile& f : g_text_files) {
    if (f.is_open()) f.release(Disposition::keep);
  }
  for (RecordFile& f : g_record_files) {
    if (f.is_open()) f.release(Disposition::keep);
  }
}

}  // namespace recio
