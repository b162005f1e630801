#include "tally/area_codes.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "tally/area_code_table.h"
#include "tally/user_file.h"

namespace {

// The class of a byte of the field, in a typed number.
enum ByteClass : std::uint8_t {
  kBlank,
  kTab,
  kSeparator,  // - . / ( )
  kOne,        // a trunk prefix, or a digit of the number
  kDigit,
  kPlus,
  kZero,  // a zero byte: padding
  kX,     // an extension's mark, or the x of "ext"
  kE,
  kT,
  kHash,
  kOther,
  kClassCount
};

constexpr ByteClass classOf(char c) {
  switch (c) {
    case ' ':
      return kBlank;
    case '\t':
      return kTab;
    case '-':
    case '.':
    case '/':
    case '(':
    case ')':
      return kSeparator;
    case '1':
      return kOne;
    case '+':
      return kPlus;
    case '\0':
      return kZero;
    case 'x':
    case 'X':
      return kX;
    case 'e':
    case 'E':
      return kE;
    case 't':
    case 'T':
      return kT;
    case '#':
      return kHash;
    default:
      return c >= '0' && c <= '9' ? kDigit : kOther;
  }
}

// The reader's state as it reads a field: the blanks before the number, the
// trunk prefix, the groups of 3, 3 and 4 digits and the separators between
// them, or after the number. kNoNumber means the field holds no number of the
// plan.
enum State : std::uint8_t {
  kNoNumber,
  kLead,
  kOpen,  // separators before the trunk prefix or the code
  kPlusSign,
  kTrunk,
  kBeforeCode,  // separators after the trunk prefix
  kCode1,
  kCode2,
  kCode3,
  kGap1,
  kExchange1,
  kExchange2,
  kExchange3,
  kGap2,        // the gap after the exchange, ending in a separator
  kGap2Blank,   // the same gap ending in one blank: a separator, if cut there
  kGap2Blanks,  // the same gap ending in two or more: padding, if it ends
  kLine1,
  kLine2,
  kLine3,
  kWhole,
  kPadding,
  kMarkE,
  kMarkEx,
  kExtension,
  kReadingStates
};

// Sets of byte classes, for the rules below.
constexpr std::uint32_t bit(ByteClass c) { return std::uint32_t{1} << c; }
constexpr std::uint32_t kAnyDigit = bit(kOne) | bit(kDigit);
constexpr std::uint32_t kBetween = bit(kBlank) | bit(kSeparator);
constexpr std::uint32_t kAnything = (std::uint32_t{1} << kClassCount) - 1;

struct Rule {
  State from;
  std::uint32_t classes;
  State to;
};

// How each byte moves the reader to its next state; a byte no rule names ends
// it at kNoNumber. A first digit "1" is always the trunk prefix, since no area
// code starts with 1. Separators may stand around and inside the prefix, as in
// "(1)", "(+1)" and "+ 1".
constexpr Rule kRules[] = {
    {kLead, bit(kBlank) | bit(kTab), kLead},
    {kLead, bit(kPlus), kPlusSign},
    {kLead, bit(kOne), kTrunk},
    {kLead, bit(kSeparator), kOpen},
    {kLead, bit(kDigit), kCode1},
    {kOpen, kBetween, kOpen},
    {kOpen, bit(kPlus), kPlusSign},
    {kOpen, bit(kOne), kTrunk},
    {kOpen, bit(kDigit), kCode1},
    {kPlusSign, kBetween, kPlusSign},
    {kPlusSign, bit(kOne), kTrunk},
    {kTrunk, kBetween, kBeforeCode},
    {kTrunk, kAnyDigit, kCode1},
    {kBeforeCode, kBetween, kBeforeCode},
    {kBeforeCode, kAnyDigit, kCode1},
    {kCode1, kAnyDigit, kCode2},
    {kCode2, kAnyDigit, kCode3},
    {kCode3, kBetween, kGap1},
    {kCode3, kAnyDigit, kExchange1},
    {kGap1, kBetween, kGap1},
    {kGap1, kAnyDigit, kExchange1},
    {kExchange1, kAnyDigit, kExchange2},
    {kExchange2, kAnyDigit, kExchange3},
    {kExchange3, bit(kBlank), kGap2Blank},
    {kExchange3, bit(kSeparator), kGap2},
    {kExchange3, kAnyDigit, kLine1},
    {kGap2, bit(kBlank), kGap2Blank},
    {kGap2, bit(kSeparator), kGap2},
    {kGap2, kAnyDigit, kLine1},
    {kGap2Blank, bit(kBlank), kGap2Blanks},
    {kGap2Blank, bit(kSeparator), kGap2},
    {kGap2Blank, kAnyDigit, kLine1},
    {kGap2Blanks, bit(kBlank), kGap2Blanks},
    {kGap2Blanks, bit(kSeparator), kGap2},
    {kGap2Blanks, kAnyDigit, kLine1},
    {kLine1, kAnyDigit, kLine2},
    {kLine2, kAnyDigit, kLine3},
    {kLine3, kAnyDigit, kWhole},
    {kWhole, bit(kBlank), kWhole},
    {kWhole, bit(kZero), kPadding},
    {kWhole, bit(kX) | bit(kHash), kExtension},
    {kWhole, bit(kE), kMarkE},
    {kPadding, bit(kBlank) | bit(kZero), kPadding},
    {kMarkE, bit(kX), kMarkEx},
    {kMarkEx, bit(kT), kExtension},
    {kExtension, kAnything, kExtension},
};

// The states in which a field that ends holds a number: a whole one, or, when
// all 13 bytes are used, one cut short after the exchange's first digit. A
// number cut short may end in one blank, but two or more are padding.
constexpr State kWholeEnds[] = {kWhole, kPadding, kExtension};
constexpr State kCutEnds[] = {kExchange1, kExchange2, kExchange3, kGap2,
                              kGap2Blank, kLine1,     kLine2,     kLine3,
                              kMarkE,     kMarkEx};

// A state as the table keeps it: where its row starts. A step is then one
// addition and one look-up. Rows are 272 entries apart, a multiple of 16, and
// the row of a state before the area code starts one entry later. So the sum of
// the states after each of the first bytes, taken modulo 16, counts those
// before the area code, which is where the code starts.
using Row = std::uint16_t;
constexpr std::size_t kRowPitch = 272;

constexpr bool beforeCode(State s) {
  return s == kLead || s == kOpen || s == kPlusSign || s == kTrunk ||
         s == kBeforeCode;
}

constexpr Row tableRowOf(State s) {
  return static_cast<Row>(s * kRowPitch + (beforeCode(s) ? 1 : 0));
}

// The rules as a table of the next state by state and byte.
struct Reading {
  Row next[kReadingStates * kRowPitch] = {};
  bool holdsNumber[kReadingStates] = {};
};

constexpr Reading reading() {
  Reading table;
  for (int b = 0; b < 256; ++b) {
    const ByteClass c = classOf(static_cast<char>(b));
    for (const Rule& rule : kRules) {
      if (rule.classes & bit(c))
        table.next[tableRowOf(rule.from) + b] = tableRowOf(rule.to);
    }
  }
  for (State s : kWholeEnds) table.holdsNumber[s] = true;
  for (State s : kCutEnds) table.holdsNumber[s] = true;
  return table;
}

constexpr Reading kReading = reading();

inline Row nextRow(Row state, unsigned char byte) {
  return kReading.next[state + byte];
}

inline bool holdsNumber(Row state) {
  return kReading.holdsNumber[state / kRowPitch];
}

// A number the field holds has its exchange's first digit by the last byte, so
// its area code starts by byte 9.
constexpr std::size_t kLastCodeStart = kTelephoneLength - 4;
static_assert(kLastCodeStart < 16);

// Reads the field's 13 bytes from `field`. Returns the final state, and sets
// `code` to where the area code starts if the field holds a number.
inline Row readField(const unsigned char* field, std::size_t* code) {
  Row state = tableRowOf(kLead);
  std::size_t sum = 0;
  std::size_t at = 0;
  for (; at <= kLastCodeStart; ++at) {
    state = nextRow(state, field[at]);
    sum += state;
  }
  for (; at < kTelephoneLength; ++at) state = nextRow(state, field[at]);
  *code = sum % 16;
  return state;
}

// Fields read side by side. A field's reading is a chain of look-ups, each
// waiting on the last; the chains of several fields overlap.
constexpr std::size_t kLanes = 8;

void classifyTypedLanes(const UserRecord* records, Tally& tally) {
  Row state[kLanes];
  std::size_t sum[kLanes];
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    state[lane] = tableRowOf(kLead);
    sum[lane] = 0;
  }
  std::size_t at = 0;
  for (; at <= kLastCodeStart; ++at) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      state[lane] =
          nextRow(state[lane], records[lane].bytes[kTelephoneOffset + at]);
      sum[lane] += state[lane];
    }
  }
  for (; at < kTelephoneLength; ++at) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      state[lane] =
          nextRow(state[lane], records[lane].bytes[kTelephoneOffset + at]);
    }
  }
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    // Three bytes of the field, digits when it holds a number.
    const std::uint8_t* digits =
        records[lane].bytes.data() + kTelephoneOffset + sum[lane] % 16;
    const int value = digits[0] * 100 + digits[1] * 10 + digits[2] - '0' * 111;
    const int areaCode = holdsNumber(state[lane]) ? value : 0;
    countSlot(kCurrentAreaCodeIndex.slots[areaCode], tally);
  }
}

