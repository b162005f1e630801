// Numbers typed as people type them, read by the current table as
// libphonenumber's own parser reads them. Every field it parses whole to a
// valid US or Canadian number counts in that number's row. Runs only where the
// library is installed; the programs never link it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tally/area_codes.h"
#include "tally/current_area_code_table.h"
#include "tally/user_file.h"

#ifdef ORVALMERE_PHONENUMBER_PARSER
#include <phonenumbers/phonenumberutil.h>
#endif

namespace {

// A, N and L stand for the area code, the exchange and the line.
constexpr const char* kTypedForms[] = {
    "A-N-L",
    "(A)N-L",
    "(A) N-L",
    "A.N.L",
    "A N L",
    "ANL",
    // Blanks and tabs before it.
    " A-N-L",
    "\tA-N-L",
    "  \t(A) N-L",
    // Separators mixed.
    "A N-L",
    "A-NL",
    "(A)-N-L",
    "A.N-L",
    "A/N-L",
    "(A)/N.L",
    "A - N - L",
    "A-N  -L",
    // A trunk prefix, with any separator.
    "+1-A-N-L",
    "+1 (A) N-L",
    "+1.A.N.L",
    "+1ANL",
    "1-A-N-L",
    "1 A N L",
    "1ANL",
    "1(A)N-L",
    "1.A/N-L",
    // The trunk prefix with separators around and inside it.
    "(1)ANL",
    "(1)A-N-L",
    "(+1)(A)N-L",
    "-1-A-N-L",
    // An extension.
    "A-N-Lx5",
    "A-N-L x5",
    "A-N-L#12",
    "ANLext7",
    "A-N-L ext 7",
    "ANLX12",
    "A.N.LEXT3",
    // Longer than the field: what the 13 bytes keep of it counts, even when
    // they end on the exchange's first digit.
    " +1 (A) N-L",
    "   +1 (A) N-L",
    "\t+1 (A) N-L",
    "  +1-(A)-N-L",
    "+1 (A) N-L x9",
    "(1) A N L",
    "(+1) A N L",  // cut on the blank after the exchange
    "(+1)A-N-L",
    "+ 1 A N L",
    "+ 1-(A)-N-L",
    "( +1 ) A-N-L",
};

// Fields that stay Other Countries whatever the library makes of them: a number
// too short or too long, letters (which it reads as keypad digits), junk after
// the number, a cut-off code, another country.
constexpr const char* kOtherForms[] = {
    "A-N",        "A-N-",        "A-N-L1",
    "A-N-WORK",   "A-N-Lz",      "A-N-L-",
    "(A)",        "A",           "2-A-N-L",
    "+2 A N L",   "++1 A N L",   "+44 A N L",
    "A--",        "n/a",         "       +1 (A)-N-L",
    "0A-N-L",     "1 (1) A N L", "(1)(1)A-N-L",
    "+ +1 A N L", "+ 2 A N L",
};

#ifdef ORVALMERE_PHONENUMBER_PARSER
std::string typed(std::string form, const std::string& code,
                  const std::string& exchange, const std::string& line) {
  std::string out;
  for (char c : form) {
    out += c == 'A'   ? code
           : c == 'N' ? exchange
           : c == 'L' ? line
                      : std::string(1, c);
  }
  return out;
}

// The field as a record holds it: cut to 13 bytes, or padded with blanks.
AreaCodeSlot slotOfField(std::string text) {
  text.resize(kTelephoneLength, ' ');
  return telephoneSlot(text, AreaCodeChoice::kCurrent);
}

std::vector<std::string> currentCodes() {
  std::vector<std::string> codes;
  for (const auto& list : kCurrentAreaCodeTable.states) {
    for (std::string_view code : list.codes) {
      if (!code.empty()) codes.emplace_back(code);
    }
  }
  for (const auto& list : kCurrentAreaCodeTable.provinces) {
    for (std::string_view code : list.codes) {
      if (!code.empty()) codes.emplace_back(code);
    }
  }
  return codes;
}

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// Whether the library reads `text`, dialled in the US, as a valid number.
bool libraryReads(const std::string& text, PhoneNumber* number) {
  const PhoneNumberUtil& library = *PhoneNumberUtil::GetInstance();
  return library.Parse(text, "US", number) ==
             PhoneNumberUtil::NO_PARSING_ERROR &&
         library.IsValidNumber(*number);
}

// Whether it reads `text` as a valid US or Canadian number.
bool libraryReadsNorthAmerican(const std::string& text, PhoneNumber* number) {
  if (!libraryReads(text, number)) return false;
  std::string region;
  PhoneNumberUtil::GetInstance()->GetRegionCodeForNumber(*number, &region);
  return region == "US" || region == "CA";
}
#endif

// The tests run only where the library is installed.
class TypedNumbersTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef ORVALMERE_PHONENUMBER_PARSER
    GTEST_SKIP() << "libphonenumber-dev is not installed";
#endif
  }
};

