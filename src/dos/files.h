// The three ways the program uses a file, each over a DOS path: a text file
// read byte by byte, a file of records read by position, and a file that is
// replaced whole or not at all. Each hands refusals up as failure kinds.
#ifndef ORVALMERE_DOS_FILES_H_
#define ORVALMERE_DOS_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "platform/disk.h"

// Opens the plain file at a DOS path read-only, for the two readers below,
// and sets `*fd` once the open succeeds (the caller closes it whatever
// follows) and `*status` to the open file's. A FIFO, a device or a
// directory is refused, before it is opened and again once open.
// `otherwise` is the kind of a refusal that the error table does not list.
// `hostPath`, when given, is set to the host path the DOS path names.
Refusal openPlainFile(Disk& disk, const std::string& dosPath,
                      FailureCode otherwise, int* fd, FileStatus* status,
                      std::string* hostPath = nullptr);

// Sequential byte reader, buffered.
class InputFile {
 public:
  explicit InputFile(Disk& disk) : disk_(disk) {}
  ~InputFile() { close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // `otherwise` is the kind of a refusal that the error table does not list.
  Refusal open(const std::string& dosPath, FailureCode otherwise);
  // The next byte, or false at the end of the file or on a refusal.
  bool next(std::uint8_t* byte, Refusal* refusal);
  void close();
  // The file opened last, and its host path.
  FileIdentity identity() const { return identity_; }
  const std::string& path() const { return path_; }

 private:
  Disk& disk_;
  int fd_ = -1;
  std::string path_;  // on the host, for a refusal's words
  FileIdentity identity_;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  bool atEnd_ = false;
};

// Read-only records by byte position. The length is fixed at opening; bytes
// the file no longer has read as zeros. Each read goes straight to the
// caller's buffer: the caller reads in blocks.
class RecordInput {
 public:
  explicit RecordInput(Disk& disk) : disk_(disk) {}
  ~RecordInput() { close(); }
  RecordInput(const RecordInput&) = delete;
  RecordInput& operator=(const RecordInput&) = delete;

  Refusal open(const std::string& dosPath);
  std::uint64_t length() const { return length_; }
  // Copies `size` bytes from `offset`, which lie within length(). `out` is
  // best page-aligned: the kernel copies into a misaligned buffer several
  // times slower.
  Refusal readAt(std::uint64_t offset, void* out, std::size_t size);
  void close();
  // The file opened last.
  FileIdentity identity() const { return identity_; }

 private:
  Disk& disk_;
  int fd_ = -1;
  std::string path_;  // on the host, for a refusal's words
  FileIdentity identity_;
  std::uint64_t length_ = 0;
};

// A file written whole: the bytes go to a new file beside the target, which
// replaces the target only at commit. Unless committed, the new file is
// removed again (also when the run is interrupted) and the target stays.
class ReplacementFile {
 public:
  explicit ReplacementFile(Disk& disk) : disk_(disk) {}
  ~ReplacementFile() { abandon(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Refuses a target that is one of `inputs`, the files the run reads.
  Refusal create(const std::string& dosPath,
                 const std::vector<FileIdentity>& inputs = {});
  Refusal write(const void* data, std::size_t size);
  // Syncs the new file and puts it in the target's place.
  Refusal commit();
  // Removes the new file, if any; the target is left as it was.
  void abandon();

 private:
  Refusal findTarget(const std::string& hostPath,
                     const std::vector<FileIdentity>& inputs);
  Refusal followLink(const std::string& path, unsigned owner,
                     std::string* walked, std::vector<std::string>* parts);
  Refusal takeTarget(const std::string& path, const FileStatus& status,
                     const std::vector<FileIdentity>& inputs);
  Refusal createTemporary();

  Disk& disk_;
  int fd_ = -1;
  std::string target_;
  std::string temporary_;
  bool keepMode_ = false;  // and owner: the target exists
  unsigned mode_ = 0;
  unsigned uid_ = 0;
  unsigned gid_ = 0;
};

#endif  // ORVALMERE_DOS_FILES_H_
