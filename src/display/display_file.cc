#include "display/display_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTabWidth = 8;

enum class Code { kIncomplete, kText, kColour, kMacro };

struct Match {
  Code code;
  std::size_t length;
};

int hexValue(std::uint8_t byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  return -1;
}

// Board macros are upper-case words, with digits and ":" for arguments.
bool isNameByte(std::uint8_t byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         byte == ':' || byte == '_';
}

// "@X" and two hexadecimal digits; kText when these bytes cannot become a
// colour code.
Match matchColour(const std::uint8_t* p, std::size_t n, bool atEnd) {
  if (n < 2) return {atEnd ? Code::kText : Code::kIncomplete, 1};
  if (p[1] != 'X') return {Code::kText, 1};
  for (std::size_t i = 2; i < 4; ++i) {
    if (i == n) return {atEnd ? Code::kText : Code::kIncomplete, 1};
    if (hexValue(p[i]) < 0) return {Code::kText, 1};
  }
  return {Code::kColour, 4};
}

// "@", one to kLongestMacroName name bytes, "@".
Match matchMacro(const std::uint8_t* p, std::size_t n, bool atEnd) {
  for (std::size_t i = 1; i <= kLongestMacroName + 1; ++i) {
    if (i == n) return {atEnd ? Code::kText : Code::kIncomplete, 1};
    if (p[i] == '@') {
      if (i == 1) return {Code::kText, 1};
      return {Code::kMacro, i + 1};
    }
    if (!isNameByte(p[i])) break;
  }
  return {Code::kText, 1};
}

// What the pending bytes start with.
Match match(const std::uint8_t* p, std::size_t n, bool atEnd) {
  if (p[0] != '@') return {Code::kText, 1};
  // While the bytes may still become a colour code they cannot be a macro,
  // since its closing "@" would fall among the hexadecimal digits.
  Match colour = matchColour(p, n, atEnd);
  if (colour.code != Code::kText) return colour;
  return matchMacro(p, n, atEnd);
}

}  // namespace

DisplayParser::DisplayParser(RowSink& sink) : sink_(sink) {}

void DisplayParser::feed(std::string_view bytes) {
  for (char byte : bytes) {
    pending_[pendingSize_++] = static_cast<std::uint8_t>(byte);
    settle(false);
  }
}

void DisplayParser::finish() {
  settle(true);
  if (row_.width > 0) endRow();
}

void DisplayParser::settle(bool atEnd) {
  while (pendingSize_ > 0) {
    Match m = match(pending_.data(), pendingSize_, atEnd);
    switch (m.code) {
      case Code::kIncomplete:
        return;
      case Code::kText:
        takeText(pending_[0]);
        break;
      case Code::kColour:
        background_ = static_cast<std::uint8_t>(hexValue(pending_[2]));
        foreground_ = static_cast<std::uint8_t>(hexValue(pending_[3]));
        break;
      case Code::kMacro:
        // Only "@CLS@" shows anything; other macros are the board's own.
        if (m.length == 5 && std::memcmp(pending_.data(), "@CLS@", 5) == 0) {
          clearScreen();
        }
        break;
    }
    pendingSize_ -= m.length;
    std::memmove(pending_.data(), pending_.data() + m.length, pendingSize_);
  }
}

void DisplayParser::takeText(std::uint8_t byte) {
  switch (byte) {
    case '\n':
      endRow();
      break;
    case '\r':
      column_ = 0;
      break;
    case '\t':
      column_ = std::min(column_ / kTabWidth * kTabWidth + kTabWidth,
                         kScreenColumns - 1);
      break;
    default:
      put(byte);
  }
}

void DisplayParser::put(std::uint8_t character) {
  if (column_ == kScreenColumns) endRow();
  row_.cells[column_] = Cell{character, foreground_, background_};
  ++column_;
  row_.width = std::max(row_.width, column_);
}

void DisplayParser::endRow() {
  sink_.row(row_);
  row_.cells.fill(Cell{});
  row_.width = 0;
  column_ = 0;
}

void DisplayParser::clearScreen() {
  row_.cells.fill(Cell{});
  row_.width = 0;
  column_ = 0;
  sink_.clearScreen();
}
