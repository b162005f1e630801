// For the fuzz targets' checks: a UTF-8 reader written apart from the program's
// own, so one fault in both cannot hide itself.
#ifndef ORVALMERE_FUZZ_UTF8_DECODE_H_
#define ORVALMERE_FUZZ_UTF8_DECODE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzcheck {

// The length of the well-formed character at `at` and its code point, or 0.
// Uses the lead bytes and second-byte ranges of the Unicode standard's table of
// well-formed sequences.
inline std::size_t decodeUtf8(std::string_view text, std::size_t at,
                              char32_t* code) {
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint8_t>(text[at + i]);
  };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
      return 0;
    }
    value = (value << 6) | (next & 0x3F);
  }
  *code = value;
  return length;
}

// What a terminal obeys rather than shows: C0, DEL, C1, and the
// bidirectional controls that reorder what follows.
inline bool isControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
         (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

inline void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
    return;
  }
  const int length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  const std::uint8_t leads[] = {0, 0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(leads[length] | (code >> (6 * (length - 1))));
  for (int i = length - 2; i >= 0; --i) {
    out += static_cast<char>(0x80 | ((code >> (6 * i)) & 0x3F));
  }
}

}  // namespace fuzzcheck

#endif  // ORVALMERE_FUZZ_UTF8_DECODE_H_
