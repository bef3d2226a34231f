// Where formatted records come from and go to: a text file or the console.
#pragma once

#include <string_view>

#include "status.h"

namespace recio {

class TextChannel {
 public:
  virtual ~TextChannel() = default;

  // The next record's characters (line end excluded), valid until the next
  // call. Returns end_of_file when no record is left.
  virtual Status next_record(std::string_view& record) = 0;
  // Writes one record: verbatim with CR LF in a file, under carriage control
  // on the console.
  virtual void put_record(std::string_view record) = 0;
  // The name shown in the fatal error report ("CON" for the console).
  virtual std::string_view name() const = 0;
  // Number of the record the last read returned (1 for the first), for
  // error reports; 0 when unknown.
  virtual long record_number() const { return 0; }
  // The next read reads again the record the last read read. A channel
  // that cannot step back (the console) ends the program.
  virtual void step_back();
};

}  // namespace recio
