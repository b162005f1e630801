// Test support: whether text could make a terminal do anything but show it.
#ifndef ORVALMERE_TESTS_SUPPORT_TERMINAL_SAFETY_H_
#define ORVALMERE_TESTS_SUPPORT_TERMINAL_SAFETY_H_

#include <string>

// The length of a colour sequence as the viewer writes it at `at`
// ("ESC [ 0 m" or "ESC [ fg ; bg m" with 16-colour parameters), or 0.
inline std::size_t viewerSgrLength(const std::string& text, std::size_t at) {
  auto digitsAt = [&](std::size_t i, const char* first, char lastMax) {
    return i + 1 < text.size() &&
           std::string(first).find(text[i]) != std::string::npos &&
           text[i + 1] >= '0' && text[i + 1] <= lastMax;
  };
  if (text.compare(at, 4, "\x1b[0m") == 0) return 4;
  std::size_t i = at + 2;
  if (text.compare(at, 2, "\x1b[") != 0 || !digitsAt(i, "39", '7')) return 0;
  i += 2;
  if (i >= text.size() || text[i] != ';' || !digitsAt(i + 1, "4", '7')) {
    return 0;
  }
  i += 3;
  return i < text.size() && text[i] == 'm' ? i + 1 - at : 0;
}

// The text with the viewer's own colour sequences taken out.
inline std::string withoutViewerSgr(const std::string& text) {
  std::string rest;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = viewerSgrLength(text, i);
    if (length > 0) {
      i += length;
    } else {
      rest += text[i++];
    }
  }
  return rest;
}

// A description of the first code point of UTF-8 `text` that is malformed
// or a control (C0 other than the line end, DEL, C1); empty if none.
inline std::string firstTerminalControl(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if ((lead >= 0x80 && lead < 0xC2) || i + length > text.size()) {
      return "malformed UTF-8 at " + std::to_string(i);
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        return "malformed UTF-8 at " + std::to_string(i + k);
      }
      c = (c << 6) | (next & 0x3F);
    }
    if ((c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F)) {
      return "control " + std::to_string(c) + " at " + std::to_string(i);
    }
    i += length;
  }
  return "";
}

#endif  // ORVALMERE_TESTS_SUPPORT_TERMINAL_SAFETY_H_
