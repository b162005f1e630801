// For the fuzz targets' checks: a strict scanner of an HTML page that
// knows only the elements and attributes it is given. It refuses any other
// tag or attribute, a comment, an end tag out of order, a raw '<', '>' or
// '"' in text, a '&' that starts no known reference, a raw '"', '<' or
// '>' in an attribute value, a control character but the line end, and
// bytes that are not UTF-8.
#ifndef ORVALMERE_FUZZ_HTML_CHECK_H_
#define ORVALMERE_FUZZ_HTML_CHECK_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/utf8_decode.h"

namespace fuzzcheck {

enum class HtmlContent {
  kNormal,   // text and elements, closed by an end tag
  kVoid,     // no content and no end tag (meta)
  kRawText,  // text up to its end tag, holding no '<' at all (style)
  kForeign,  // as kNormal, or closed at once by "/>" (SVG)
};

struct HtmlElement {
  std::string_view tag;
  // Unused places stay empty.
  std::array<std::string_view, 8> attributes;
  HtmlContent content = HtmlContent::kNormal;
};

class HtmlScanner {
 public:
  // `allowed` must outlive the scanner. The text of every `textOf`
  // element, its references decoded, is kept.
  template <std::size_t n>
  HtmlScanner(const HtmlElement (&allowed)[n], std::string_view textOf)
      : allowed_(allowed), allowedCount_(n), textOf_(textOf) {}

  // True when the page is well formed and holds nothing beyond the list.
  bool scan(std::string_view page) {
    page_ = page;
    at_ = 0;
    open_.clear();
    text_.clear();
    sawRoot_ = false;
    constexpr std::string_view kDoctype = "<!DOCTYPE html>\n";
    if (page.substr(0, kDoctype.size()) != kDoctype) return false;
    at_ = kDoctype.size();
    while (at_ < page_.size()) {
      if (!(page_[at_] == '<' ? tag() : character())) return false;
    }
    return open_.empty() && sawRoot_;
  }

  // The text of the `textOf` elements, as a browser reads it.
  const std::string& text() const { return text_; }

 private:
  const HtmlElement* find(std::string_view tag) const {
    for (std::size_t i = 0; i < allowedCount_; ++i) {
      if (allowed_[i].tag == tag) return &allowed_[i];
    }
    return nullptr;
  }

  static bool isNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '-' || c == ':';
  }

  std::string_view name() {
    const std::size_t from = at_;
    while (at_ < page_.size() && isNameByte(page_[at_])) ++at_;
    return page_.substr(from, at_ - from);
  }

  bool inText() const {
    for (const HtmlElement* element : open_) {
      if (element->tag == textOf_) return true;
    }
    return false;
  }

  // One character of text or of an attribute's value, into `*code`.
  bool oneCharacter(char32_t* code) {
    if (page_[at_] == '&') return reference(code);
    const std::size_t length = decodeUtf8(page_, at_, code);
    if (length == 0 || (isControl(*code) && *code != '\n')) return false;
    if (*code == '<' || *code == '>' || *code == '"') return false;
    at_ += length;
    return true;
  }

  // Text outside any element is only white space.
  bool character() {
    char32_t code = 0;
    if (!oneCharacter(&code)) return false;
    if (open_.empty() && code != '\n' && code != ' ') return false;
    if (inText()) appendUtf8(text_, code);
    return true;
  }

