// The Layout of doc/DEVELOPING.md, kept true to the build: every folder of
// src/ has its line, and the folders a line says it uses are the ones its
// CMakeLists.txt names, each on a line below it, so the graph the Layout
// draws is the one the include check holds the code to. Also README's first
// screen, and the links between the sections of the Markdown files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/readme_tables.h"
#include "tests/support/text.h"

namespace {

using Folders = std::set<std::string>;

// One line of the Layout about src/: the folders it is about and the ones
// it says they use.
struct LayoutLine {
  Folders folders;
  Folders uses;
};

// The words of `text` that name a folder of `known`.
Folders namedIn(const std::string& text, const Folders& known) {
  Folders named;
  const std::regex word("[a-z]+");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word);
       it != std::sregex_iterator(); ++it) {
    if (known.count(it->str()) != 0) named.insert(it->str());
  }
  return named;
}

// The Layout's list items, each joined into one line.
std::vector<std::string> layoutItems() {
  std::vector<std::string> items;
  bool inLayout = false;
  for (const std::string& line : lines(sourceFile("doc/DEVELOPING.md"))) {
    if (line.rfind("## ", 0) == 0) inLayout = line == "## Layout";
    if (!inLayout) continue;
    if (line.rfind("- ", 0) == 0) {
      items.push_back(line.substr(2));
    } else if (line.rfind("  ", 0) == 0 && !items.empty()) {
      items.back() += " " + line.substr(2);
    }
  }
  return items;
}

// The Layout's lines about src/, in order: the folders before the first
// colon, and the others named in the sentence that starts "Uses".
std::vector<LayoutLine> layoutLines(const Folders& known) {
  std::vector<LayoutLine> result;
  for (const std::string& item : layoutItems()) {
    if (item.rfind("`src/", 0) != 0) continue;
    const std::size_t uses = item.rfind("Uses ");
    const std::string sentence =
        uses == std::string::npos ? "" : item.substr(uses + 5);
    LayoutLine line{namedIn(item.substr(0, item.find(':')), known),
                    namedIn(sentence.substr(0, sentence.find('.')), known)};
    // A line about two folders may say what one of them is for.
    for (const std::string& folder : line.folders) line.uses.erase(folder);
    result.push_back(line);
  }
  return result;
}

// The folders of src/.
Folders sourceFolders() {
  Folders folders;
  const std::string src = std::string(ORVALMERE_SOURCE_DIR) + "/src";
  for (const auto& entry : std::filesystem::directory_iterator(src)) {
    if (entry.is_directory()) folders.insert(entry.path().filename());
  }
  return folders;
}

// What the folder's CMakeLists.txt says its library and programs use,
// itself left out.
Folders usedInBuild(const std::string& folder, const Folders& known) {
  const std::string build = sourceFile("src/" + folder + "/CMakeLists.txt");
  const std::regex usesList(
      R"(\bUSES\s+([a-z\s]*?)\s*(SOURCES|TESTS|TEST_USES|\)))");
  Folders used;
  for (auto it = std::sregex_iterator(build.begin(), build.end(), usesList);
       it != std::sregex_iterator(); ++it) {
    for (const std::string& name : namedIn((*it)[1].str(), known)) {
      used.insert(name);
    }
  }
  used.erase(folder);
  return used;
}

}  // namespace

TEST(ReadmeLayoutTest, EveryFolderHasOneLineSayingWhatItUses) {
  const Folders known = sourceFolders();
  ASSERT_GT(known.size(), 5u);
  const std::vector<LayoutLine> layout = layoutLines(known);
  std::map<std::string, std::size_t> lineOf;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    for (const std::string& folder : layout[i].folders) {
      EXPECT_TRUE(lineOf.emplace(folder, i).second) << folder << " twice";
    }
  }
  for (const std::string& folder : known) {
    EXPECT_EQ(lineOf.count(folder), 1u) << "src/" << folder << " not named";
  }
  for (const LayoutLine& line : layout) {
    Folders built;
    for (const std::string& folder : line.folders) {
      for (const std::string& used : usedInBuild(folder, known)) {
        if (line.folders.count(used) == 0) built.insert(used);
      }
    }
    EXPECT_EQ(line.uses, built) << "src/" << *line.folders.begin();
  }
}

