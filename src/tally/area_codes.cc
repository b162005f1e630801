#include "tally/area_codes.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "tally/area_code_table.h"
#include "tally/user_file.h"

namespace {

// The forms a number is typed in after its optional trunk prefix: N is a
// digit, and the first three of them are the area code.
constexpr std::string_view kNumberForms[] = {
    "NNN-NNN-NNNN", "(NNN)NNN-NNNN", "(NNN) NNN-NNNN",
    "NNN.NNN.NNNN", "NNN NNN NNNN",  "NNNNNNNNNN",
};
constexpr std::string_view kTrunkPrefixes[] = {"+1 ", "+1", "1-",
                                               "1 ",  "1",  ""};

// Every trunk prefix before every form, tried in that order: bit
// prefix * kFormCount + form of a mask.
constexpr std::size_t kFormCount = std::size(kNumberForms);
constexpr std::size_t kPatternCount = std::size(kTrunkPrefixes) * kFormCount;
static_assert(kPatternCount <= 64, "one bit a pattern");

// What a byte of the field can be to a pattern.
enum ByteClass : std::uint8_t {
  kOne,
  kOtherDigit,
  kPlus,
  kOpen,
  kClose,
  kDash,
  kDot,
  kBlank,
  kZero,
  kOther,
  kClassCount
};

constexpr ByteClass classOf(char c) {
  switch (c) {
    case '1':
      return kOne;
    case '+':
      return kPlus;
    case '(':
      return kOpen;
    case ')':
      return kClose;
    case '-':
      return kDash;
    case '.':
      return kDot;
    case ' ':
      return kBlank;
    case '\0':
      return kZero;
    default:
      return c >= '0' && c <= '9' ? kOtherDigit : kOther;
  }
}

constexpr std::array<ByteClass, 256> byteClasses() {
  std::array<ByteClass, 256> classes{};
  for (int b = 0; b < 256; ++b) classes[b] = classOf(static_cast<char>(b));
  return classes;
}

// Whether a pattern's character takes a byte of that class; past its end a
// pattern takes only padding (blanks or zero bytes).
constexpr bool takes(char wanted, ByteClass c) {
  if (wanted == 'N') return c == kOne || c == kOtherDigit;
  if (wanted == '\0') return c == kBlank || c == kZero;
  return classOf(wanted) == c;
}

constexpr char patternAt(std::size_t pattern, std::size_t at) {
  const std::string_view prefix = kTrunkPrefixes[pattern / kFormCount];
  const std::string_view form = kNumberForms[pattern % kFormCount];
  if (at < prefix.size()) return prefix[at];
  at -= prefix.size();
  return at < form.size() ? form[at] : '\0';
}

// For each byte of the field and each class, the patterns that take it. A
// field that ends within a pattern holds as much of the number as it can.
struct PatternMasks {
  std::uint64_t taking[kTelephoneLength][kClassCount] = {};
  std::uint8_t codeAt[kPatternCount] = {};  // where the area code starts
};

constexpr PatternMasks patternMasks() {
  PatternMasks masks;
  for (std::size_t p = 0; p < kPatternCount; ++p) {
    const std::uint64_t bit = std::uint64_t{1} << p;
    for (std::size_t at = 0; at < kTelephoneLength; ++at) {
      for (int c = 0; c < kClassCount; ++c) {
        if (takes(patternAt(p, at), ByteClass(c))) masks.taking[at][c] |= bit;
      }
    }
    masks.codeAt[p] =
        static_cast<std::uint8_t>(kTrunkPrefixes[p / kFormCount].size() +
                                  (kNumberForms[p % kFormCount][0] == '('));
  }
  return masks;
}

constexpr std::array<ByteClass, 256> kByteClasses = byteClasses();
constexpr PatternMasks kPatternMasks = patternMasks();

// The lowest bit set: the first pattern, in the order of the tables. A
// de Bruijn sequence numbers the 64 single bits without a loop.
constexpr std::uint64_t kDeBruijn = 0x03f79d71b4cb0a89u;

constexpr std::array<std::uint8_t, 64> bitNumbers() {
  std::array<std::uint8_t, 64> numbers{};
  for (int n = 0; n < 64; ++n) {
    numbers[((std::uint64_t{1} << n) * kDeBruijn) >> 58] =
        static_cast<std::uint8_t>(n);
  }
  return numbers;
}

constexpr std::array<std::uint8_t, 64> kBitNumbers = bitNumbers();

int firstPattern(std::uint64_t mask) {
  return kBitNumbers[((mask & (~mask + 1)) * kDeBruijn) >> 58];
}

AreaCodeRegion regionOfSlot(AreaCodeSlot slot) {
  if (slot == kNoSlot) return {AreaCodeRegion::kNone, 0};
  if (slot <= stateSlot(kStateCount)) return {AreaCodeRegion::kState, slot};
  return {AreaCodeRegion::kProvince, slot - kStateCount};
}

}  // namespace

int typedAreaCode(std::string_view telephone) {
  // Every pattern at once: each byte clears the bits of those it breaks.
  std::uint64_t holding = ~std::uint64_t{0} >> (64 - kPatternCount);
  const std::size_t length = std::min(telephone.size(), kTelephoneLength);
  for (std::size_t at = 0; at < length; ++at) {
    const auto byte = static_cast<unsigned char>(telephone[at]);
    holding &= kPatternMasks.taking[at][kByteClasses[byte]];
  }
  if (holding == 0) return 0;
  const std::size_t code = kPatternMasks.codeAt[firstPattern(holding)];
  return code + 3 <= length ? digitTriple(telephone.substr(code, 3)) : 0;
}

AreaCodeRegion regionOfAreaCode(const AreaCode& code) {
  return regionOfSlot(areaCodeSlot(code));
}
