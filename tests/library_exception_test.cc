// An exception of the C++ library during a run (no memory for a directory
// listing, a length beyond a string's limit) ends the run like any other
// failure: one report, status 1, and every file as it was.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "console/console.h"
#include "platform/posix_disk.h"
#include "run/report.h"
#include "run/run.h"
#include "tests/support/board.h"
#include "tests/support/forwarding_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace {

// Another disk, but one kind of call throws instead.
class ThrowingDisk : public ForwardingDisk {
 public:
  ThrowingDisk(Disk& inner, Call at, void (*raise)())
      : ForwardingDisk(inner), at_(at), raise_(raise) {}

  bool thrown = false;

 protected:
  long onCall(Call call, const std::string&, const Pass& pass) override {
    if (call != at_) return pass();
    thrown = true;
    raise_();
    return pass();
  }

 private:
  Call at_;
  void (*raise_)();
};

}  // namespace

TEST(LibraryExceptionTest, EndsTheRunWithAReport) {
  const struct {
    const char* name;
    const BoardLayout* layout;  // other case: names are looked up by listing
    ForwardingDisk::Call at;
    void (*raise)();
    const char* message;
  } kCases[] = {
      {"listing, no memory", &kOtherCase, ForwardingDisk::Call::kReadDirectory,
       [] { throw std::bad_alloc(); }, "Out of memory"},
      // The new bulletin exists by then: it must be removed again.
      {"bulletin write, no memory", &kExactNames, ForwardingDisk::Call::kWrite,
       [] { throw std::bad_alloc(); }, "Out of memory"},
      {"bulletin write, length", &kExactNames, ForwardingDisk::Call::kWrite,
       [] { throw std::length_error("too long"); }, "Internal error"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    makeBoard(dir, *c.layout);
    const Snapshot before = Snapshot::of(dir.path());
    PosixDisk posix;
    ThrowingDisk disk(posix, c.at, c.raise);
    Console console;
    RecordedReports reports;
    int status;
    {
      InDirectory here(dir.path());
      status = runOrvalmere(disk, console, reports);
    }
    EXPECT_TRUE(disk.thrown);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(reports.messages(), std::vector<std::string>{c.message});
    const Snapshot after = Snapshot::of(dir.path());
    EXPECT_TRUE(after == before) << before.differences(after);
  }
}
