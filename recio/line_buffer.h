// Lines out of a byte stream read in blocks, for text files and the
// console: a line ends at LF and a CR ends its data; a line longer than
// the longest kept is cut there and its rest passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace recio {

struct LineBuffer {
  char* bytes = nullptr;
  std::size_t capacity = 0;  // at least twice the longest line kept
  std::size_t length = 0;    // bytes held
  std::size_t next = 0;      // next byte to take
  std::int64_t offset = 0;   // stream offset of bytes[0]
  bool eof = false;          // nothing after the bytes held
  bool skip_rest = false;    // the last line was cut: pass over to its LF

  // Its bytes on the heap (false when there is no memory for them), or in
  // `storage`.
  bool allocate(std::size_t size) {
    if (!owned_ || capacity != size) {
      owned_.reset(new (std::nothrow) char[size]);
      if (!owned_) return false;
    }
    use(owned_.get(), size);
    return true;
  }
  void use(char* storage, std::size_t size) {
    bytes = storage;
    capacity = size;
    restart();
  }
  // Forgets what it holds: the stream starts again.
  void restart() {
    length = next = 0;
    offset = 0;
    eof = skip_rest = false;
  }

  // The next line, valid until the next call; false at the end of the
  // stream. `read_more(to, room)` reads up to `room` bytes and returns how
  // many (0 at the end).
  template <class ReadMore>
  bool next_line(std::string_view& line, std::size_t longest, ReadMore&& read_more) {
    while (skip_rest) {
      const void* lf = std::memchr(bytes + next, '\n', length - next);
      if (lf != nullptr) {
        next = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) + 1;
        skip_rest = false;
      } else {
        next = length;
        if (!fill(read_more)) skip_rest = false;
      }
    }
    const char* start = nullptr;
    std::size_t size = 0;
    while (true) {
      start = bytes + next;
      const std::size_t left = length - next;
      const void* lf = std::memchr(start, '\n', left);
      if (lf != nullptr) {
        size = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
        next += size + 1;
        break;
      }
      if (left >= longest) {  // keep the start of a line longer than any record
        size = longest;
        next += size;
        skip_rest = true;
        break;
      }
      if (!fill(read_more)) {
        if (length == next) return false;
        start = bytes + next;  // a last line without its line end
        size = length - next;
        next = length;
        break;
      }
    }
    const void* cr = std::memchr(start, '\r', size);
    if (cr != nullptr) size = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
    line = std::string_view(start, size);
    return true;
  }

 private:
  std::unique_ptr<char[]> owned_;

  // Moves the bytes not yet taken to the front and reads more after them;
  // false when the stream has nothing more.
  template <class ReadMore>
  bool fill(ReadMore& read_more) {
    if (eof) return false;
    if (next > 0) {
      std::memmove(bytes, bytes + next, length - next);
      offset += static_cast<std::int64_t>(next);
      length -= next;
      next = 0;
    }
    const std::size_t got = read_more(bytes + length, capacity - length);
    if (got == 0) eof = true;
    length += got;
    return got > 0;
  }
};

}  // namespace recio
