// Test support: a small sample board in a directory, and a snapshot of
// every file below a directory (names, kinds, modes and bytes), to prove
// that a run left everything as it was.
#ifndef ORVALMERE_TESTS_SUPPORT_BOARD_H_
#define ORVALMERE_TESTS_SUPPORT_BOARD_H_

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tally/user_file.h"
#include "tests/support/temp_dir.h"

// One record per telephone field given, each cut or padded with blanks to
// the field's 13 bytes at offset 78.
inline std::string userRecordsOfFields(const std::vector<std::string>& fields) {
  std::string bytes;
  for (const std::string& field : fields) {
    std::string record(256, 'x');
    record.replace(78, 13, (field + std::string(13, ' ')).substr(0, 13));
    bytes += record;
  }
  return bytes;
}

// One record per area code given, each a number of that code.
inline std::string userRecords(const std::vector<std::string>& areaCodes) {
  std::vector<std::string> fields;
  for (const std::string& code : areaCodes)
    fields.push_back(code + "-555-0100");
  return userRecordsOfFields(fields);
}

// The layout of a sample board: where its files are, and the names its
// configuration uses for them (which may differ in case).
struct BoardLayout {
  const char* name;
  const char* userDirectory;      // on disk
  const char* userFile;           // on disk, in userDirectory
  const char* bulletinDirectory;  // on disk
  const char* bulletinFile;       // on disk, in bulletinDirectory
  const char* config;
};

// Names as written, and names that the configuration gives in another case.
constexpr BoardLayout kExactNames = {
    "ExactNames", "BBS",
    "USERS.DAT",  "BBS/GEN",
    "STATES.BBS", "Orvalmere sample\r\nSysop\r\nBBS\\\r\nBBS\\GEN\\STATES\r\n"};
constexpr BoardLayout kOtherCase = {
    "OtherCase",  "Bbs",
    "Users.dat",  "Bbs/Gen",
    "states.bbs", "Orvalmere sample\r\nSysop\r\nBBS\\\r\nbBS\\GEN\\States\r\n"};

constexpr const char kEarlierBulletin[] = "an earlier bulletin\r\n";

// Writes the board: configuration, a user file of `records` records (by
// default a little more than one read block, so that it takes two) and an
// earlier bulletin of mode 0640.
inline void makeBoard(const TempDir& dir, const BoardLayout& layout,
                      int records = static_cast<int>(UserFile::kBlockRecords) +
                                    88) {
  dir.write("VORMAK.CFG", layout.config);
  dir.makeDirectory(layout.userDirectory);
  dir.makeDirectory(layout.bulletinDirectory);
  const std::vector<std::string> kCodes = {"212", "416", "999", "902",
                                           "   ", "305", "604"};
  std::vector<std::string> codes;
  for (int i = 0; i < records; ++i) codes.push_back(kCodes[i % kCodes.size()]);
  dir.write(std::string(layout.userDirectory) + "/" + layout.userFile,
            userRecords(codes));
  const std::string bulletin =
      std::string(layout.bulletinDirectory) + "/" + layout.bulletinFile;
  dir.write(bulletin, kEarlierBulletin);
  chmod((dir / bulletin).c_str(), 0640);
}

inline std::string bulletinPath(const BoardLayout& layout) {
  return std::string(layout.bulletinDirectory) + "/" + layout.bulletinFile;
}

// What is below a directory: for each relative name, its kind and mode and
// its bytes (a link's target).
class Snapshot {
 public:
  static Snapshot of(const std::string& dir) {
    Snapshot snapshot;
    snapshot.add(dir, "");
    return snapshot;
  }

  bool operator==(const Snapshot& other) const {
    return entries_ == other.entries_;
  }
  bool operator!=(const Snapshot& other) const { return !(*this == other); }

  // The names that differ between the two, for a failure message.
  std::string differences(const Snapshot& other) const {
    std::ostringstream out;
    for (const auto& [name, entry] : entries_) {
      auto it = other.entries_.find(name);
      if (it == other.entries_.end()) {
        out << " gone:" << name;
      } else if (it->second != entry) {
        out << " changed:" << name;
      }
    }
    for (const auto& [name, entry] : other.entries_) {
      if (!entries_.count(name)) out << " new:" << name;
    }
    return out.str();
  }

  // The same snapshot without these names.
  Snapshot without(const std::vector<std::string>& names) const {
    Snapshot copy = *this;
    for (const std::string& name : names) copy.entries_.erase(name);
    return copy;
  }

  // The same snapshot with one file's bytes replaced.
  Snapshot with(const std::string& name, const std::string& bytes) const {
    Snapshot copy = *this;
    copy.entries_[name].bytes = bytes;
    return copy;
  }

 private:
  struct Entry {
    unsigned mode = 0;  // type and permission bits
    std::string bytes;
    bool operator==(const Entry& other) const {
      return mode == other.mode && bytes == other.bytes;
    }
    bool operator!=(const Entry& other) const { return !(*this == other); }
  };

  void add(const std::string& root, const std::string& below) {
    const std::string dir = below.empty() ? root : root + "/" + below;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    std::vector<std::string> names;
    while (struct dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    for (const std::string& name : names) {
      const std::string rel = below.empty() ? name : below + "/" + name;
      const std::string path = root + "/" + rel;
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) continue;
      Entry entry;
      entry.mode = st.st_mode;
      if (S_ISREG(st.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        entry.bytes.assign(std::istreambuf_iterator<char>(in), {});
      } else if (S_ISLNK(st.st_mode)) {
        char target[4096];
        ssize_t n = readlink(path.c_str(), target, sizeof target);
        if (n > 0) entry.bytes.assign(target, static_cast<std::size_t>(n));
      }
      entries_[rel] = entry;
      if (S_ISDIR(st.st_mode)) add(root, rel);
    }
  }

  std::map<std::string, Entry> entries_;
};

#endif  // ORVALMERE_TESTS_SUPPORT_BOARD_H_
