// Opens a plain file for reading. The two readers of the run's inputs use
// it (input_file.h, record_input.h), and bbsview's reader its last step
// (block_file_reader.h).
#ifndef ORVALMERE_FILES_PLAIN_FILE_H_
#define ORVALMERE_FILES_PLAIN_FILE_H_

#include <string>
#include <utility>

#include "dos/walk.h"
#include "failure/failure.h"
#include "platform/disk.h"

// A plain file open for reading, its status when opened, the status of the
// directory that holds it, and its host path.
struct PlainFile {
  FileHandle file;
  FileStatus status;
  FileStatus directory;
  std::string path;
};

// Opens the plain file at a DOS path read-only. The file is first held by a
// handle and looked at. It is opened through that handle only once it is
// known to be a plain file. A FIFO, a device or a directory is refused
// without being opened, because opening one may act on it. A tape rewinds,
// a writer waiting on a FIFO goes on, and a terminal becomes the run's.
Refusal openPlainFile(Disk& disk, const std::string& dosPath,
                      const LinkRule& rule, PlainFile* out);

// Takes `fd`, just opened for reading the plain file looked at as `looked`,
// into `file`, with its status. Refuses it unless it is that same file.
// `path` names it in the refusal.
Refusal keepOpenedPlainFile(Disk& disk, int fd, const FileStatus& looked,
                            const std::string& path, FileHandle* file,
                            FileStatus* status);

// For a run as root (`runUser` 0): refuses a file that someone who may
// have put it there may not read. That is the directory's owner, unless the
// file is theirs, and where the directory is open to its group or to all,
// a user of no privilege in that group or in none. The host is asked as
// their own process would be. A run as root reads any file, and the counts
// go to a bulletin anyone may read. So whoever may write the directory
// could otherwise put there a name of a file that is kept from them, such
// as a second name of /etc/shadow.
Refusal checkWritersMayRead(Disk& disk, const PlainFile& plain,
                            unsigned runUser);

// What both readers keep of the file they opened. They only read from it,
// so an error on close loses nothing.
class OpenInput {
 public:
  void close() { file_.close(); }
  // The file opened last, and its host path.
  FileIdentity identity() const { return identity_; }
  const std::string& path() const { return path_; }

 protected:
  OpenInput(Disk& disk, const LinkRule& rule) : disk_(disk), rule_(rule) {}
  void keep(PlainFile&& plain) {
    file_ = std::move(plain.file);
    path_ = std::move(plain.path);
    identity_ = plain.status.identity;
  }

  Disk& disk_;
  LinkRule rule_;
  FileHandle file_;
  std::string path_;  // on the host, for a refusal's words
  FileIdentity identity_;
};

#endif  // ORVALMERE_FILES_PLAIN_FILE_H_