  bool reference(char32_t* code) {
    static constexpr struct {
      std::string_view name;
      char32_t code;
    } kNamed[] = {{"&amp;", '&'},  {"&lt;", '<'},    {"&gt;", '>'},
                  {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", 0xA0}};
    for (const auto& named : kNamed) {
      if (page_.substr(at_, named.name.size()) == named.name) {
        *code = named.code;
        at_ += named.name.size();
        return true;
      }
    }
    return numericReference(code);
  }

  // "&#" decimal ";" or "&#x" hexadecimal ";", of a character that is neither a
  // control nor a surrogate.
  bool numericReference(char32_t* code) {
    if (page_.substr(at_, 2) != "&#") return false;
    std::size_t i = at_ + 2;
    const bool hex = i < page_.size() && (page_[i] == 'x' || page_[i] == 'X');
    if (hex) ++i;
    std::uint32_t value = 0;
    const std::size_t first = i;
    for (; i < page_.size() && i - first < 7; ++i) {
      const char c = page_[i];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) break;
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (i == first || i >= page_.size() || page_[i] != ';') return false;
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    if (isControl(value) && value != '\n') return false;
    *code = value;
    at_ = i + 1;
    return true;
  }

  bool tag() {
    ++at_;
    if (at_ < page_.size() && page_[at_] == '/') {
      ++at_;
      return endTag(name());
    }
    const HtmlElement* element = find(name());
    if (element == nullptr) return false;
    if (element->tag == "html") {
      if (sawRoot_ || !open_.empty()) return false;
      sawRoot_ = true;
    } else if (open_.empty()) {
      return false;
    }
    bool closed = false;
    if (!attributes(*element, &closed)) return false;
    if (closed) return element->content == HtmlContent::kForeign;
    if (element->content == HtmlContent::kVoid) return true;
    open_.push_back(element);
    if (element->content == HtmlContent::kRawText) return rawText(*element);
    return true;
  }

  bool endTag(std::string_view tag) {
    if (open_.empty() || open_.back()->tag != tag) return false;
    if (at_ >= page_.size() || page_[at_] != '>') return false;
    ++at_;
    open_.pop_back();
    return true;
  }

  // Up to and including the element's end tag; the text holds no '<'.
  bool rawText(const HtmlElement& element) {
    const std::string end = "</" + std::string(element.tag) + ">";
    const std::size_t stop = page_.find('<', at_);
    if (stop == std::string_view::npos) return false;
    for (std::size_t i = at_; i < stop;) {
      char32_t code = 0;
      const std::size_t length = decodeUtf8(page_, i, &code);
      if (length == 0 || (isControl(code) && code != '\n')) return false;
      i += length;
    }
    if (page_.substr(stop, end.size()) != end) return false;
    at_ = stop + end.size();
    open_.pop_back();
    return true;
  }

  // Blanks, then name="value" pairs up to ">" or "/>". Each name must be listed
  // for the element and given once.
  bool attributes(const HtmlElement& element, bool* closed) {
    std::vector<std::string_view> seen;
    for (;;) {
      const std::size_t before = at_;
      while (at_ < page_.size() && (page_[at_] == ' ' || page_[at_] == '\n')) {
        ++at_;
      }
      if (at_ >= page_.size()) return false;
      if (page_[at_] == '>') {
        ++at_;
        return true;
      }
      if (page_.substr(at_, 2) == "/>") {
        at_ += 2;
        *closed = true;
        return true;
      }
      if (at_ == before) return false;  // no blank before the name
      const std::string_view attribute = name();
      if (!isListed(element, attribute)) return false;
      for (std::string_view other : seen) {
        if (other == attribute) return false;
      }
      seen.push_back(attribute);
      if (page_.substr(at_, 2) == "=\"" && !value()) return false;
    }
  }

  static bool isListed(const HtmlElement& element, std::string_view name) {
    if (name.empty()) return false;
    for (std::string_view listed : element.attributes) {
      if (listed == name) return true;
    }
    return false;
  }

  bool value() {
    at_ += 2;
    while (at_ < page_.size() && page_[at_] != '"') {
      char32_t code = 0;
      if (!oneCharacter(&code)) return false;
    }
    if (at_ >= page_.size()) return false;
    ++at_;
    return true;
  }

  const HtmlElement* allowed_;
  std::size_t allowedCount_;
  std::string_view textOf_;
  std::string_view page_;
  std::size_t at_ = 0;
  std::vector<const HtmlElement*> open_;
  bool sawRoot_ = false;
  std::string text_;
};

}  // namespace fuzzcheck

#endif  // ORVALMERE_FUZZ_HTML_CHECK_H_
