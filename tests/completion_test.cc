// The bash completions of orvalmere and bbsview, as bash runs them: each
// file sourced, its function called with the words typed so far, and what
// it offers read back. bbsview offers files of the current directory. Each
// case runs in a bare bash and, where it is installed, with bash-completion
// loaded, as an installed file is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/process_runner.h"
#include "tests/support/program_finder.h"
#include "tests/support/temp_dir.h"

namespace {

using Words = std::vector<std::string>;

constexpr char kBashCompletion[] = "/usr/share/bash-completion/bash_completion";

// The sourcing of the program's completion file, quoted for bash.
std::string sourceCompletion(const std::string& program) {
  return "source " + shellQuote(std::string(ORVALMERE_SOURCE_DIR) +
                                "/completions/" + program);
}

// What runs before the completion file is sourced.
struct Shell {
  const char* name;
  std::string prelude;
};

// A bare bash, and bash with bash-completion loaded where it is installed.
// `bind` sets up readline as an interactive shell has it, so that a name is
// dequoted as there.
std::vector<Shell> shells() {
  std::vector<Shell> shells = {{"bare bash", ""}};
  if (access(kBashCompletion, R_OK) == 0) {
    shells.push_back(
        {"bash-completion", "source " + shellQuote(kBashCompletion) +
                                " && declare -F _filedir >/dev/null && "
                                "{ bind -v >/dev/null 2>&1; true; } && "});
  }
  return shells;
}

// One offer a line, in byte order, for the last of `words` (the word being
// completed; "=" and what follows it are words of their own, as bash splits
// them).
std::string offers(const std::string& dir, const Shell& shell,
                   const std::string& program, const Words& words) {
  std::string array;
  for (const std::string& word : words) array += " " + shellQuote(word);
  const std::string script =
      shell.prelude + sourceCompletion(program) + " && COMP_WORDS=(" + array +
      ") && COMP_CWORD=" + std::to_string(words.size() - 1) + " && _" +
      program + " && printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort";
  const ProgramResult result =
      runProgram(dir, {findProgram("bash"), "-c", script});
  EXPECT_EQ(result.err, "") << script;
  return result.out;
}

class CompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (findProgram("bash").empty()) GTEST_SKIP() << "bash is not installed";
    dir_.write("STATES.BBS", "");
    dir_.write("SAMPLE ONE.BBS", "");
    dir_.makeDirectory("GEN");
    // Names that are patterns too: each must stand for itself alone.
    dir_.write("x[ab].BBS", "");
    dir_.write("xa.BBS", "");
    dir_.write("*", "");
  }

  struct Offered {
    Words words;
    std::string offered;
  };

  // What `program` offers for each case's words, in each shell.
  void expectOffers(const std::string& program,
                    const std::vector<Offered>& cases) {
    for (const Shell& shell : shells()) {
      SCOPED_TRACE(shell.name);
      for (const Offered& c : cases) {
        EXPECT_EQ(offers(dir_.path(), shell, program, c.words), c.offered)
            << ::testing::PrintToString(c.words);
      }
    }
  }

  TempDir dir_;
};

