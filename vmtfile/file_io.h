// The input file as a byte source for the scanner; the outputs are the
// companion programs' own (outputs/output_file.h).
#pragma once

#include <span>
#include <string>

#include "frame_scan.h"
#include "outputs/output_file.h"
#include "outputs/overlapped_output.h"

namespace vmtfile {

using outputs::FileIdentity;
using outputs::identity_of;
using outputs::OutputFile;
using outputs::OverlappedOutput;
using outputs::standard_output_identity;

class InputFile final : public ByteSource {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() override;

  // False, with the reason in `why`, when the file cannot be opened.
  bool open(const std::string& path, std::string& why);
  long read(std::span<unsigned char> to) override;
  // The system's reason for the last failed read.
  const std::string& error() const { return error_; }
  // The open file, as the system knows it.
  const FileIdentity& identity() const { return identity_; }

 private:
  int fd_ = -1;
  FileIdentity identity_;
  std::string error_;
};

}  // namespace vmtfile
