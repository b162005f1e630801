// For the fuzz targets' checks: a strict JSON reader (RFC 8259) that says
// whether a text is one well-formed value. Strings must be UTF-8 with no
// raw control character and only the standard escapes, a "\u" surrogate
// only in a pair; numbers have no leading zero; an object names a member
// once. The strings read are kept, decoded, in order.
#ifndef ORVALMERE_FUZZ_JSON_CHECK_H_
#define ORVALMERE_FUZZ_JSON_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/utf8_decode.h"

namespace fuzzcheck {

// Parses by recursive descent over one cursor, at_. read() resets the state and calls value(),
// which picks a reader by the next byte; object() and array() call value() again one level deeper.
// A reader that returns true leaves at_ just past what it took. A false ends the whole read,
// except from literal(), which callers also use to probe.
class JsonReader {
 public:
  bool read(std::string_view text) {
    text_ = text;
    at_ = 0;
    strings.clear();
    if (!value(0)) return false;
    blanks();
    // Only blanks may follow the value: "1 2" fails here, with at_ at 2 and a size of 3.
    return at_ == text_.size();
  }

  // string() fills this for member names as well as values. After a failed read it still holds the
  // strings completed before the failure.
  std::vector<std::string> strings;

 private:
  // The outermost value has depth 0, so 33 levels are accepted and a value at depth 33 is refused.
  // This bounds the recursion on deeply nested text.
  static constexpr int kDeepest = 32;

  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                  text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  // A mismatch leaves the cursor where it was, so the same call can test for an optional token.
  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool value(int depth) {
    blanks();
    if (at_ >= text_.size() || depth > kDeepest) return false;
    switch (text_[at_]) {
      case '{':
        return object(depth);
      case '[':
        return array(depth);
      case '"': {
        std::string decoded;
        return string(&decoded);
      }
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  bool object(int depth) {
    ++at_;
    blanks();
    // An object may close without a member only here. After a comma the loop demands a quote, so
    // {"a":1,} fails.
    if (literal("}")) return true;
    std::set<std::string> names;
    for (;;) {
      blanks();
      std::string name;
      if (at_ >= text_.size() || text_[at_] != '"' || !string(&name)) {
        return false;
      }
      if (!names.insert(name).second) return false;
      blanks();
      if (!literal(":") || !value(depth + 1)) return false;
      blanks();
      if (literal("}")) return true;
      if (!literal(",")) return false;
    }
  }

  bool array(int depth) {
    ++at_;
    blanks();
    if (literal("]")) return true;
    for (;;) {
      if (!value(depth + 1)) return false;
      blanks();
      if (literal("]")) return true;
      if (!literal(",")) return false;
    }
  }

  bool digits() {
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > from;
  }

  bool number() {
    literal("-");
    // A zero must be the whole integer part: "0.5" and "-0" pass, "01" fails on the digit that
    // follows.
    if (literal("0")) {
      if (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
        return false;
      }
    } else if (!digits()) {
      return false;
    }
    if (literal(".") && !digits()) return false;
    if (literal("e") || literal("E")) {
      if (!literal("+")) literal("-");
      if (!digits()) return false;
    }
    return true;
  }

  bool hex4(std::uint32_t* value) {
    // at_ never passes the size, so this unsigned subtraction cannot wrap.
    if (text_.size() - at_ < 4) return false;
    *value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      std::uint32_t digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
      *value = *value * 16 + digit;
    }
    return true;
  }

  // "\u" and four digits, a surrogate only as a pair.
  bool unicodeEscape(std::string* out) {
    std::uint32_t code = 0;
    if (!hex4(&code)) return false;
    // A pair's low half is consumed below together with its high half, so one met here stands
    // alone.
    if (code >= 0xDC00 && code <= 0xDFFF) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      if (!literal("\\u") || !hex4(&low) || low < 0xDC00 || low > 0xDFFF) {
        return false;
      }
      // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(*out, code);
    return true;
  }

  bool escape(std::string* out) {
    if (at_ >= text_.size()) return false;
    const char c = text_[at_++];
    static constexpr std::string_view kFrom = "\"\\/bfnrt";
    static constexpr std::string_view kTo = "\"\\/\b\f\n\r\t";
    if (c == 'u') return unicodeEscape(out);
    // The two tables correspond by position: 'n' is at index 5 of kFrom, and index 5 of kTo is the
    // line feed.
    const std::size_t which = kFrom.find(c);
    if (which == std::string_view::npos) return false;
    *out += kTo[which];
    return true;
  }

  bool string(std::string* out) {
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      if (text_[at_] == '\\') {
        ++at_;
        if (!escape(out)) return false;
        continue;
      }
      char32_t code = 0;
      const std::size_t length = decodeUtf8(text_, at_, &code);
      if (length == 0 || code < 0x20) return false;
      // The bytes were just found well formed, so they are copied as they stand, without encoding
      // them again.
      out->append(text_.substr(at_, length));
      at_ += length;
    }
    // The loop also stops at the end of the text, so an unclosed string fails here and is not
    // added to strings.
    if (!literal("\"")) return false;
    strings.push_back(*out);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace fuzzcheck

#endif  // ORVALMERE_FUZZ_JSON_CHECK_H_
