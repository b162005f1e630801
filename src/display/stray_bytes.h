// The bytes no display file has: a zero byte, and the control bytes that
// neither a caller's terminal nor the board's display codes use. A user
// file, a program or random bytes have many. bbsview still shows such a
// file, and says what it found.
#ifndef ORVALMERE_DISPLAY_STRAY_BYTES_H_
#define ORVALMERE_DISPLAY_STRAY_BYTES_H_

#include <cstdint>
#include <string>
#include <string_view>

class StrayBytes {
 public:
  // The next bytes of the file, in order.
  void see(std::string_view block);
  // Back to the file's first byte, for a second read of it.
  void reset() { *this = StrayBytes(); }

  std::uint64_t count() const { return count_; }
  // What the operator is told, or "" when the file has no stray byte:
  // "holds 2 bytes no display file has, the first 0x00 at offset 78; it
  // may not be a display file".
  std::string note() const;

 private:
  std::uint64_t offset_ = 0;  // of the next byte seen
  std::uint64_t count_ = 0;
  std::uint64_t firstOffset_ = 0;
  unsigned char first_ = 0;
};

#endif  // ORVALMERE_DISPLAY_STRAY_BYTES_H_