TEST(ReadmeLayoutTest, AFolderUsesOnlyFoldersListedAfterIt) {
  const Folders known = sourceFolders();
  const std::vector<LayoutLine> layout = layoutLines(known);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      for (const std::string& used : layout[i].uses) {
        EXPECT_EQ(layout[j].folders.count(used), 0u)
            << *layout[i].folders.begin() << " uses " << used
            << ", listed above it";
      }
    }
  }
}

// README's first screen: what the programs do, then the two commands a
// newcomer types first, each as a line of its own, before line 31; the
// older CMake's command comes later.
TEST(ReadmeLayoutTest, TheTwoCommandsStandOnTheFirstScreen) {
  const std::vector<std::string> text = lines(sourceFile("README.md"));
  ASSERT_GT(text.size(), 30u);
  const std::vector<std::string> screen(text.begin(), text.begin() + 30);
  const auto onScreen = [&](const std::string& line) {
    return std::find(screen.begin(), screen.end(), line) != screen.end();
  };
  EXPECT_TRUE(
      onScreen("    cmake --preset programs && cmake --build --preset "
               "programs && examples/run-sample build"));
  EXPECT_TRUE(
      onScreen("    cmake --preset default && cmake --build --preset "
               "default && ctest --preset default"));
  EXPECT_FALSE(
      onScreen("    cmake -S . -B build -DORVALMERE_TESTS=OFF && "
               "cmake --build build -j\"$(nproc)\""));
  EXPECT_NE(std::find(text.begin(), text.end(),
                      "    cmake -S . -B build -DORVALMERE_TESTS=OFF && "
                      "cmake --build build -j\"$(nproc)\""),
            text.end());
  // Where to read on.
  EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](const auto& line) {
    return line.find("[Installing](#installing)") != std::string::npos;
  }));
  // What the programs do, in the first lines.
  std::string opening;
  for (std::size_t i = 0; i < 12; ++i) opening += text[i] + "\n";
  EXPECT_NE(opening.find("`orvalmere` reads"), std::string::npos);
  EXPECT_NE(opening.find("`bbsview` shows"), std::string::npos);
}

namespace {

// The anchor a heading gets: lower case, blanks made dashes, and every
// other character but letters, digits, dashes and underscores left out.
std::string anchorOf(const std::string& heading) {
  std::string anchor;
  for (char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (c == ' ') {
      anchor += '-';
    } else if (c == '-' || c == '_') {
      anchor += c;
    }
  }
  return anchor;
}

// The anchors of a Markdown file's headings, outside indented code.
Folders anchorsIn(const std::string& file) {
  Folders anchors;
  for (const std::string& line : lines(sourceFile(file))) {
    const std::size_t hashes = line.find_first_not_of('#');
    if (hashes == 0 || hashes == std::string::npos || line[hashes] != ' ') {
      continue;
    }
    anchors.insert(anchorOf(line.substr(hashes + 1)));
  }
  return anchors;
}

}  // namespace

// Every link to a section, in a file or from one file to another, leads to
// a heading there; and every link to a file leads to one that exists.
TEST(ReadmeLayoutTest, EveryLinkLeadsToAFileAndSection) {
  const std::vector<std::string> files = {
      "README.md", "BENCHMARKS.md", "doc/DEVELOPING.md", "doc/TESTING.md"};
  const std::regex link(R"(\]\(([^)#\s]*)(#[^)\s]*)?\))");
  int sections = 0;
  for (const std::string& file : files) {
    const std::string text = sourceFile(file);
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link);
         it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1].str();
      if (target.find("://") != std::string::npos) continue;
      const std::string path = target.empty()
                                   ? file
                                   : std::filesystem::path(folder + target)
                                         .lexically_normal()
                                         .string();
      ASSERT_TRUE(std::filesystem::exists(std::string(ORVALMERE_SOURCE_DIR) +
                                          "/" + path))
          << file << ": " << it->str();
      if (!(*it)[2].matched) continue;
      ++sections;
      EXPECT_EQ(anchorsIn(path).count((*it)[2].str().substr(1)), 1u)
          << file << ": " << it->str();
    }
  }
  EXPECT_GT(sections, 10);
}
