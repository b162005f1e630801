// Reads text lines as the board's tools do: CR ends a line and takes the LF
// right after it along; a LF alone is an ordinary character, as is a CR
// right after it; zero bytes vanish; byte 26 ends the file.
#ifndef ORVALMERE_RUN_LINE_READER_H_
#define ORVALMERE_RUN_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "failure/failure.h"

// The longest line a run can hold; a longer one stops the run.
constexpr std::size_t kMaxLineLength = 32767;

class LineReader {
 public:
  // Gives the next byte of the file, or false at its end; a refusal to read
  // is raised by the source itself.
  using ByteSource = std::function<bool(std::uint8_t*)>;

  explicit LineReader(ByteSource source) : source_(std::move(source)) {}

  // The next line; at the end of the file "Input past end of file", and a
  // line longer than the text storage "Out of string space".
  std::string readLine();
  // True when no line is left: the next readLine would stop the run.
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
