// For tests: text cut into its lines, and the width of UTF-8 text.
#ifndef ORVALMERE_TESTS_SUPPORT_TEXT_H_
#define ORVALMERE_TESTS_SUPPORT_TEXT_H_

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

// The lines of `text`, each without its LF.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// The characters of UTF-8 text: the bytes that start one.
inline std::size_t columns(const std::string& utf8) {
  std::size_t count = 0;
  for (char c : utf8) count += (c & 0xC0) != 0x80;
  return count;
}

#endif  // ORVALMERE_TESTS_SUPPORT_TEXT_H_
