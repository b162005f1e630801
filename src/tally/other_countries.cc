#include "tally/other_countries.h"

#include <algorithm>
#include <cstdio>

#include "tally/area_codes.h"

namespace {

// The zero byte is spelled apart, so the zero digit after it is no octal.
constexpr std::string_view kBlankBytes{
    " \t\0"
    "0-./()",
    9};
constexpr std::string_view kGapBytes = " \t-./()";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isBlank(std::string_view telephone) {
  return telephone.find_first_not_of(kBlankBytes) == std::string_view::npos;
}

// The international prefixes, after any blanks or separators, and then a
// country code that is not the North American 1. No country code starts
// with 0, and only North America's starts with 1.
bool isAbroad(std::string_view telephone) {
  std::size_t at = telephone.find_first_not_of(kGapBytes);
  if (at == std::string_view::npos) return false;
  if (telephone[at] == '+') {
    at += 1;
  } else if (telephone.substr(at, 3) == "011") {
    at += 3;
  } else {
    return false;
  }
  at = telephone.find_first_not_of(kGapBytes, at);
  return at != std::string_view::npos && isDigit(telephone[at]) &&
         telephone[at] != '0' && telephone[at] != '1';
}

// The area code the chosen reader finds, or 0 when it finds none. No North
// American area code starts with 0 or 1.
int readerCode(std::string_view telephone, AreaCodeChoice choice) {
  if (choice == AreaCodeChoice::kCurrent) return typedAreaCode(telephone);
  const bool digits =
      isDigit(telephone[0]) && isDigit(telephone[1]) && isDigit(telephone[2]);
  return digits ? digitTriple(telephone.substr(0, 3)) : 0;
}

constexpr int kLowestAreaCode = 200;

}  // namespace

OtherReading readOtherField(std::string_view telephone, AreaCodeChoice choice) {
  if (isBlank(telephone)) return {OtherKind::kBlank};
  if (isAbroad(telephone)) return {OtherKind::kAbroad};
  const int code = readerCode(telephone, choice);
  if (code >= kLowestAreaCode) return {OtherKind::kUnlistedCode, code};
  return {OtherKind::kUnread};
}

std::string escapedField(std::string_view telephone) {
  std::string out;
  for (char c : telephone) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 32 && byte < 127) {
      out += c;
    } else {
      char text[8];
      std::snprintf(text, sizeof text, "\\x%02x", byte);
      out += text;
    }
  }
  return out;
}

void OtherCountries::add(std::string_view telephone, AreaCodeChoice choice) {
  if (telephoneSlot(telephone, choice) != kNoSlot) return;
  const OtherReading reading = readOtherField(telephone, choice);
  switch (reading.kind) {
    case OtherKind::kBlank:
      ++blank_;
      return;
    case OtherKind::kAbroad:
      ++abroad_;
      return;
    case OtherKind::kUnlistedCode:
      ++unlisted_;
      ++codes_[static_cast<std::size_t>(reading.code)];
      return;
    case OtherKind::kUnread:
      break;
  }
  ++unread_;
  std::string example = escapedField(telephone);
  if (examples_.size() < kMostExamples &&
      std::find(examples_.begin(), examples_.end(), example) ==
          examples_.end()) {
    examples_.push_back(std::move(example));
  }
}

std::vector<OtherCountries::CodeCount> OtherCountries::unlistedCodes() const {
  std::vector<CodeCount> list;
  for (int code = 0; code < 1000; ++code) {
    const std::uint64_t count = codes_[static_cast<std::size_t>(code)];
    if (count > 0) list.push_back({code, count});
  }
  std::stable_sort(
      list.begin(), list.end(),
      [](const CodeCount& a, const CodeCount& b) { return a.count > b.count; });
  return list;
}
