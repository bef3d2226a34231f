#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "files.h"
#include "raw_io.h"
#include "status.h"

namespace recio {
namespace {

EndHook g_end_hook = nullptr;
// The run's fatal error report is written: a failure met while the program
// ends after it (a file that cannot be finished) adds none.
bool g_reported = false;

std::string_view op_name(Op op) {
  switch (op) {
    case Op::read:
      return "READ";
    case Op::write:
      return "WRITE";
    case Op::open:
      return "OPEN";
    case Op::close:
      return "CLOSE";
    case Op::inquire:
      return "INQUIRE";
    case Op::backspace:
      return "BACKSPACE";
  }
  return "READ";
}

// A standard error that refuses the report leaves nowhere to tell.
void to_stderr(std::string_view text) {
  if (!thread_is_silent()) (void)write_all(2, text.data(), text.size());
}

// Program end, after the stop text or the error report: every file closed
// and kept, the open console line ended, then the exit.
[[noreturn]] void end_program(int status) {
  close_all_files();  // a fatal error in here comes back and closes the rest
  Console& con = console();
  con.end_open_line();
  if (g_reported)
    con.flush_quietly();
  else
    con.flush();       // a console that refuses the stop text is reported
  g_reported = false;  // for an end hook that lets the process run on
  if (g_end_hook != nullptr) g_end_hook(status);
  std::exit(status);
}

}  // namespace

std::string_view explanation(Error e) {
  switch (e) {
    case Error::bad_integer:
      return "field is not a valid integer";
    case Error::integer_range:
      return "integer value is out of range for its item";
    case Error::bad_real:
      return "field is not a valid real number";
    case Error::real_range:
      return "real value is out of range for its item";
    case Error::edit_mismatch:
      return "field edit does not suit the item";
    case Error::record_too_long:
      return "record is longer than the output record buffer";
    case Error::not_record_file:
      return "file is not an unformatted record file (bad file mark)";
    case Error::corrupt_record:
      return "record file is corrupt (length bytes disagree)";
    case Error::short_record:
      return "record is shorter than the items to fill";
    case Error::no_such_file:
      return "file does not exist";
    case Error::file_exists:
      return "file already exists";
    case Error::cannot_open:
      return "file cannot be opened";
    case Error::is_directory:
      return "name is a directory, not a file";
    case Error::too_many_files:
      return "too many files open";
    case Error::cannot_delete:
      return "file cannot be deleted";
    case Error::bad_file_name:
      return "file name holds a character no name may hold";
    case Error::no_memory:
      return "not enough memory";
    case Error::read_failed:
      return "the system refused the read";
    case Error::write_failed:
      return "the disk did not accept the write";
    case Error::reply_too_long:
      return "console reply is longer than 130 characters";
    case Error::backspace_console:
      return "the console cannot step back";
  }
  return "input or output failed";
}

EndHook set_end_hook(EndHook hook) {
  const EndHook before = g_end_hook;
  g_end_hook = hook;
  return before;
}

void throw_program_end(int exit_status) { throw ProgramEnd{exit_status}; }

void fatal(Error e, Op op, std::string_view file_name, std::string_view detail) {
  if (g_reported) end_program(1);  // ending already: the first report stands
  g_reported = true;
  console().flush_quietly();  // what the program showed comes before the report
  char number[8];
  const auto end = std::to_chars(number, number + sizeof number, static_cast<int>(e)).ptr;
  to_stderr("\r\nrun-time error F");
  to_stderr(std::string_view(number, static_cast<std::size_t>(end - number)));
  to_stderr(": ");
  to_stderr(op_name(op));
  to_stderr("(");
  to_stderr(file_name);
  to_stderr(")\r\n- ");
  to_stderr(explanation(e));
  if (!detail.empty()) {
    to_stderr(" (");
    to_stderr(detail);
    to_stderr(")");
  }
  to_stderr("\r\n");
  end_program(1);
}

void stop(int exit_status) {
  Console& con = console();
  con.end_open_line();
  con.put_bytes(kStopText);
  con.put_bytes("\r\n");
  end_program(exit_status);
}

void stop_with_code(int code) {
  Console& con = console();
  con.end_open_line();
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, code).ptr;
  con.put_bytes(kReturnCodeText);
  con.put_bytes(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  con.put_bytes("\r\n");
  end_program(code);
}

}  // namespace recio
