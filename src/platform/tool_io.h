// Input and output for the companion tools. Input is a file named on the
// command line (a host path, not a DOS one) or standard input, read in blocks.
// Output goes to standard output, with its errors reported.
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
  // Refuses a file of more than `mostBytes` bytes, and error() then says
  // `tooLong`. A regular file is refused when opened; anything else (a pipe,
  // standard input) as soon as it has given more.
  BlockFileReader(long long mostBytes, std::string tooLong)
      : mostBytes_(mostBytes), tooLong_(std::move(tooLong)) {}
  ~BlockFileReader();
  BlockFileReader(const BlockFileReader&) = delete;
  BlockFileReader& operator=(const BlockFileReader&) = delete;

  // Returns false, with error() saying why, when the file cannot be read. Only
  // a plain file is opened. The path is inspected first, so a FIFO, device or
  // directory is refused without being opened, since opening one may block or
  // act on it.
  bool open(const std::string& path);
  // Reads standard input instead, from its current position.
  bool openStandardInput();
  // The next block, empty at the end of the file; false on a read error. The
  // block is valid until the next call.
  bool next(std::string_view* block);
  // Starts again from the first byte. Only a regular file can do this.
  bool rewind();
  const std::string& error() const { return error_; }
  // When a regular file was last modified, in seconds since 1970. False for
  // anything else, such as a pipe.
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

// Writes all of `text` to standard output. Returns false, with the reason in
// `error`, when it cannot, as on a full disk or a closed pipe.
bool writeStandardOutputFully(std::string_view text, std::string* error);

// The width in columns of the terminal on standard output. 0 when standard
// output is not a terminal or the width is unknown.
int standardOutputColumns();

#endif  // ORVALMERE_PLATFORM_TOOL_IO_H_