TEST_F(CompletionTest, OrvalmereOffersItsOptionsAndTheirWords) {
  dir_.makeDirectory("SAMPLE DIR");
  const std::vector<Offered> kCases = {
      {{"orvalmere", "--"},
       "--area-codes=\n--check\n--directory=\n--help\n--json\n--version\n"},
      {{"orvalmere", "-"},
       "--area-codes=\n--check\n--directory=\n--help\n--json\n--version\n-"
       "C\n-h\n"},
      {{"orvalmere", "--c"}, "--check\n"},
      {{"orvalmere", "--d"}, "--directory=\n"},
      // -C takes a directory: only the directories are offered, each once.
      {{"orvalmere", "-C", ""}, "GEN\nSAMPLE DIR\n"},
      {{"orvalmere", "-C", "S"}, "SAMPLE DIR\n"},
      {{"orvalmere", "--directory", "="}, "GEN\nSAMPLE DIR\n"},
      {{"orvalmere", "--directory", "=", "G"}, "GEN\n"},
      {{"orvalmere", "--directory", "G"}, "GEN\n"},
      {{"orvalmere", "--directory=G"}, "--directory=GEN\n"},
      {{"orvalmere", "-CG"}, "-CGEN\n"},
      {{"orvalmere", "-C", "ST"}, "\n"},
      {{"orvalmere", "--a"}, "--area-codes=\n"},
      {{"orvalmere", "--area-codes", "="}, "current\nlisted\n"},
      {{"orvalmere", "--area-codes", "=", "cu"}, "current\n"},
      {{"orvalmere", "--area-codes", ""}, "current\nlisted\n"},
      {{"orvalmere", "--area-codes", "l"}, "listed\n"},
      {{"orvalmere", "--area-codes=c"}, "--area-codes=current\n"},
      // A node number is the board's to give: nothing is offered.
      {{"orvalmere", ""}, "\n"},
  };
  expectOffers("orvalmere", kCases);
}

TEST_F(CompletionTest, BbsviewOffersItsOptionsAndFiles) {
  const std::vector<Offered> kCases = {
      {{"bbsview", "--c"}, "--color\n--color=\n--csv\n"},
      {{"bbsview", "--t"}, "--text\n--title=\n"},
      {{"bbsview", "--ti"}, "--title=\n"},
      // A title is typed, not a file.
      {{"bbsview", "--title", "="}, "\n"},
      {{"bbsview", "--title", "=", "S"}, "\n"},
      {{"bbsview", "--title", "S"}, "\n"},
      {{"bbsview", "--title=S"}, "\n"},
      {{"bbsview", "--html", "--title", "=", "B", "ST"}, "STATES.BBS\n"},
      {{"bbsview", "--color", "="}, "always\nauto\nnever\n"},
      {{"bbsview", "--color", "=", "n"}, "never\n"},
      {{"bbsview", "--color=a"}, "--color=always\n--color=auto\n"},
      {{"bbsview", "--hi"}, "--history=\n"},
      {{"bbsview", "--a"}, "--add\n"},
      // The history is a file, and so is each bulletin to add.
      {{"bbsview", "--history", "="},
       "*\nGEN\nSAMPLE ONE.BBS\nSTATES.BBS\nx[ab].BBS\nxa.BBS\n"},
      {{"bbsview", "--history", "=", "x"}, "x[ab].BBS\nxa.BBS\n"},
      {{"bbsview", "--history", "=", "h", "--add", "ST"}, "STATES.BBS\n"},
      // Each file once: the name "*" is not read as a pattern.
      {{"bbsview", ""},
       "*\nGEN\nSAMPLE ONE.BBS\nSTATES.BBS\nx[ab].BBS\nxa.BBS\n"},
      {{"bbsview", "--html", "S"}, "SAMPLE ONE.BBS\nSTATES.BBS\n"},
      {{"bbsview", "--text", "ST"}, "STATES.BBS\n"},
      // "x[ab].BBS" is a name, not a pattern that xa.BBS matches.
      {{"bbsview", "x["}, "x[ab].BBS\n"},
      {{"bbsview", "x"}, "x[ab].BBS\nxa.BBS\n"},
      {{"bbsview", "xa"}, "xa.BBS\n"},
      {{"bbsview", "*"}, "*\n"},
      // After "--" a dash begins a file's name.
      {{"bbsview", "--", "--"}, "\n"},
  };
  expectOffers("bbsview", kCases);
}

// Sourcing a file ties its function to its program, as bash-completion
// does when the program is first completed.
TEST_F(CompletionTest, EachFileCompletesItsProgram) {
  for (const std::string program : {"orvalmere", "bbsview"}) {
    const ProgramResult result =
        runProgram(dir_.path(),
                   {findProgram("bash"), "-c",
                    sourceCompletion(program) + " && complete -p " + program});
    EXPECT_EQ(result.out, "complete -F _" + program + " " + program + "\n");
  }
}

}  // namespace
