#include "run/line_reader.h"

#include "failure/sites.h"
#include "run/config.h"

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
  if (!source_(byte) || *byte == kEndOfFile) {
    ended_ = true;
    return false;
  }
  return true;
}

bool LineReader::nextNonZero(std::uint8_t* byte) {
  while (next(byte)) {
    if (*byte != 0) return true;
  }
  return false;
}

void LineReader::append(std::string& line, std::uint8_t byte) {
  if (line.size() >= kMaxLineLength) {
    raiseFailure(FailureCode::kOutOfStringSpace, sites::kConfigLineTooLong);
  }
  line += static_cast<char>(byte);
}

std::string LineReader::readLine() {
  std::uint8_t byte;
  if (!next(&byte)) {
    raiseFailure(FailureCode::kInputPastEndOfFile, sites::kConfigPastEnd);
  }
  std::string line;
  for (;;) {
    if (byte == kCarriageReturn) {
      std::uint8_t after;
      if (nextNonZero(&after) && after != kLineFeed) {
        hasPutBack_ = true;
        putBack_ = after;
      }
      return line;
    }
    if (byte == kLineFeed) {
      // A run of LFs, and a CR right after them, stay in the line.
      do {
        append(line, byte);
        if (!nextNonZero(&byte)) return line;
      } while (byte == kLineFeed);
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
