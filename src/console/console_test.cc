#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A write the console is owed writes its text at column 1 of row 2.
class OwedText : public Console::OwedWrite {
 public:
  explicit OwedText(std::string text) : text_(std::move(text)) {}
  void writeTo(Console& console) override {
    ++made;
    console.moveCursor(2, 1);
    console.writeText(text_);
  }
  int made = 0;

 private:
  std::string text_;
};

// The owed write is made, once, before whatever comes next looks at or
// changes the screen, so nobody can tell it was put off.
TEST(ConsoleTest, AnOwedWriteIsMadeBeforeTheScreenIsNextUsed) {
  const struct {
    const char* what;
    void (*next)(Console&);
    std::string row2;  // columns 1 to 3 afterwards
  } kCases[] = {
      {"looking", [](Console&) {}, "abc"},
      {"writing over it",
       [](Console& c) {
         c.moveCursor(2, 2);
         c.writeText("X");
       },
       "aXc"},
      {"a colour", [](Console& c) { c.setColour(4); }, "abc"},
      {"clearing", [](Console& c) { c.clearScreen(); }, "   "},
      {"a refresh", [](Console& c) { c.refresh(); }, "abc"},
      {"another owed write",
       [](Console& c) {
         static OwedText other("d");
         c.owe(&other);
       },
       "dbc"},
  };
  for (const auto& c : kCases) {
    Console console;
    OwedText owed("abc");
    console.owe(&owed);
    EXPECT_EQ(owed.made, 0) << c.what;
    c.next(console);
    EXPECT_EQ(console.screen().text(2, 1, 3), c.row2) << c.what;
    EXPECT_EQ(owed.made, 1) << c.what;
  }
}

TEST(ConsoleTest, AnOwedWriteIsMadeWhenTheConsoleGoes) {
  OwedText owed("abc");
  {
    Console console;
    console.owe(&owed);
  }
  EXPECT_EQ(owed.made, 1);
}

}  // namespace
