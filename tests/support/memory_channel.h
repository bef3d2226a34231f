// A text channel held in memory: records to read (given one by one, or as
// the lines of a text), records written collected one by one and as the
// file would hold them (each ending in CR LF).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "recio/text_channel.h"

namespace test_support {

class MemoryChannel final : public recio::TextChannel {
 public:
  // The records of a text, one a line (LF or CR LF).
  explicit MemoryChannel(std::string_view text = {}, std::string name = "MEMORY")
      : name_(std::move(name)) {
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      input_.emplace_back(line);
      at = end + 1;
    }
  }
  // The records as given.
  MemoryChannel(std::initializer_list<std::string> records) : input_(records), name_("MEMORY") {}

  recio::Status next_record(std::string_view& record) override {
    if (next_ >= input_.size()) return recio::Status::end_of_file;
    record = input_[next_++];
    return recio::Status::ok;
  }
  void put_record(std::string_view record) override { output.emplace_back(record); }
  std::string_view name() const override { return name_; }

  std::size_t records_read() const { return next_; }
  // What a file would hold.
  std::string written() const {
    std::string text;
    for (const std::string& r : output) text.append(r).append("\r\n");
    return text;
  }

  std::vector<std::string> output;  // the records written, in order

 private:
  std::vector<std::string> input_;
  std::string name_;
  std::size_t next_ = 0;
};

}  // namespace test_support
