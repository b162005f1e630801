/*
 * Splits a byte stream into lines with one byte of look-ahead. Both atEnd and readLine draw on
 * next, which hands out the put-back byte before it asks the source.
 */
#include "run/line_reader.h"

#include "failure/sites.h"

namespace {
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfFile = 26;
}  // namespace

bool LineReader::next(std::uint8_t* byte) {
  if (hasPutBack_) {
    hasPutBack_ = false;
    *byte = putBack_;
    return true;
  }
  if (ended_) return false;
  // The end is remembered, so the source is not asked again after byte 26 or its own end.
  if (!source_(byte) || *byte == kEndOfFile) {
    ended_ = true;
    return false;
  }
  return true;
}

void LineReader::append(std::string& line, std::uint8_t byte) {
  // Tested before adding, so a line of exactly kMaxLineLength bytes still passes.
  if (line.size() >= kMaxLineLength) {
    raiseFailure(FailureCode::kOutOfStringSpace, sites::kConfigLineTooLong);
  }
  line += static_cast<char>(byte);
}

bool LineReader::atEnd() {
  if (hasPutBack_) return false;
  std::uint8_t byte;
  if (!next(&byte)) return true;
  // The byte is kept for readLine, so repeated calls lose nothing.
  hasPutBack_ = true;
  putBack_ = byte;
  return false;
}

std::string LineReader::readLine() {
  std::uint8_t byte;
  if (!next(&byte)) {
    raiseFailure(FailureCode::kInputPastEndOfFile, sites::kConfigPastEnd);
  }
  std::string line;
  for (;;) {
    if (byte == kCarriageReturn) {
      // Only an LF right after the CR belongs to this line end.
      std::uint8_t after;
      if (next(&after) && after != kLineFeed) {
        // The byte opens the next line: "a", CR, "b" gives "a", then "b".
        hasPutBack_ = true;
        putBack_ = after;
      }
      return line;
    }
    if (byte == kLineFeed) {
      // An LF is a character, and so is a CR right after it.
      append(line, byte);
      if (!next(&byte)) return line;
      if (byte == kLineFeed) continue;
      if (byte == kCarriageReturn) {
        append(line, byte);
        if (!next(&byte)) return line;
      }
      continue;
    }
    if (byte != 0) append(line, byte);
    if (!next(&byte)) return line;
  }
}
