// What opening a file returns: the library's slot of the file and which
// opening of that slot it was. A handle kept past the close of its file
// reaches nothing, even once the slot holds another file: using it then
// ends the program as the fault it is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace recio {

template <class File>
class FileHandle {
 public:
  FileHandle() = default;  // names no file
  explicit FileHandle(File& file) : file_(&file), opening_(file.opening()) {}

  File& operator*() const { return live(); }
  File* operator->() const { return &live(); }
  // True while the file this handle opened is open.
  bool is_open() const {
    return file_ != nullptr && file_->is_open() && file_->opening() == opening_;
  }

 private:
  File& live() const {
    if (!is_open()) {
      std::fputs("recio: a file handle was used after its file was closed\n", stderr);
      std::abort();
    }
    return *file_;
  }

  File* file_ = nullptr;
  std::uint32_t opening_ = 0;
};

}  // namespace recio
