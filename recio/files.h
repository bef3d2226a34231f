// Named files and the console: existence, the three ways to open, close
// with or without deletion, step back one record. Every file opened here is
// held by the library and closed at program end, whatever the way it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "line_buffer.h"
#include "open_mode.h"
#include "record_file.h"
#include "text_channel.h"

namespace recio {

// A text file of records ending in LF (a CR before the LF is not data).
// The first write cuts the file at its position and writes from there.
class TextFile final : public TextChannel {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  Status next_record(std::string_view& record) override;
  void put_record(std::string_view record) override;
  std::string_view name() const override { return name_; }
  long record_number() const override { return record_number_; }
  bool is_open() const { return fd_ >= 0; }

  // Longest record kept; the rest of a longer line is passed over.
  static constexpr std::size_t kMaxRecord = 65536;

 private:
  friend TextFile& open_text(std::string_view, OpenMode);
  friend void close(TextFile&, Disposition);
  friend void step_back(TextFile&);
  friend void close_all_files();
  bool flush(int fd);
  void open(int fd, std::string_view name);
  void release(Disposition d);
  bool step_back_one();
  std::int64_t position() const { return lines_.offset + static_cast<std::int64_t>(lines_.next); }

  int fd_ = -1;
  std::string name_;
  LineBuffer lines_;  // reading; once written to, the output buffer
  bool writing_ = false;
  long record_number_ = 0;
};

bool file_exists(std::string_view name);

TextFile& open_text(std::string_view name, OpenMode mode);
RecordFile& open_records(std::string_view name, OpenMode mode);
void close(TextFile& file, Disposition d = Disposition::keep);
void close(RecordFile& file, Disposition d = Disposition::keep);

// The next read reads again the record the last read read.
void step_back(TextFile& file);
// Stepping back on the console is a fatal error.
void step_back(TextChannel& channel);

// Closes every open file, keeping it; record files that were written get
// their end mark. Program end does this; a fatal error during it is reported
// and the closing goes on.
void close_all_files();

// The file name as the system uses it: blanks removed at both ends, at most
// 259 characters.
std::string_view file_name(std::string_view typed);

}  // namespace recio
