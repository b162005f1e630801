// The history: the counts of many bulletins, night after night, kept in an
// SQLite database so that a trend can be read from them later.
#ifndef ORVALMERE_HISTORY_HISTORY_H_
#define ORVALMERE_HISTORY_HISTORY_H_

#include <memory>
#include <string>
#include <vector>

#include "readback/bulletin_counts.h"

// How long an add waits for another writer to let the database go.
constexpr int kHistoryBusySeconds = 5;

// The schema this program writes. A database of a later one is refused.
constexpr int kHistorySchema = 1;

// One bulletin's row set: when it was written (seconds since 1970, UTC), its
// counts, the path it was read from and the title given (may be empty).
struct HistoryEntry {
  long long written = 0;
  const BulletinCounts* counts = nullptr;
  std::string path;
  std::string title;
};

// One row set read back, its rows in the bulletin's order.
struct HistoryRecord {
  long long written = 0;
  BulletinCounts counts;
  std::string path;
  std::string title;
};

enum class AddResult { kAdded, kAlreadyThere, kFailed };

class History {
 public:
  History();
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // Opens the database at `path`, creating it when missing. An add on it is
  // on the disk, its journal's removal too, when add() returns. False, with
  // error() saying why, when it cannot be opened.
  bool open(const std::string& path);
  // Opens the database at `path` only to read it: a missing file is not made.
  bool openToRead(const std::string& path);
  // Every row set, oldest first. False, with error() saying why, when the file
  // is not a history this program can read. An empty file is an empty history.
  bool read(std::vector<HistoryRecord>* records);
  // Adds one row set in one transaction. An entry of the same time and counts
  // is already there and is not added again. On failure error() gives
  // SQLite's reason and the database is as it was.
  AddResult add(const HistoryEntry& entry);
  const std::string& error() const { return error_; }
  // After an open that failed: true when the file is not there.
  bool missing() const { return missing_; }

 private:
  struct Database;
  bool openWith(const std::string& path, int flags);
  std::unique_ptr<Database> database_;
  std::string error_;
  bool missing_ = false;
};

#endif  // ORVALMERE_HISTORY_HISTORY_H_
