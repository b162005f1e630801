// Fuzzes the configuration line reader with arbitrary file bytes. Checks:
// no line holds a byte 0; nothing at or after the first byte 26 is ever
// read, let alone part of a line; a CR stays in a line only right after an
// LF; no line is longer than the text storage; the reader ends with "Input
// past end of file" or "Out of string space" and no other failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "failure/failure.h"
#include "run/line_reader.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::size_t position = 0;
  bool sawEnd = false;  // the source has handed out a byte 26
  LineReader reader([&](std::uint8_t* byte) {
    check(!sawEnd);
    if (position == size) return false;
    *byte = data[position++];
    if (*byte == 26) sawEnd = true;
    return true;
  });
  std::size_t lineBytes = 0;
  try {
    for (std::size_t lines = 0;; ++lines) {
      check(lines <= size);
      const std::string line = reader.readLine();
      check(line.size() <= kMaxLineLength);
      for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(line[i]);
        check(byte != 0 && byte != 26);
        if (byte == 13) check(i > 0 && line[i - 1] == '\n');
      }
      lineBytes += line.size();
      check(lineBytes <= position);
    }
  } catch (const RunFailure& failure) {
    check(failure.code() == FailureCode::kInputPastEndOfFile ||
          failure.code() == FailureCode::kOutOfStringSpace);
  }
  return 0;
}
