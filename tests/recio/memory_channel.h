// A text channel held in memory: records to read, records written.
#pragma once

#include <string>
#include <vector>

#include "recio/text_channel.h"

namespace recio::testing {

// Hands out the constructor's strings in order and collects written records in a separate list, so
// what is written never comes back as input.
class MemoryChannel : public TextChannel {
 public:
  explicit MemoryChannel(std::vector<std::string> input = {}) : input_(std::move(input)) {}

  Status next_record(std::string_view& record) override {
    if (next_ >= input_.size()) return Status::end_of_file;
    // The view points into input_, unchanged after construction, so it stays valid while the
    // channel lives.
    record = input_[next_++];
    return Status::ok;
  }
  // Copies the characters, so the caller may reuse its buffer.
  void put_record(std::string_view record) override { output.emplace_back(record); }
  std::string_view name() const override { return "MEMORY"; }

  std::size_t records_read() const { return next_; }
  std::vector<std::string> output;

 private:
  std::vector<std::string> input_;
  std::size_t next_ = 0;
};

}  // namespace recio::testing
