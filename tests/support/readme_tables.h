// For tests: the tables of the README the operator reads, the notes under
// them, and the files of the source tree, read as they stand.
#ifndef ORVALMERE_TESTS_SUPPORT_README_TABLES_H_
#define ORVALMERE_TESTS_SUPPORT_README_TABLES_H_

#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

// A file of the source tree, by its path from the root.
inline std::string sourceFile(const std::string& name) {
  return readWhole(std::string(ORVALMERE_SOURCE_DIR) + "/" + name);
}

// The cells of a Markdown table row; a "|" inside `code` is text.
inline std::vector<std::string> markdownCells(const std::string& row) {
  std::vector<std::string> result;
  std::string cell;
  bool code = false;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '`') code = !code;
    if (row[i] == '|' && !code) {
      const std::size_t start = cell.find_first_not_of(' ');
      result.push_back(start == std::string::npos ? "" : cell.substr(start));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return result;
}

// A table's rows by their first column: the rest of the row, its cells
// joined by blanks.
using ReadmeRows = std::map<std::string, std::string>;

// The rows of the README's table whose header starts with `header`.
inline ReadmeRows readmeTable(const std::string& header) {
  ReadmeRows rows;
  const std::vector<std::string> text = lines(sourceFile("README.md"));
  std::size_t at = 0;
  while (at < text.size() && text[at].rfind(header, 0) != 0) ++at;
  for (at += 2; at < text.size() && !text[at].empty() && text[at][0] == '|';
       ++at) {
    const std::vector<std::string> row = markdownCells(text[at]);
    if (row.size() < 2) continue;
    std::string rest;
    for (std::size_t i = 1; i < row.size(); ++i) rest += row[i] + " ";
    rows[row[0].substr(0, row[0].find_last_not_of(' ') + 1)] = rest;
  }
  return rows;
}

// The notes under the README's table of addresses, by address: each list
// item that starts "- **ADDRESS**", with the items nested in it, joined
// into one line.
inline ReadmeRows readmeAddressNotes() {
  ReadmeRows notes;
  const std::vector<std::string> text = lines(sourceFile("README.md"));
  std::size_t at = 0;
  while (at < text.size() && text[at] != "### Every address") ++at;
  std::string address;
  for (++at; at < text.size() && text[at].rfind("#", 0) != 0; ++at) {
    const std::string& line = text[at];
    if (line.rfind("- **", 0) == 0) {
      address = line.substr(4, line.find("**", 4) - 4);
      notes[address] = line.substr(line.find("**", 4) + 2);
    } else if (!address.empty() && line.rfind("  ", 0) == 0) {
      notes[address] += " " + line.substr(line.find_first_not_of(' '));
    } else if (!line.empty()) {
      address.clear();
    }
  }
  return notes;
}

#endif  // ORVALMERE_TESTS_SUPPORT_README_TABLES_H_
