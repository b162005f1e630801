// Reads text lines as the board's tools do. CR ends a line, and an LF right
// after it goes with it. An LF alone is an ordinary character, and so is a
// CR right after it. Zero bytes vanish. Byte 26 ends the file.
#ifndef ORVALMERE_RUN_LINE_READER_H_
#define ORVALMERE_RUN_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "failure/failure.h"

// The longest line a run can hold. A longer line stops the run.
constexpr std::size_t kMaxLineLength = 32767;

class LineReader {
 public:
  // Gives the next byte of the file, or false at its end. The source raises
  // a refusal to read itself.
  using ByteSource = std::function<bool(std::uint8_t*)>;

  explicit LineReader(ByteSource source) : source_(std::move(source)) {}

  // Reads the next line. At the end of the file it stops the run with
  // "Input past end of file", and on a line longer than the text storage
  // with "Out of string space".
  std::string readLine();
  // True when no line is left, so the next readLine would stop the run.
  bool atEnd();

 private:
  bool next(std::uint8_t* byte);
  void append(std::string& line, std::uint8_t byte);

  ByteSource source_;
  bool ended_ = false;
  bool hasPutBack_ = false;
  std::uint8_t putBack_ = 0;
};

#endif  // ORVALMERE_RUN_LINE_READER_H_
