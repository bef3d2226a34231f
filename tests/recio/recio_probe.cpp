// A small program driven by its arguments, so that tests can watch what the
// library does to a real process: console bytes, stop texts, exit statuses,
// the fatal error report and the files left behind.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "recio/recio.h"
#include "vmtrecord/vmt_record.h"

namespace {

void note(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace recio;
  using vmtrecord::VmtRecord;
  static const RecordLayout kReply("A28");
  static const RecordLayout kNumber("I5");
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const std::size_t colon = arg.find(':');
    const std::string_view verb = arg.substr(0, colon);
    const std::string_view rest = colon == std::string_view::npos ? "" : arg.substr(colon + 1);
    if (verb == "say") {  // say:LAYOUT  (a console write with no items)
      const RecordLayout layout(rest);
      write(console(), layout);
    } else if (verb == "ask") {
      std::array<char, 28> reply{};
      if (read(console(), kReply, reply) == Status::end_of_file) {
        note("reply=EOF");
      } else {
        std::fprintf(stderr, "reply=[%.28s]\n", reply.data());
      }
    } else if (verb == "ask-or-stop") {
      std::array<char, 28> reply{};
      if (read(console(), kReply, reply) == Status::end_of_file) stop();
    } else if (verb == "newrec") {  // newrec:NAME:COUNT
      const std::size_t c = rest.find(':');
      RecordFile& f = *open_records(rest.substr(0, c), OpenMode::new_file);
      const int count = std::atoi(std::string(rest.substr(c + 1)).c_str());
      for (int r = 0; r < count; ++r) write(f, VmtRecord{1917, 7225, 123456, 2346, 8});
    } else if (verb == "readrec") {  // readrec:NAME
      RecordFile& f = *open_records(rest, OpenMode::existing);
      VmtRecord r;
      int n = 0;
      while (read(f, r) == Status::ok) ++n;
      std::fprintf(stderr, "records=%d\n", n);
    } else if (verb == "newtext") {  // newtext:NAME  (one record written, file kept open)
      TextFile& f = *open_text(rest, OpenMode::existing_or_new);
      write(f, RecordLayout("' written'"));
    } else if (verb == "readint") {  // readint:NAME
      TextFile& f = *open_text(rest, OpenMode::existing);
      std::int32_t v = 0;
      int n = 0;
      while (read(f, kNumber, v) == Status::ok) ++n;
      std::fprintf(stderr, "numbers=%d\n", n);
    } else if (verb == "backspace-console") {
      step_back(console());
    } else if (verb == "stop") {
      stop();
    } else if (verb == "stop-failed") {
      stop(1);
    } else if (verb == "code") {
      stop_with_code(std::atoi(std::string(rest).c_str()));
    } else {
      note("unknown verb");
      return 2;
    }
  }
  return 0;
}
