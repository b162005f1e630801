/*
 * Feeds LineReader byte strings from memory and checks the lines it gives and the failure that
 * stops it. The tests go through readAll, which reads until readLine throws, so the end of the
 * input is a failure code like the others. A table covers line ends, zero bytes and byte 26. Two
 * more tests probe the length limit of 32767 characters.
 */
#include "run/line_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads lines until the reader stops the run. Returns them and the failure.
std::vector<std::string> readAll(const std::string& bytes,
                                 FailureCode* stoppedWith) {
  std::size_t position = 0;
  // The lambda holds position by reference, so position must outlive the reader. False means that
  // no byte is left, and *byte is then untouched.
  LineReader reader([&](std::uint8_t* byte) {
    if (position == bytes.size()) return false;
    *byte = static_cast<std::uint8_t>(bytes[position++]);
    return true;
  });
  std::vector<std::string> lines;
  try {
    // Only an exception ends this loop. A line that readLine was still building when it threw is
    // not pushed, so a line that is too long leaves no entry.
    for (;;) lines.push_back(reader.readLine());
  } catch (const RunFailure& failure) {
    *stoppedWith = failure.code();
  }
  return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LineReaderTest, ByteRules) {
  const struct {
    const char* name;
    // Cases with zero bytes pass a length, as a bare literal would end at its first zero. The 8 in
    // "zero bytes vanish" also takes in the literal's closing zero.
    std::string bytes;
    Lines lines;
  } kCases[] = {
      {"crlf ends lines", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"last line needs no end", "ab\r\ncd", {"ab", "cd"}},
      {"cr alone ends a line", "ab\rcd\r", {"ab", "cd"}},
      {"cr takes only one lf", "ab\r\n\ncd", {"ab", "\ncd"}},
      {"lf alone is a character", "ab\ncd\nef", {"ab\ncd\nef"}},
      {"cr right after lf is a character",
       "ab\n\rcd\r\nef",
       {"ab\n\rcd", "ef"}},
      {"lf runs keep the cr after them", "a\n\n\rb\rc", {"a\n\n\rb", "c"}},
      {"lf then other then cr ends", "a\nb\rc", {"a\nb", "c"}},
      {"empty lines", "\r\n\r\n\r\n", {"", "", ""}},
      {"zero bytes vanish", std::string("a\0b\r\n\0c", 8), {"ab", "c"}},
      // Only a byte right after a CR or LF counts as its partner. A zero
      // byte between them is dropped, but they are no longer neighbours.
      {"zero between cr and lf", std::string("a\r\0\nb", 5), {"a", "\nb"}},
      {"zero between lf and cr", std::string("a\n\0\rb\r", 6), {"a\n", "b"}},
      {"zero after lf before lf", std::string("a\n\0\n\rb", 6), {"a\n\n\rb"}},
      {"byte 26 ends the file",
       "ab\r\ncd\x1a"
       "ef\r\ngh\r\n",
       {"ab", "cd"}},
      {"byte 26 first is the end",
       "\x1a"
       "ab",
       {}},
      {"byte 26 after cr",
       "ab\r\x1a"
       "cd",
       {"ab"}},
      {"byte 26 after lf",
       "a\n\x1a"
       "b",
       {"a\n"}},
      {"blanks, quotes and commas stay", " \"a, b\"\t \r\n", {" \"a, b\"\t "}},
      {"bytes above 127 stay", "\xdb\xfe\r\n", {"\xdb\xfe"}},
      {"empty file", "", {}},
  };
  for (const auto& c : kCases) {
    // Starts as a code that no case expects, so the check below passes only on what readAll
    // stored.
    FailureCode code = FailureCode::kIllegalFunctionCall;
    EXPECT_EQ(readAll(c.bytes, &code), c.lines) << c.name;
    EXPECT_EQ(code, FailureCode::kInputPastEndOfFile) << c.name;
  }
}

TEST(LineReaderTest, LongestLineFitsAndOneMoreStopsTheRun) {
  FailureCode code = FailureCode::kIllegalFunctionCall;
  Lines lines = readAll(std::string(32767, 'x') + "\r\n", &code);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 32767u);
  EXPECT_EQ(code, FailureCode::kInputPastEndOfFile);

  // One character over the limit: the reader throws before it returns the line, so even the first
  // 32767 characters are not in lines.
  lines = readAll(std::string(32768, 'x') + "\r\n", &code);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(code, FailureCode::kOutOfStringSpace);

  // Line feeds count towards the length like any other character.
  lines = readAll(std::string(32768, '\n'), &code);
  EXPECT_EQ(code, FailureCode::kOutOfStringSpace);
}

TEST(LineReaderTest, ZeroBytesDoNotCountTowardsTheLength) {
  FailureCode code = FailureCode::kIllegalFunctionCall;
  // These are 32868 bytes before any is dropped, well over the limit, yet the line fits because
  // only the 32767 x's count.
  std::string bytes = std::string(32767, 'x') + std::string(100, '\0') + "\r";
  Lines lines = readAll(bytes, &code);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string(32767, 'x'));
}