TEST_F(TypedNumbersTest, CountAsTheLibrarysParserReadsThem) {
#ifdef ORVALMERE_PHONENUMBER_PARSER
  const std::vector<std::string> codes = currentCodes();
  int numbers = 0;
  for (const std::string& code : codes) {
    // Real numbers: an exchange the plan has opened under the code.
    std::string exchange;
    for (const char* candidate : {"748", "234", "555", "820", "963"}) {
      PhoneNumber number;
      if (libraryReadsNorthAmerican(code + candidate + "3647", &number)) {
        exchange = candidate;
        break;
      }
    }
    if (exchange.empty()) continue;
    ++numbers;
    for (const char* form : kTypedForms) {
      const std::string text = typed(form, code, exchange, "3647");
      SCOPED_TRACE("\"" + text + "\"");
      PhoneNumber number;
      ASSERT_TRUE(libraryReadsNorthAmerican(text, &number))
          << "the library does not read it";
      const auto areaCode =
          static_cast<std::size_t>(number.national_number() / 10000000);
      EXPECT_EQ(slotOfField(text), kCurrentAreaCodeIndex.slots[areaCode]);
      EXPECT_NE(slotOfField(text), kNoSlot);
    }
    for (const char* form : kOtherForms) {
      const std::string text = typed(form, code, exchange, "3647");
      EXPECT_EQ(slotOfField(text), kNoSlot) << "\"" << text << "\"";
    }
  }
  // Nearly every code has a number the library knows.
  EXPECT_GT(numbers, static_cast<int>(codes.size()) * 9 / 10);
#endif
}

// Whatever the library refuses stays Other Countries, unless the field's 13
// bytes cut the number short. There the library sees too few digits, but the
// rule counts it once the exchange's first digit is in. A cut number may end in
// one blank, a separator; two or more blanks are padding after a number too
// short. A number the library reads past junk after it also stays Other
// Countries.
TEST_F(TypedNumbersTest, WhatTheLibraryRefusesCountsOnlyWhenCut) {
#ifdef ORVALMERE_PHONENUMBER_PARSER
  const struct {
    const char* field;  // as the record holds it, less the blanks after
    bool counted;
  } kCases[] = {
      {"214-748-36", false},    {"214-748", false},
      {"(214)", false},         {"+1 (214)", false},
      {"  2147", false},        {"214-748-3647z", false},
      {"214-748-3647-", false}, {"+1 (214) 748-", true},
      {"  +1 214 7483", true},  {"1-214-748-364", true},
      {"+1 (214) 7", false},    {"     (214) 7", false},
      {"   +1 (214) 7", true},  {"      (214) 7", true},
      {"214-748  -364", true},  {"  +1 214 748 ", true},
      {"(+1) 214 748 ", true},  {" +1 214 748  ", false},
      {"+1 214 748   ", false}, {"    +1 (214) ", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.field);
    const std::string field = c.field;
    PhoneNumber number;
    const bool read = libraryReads(field, &number);
    const bool counted = slotOfField(field) != kNoSlot;
    EXPECT_EQ(counted, c.counted) << (read ? "read" : "refused");
    if (!read && counted) {
      EXPECT_EQ(field.size(), kTelephoneLength) << "refused, not cut";
    }
  }
#endif
}

// An exchange that begins with 0 or 1 is opened nowhere, and the library calls
// such a number possible but not valid. It reads the same area code from it,
// and so does the reader, which counts the caller in that code's row.
TEST_F(TypedNumbersTest, AnExchangeTheLibraryRejectsCountsByItsCode) {
#ifdef ORVALMERE_PHONENUMBER_PARSER
  const PhoneNumberUtil& library = *PhoneNumberUtil::GetInstance();
  for (const std::string& code : currentCodes()) {
    for (const char* form : {"A N L", "(A) N-L", "+1-A-N-L"}) {
      for (const char* exchange : {"097", "000", "197", "111"}) {
        const std::string text = typed(form, code, exchange, "8059");
        SCOPED_TRACE("\"" + text + "\"");
        PhoneNumber number;
        ASSERT_EQ(library.Parse(text, "US", &number),
                  PhoneNumberUtil::NO_PARSING_ERROR);
        EXPECT_TRUE(library.IsPossibleNumber(number));
        EXPECT_FALSE(library.IsValidNumber(number));
        const auto areaCode =
            static_cast<std::size_t>(number.national_number() / 10000000);
        EXPECT_EQ(areaCode, static_cast<std::size_t>(std::stoi(code)));
        EXPECT_EQ(slotOfField(text), kCurrentAreaCodeIndex.slots[areaCode]);
        EXPECT_NE(slotOfField(text), kNoSlot);
      }
    }
  }
#endif
}

}  // namespace
