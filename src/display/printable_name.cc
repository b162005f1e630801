/*
 * Walks the name one UTF-8 character at a time, copying printable ones and replacing the rest byte
 * by byte.
 */
#include "display/printable_name.h"

#include "screen/utf8.h"

std::string printableName(const std::string& name) {
  std::string result;
  for (std::size_t at = 0; at < name.size();) {
    char32_t code = 0;
    std::size_t length = utf8Character(name, at, &code);
    // With length 0 the loop moves one byte on, so a control's continuation bytes are tried alone
    // and become '?' too.
    if (length > 0 && isTerminalControl(code)) length = 0;
    result += length > 0 ? name.substr(at, length) : "?";
    at += length > 0 ? length : 1;
  }
  return result;
}
