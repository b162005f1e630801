// Opens a plain file for reading. The two readers of the run's inputs use
// it (input_file.h, record_input.h).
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

// Opens the plain file at a DOS path read-only. The file is first held by a
// handle and looked at. It is opened through that handle only once it is
// known to be a plain file. A FIFO, a device or a directory is refused
// without being opened, because opening one may act on it. A tape rewinds,
// a writer waiting on a FIFO goes on, and a terminal becomes the run's.
Refusal openPlainFile(Disk& disk, const std::string& dosPath,
                      const LinkRule& rule, PlainFile* out);

#endif  // ORVALMERE_FILES_PLAIN_FILE_H_
