// The console dialogue and the file set-up of both programs, through their
// own functions: the input is what is typed at the console (its first byte
// chooses the program: even netinv, odd emisinv), in a working directory
// that holds a small set of input files. A "/" typed is taken as "_", so
// every name stays in that directory. No input file may change, except
// what the program is asked to replace: netinv's listing, emisinv's printed
// output (named at its second prompt, never one of its inputs).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "emisinv/dialogue.h"
#include "fuzz_support.h"
#include "netinv/setup.h"
#include "recio/recio.h"

namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string> kInputs = {
    {"TRNPLN.IN",
     "$NET\nN 2001      30000      72000\nN 2002      30100      72050\n$LINKS\n"
     " 2001 20021 100 3000       3 2 116000 10000\n"},
    {"VEHFACT", "         1         1       1.0       1.0\n"},
    {"OFFNET", "    5           3.2\n"},
    {"ZFACT", "    1       1.0\n"},
    {"MHOURPCT.FAC", ""},
    {"seasonal", "    1          0.921     1.040     1.051\n"},
    {"fapa96st.PHL", "title\n"},
    {"fapa96st.FAC", ""},
    {"jersey.fac", ""},
    {"FAPA05ST.DEL", ""},
    {"FAPA05ST.MD", ""},
    {"v", std::string("\x4B\x0C\x7D\x07\x39\x1C\x40\xE2\x01\x00\x2A\x09\x08\x00\x0C\x82", 16)},
    {"INVENT.PRT", "an old listing\r\n"},
};

// The files emisinv reads by fixed name: its dialogue refuses them as the
// printed output.
bool emisinv_input(const std::string& name) {
  return name == "seasonal" || name == "fapa96st.PHL" || name == "fapa96st.FAC" ||
         name == "jersey.fac" || name == "FAPA05ST.DEL" || name == "FAPA05ST.MD";
}

const std::string& work_dir() {
  static const std::string dir = [] {
    const std::string d = fuzz::scratch_path("work");
    fs::create_directory(d);
    return d;
  }();
  return dir;
}

// The names typed are taken in the working directory: the run goes there
// and comes back, for libFuzzer's own paths are relative to where it was.
class InWorkDir {
 public:
  InWorkDir() : back_(::open(".", O_RDONLY | O_DIRECTORY)) {
    if (back_ < 0 || ::chdir(work_dir().c_str()) != 0) std::abort();
  }
  ~InWorkDir() {
    if (::fchdir(back_) != 0) std::abort();
    ::close(back_);
  }
  InWorkDir(const InWorkDir&) = delete;
  InWorkDir& operator=(const InWorkDir&) = delete;

 private:
  int back_;
};

// Standard input reads `typed`, from its start; the console forgets what it
// held.
void type_in(const std::string& typed) {
  const std::string path = fuzz::put_file("console", typed);
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0 || ::dup2(fd, 0) != 0) std::abort();
  ::close(fd);
  recio::console().restart();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool netinv_run = data[0] % 2 == 0;
  std::string typed(reinterpret_cast<const char*>(data + 1), size - 1);
  for (char& c : typed)
    if (c == '/') c = '_';

  const std::string& dir = work_dir();
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  for (const auto& [name, bytes] : kInputs) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
  }
  type_in(typed);

  {
    const InWorkDir here;
    fuzz::run([&] {
      if (netinv_run)
        (void)netinv::set_up_files();
      else
        (void)emisinv::open_files(emisinv::ask_file_names());
    });
  }

  for (const auto& [name, bytes] : kInputs) {
    if (netinv_run ? name == "INVENT.PRT" : !emisinv_input(name)) continue;
    if (fuzz::file_content(dir + "/" + name) != bytes) {
      std::fprintf(stderr, "%s changed by the dialogue\n", name.c_str());
      std::abort();
    }
  }
  return 0;
}
