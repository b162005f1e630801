/*
 * Runs the console with no view attached and reads the results back through screen(). The tests
 * cover the environment rules, the late writing of the counter, and the limits on colours and
 * positions. Each console starts with colour 7 on 0 and the cursor at row 1, column 1, and the
 * refusal cases count on those values.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "failure/failure.h"
#include "tests/support/failures.h"

namespace {

constexpr Console::CounterPlace kPlace{2, 1, 11};

TEST(ConsoleTest, TermAndNoColorSayWhetherToPaintAndInColour) {
  // Painting is refused for the exact word dumb, so dumber paints. NO_COLOR works by being
  // non-empty, so even "no" turns colours off. The two answers are independent: an unset TERM
  // still leaves colour true.
  const struct {
    const char* term;
    const char* noColour;
    bool paint, colour;
  } cases[] = {
      {"xterm-256color", nullptr, true, true},
      {"linux", "", true, true},  // an empty NO_COLOR asks for nothing
      {"xterm", "1", true, false},
      {"screen", "no", true, false},
      {"dumb", nullptr, false, true},
      {nullptr, nullptr, false, true},
      {"", nullptr, false, true},
      {"dumber", nullptr, true, true},
  };
  for (const auto& c : cases) {
    const TerminalWishes wishes = terminalWishes(c.term, c.noColour);
    // A std::string can't be made from a null pointer, hence the "(unset)" text.
    const std::string what = std::string("TERM ") +
                             (c.term ? c.term : "(unset)") + ", NO_COLOR " +
                             (c.noColour ? c.noColour : "(unset)");
    EXPECT_EQ(wishes.paint, c.paint) << what;
    EXPECT_EQ(wishes.colour, c.colour) << what;
  }
}

// The counter is written before anything next reads or changes the screen, as
// the calls it stands for would have written it then. So nobody can tell it was
// deferred.
TEST(ConsoleTest, TheCounterIsWrittenBeforeTheScreenIsNextUsed) {
  const struct {
    const char* what;
    void (*next)(Console&);
    std::string row2;  // columns 1 to 5 afterwards
  } kCases[] = {
      {"looking", [](Console&) {}, " 100 "},
      {"writing over it",
       [](Console& c) {
         // Replaces the 1 of " 100 ", which must already be on the screen for " X00 " to come out.
         c.moveCursor(2, 2);
         c.writeText("X");
       },
       " X00 "},
      {"a colour", [](Console& c) { c.setColour(4); }, " 100 "},
      {"clearing", [](Console& c) { c.clearScreen(); }, "     "},
      {"a refresh", [](Console& c) { c.refresh(); }, " 100 "},
      {"the end", [](Console& c) { c.finish(); }, " 100 "},
      {"a smaller number", [](Console& c) { c.showCounter(7); }, " 7 0 "},
      {"a larger number", [](Console& c) { c.showCounter(1234); }, " 1234"},
  };
  // Showing 7 after 100 covers columns 1 to 3 with " 7 " and leaves the last 0 and its blank,
  // giving " 7 0 ". 1234 replaces the pending 100 before it is ever written, and its closing blank
  // falls in column 6, outside the five columns read.
  for (const auto& c : kCases) {
    Console console;
    console.placeCounter(kPlace);
    console.showCounter(100);
    c.next(console);
    const Screen screen = console.screen();
    EXPECT_EQ(screen.text(2, 1, 5), c.row2) << c.what;
    // Written in the counter's colour, as its calls would have done then.
    EXPECT_EQ(screen.cell(2, 2).foreground, 11) << c.what;
  }
}

// Showing a number is a move to the place, the counter's foreground (the
// background stays), the number between blanks, and a line end.
TEST(ConsoleTest, TheCounterLeavesTheCursorAndColoursAsItsCallsWould) {
  Console console;
  console.placeCounter(kPlace);
  // The foreground 14 must give way to the counter's 11, while the background 1 must stay.
  console.setColour(14, 1);
  console.showCounter(42);
  auto expectWritten = [](const Screen& screen, const char* when) {
    EXPECT_EQ(screen.text(2, 1, 5), " 42  ") << when;
    EXPECT_EQ(screen.cell(2, 1).foreground, 11) << when;
    EXPECT_EQ(screen.cell(2, 1).background, 1) << when;
    // " 42 " fills columns 1 to 4, so column 5 is still an untouched cell.
    EXPECT_EQ(screen.cell(2, 5), Cell{}) << when;
    EXPECT_EQ(screen.cursorRow(), 3) << when;
    EXPECT_EQ(screen.cursorColumn(), 1) << when;
    EXPECT_EQ(screen.foreground(), 11) << when;
    EXPECT_EQ(screen.background(), 1) << when;
  };
  // Two routes must give the same screen: this look writes the pending number on a copy, and the
  // refresh after it writes the number into the model itself.
  expectWritten(console.screen(), "looked at");
  console.refresh();
  expectWritten(console.screen(), "written");
}

TEST(ConsoleTest, ValuesOutsideTheScreenStopTheRunWithIllegalFunctionCall) {
  struct Case {
    const char* what;
    void (*call)(Console&);
  };
  // Each case goes one step past one limit and keeps its other values legal, so the refusal can
  // have just one cause.
  const Case cases[] = {
      {"foreground 32", [](Console& c) { c.setColour(32); }},
      {"foreground -1", [](Console& c) { c.setColour(-1); }},
      {"foreground 32 with background", [](Console& c) { c.setColour(32, 0); }},
      {"background 16", [](Console& c) { c.setColour(7, 16); }},
      {"background -1", [](Console& c) { c.setColour(7, -1); }},
      {"row 0", [](Console& c) { c.moveCursor(0, 1); }},
      {"row 26", [](Console& c) { c.moveCursor(26, 1); }},
      {"column 0", [](Console& c) { c.moveCursor(1, 0); }},
      {"column 81", [](Console& c) { c.moveCursor(1, 81); }},
      {"counter on row 26",
       [](Console& c) {
         c.placeCounter({26, 1, 11});
       }},
      {"counter in column 0",
       [](Console& c) {
         c.placeCounter({3, 0, 11});
       }},
      {"counter in colour 32",
       [](Console& c) {
         c.placeCounter({3, 25, 32});
       }},
  };
  for (const Case& c : cases) {
    Console console;
    const std::optional<RunFailure> failure =
        failureOf([&] { c.call(console); });
    if (failure) {
      EXPECT_EQ(failure->code(), FailureCode::kIllegalFunctionCall) << c.what;
    } else {
      ADD_FAILURE() << c.what << " was accepted";
    }
    // A refused call changes nothing.
    const Screen screen = console.screen();
    EXPECT_EQ(screen.foreground(), 7) << c.what;
    EXPECT_EQ(screen.background(), 0) << c.what;
    EXPECT_EQ(screen.cursorRow(), 1) << c.what;
    EXPECT_EQ(screen.cursorColumn(), 1) << c.what;
    // The number must appear at the default place, row 1, column 1, which shows that a refused
    // placeCounter kept the old one.
    console.showCounter(5);
    EXPECT_EQ(console.screen().text(1, 1, 4), " 5  ") << c.what;
  }
}

TEST(ConsoleTest, TheLimitsThemselvesAreAccepted) {
  Console console;
  console.setColour(31, 15);
  console.moveCursor(kScreenRows, kScreenColumns);
  // Placing the counter only stores the place. No number is shown, so the cursor stays where
  // moveCursor put it.
  console.placeCounter({kScreenRows, kScreenColumns, 31});
  const Screen screen = console.screen();
  EXPECT_EQ(screen.foreground(), 31);
  EXPECT_EQ(screen.background(), 15);
  EXPECT_EQ(screen.cursorRow(), kScreenRows);
  EXPECT_EQ(screen.cursorColumn(), kScreenColumns);
}

}  // namespace
