/*
 * Decodes by a table of lead-byte ranges, then rejects values the form may not carry. `at` must
 * lie inside the text.
 */
#include "screen/utf8.h"

std::size_t utf8Character(std::string_view text, std::size_t at,
                          char32_t* code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  constexpr struct {
    unsigned char lowestLead;
    std::size_t length;
    char32_t lowestCode;
  } kForms[] = {{0xF5, 0, 0},    {0xF0, 4, 0x10000}, {0xE0, 3, 0x800},
                {0xC2, 2, 0x80}, {0x80, 0, 0},       {0x00, 1, 0}};
  // Rows run from the highest lead down, and the last one, 0x00, matches any byte, so the search
  // ends.
  std::size_t form = 0;
  while (lead < kForms[form].lowestLead) ++form;
  const std::size_t length = kForms[form].length;
  if (length == 0 || at + length > text.size()) return 0;
  // Keeps the lead's payload bits: for three bytes 0xFF >> 4 = 0x0F.
  char32_t value = lead & (0xFF >> (length == 1 ? 1 : length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // E0 82 9B decodes to 0x9B, below 0x800, so it is refused as overlong.
  if (value < kForms[form].lowestCode || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  *code = value;
  return length;
}

bool isTerminalControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
         (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}
