#include "file_io.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vmtfile {

namespace {

std::string reason(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

}  // namespace

InputFile::~InputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool InputFile::open(const std::string& path, std::string& why) {
  errno = 0;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    why = reason(errno);
    return false;
  }
  return true;
}

long InputFile::read(std::span<unsigned char> to) {
  errno = 0;
  const std::size_t got = std::fread(to.data(), 1, to.size(), file_);
  if (got == 0 && std::ferror(file_)) {
    error_ = reason(errno);
    return -1;
  }
  return static_cast<long>(got);
}

Output::~Output() {
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
}

bool Output::open(const std::string& path, std::string& why) {
  path_ = path;
  if (path.empty()) {
    file_ = stdout;
    return true;
  }
  errno = 0;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    why = reason(errno);
    return false;
  }
  // Only a plain file may be removed after a failure, never a device.
  std::error_code ec;
  removable_ = std::filesystem::is_regular_file(path, ec) && !ec;
  return true;
}

void Output::put(std::string_view text) {
  while (!text.empty()) {
    if (used_ == sizeof buffer_) drain();
    const std::size_t n = std::min(text.size(), sizeof buffer_ - used_);
    std::memcpy(buffer_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void Output::drain() {
  if (used_ > 0 && !failed_) {
    errno = 0;
    if (std::fwrite(buffer_, 1, used_, file_) != used_) {
      failed_ = true;
      error_ = reason(errno);
    }
  }
  used_ = 0;
}

bool Output::finish(std::string& why) {
  drain();
  errno = 0;
  if (!failed_ && std::fflush(file_) != 0) {
    failed_ = true;
    error_ = reason(errno);
  }
  if (file_ != stdout) {
    errno = 0;
    if (std::fclose(file_) != 0 && !failed_) {
      failed_ = true;
      error_ = reason(errno);
    }
    file_ = nullptr;
  }
  if (failed_) why = error_;
  return !failed_;
}

void Output::discard() {
  if (file_ != nullptr && file_ != stdout) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (removable_) std::remove(path_.c_str());
  removable_ = false;
}

bool same_file(const std::string& input, const std::string& output) {
  std::error_code ec;
  return !output.empty() && std::filesystem::equivalent(input, output, ec) && !ec;
}

}  // namespace vmtfile
