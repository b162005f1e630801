// Test support: a strict JSON reader, so a test can prove that output is
// valid JSON and look at its keys and values.
#ifndef ORVALMERE_TESTS_SUPPORT_JSON_VALUE_H_
#define ORVALMERE_TESTS_SUPPORT_JSON_VALUE_H_

#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // a string's value, its escapes read
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;  // in order

  // The member of that key, or null when there is none.
  const JsonValue* member(const std::string& key) const {
    for (const auto& m : members) {
      if (m.first == key) return &m.second;
    }
    return nullptr;
  }
  std::vector<std::string> keys() const {
    std::vector<std::string> names;
    for (const auto& m : members) names.push_back(m.first);
    return names;
  }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : text_(text) {}

  // The whole text as one value, with nothing but white space after it.
  bool read(JsonValue* value) {
    if (!value_(value)) return false;
    space();
    return at_ == text_.size();
  }

 private:
  void space() {
    while (at_ < text_.size() &&
           std::string(" \t\r\n").find(text_[at_]) != std::string::npos) {
      ++at_;
    }
  }
  bool take(char c) {
    space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(const char* w) {
    const std::string s = w;
    if (text_.compare(at_, s.size(), s) != 0) return false;
    at_ += s.size();
    return true;
  }
  bool value_(JsonValue* v) {
    space();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return object(v);
    if (c == '[') return array(v);
    if (c == '"') {
      v->kind = JsonValue::kString;
      return string(&v->text);
    }
    if (word("true") || word("false")) {
      v->kind = JsonValue::kBool;
      v->boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return true;
    }
    if (word("null")) return true;
    return number(v);
  }
  bool number(JsonValue* v) {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const std::size_t digits = at_;
    while (at_ < text_.size() &&
           std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      ++at_;
    }
    if (at_ == digits) return false;
    if (text_[digits] == '0' && at_ - digits > 1) return false;
    v->kind = JsonValue::kNumber;
    v->number = std::strtod(text_.substr(start, at_ - start).c_str(), nullptr);
    return true;
  }
  bool string(std::string* out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') {
        *out += static_cast<char>(c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      const std::string plain = "\"\\/bfnrt";
      const std::string meant = "\"\\/\b\f\n\r\t";
      if (plain.find(e) != std::string::npos) {
        *out += meant[plain.find(e)];
      } else if (e == 'u' && at_ + 4 <= text_.size()) {
        const std::string hex = text_.substr(at_, 4);
        if (hex.find_first_not_of("0123456789abcdefABCDEF") !=
            std::string::npos) {
          return false;
        }
        const long code = std::strtol(hex.c_str(), nullptr, 16);
        if (code < 0x80) {
          *out += static_cast<char>(code);
        } else {
          *out += "\\u" + hex;  // kept as written; tests compare ASCII
        }
        at_ += 4;
      } else {
        return false;
      }
    }
    return false;
  }
  bool array(JsonValue* v) {
    v->kind = JsonValue::kArray;
    ++at_;
    if (take(']')) return true;
    do {
      JsonValue item;
      if (!value_(&item)) return false;
      v->items.push_back(std::move(item));
    } while (take(','));
    return take(']');
  }
  bool object(JsonValue* v) {
    v->kind = JsonValue::kObject;
    ++at_;
    if (take('}')) return true;
    do {
      space();
      if (at_ >= text_.size() || text_[at_] != '"') return false;
      std::string key;
      if (!string(&key) || !take(':')) return false;
      JsonValue member;
      if (!value_(&member)) return false;
      if (v->member(key)) return false;  // a key twice
      v->members.emplace_back(std::move(key), std::move(member));
    } while (take(','));
    return take('}');
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

inline bool parseJson(const std::string& text, JsonValue* value) {
  return JsonReader(text).read(value);
}

#endif  // ORVALMERE_TESTS_SUPPORT_JSON_VALUE_H_
