// What the operator reads, kept true to the program: every address the
// program can report has its row in README.md and its entry in the manual
// page, both name the same messages for it, the two lists of messages agree,
// the README's fix for LF line ends and the page's schedule examples are the
// ones that work, and both name the source of today's area codes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "failure/failure.h"
#include "failure/sites.h"
#include "platform/posix_disk.h"
#include "run/run.h"
#include "tally/current_area_code_table.h"
#include "tests/support/board.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/process_runner.h"
#include "tests/support/program_finder.h"
#include "tests/support/readme_tables.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {

namespace fs = std::filesystem;

using Names = std::set<std::string>;
// A row or entry by its first column: an address or a message.
using Rows = ReadmeRows;

// Every message a failure can show.
Names allMessages() {
  Names messages;
  for (int code = 0; code < 256; ++code) {
    messages.insert(failureMessage(static_cast<FailureCode>(code)));
  }
  messages.erase(failureMessage(static_cast<FailureCode>(-1)));
  return messages;
}

Names programAddresses() {
  Names addresses;
  for (const FailureSite& site : sites::kAll) {
    addresses.insert(failureAddress(site));
  }
  return addresses;
}

// The addresses written in the list of sites, whether or not the list of
// all of them names them. A site may give the kind of an unlisted error.
Names declaredAddresses() {
  const std::string text = sourceFile("src/failure/sites.h");
  const std::regex site(
      R"(FailureSite\s+k\w+\s*\{\s*0x([0-9A-Fa-f]{4}),\s*0x([0-9A-Fa-f]{4})\s*(,[^}]*)?\})");
  Names addresses;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), site);
       it != std::sregex_iterator(); ++it) {
    std::string address = (*it)[1].str() + ":" + (*it)[2].str();
    for (char& c : address) c = static_cast<char>(std::toupper(c));
    addresses.insert(address);
  }
  return addresses;
}

// The entries of the manual page's subsection: ".TP", ".B name", and the
// text up to the next entry.
Rows manualSection(const std::string& title) {
  Rows rows;
  const std::vector<std::string> text = lines(sourceFile("doc/orvalmere.1"));
  std::size_t at = 0;
  while (at < text.size() && text[at] != ".SS " + title) ++at;
  std::string* body = nullptr;
  for (++at; at < text.size(); ++at) {
    const std::string& line = text[at];
    if (line.rfind(".SS", 0) == 0 || line.rfind(".SH", 0) == 0) break;
    if (line == ".TP" && at + 1 < text.size() &&
        text[at + 1].rfind(".B ", 0) == 0) {
      body = &rows[text[++at].substr(3)];
    } else if (body) {
      *body += line + " ";
    }
  }
  return rows;
}

template <typename Map>
Names keys(const Map& rows) {
  Names names;
  for (const auto& [key, value] : rows) names.insert(key);
  return names;
}

// The texts in double quotes, outside `code`.
Names quoted(const std::string& text) {
  std::string plain;
  bool code = false;
  for (char c : text) {
    if (c == '`') code = !code;
    if (!code) plain += c;
  }
  Names result;
  const std::regex quote("\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(plain.begin(), plain.end(), quote);
       it != std::sregex_iterator(); ++it) {
    result.insert((*it)[1].str());
  }
  return result;
}

TEST(OperatorDocsTest, EveryAddressHasItsRowInReadmeAndPage) {
  const Names program = programAddresses();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(declaredAddresses(), program)
      << "a site of src/failure/sites.h is missing from sites::kAll";
  EXPECT_EQ(keys(readmeTable("| Address |")), program) << "README.md";
  EXPECT_EQ(keys(manualSection("Addresses")), program) << "doc/orvalmere.1";
}

