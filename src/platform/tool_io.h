// Input and output of the companion tools: a file named on the command line
// (a host path, not a DOS one) or standard input read in blocks, and
// standard output written with its errors reported.
#ifndef ORVALMERE_PLATFORM_TOOL_IO_H_
#define ORVALMERE_PLATFORM_TOOL_IO_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class BlockFileReader {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  BlockFileReader() = default;
  // Refuses a file of more than `mostBytes` bytes, error() then saying
  // `tooLong`: a regular file when it is opened, anything else (a pipe,
  // standard input) as soon as it has given more.
  BlockFileReader(long long mostBytes, std::string tooLong)
      : mostBytes_(mostBytes), tooLong_(std::move(tooLong)) {}
  ~BlockFileReader();
  BlockFileReader(const BlockFileReader&) = delete;
  BlockFileReader& operator=(const BlockFileReader&) = delete;

  // False, with error() telling why, when the file cannot be read. Only a
  // plain file is opened: what the path names is looked at first, so a
  // FIFO, a device or a directory is refused without being opened (opening
  // one may block or act on it).
  bool open(const std::string& path);
  // Reads standard input instead, from where it stands.
  bool openStandardInput();
  // The next block, empty at the end of the file; false on a read error.
  // The block stays valid until the next call.
  bool next(std::string_view* block);
  // Starts again from the first byte. Only a regular file can.
  bool rewind();
  const std::string& error() const { return error_; }
  // When a regular file was last modified, in seconds since 1970; false
  // for anything else, such as a pipe.
  bool modificationTime(long long* seconds) const;

 private:
  bool fail(int errorNumber);
  bool fail(const std::string& reason);
  bool checkOpened();
  bool openHeld(int held, const std::string& path);

  int fd_ = -1;
  bool regular_ = false;
  long long start_ = 0;  // where rewind() goes back to
  long long modified_ = 0;
  long long mostBytes_ = -1;  // none
  long long given_ = 0;       // bytes given since the start
  std::string tooLong_;
  std::vector<char> buffer_;
  std::string error_;
};

// Writes all of `text` to standard output; false, with the reason in
// `error`, when it cannot (a full disk, a closed pipe).
bool writeStandardOutputFully(std::string_view text, std::string* error);

// The width of the terminal that standard output is, in columns; 0 when it
// is no terminal or does not say.
int standardOutputColumns();

#endif  // ORVALMERE_PLATFORM_TOOL_IO_H_
