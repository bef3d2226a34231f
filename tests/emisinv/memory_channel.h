// A text channel held in memory: records to read from a string, records
// written collected as the file would hold them (each ending in CR LF).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "recio/recio.h"

namespace emisinv_test {

class MemoryChannel final : public recio::TextChannel {
 public:
  explicit MemoryChannel(std::string_view text = {}, std::string name = "memory")
      : name_(std::move(name)) {
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      records_.emplace_back(line);
      at = end + 1;
    }
  }

  recio::Status next_record(std::string_view& record) override {
    if (next_ >= records_.size()) return recio::Status::end_of_file;
    record = records_[next_++];
    return recio::Status::ok;
  }
  void put_record(std::string_view record) override {
    written_.append(record);
    written_.append("\r\n");
  }
  std::string_view name() const override { return name_; }

  const std::string& written() const { return written_; }
  std::size_t records_read() const { return next_; }

 private:
  std::string name_;
  std::vector<std::string> records_;
  std::size_t next_ = 0;
  std::string written_;
};

}  // namespace emisinv_test
