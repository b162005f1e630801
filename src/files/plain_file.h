// Opening a plain file for reading, for the two readers of the run's inputs
// (input_file.h, record_input.h).
#ifndef ORVALMERE_FILES_PLAIN_FILE_H_
#define ORVALMERE_FILES_PLAIN_FILE_H_

#include <string>

#include "dos/walk.h"
#include "failure/failure.h"
#include "platform/disk.h"

// A plain file open for reading, its status when opened, and its host path.
struct PlainFile {
  FileHandle file;
  FileStatus status;
  std::string path;
};

// Opens the plain file at a DOS path read-only. What the name leads to is
// first held by a handle and looked at, and opened only once it is a plain
// file, through that handle: a FIFO, a device or a directory is refused
// without ever being opened (opening one may act on it: a tape rewinds, a
// writer waiting on a FIFO goes on, a terminal becomes the run's).
Refusal openPlainFile(Disk& disk, const std::string& dosPath,
                      const LinkRule& rule, PlainFile* out);

#endif  // ORVALMERE_FILES_PLAIN_FILE_H_