AreaCodeRegion regionOfSlot(AreaCodeSlot slot) {
  if (slot == kNoSlot) return {AreaCodeRegion::kNone, 0};
  if (slot <= stateSlot(kStateCount)) return {AreaCodeRegion::kState, slot};
  return {AreaCodeRegion::kProvince, slot - kStateCount};
}

}  // namespace

// One pass over the field, one table lookup per byte. A shorter field, as only
// tests give, ends in padding.
int typedAreaCode(std::string_view telephone) {
  unsigned char padded[kTelephoneLength] = {};
  const unsigned char* field =
      reinterpret_cast<const unsigned char*>(telephone.data());
  if (telephone.size() < kTelephoneLength) {
    std::copy(field, field + telephone.size(), padded);
    field = padded;
  }
  std::size_t code = 0;
  const Row state = readField(field, &code);
  if (!holdsNumber(state)) return 0;
  return (field[code] - '0') * 100 + (field[code + 1] - '0') * 10 +
         (field[code + 2] - '0');
}

AreaCodeRegion regionOfAreaCode(const AreaCode& code) {
  return regionOfSlot(areaCodeSlot(code));
}

void classifyRecords(const UserRecord* records, std::size_t count,
                     AreaCodeChoice choice, Tally& tally) {
  std::size_t i = 0;
  if (choice == AreaCodeChoice::kCurrent) {
    for (; i + kLanes <= count; i += kLanes) {
      classifyTypedLanes(records + i, tally);
    }
  }
  for (; i < count; ++i) classifyRecord(records[i], choice, tally);
}
