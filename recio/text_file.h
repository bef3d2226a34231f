// A named text file: records ending in LF (a CR before the LF is not data),
// written records ending in CR LF. The first write cuts the file at its
// position and writes from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "file_id.h"
#include "line_buffer.h"
#include "open_file.h"
#include "open_mode.h"
#include "text_channel.h"

namespace recio {

template <class File>
class FileHandle;

class TextFile final : public TextChannel {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  Status next_record(std::string_view& record) override;
  void put_record(std::string_view record) override;
  std::string_view name() const override { return name_; }
  long record_number() const override { return record_number_; }
  // Moves back over the last line end to the start of that record; nothing
  // once the file is written to.
  void step_back() override;
  bool is_open() const { return file_.fd >= 0; }
  // Which file it is (device and inode).
  FileId id() const { return file_.id; }
  // Counts the openings of this slot, so that a handle can tell its own.
  std::uint32_t opening() const { return opening_; }

  // Longest record kept; the rest of a longer line is passed over.
  static constexpr std::size_t kMaxRecord = 65536;

 private:
  friend FileHandle<TextFile> open_text(std::string_view, OpenMode);
  friend void close(TextFile&, Disposition);
  friend void close_all_files();
  // Takes the name and the buffer before the file is opened (false when
  // there is no memory for the buffer); then the descriptor.
  bool prepare(std::string_view name);
  void attach(const OpenedFile& file);
  void release(Disposition d);
  bool flush(int fd);
  [[noreturn]] void write_failed(int error);
  bool step_back_one();
  std::int64_t position() const { return lines_.offset + static_cast<std::int64_t>(lines_.next); }

  OpenedFile file_;
  std::uint32_t opening_ = 0;
  FileName name_;
  LineBuffer lines_;  // reading; once written to, the output buffer
  bool writing_ = false;
  bool failed_ = false;  // a write failed: nothing more is written
  long record_number_ = 0;
};

}  // namespace recio
