// A name looked up in a directory of many long names (200 bytes each), as a
// bulletin directory may hold: once with the name there (an exact match) and
// once with no match. Each lookup reads the directory once, one name at a time.
// The process's peak resident size is shown beside it. A path on a drive
// is walked too, from a link d: and from a directory D:, which is found
// only after d: is not.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "dos/walk.h"
#include "platform/posix_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/temp_dir.h"

namespace {

// A directory BIG of `names` long names and STATES.BBS, made once for each
// size and removed at exit.
class LargeDirectory {
 public:
  explicit LargeDirectory(long names) {
    dir_.makeDirectory("BIG");
    const int big = open((dir_ / "BIG").c_str(), O_RDONLY | O_DIRECTORY);
    const std::string padding(200, 'n');
    for (long i = 0; i < names && big >= 0; ++i) {
      const std::string name = padding + std::to_string(i);
      const int fd = openat(big, name.c_str(), O_WRONLY | O_CREAT, 0644);
      ok_ = fd >= 0;
      if (!ok_) break;
      close(fd);
    }
    if (big >= 0) close(big);
    dir_.write("BIG/STATES.BBS", "");
  }
  bool ok() const { return ok_; }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  bool ok_ = false;
};

LargeDirectory& largeDirectory(long names) {
  static std::map<long, std::unique_ptr<LargeDirectory>> made;
  auto& dir = made[names];
  if (!dir) dir = std::make_unique<LargeDirectory>(names);
  return *dir;
}

void lookUp(benchmark::State& state, const char* dosPath) {
  LargeDirectory& dir = largeDirectory(state.range(0));
  if (!dir.ok()) {
    state.SkipWithError("the directory could not be made");
    return;
  }
  InDirectory here(dir.path());
  PosixDisk disk;
  for (auto _ : state) {
    WalkEnd end;
    Refusal refusal = walkDosPath(disk, dosPath, LinkRule{geteuid()}, &end);
    benchmark::DoNotOptimize(refusal);
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_KiB"] = static_cast<double>(usage.ru_maxrss);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LookUpExactName(benchmark::State& state) {
  lookUp(state, "BIG\\STATES.BBS");
}

void BM_LookUpNoMatch(benchmark::State& state) {
  lookUp(state, "BIG\\NEWS.BBS");
}

// A board with drive D: as the link dosdevices/d: or as the directory
// dosdevices/D:, each leading to BBS/STATES.BBS.
class DriveBoard {
 public:
  explicit DriveBoard(bool upper) {
    dir_.makeDirectory("dosdevices");
    if (upper) {
      dir_.makeDirectory("dosdevices/D:");
      dir_.makeDirectory("dosdevices/D:/BBS");
      dir_.write("dosdevices/D:/BBS/STATES.BBS", "");
    } else {
      dir_.makeDirectory("drive_d");
      dir_.makeDirectory("drive_d/BBS");
      dir_.write("drive_d/BBS/STATES.BBS", "");
      ok_ = symlink("../drive_d", (dir_ / "dosdevices/d:").c_str()) == 0;
    }
  }
  bool ok() const { return ok_; }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  bool ok_ = true;
};

void BM_WalkFromADrive(benchmark::State& state) {
  DriveBoard board(state.range(0) != 0);
  if (!board.ok()) {
    state.SkipWithError("the drive could not be made");
    return;
  }
  InDirectory here(board.path());
  PosixDisk disk;
  for (auto _ : state) {
    WalkEnd end;
    Refusal refusal =
        walkDosPath(disk, "D:\\BBS\\STATES.BBS", LinkRule{geteuid()}, &end);
    benchmark::DoNotOptimize(refusal);
  }
}

}  // namespace

BENCHMARK(BM_LookUpExactName)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpNoMatch)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkFromADrive)->ArgName("upper")->Arg(0)->Arg(1);
