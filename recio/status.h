// Results, failure kinds and the ways a program ends.
#pragma once

#include <cstdint>
#include <string_view>

namespace recio {

// What a read returns; every other failure ends the program through fatal().
enum class Status : std::uint8_t { ok, end_of_file };

// The operation named in the fatal error report.
enum class Op : std::uint8_t { read, write, open, close, inquire, backspace };

// Kinds of fatal failure. The number is shown after "run-time error F" and
// never changes for a kind.
enum class Error : std::uint16_t {
  bad_integer = 6101,        // a field is not a valid integer
  integer_range = 6102,      // an integer is out of range for its item
  bad_real = 6103,           // a field is not a valid real number
  real_range = 6104,         // a real is out of range for its item
  edit_mismatch = 6105,      // the field edit does not suit the item
  record_too_long = 6106,    // an output record does not fit the record buffer
  not_record_file = 6201,    // first byte is not the file mark
  corrupt_record = 6202,     // length bytes of a segment disagree
  short_record = 6203,       // record is shorter than the items to fill
  no_such_file = 6301,       // file to open as existing does not exist
  file_exists = 6302,        // file to create as new exists already
  cannot_open = 6303,        // the system refused to open or create the file
  is_directory = 6304,       // the name is a directory
  too_many_files = 6305,     // more than 61 files open at once
  cannot_delete = 6306,      // the file could not be deleted at close
  bad_file_name = 6307,      // the name holds a character no path may hold
  no_memory = 6308,          // no memory for the file's buffer
  read_failed = 6401,        // the system refused a read
  write_failed = 6402,       // the system (or a full disk) refused a write
  reply_too_long = 6501,     // interactive console reply over 130 characters
  backspace_console = 6502,  // step back asked of the console
};

// The one-line explanation shown for a kind.
std::string_view explanation(Error e);

// Writes the fatal error report to standard error, closes every open file
// (written record files get their end mark) and exits with status 1.
// `detail`, when not empty, is added to the explanation in parentheses.
[[noreturn]] void fatal(Error e, Op op, std::string_view file_name, std::string_view detail = {});

// "Stop - Program terminated.", every file closed, exit status 0 (or the
// given status, for a run refused before it could produce anything).
[[noreturn]] void stop(int exit_status = 0);

// "Return code " and the digits of `code`, every file closed, exit status
// `code`.
[[noreturn]] void stop_with_code(int code);

// Called at the very end instead of exiting, after every file was closed;
// lets a test or fuzz target regain control (the hook must not return).
// nullptr restores the exit. Returns the hook it replaces.
using EndHook = void (*)(int exit_status);
EndHook set_end_hook(EndHook hook);

// What throw_program_end throws: the end of a program whose code runs
// inside another's, its lines written and its files closed.
struct ProgramEnd {
  int exit_status;
};
// An end hook that throws ProgramEnd.
[[noreturn]] void throw_program_end(int exit_status);

// What stop() and stop_with_code() write to the console.
inline constexpr std::string_view kStopText = "Stop - Program terminated.";
inline constexpr std::string_view kReturnCodeText = "Return code ";

}  // namespace recio
