#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "console.h"

namespace recio {
namespace {

constexpr int kMaxOpenFiles = 61;
constexpr std::size_t kMaxName = 259;

std::array<TextFile, kMaxOpenFiles> g_text_files;
std::array<RecordFile, kMaxOpenFiles> g_record_files;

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

std::string checked_path(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) fatal(Error::bad_file_name, Op::open, name);
  if (open_count() >= kMaxOpenFiles) fatal(Error::too_many_files, Op::open, name);
  return std::string(name);
}

int open_existing(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM || errno == EISDIR ||
                 errno == ETXTBSY)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // a write-protected input can be read
  }
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) fatal(Error::no_such_file, Op::open, path);
    fatal(Error::cannot_open, Op::open, path, std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fatal(Error::is_directory, Op::open, path);
  }
  return fd;
}

int create_new(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) fatal(Error::file_exists, Op::open, path);
    fatal(Error::cannot_open, Op::open, path, std::strerror(errno));
  }
  return fd;
}

int open_fd(const std::string& path, OpenMode mode) {
  switch (mode) {
    case OpenMode::existing:
      return open_existing(path);
    case OpenMode::new_file:
      return create_new(path);
    case OpenMode::existing_or_new:
      break;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? open_existing(path) : create_new(path);
}

}  // namespace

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
  struct stat st {};
  return ::stat(std::string(name).c_str(), &st) == 0;
}

TextHandle open_text(std::string_view typed, OpenMode mode) {
  const std::string path = checked_path(file_name(typed));
  for (TextFile& f : g_text_files) {
    if (!f.is_open()) {
      f.open(open_fd(path, mode), path);
      return TextHandle(f);
    }
  }
  fatal(Error::too_many_files, Op::open, path);
}

RecordHandle open_records(std::string_view typed, OpenMode mode) {
  const std::string path = checked_path(file_name(typed));
  for (RecordFile& f : g_record_files) {
    if (!f.is_open()) {
      f.open(open_fd(path, mode), path);
      return RecordHandle(f);
    }
  }
  fatal(Error::too_many_files, Op::open, path);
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
