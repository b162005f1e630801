// crash-replay: the crash states of a dm-log-writes log, for the guest of
// the power-cut check.
//
//   crash-replay states LOG START END SEED SUBSETS
//       One state a line: those between the marks START and END.
//   crash-replay apply LOG STATE DEVICE
//       Writes the state onto DEVICE, which holds the disk before the log.
//   crash-replay show LOG STATE [FAT_DISK]
//       The writes of the state's last epoch that it holds and leaves out,
//       and the part of the disk of its last write. FAT_DISK, the disk
//       before the run, names the parts of a FAT file system.
//   crash-replay whole LOG
//       The state after the log's last entry.
//   crash-replay list LOG
//       Every entry of the log, one a line.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/power_cut/crash_states.h"
#include "tests/power_cut/fat_layout.h"
#include "tests/power_cut/write_log.h"

namespace {

using write_log::Error;

int openOrThrow(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags);
  if (fd < 0) throw Error(path + ": " + std::strerror(errno));
  return fd;
}

// Names the part of the disk a write went to: from the FAT boot sector of
// the disk before the run, where there is one.
class Regions {
 public:
  explicit Regions(const std::string& device) {
    if (device.empty()) return;
    const int fd = openOrThrow(device, O_RDONLY);
    std::string boot(512, '\0');
    if (pread(fd, boot.data(), boot.size(), 0) == 512)
      layout_ = readFatLayout(boot);
    close(fd);
  }
  std::string of(const write_log::Log& log,
                 const write_log::Entry& entry) const {
    if (!layout_) return "";
    return fatRegion(*layout_, entry.sector * log.sectorSize);
  }

 private:
  std::optional<FatLayout> layout_;
};

std::string entryWords(const write_log::Log& log, const Regions& regions,
                       std::size_t i) {
  const write_log::Entry& entry = log.entries[i];
  const std::string region = regions.of(log, entry);
  std::string words = std::to_string(i) + ": " +
                      (region.empty() ? "" : region + ", ") +
                      std::to_string(entry.sectors) +
                      (entry.sectors == 1 ? " sector" : " sectors") + " at " +
                      std::to_string(entry.sector);
  if (entry.is(write_log::kDiscard)) words += ", discard";
  if (entry.is(write_log::kFua)) words += ", fua";
  return words;
}

// The parts of the disk that the writes of the state's last epoch that it
// holds went to, as "epoch-writes first FAT; cluster 3".
std::string epochWrites(const write_log::Log& log, const Regions& regions,
                        const crash_states::State& state) {
  const std::size_t start = crash_states::epochStart(log, state);
  std::string words = "epoch-writes";
  const char* between = " ";
  for (std::size_t i : crash_states::changesOf(log, state)) {
    if (i < start) continue;
    const write_log::Entry& entry = log.entries[i];
    const std::string region = regions.of(log, entry);
    words += between;
    words += region.empty() ? "sector " + std::to_string(entry.sector) : region;
    between = "; ";
  }
  return words;
}

// Two lines: the writes of the state's last epoch that it holds and those
// it leaves out, then the parts of the disk of those it holds.
std::string show(const write_log::Log& log, const Regions& regions,
                 const crash_states::State& state) {
  const std::string parts = "\n" + epochWrites(log, regions, state);
  if (!state.isSubset()) {
    const std::string words =
        log.entries[state.last].changes()
            ? "after write " + entryWords(log, regions, state.last)
            : "after none of the run's writes";
    return "writes " + words + parts;
  }
  const std::vector<std::size_t> held = crash_states::changesOf(log, state);
  std::string kept, left;
  for (std::size_t i = state.first; i <= state.last; ++i) {
    if (!log.entries[i].changes()) continue;
    const bool isHeld = std::find(held.begin(), held.end(), i) != held.end();
    (isHeld ? kept : left) += (isHeld ? kept : left).empty() ? "" : "; ";
    (isHeld ? kept : left) += entryWords(log, regions, i);
  }
  return "writes of entries " + std::to_string(state.first) + "-" +
         std::to_string(state.last) + " holds " + kept + " and leaves out " +
         left + parts;
}

using Args = std::vector<std::string>;  // those after LOG

void printStates(int, const write_log::Log& log, const Args& args) {
  const crash_states::Window window =
      crash_states::findWindow(log, args[0], args[1]);
  for (const crash_states::State& state : crash_states::crashStates(
           log, window, std::strtoull(args[2].c_str(), nullptr, 0),
           std::atoi(args[3].c_str()))) {
    std::printf("%s\n", crash_states::describe(state).c_str());
  }
}

void applyState(int fd, const write_log::Log& log, const Args& args) {
  const int device = openOrThrow(args[1], O_WRONLY);
  crash_states::apply(fd, log, crash_states::parseState(args[0]), device);
  if (close(device) != 0) throw Error(args[1] + ": " + std::strerror(errno));
}

void showState(int, const write_log::Log& log, const Args& args) {
  const Regions regions(args.size() == 2 ? args[1] : "");
  std::printf("%s\n",
              show(log, regions, crash_states::parseState(args[0])).c_str());
}

void printWhole(int, const write_log::Log& log, const Args&) {
  if (log.entries.empty()) throw Error("the log is empty");
  crash_states::State state;
  state.last = log.entries.size() - 1;
  std::printf("%s\n", crash_states::describe(state).c_str());
}

void listEntries(int, const write_log::Log& log, const Args&) {
  const Regions regions("");
  for (std::size_t i = 0; i < log.entries.size(); ++i) {
    const write_log::Entry& entry = log.entries[i];
    if (entry.is(write_log::kMark)) {
      std::printf("%zu: mark %s\n", i, entry.mark.c_str());
    } else if (!entry.changes()) {
      std::printf("%zu: flush\n", i);
    } else {
      std::printf("%s%s\n", entryWords(log, regions, i).c_str(),
                  entry.is(write_log::kFlush) ? ", after a flush" : "");
    }
  }
}

struct Command {
  const char* name;
  const char* usage;  // the arguments after LOG
  std::size_t fewest;
  std::size_t most;
  void (*run)(int logFd, const write_log::Log& log, const Args& args);
};

const Command kCommands[] = {
    {"states", "START END SEED SUBSETS", 4, 4, printStates},
    {"apply", "STATE DEVICE", 2, 2, applyState},
    {"show", "STATE [FAT_DISK]", 1, 2, showState},
    {"whole", "", 0, 0, printWhole},
    {"list", "", 0, 0, listEntries},
};

int run(const std::vector<std::string>& args) {
  for (const Command& command : kCommands) {
    if (args.size() < 2 || args[0] != command.name) continue;
    const Args rest(args.begin() + 2, args.end());
    if (rest.size() < command.fewest || rest.size() > command.most) break;
    const int fd = openOrThrow(args[1], O_RDONLY);
    command.run(fd, write_log::readLog(fd), rest);
    close(fd);
    return 0;
  }
  for (const Command& command : kCommands) {
    std::fprintf(stderr, "%s crash-replay %s LOG%s%s\n",
                 &command == kCommands ? "usage:" : "      ", command.name,
                 *command.usage ? " " : "", command.usage);
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const Error& error) {
    std::fprintf(stderr, "crash-replay: %s\n", error.what());
    return 1;
  }
}
