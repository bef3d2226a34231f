// The versions of the programs a run uses, for the run record.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace inventory {

// Each program (path, the name it answers with) asked `--version` in `dir`,
// all at once, as the object is made; the run goes on while they answer.
// The programs are always waited for: by answers(), or else on destruction,
// which ends those still answering.
class VersionQuestions {
 public:
  VersionQuestions(std::vector<std::pair<std::string, std::string>> programs,
                   const std::string& dir);
  ~VersionQuestions();
  VersionQuestions(const VersionQuestions&) = delete;
  VersionQuestions& operator=(const VersionQuestions&) = delete;

  // The first line of each answer that names the program, less the name;
  // empty for a program that did not answer so. Waits for them the first
  // time; once the run is interrupted, a program still answering is sent
  // its signal.
  const std::vector<std::string>& answers();

 private:
  // What a program's --version is read from.
  struct Asked {
    pid_t pid = -1;
    int out = -1;
    std::size_t program = 0;  // its place in the list asked
  };
  std::vector<std::string> read_all();

  std::vector<std::pair<std::string, std::string>> programs_;
  std::vector<Asked> asked_;
  bool read_ = false;
  std::vector<std::string> answers_;
};

}  // namespace inventory