// A site made outside the list would report an address no table has.
TEST(OperatorDocsTest, NoSiteIsMadeOutsideTheList) {
  const std::regex literal(R"(FailureSite\s*[\{\(]\s*0x)");
  for (const auto& entry : fs::recursive_directory_iterator(
           std::string(ORVALMERE_SOURCE_DIR) + "/src")) {
    const std::string name = entry.path().string();
    if (!entry.is_regular_file() || name.size() < 3 ||
        name.find("_test.cc") != std::string::npos ||
        entry.path().filename() == "sites.h") {
      continue;
    }
    const std::string text = readWhole(entry.path());
    EXPECT_FALSE(std::regex_search(text, literal)) << name;
  }
}

TEST(OperatorDocsTest, ReadmeAndPageNameTheSameMessages) {
  const Names messages = allMessages();
  const Rows readmeAddresses = readmeTable("| Address |");
  const Rows readmeNotes = readmeAddressNotes();
  const Rows pageAddresses = manualSection("Addresses");
  EXPECT_EQ(keys(readmeNotes), keys(readmeAddresses))
      << "every address of the table has its notes below it, and no other";
  Names named;
  for (const auto& [address, text] : readmeAddresses) {
    const Names said = quoted(text);
    EXPECT_FALSE(said.empty()) << address;
    // The notes explain the messages the table lists, and no other.
    auto notes = readmeNotes.find(address);
    if (notes != readmeNotes.end()) {
      EXPECT_EQ(quoted(notes->second), said) << address;
    }
    auto page = pageAddresses.find(address);
    if (page != pageAddresses.end()) {
      EXPECT_EQ(quoted(page->second), said) << address;
    }
    for (const std::string& message : said) {
      EXPECT_TRUE(messages.count(message)) << address << ": " << message;
      named.insert(message);
    }
  }
  const Names readmeMessages = keys(readmeTable("| Message |"));
  EXPECT_EQ(keys(manualSection("Messages")), readmeMessages);
  EXPECT_EQ(readmeMessages, named)
      << "the messages listed are those the addresses give";
}

// The errors a real call of each kind can give on a board's disk (a local
// or a network one), as the list of calls gives them.
using Call = FaultyDisk::Call;
const std::map<Call, std::vector<int>> kRealErrors = {
#define ORVALMERE_BRACED(...) \
  { __VA_ARGS__ }
#define DISK_CALL(Result, method, Name, params, args, about, errors) \
  {Call::k##Name, ORVALMERE_BRACED errors},
#include "platform/disk_calls.inc"
#undef ORVALMERE_BRACED
};

// Runs on a sample board with call `number` failing with `err` (0: none).
// The run is given the board's directory as -C gives it, so that entering
// it is among the calls.
RecordedReports runWithFault(int number, int err, std::vector<Call>* calls) {
  TempDir board;
  makeBoard(board, kExactNames, 20);
  InDirectory here(board.path());
  PosixDisk posix;
  FaultyDisk disk(posix);
  if (number > 0) disk.failCallNumber(number, err);
  Console console;
  RecordedReports reports;
  runOrvalmere(disk, console, reports, AreaCodeChoice::kListed, ".");
  if (calls) *calls = disk.calls();
  return reports;
}

// Each file call of a run in turn fails as a real one can: what the report
// then says is explained in the README's row for its address.
TEST(OperatorDocsTest, EveryReportOfAFailedCallIsExplained) {
  std::vector<Call> calls;
  ASSERT_TRUE(runWithFault(0, 0, &calls).failures.empty());
  ASSERT_GT(calls.size(), 10u);
  const Rows rows = readmeTable("| Address |");
  const Rows notes = readmeAddressNotes();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto errors = kRealErrors.find(calls[i]);
    if (errors == kRealErrors.end()) continue;
    for (int err : errors->second) {
      for (const RunFailure& failure :
           runWithFault(static_cast<int>(i) + 1, err, nullptr).failures) {
        const std::string address = failureAddress(failure.site());
        const std::string message = failureMessage(failure.code());
        const auto row = rows.find(address);
        ASSERT_NE(row, rows.end()) << address;
        EXPECT_EQ(quoted(row->second).count(message), 1u)
            << "call " << i + 1 << " (" << FaultyDisk::name(calls[i])
            << ") failing with " << std::strerror(err) << " reports \""
            << message << "\" at " << address
            << ", which README.md does not list";
        const auto note = notes.find(address);
        ASSERT_NE(note, notes.end()) << address;
        const std::string named = "\"" + message + "\"";
        EXPECT_TRUE(note->second.find(named + ": ") != std::string::npos ||
                    note->second.find(named + " or ") != std::string::npos)
            << "call " << i + 1 << " (" << FaultyDisk::name(calls[i])
            << ") failing with " << std::strerror(err) << " reports \""
            << message << "\" at " << address
            << ", which README.md does not explain";
      }
    }
  }
}

