// The record I/O library: layouts, formatted transfers, record files, the
// console, files and program end.
#pragma once

#include "console.h"
#include "files.h"
#include "layout.h"
#include "record_file.h"
#include "status.h"
#include "text_word.h"
#include "transfer.h"
