// The console dialogue that names the VMT file and the printed output file,
// and the opening of the eight files in their order.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "emisinv/region.h"
#include "recio/recio.h"

namespace emisinv {

// A typed name: the first 50 characters of the reply, padded with blanks.
using TypedName = std::array<char, 50>;

struct FileNames {
  TypedName vmt;
  TypedName listing;
};

struct Files {
  recio::RecordHandle vmt;
  recio::TextHandle seasonal;
  std::array<recio::TextChannel*, kAreas + 1> factors{};  // by area; [0] unused
  recio::TextHandle listing;
};

bool is_blank(const TypedName& name);

// The most bytes of a file's beginning that holds_record_file looks at: the
// file mark and a first segment of 128 data bytes with its two length bytes.
constexpr std::size_t kRecordFileHead = 1 + 1 + recio::RecordFile::kSegment + 1;

// Whether a file that begins with `head` (its first kRecordFileHead bytes,
// or all of a shorter file) is a record file such as a VMT file: the file
// mark, then the end mark or a first segment whose two length bytes agree.
// An empty file, or a text that merely starts with "K", is not.
bool holds_record_file(std::span<const unsigned char> head);

// Asks for both names, refusing blank ones, and a printed output name that
// names the VMT file or a fixed input file, or a file that holds a record
// file (a VMT file typed at the wrong prompt): the report would overwrite
// it. The end of the console input at a prompt is the plain stop.
// The fixed inputs are the region's: its emission-factor files, and REGION.
FileNames ask_file_names(const region::Region& r = region::builtin());

// Opens the VMT file, "seasonal" and the region's emission-factor files as
// existing files, then the printed output file (created or replaced). A
// missing input ends the run through the file layer's open report, before
// the printed output file exists.
Files open_files(const FileNames& names, const region::Region& r = region::builtin());

}  // namespace emisinv