// The README's command on a configuration written with LF line ends: the
// run reads it, and a second pass changes nothing.
TEST(OperatorDocsTest, ReadmeFixesLfLineEnds) {
  if (findProgram("sed").empty()) GTEST_SKIP() << "sed is not installed";
  std::string command;
  for (const std::string& line : lines(sourceFile("README.md"))) {
    if (line.rfind("    sed -i ", 0) == 0) command = line.substr(4);
  }
  ASSERT_NE(command.find("VORMAK.CFG"), std::string::npos) << command;
  TempDir board;
  board.write("VORMAK.CFG", "Board\nSysop\n\nSTATES\n");
  board.write("USERS.DAT", "");
  ASSERT_EQ(runProgram(board.path(), {ORVALMERE_BIN}).status, 1);

  const std::string fixed = "Board\r\nSysop\r\n\r\nSTATES\r\n";
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(runShell(board.path(), command).status, 0);
    EXPECT_EQ(board.read("VORMAK.CFG"), fixed) << "pass " << pass + 1;
  }
  EXPECT_EQ(runProgram(board.path(), {ORVALMERE_BIN}).status, 0);
  EXPECT_EQ(board.read("STATES.BBS").size(), 3207u);
}

// The page's crontab line and systemd settings are those of examples/.
TEST(OperatorDocsTest, PageSchedulesAsTheExamples) {
  std::string page;
  for (const std::string& line : lines(sourceFile("doc/orvalmere.1"))) {
    page += std::regex_replace(line, std::regex(R"(\\-)"), "-") + "\n";
  }
  const struct {
    const char* file;
    const char* lines;  // which lines of it the page must show
  } kExamples[] = {
      {"examples/crontab", R"(^[^#].*orvalmere$)"},
      {"examples/orvalmere@.timer", R"(^(OnCalendar|Persistent)=)"},
      {"examples/orvalmere@.service",
       R"(^(Type|WorkingDirectory|ExecStartPre|ExecStart|TimeoutStartSec|)"
       R"(Nice|CPUSchedulingPolicy|IOSchedulingClass)=)"},
      {"examples/orvalmere@.path", R"(^PathChanged=)"},
  };
  for (const auto& example : kExamples) {
    const std::regex wanted(example.lines);
    int shown = 0;
    for (const std::string& line : lines(sourceFile(example.file))) {
      if (!std::regex_search(line, wanted)) continue;
      ++shown;
      EXPECT_NE(page.find("\n" + line + "\n"), std::string::npos)
          << example.file << ": " << line;
    }
    EXPECT_GT(shown, 0) << example.file;
  }
}

// The library version and data the current table was written from, as the
// table itself names them.
TEST(OperatorDocsTest, ReadmeAndPageNameTheCurrentTablesSource) {
  for (const char* doc : {"README.md", "doc/orvalmere.1"}) {
    EXPECT_NE(sourceFile(doc).find(kCurrentAreaCodeSource), std::string::npos)
        << doc << " does not name " << kCurrentAreaCodeSource;
  }
  const std::string count =
      "Today's " + std::to_string(kCurrentCodeCount) + " codes";
  EXPECT_NE(sourceFile("README.md").find(count), std::string::npos) << count;
}

}  // namespace
