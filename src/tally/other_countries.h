// Why callers count as Other Countries: the records that no region's list
// holds, sorted by what their telephone fields hold.
#ifndef ORVALMERE_TALLY_OTHER_COUNTRIES_H_
#define ORVALMERE_TALLY_OTHER_COUNTRIES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tally/area_code_choice.h"

// What a field that counts as Other Countries holds. The kinds are tried in
// this order, and the first that fits is the field's.
enum class OtherKind {
  kBlank,         // only blanks, tabs, zero bytes, zeros and - . / ( )
  kAbroad,        // "+" or "011", then a country code other than 1
  kUnlistedCode,  // a North American number whose area code the table lacks
  kUnread,        // a form the table's reader cannot read
};

// The kind of a field in no region, and for kUnlistedCode the area code the
// reader found (200 to 999). The listed reader takes the first three bytes as
// the code when they are digits; the current one reads the number as typed.
struct OtherReading {
  OtherKind kind;
  int code = 0;
};
OtherReading readOtherField(std::string_view telephone, AreaCodeChoice choice);

// A field as printable ASCII: each byte outside 32 to 126, and '"' and '\',
// becomes a C escape such as \x00 or \". Nothing is dropped.
std::string escapedField(std::string_view telephone);

// The Other Countries records of one count, by kind.
class OtherCountries {
 public:
  static constexpr std::size_t kMostExamples = 5;

  struct CodeCount {
    int code;
    std::uint64_t count;
  };

  // Adds the record with this field, if no region's list holds it.
  void add(std::string_view telephone, AreaCodeChoice choice);

  std::uint64_t blank() const { return blank_; }
  std::uint64_t abroad() const { return abroad_; }
  std::uint64_t unlisted() const { return unlisted_; }
  std::uint64_t unread() const { return unread_; }
  std::uint64_t total() const { return blank_ + abroad_ + unlisted_ + unread_; }
  // The area codes the table lacks, the most common first, then by code.
  std::vector<CodeCount> unlistedCodes() const;
  // The first few different fields of kUnread, escaped.
  const std::vector<std::string>& unreadExamples() const { return examples_; }

 private:
  std::uint64_t blank_ = 0;
  std::uint64_t abroad_ = 0;
  std::uint64_t unlisted_ = 0;
  std::uint64_t unread_ = 0;
  std::array<std::uint64_t, 1000> codes_{};
  std::vector<std::string> examples_;
};

#endif  // ORVALMERE_TALLY_OTHER_COUNTRIES_H_
