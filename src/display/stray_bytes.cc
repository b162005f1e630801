#include "display/stray_bytes.h"

#include <cstdio>

namespace {

// The control bytes a display file may hold: BEL and BS, which a terminal
// obeys; TAB, LF and CR for its lines; FF, which some boards send to clear
// the screen; SUB, which ends a DOS text file; and ESC, which begins an
// ANSI sequence.
constexpr unsigned char kDisplayControls[] = {7, 8, 9, 10, 12, 13, 26, 27};

bool isStray(unsigned char byte) {
  if (byte >= 32) return false;
  for (unsigned char allowed : kDisplayControls) {
    if (byte == allowed) return false;
  }
  return true;
}

}  // namespace

void StrayBytes::see(std::string_view block) {
  for (char c : block) {
    const auto byte = static_cast<unsigned char>(c);
    if (isStray(byte)) {
      if (count_ == 0) {
        firstOffset_ = offset_;
        first_ = byte;
      }
      ++count_;
    }
    ++offset_;
  }
}

std::string StrayBytes::note() const {
  if (count_ == 0) return "";
  char first[8];
  std::snprintf(first, sizeof first, "0x%02X", first_);
  return "holds " + std::to_string(count_) +
         (count_ == 1 ? " byte" : " bytes") +
         " no display file has, the first " + first + " at offset " +
         std::to_string(firstOffset_) + "; it may not be a display file";
}
