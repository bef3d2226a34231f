// Named files: existence, the three ways to open, close with or without
// deletion. Every file opened here is held by the library and closed at
// program end, whatever the way it ends.
#pragma once

#include <string_view>

#include "file_handle.h"
#include "file_id.h"
#include "open_mode.h"
#include "record_file.h"
#include "text_channel.h"
#include "text_file.h"

namespace recio {

using TextHandle = FileHandle<TextFile>;
using RecordHandle = FileHandle<RecordFile>;

bool file_exists(std::string_view name);
// Which file the name leads to (links followed); not known() when there
// is none.
FileId file_id(std::string_view name);

TextHandle open_text(std::string_view name, OpenMode mode);
RecordHandle open_records(std::string_view name, OpenMode mode);
void close(TextFile& file, Disposition d = Disposition::keep);
void close(RecordFile& file, Disposition d = Disposition::keep);
// Closes the file the handle opened; nothing when it is closed already.
template <class File>
void close(const FileHandle<File>& file, Disposition d = Disposition::keep) {
  if (file.is_open()) close(*file, d);
}

// The next read reads again the record the last read read; stepping back
// on the console is a fatal error.
inline void step_back(TextChannel& channel) { channel.step_back(); }

// Closes every open file, keeping it; record files that were written get
// their end mark. Program end does this; a fatal error during it is reported
// and the closing goes on.
void close_all_files();

// The file name as the system uses it: blanks removed at both ends, at most
// 259 characters.
std::string_view file_name(std::string_view typed);

}  // namespace recio
