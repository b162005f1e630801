#include "display/printable_name.h"

namespace {

// The bidirectional embeddings, overrides and isolates: shown, they reorder
// what follows, so a name could pass for another or hide its end.
bool isBidiControl(char32_t code) {
  return (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

// The bytes of the UTF-8 character at `at` if it is printable, else 0.
// Printable is from U+0020 on, but DEL and the C1 controls U+0080-U+009F,
// which a terminal obeys as it does ESC, and the bidirectional controls; no
// surrogate or overlong form.
std::size_t printableLength(const std::string& name, std::size_t at) {
  const auto lead = static_cast<unsigned char>(name[at]);
  constexpr struct {
    unsigned char lowestLead;
    std::size_t length;
    char32_t lowestCode;
  } kForms[] = {{0xF5, 0, 0},    {0xF0, 4, 0x10000}, {0xE0, 3, 0x800},
                {0xC2, 2, 0x80}, {0x80, 0, 0},       {0x00, 1, 0}};
  std::size_t form = 0;
  while (lead < kForms[form].lowestLead) ++form;
  const std::size_t length = kForms[form].length;
  if (length == 0 || at + length > name.size()) return 0;
  char32_t code = lead & (0xFF >> (length == 1 ? 1 : length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(name[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  const bool printable = code >= 0x20 && !(code >= 0x7F && code <= 0x9F) &&
                         !(code >= 0xD800 && code <= 0xDFFF) &&
                         code >= kForms[form].lowestCode && code <= 0x10FFFF &&
                         !isBidiControl(code);
  return printable ? length : 0;
}

}  // namespace

std::string printableName(const std::string& name) {
  std::string result;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = printableLength(name, at);
    result += length > 0 ? name.substr(at, length) : "?";
    at += length > 0 ? length : 1;
  }
  return result;
}
