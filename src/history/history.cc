#include "history/history.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The schema of version 1. A bulletin's key is its time and all its counts
// in order, so the same bulletin added twice is one row set.
constexpr char kSchema[] =
    "CREATE TABLE bulletin("
    " id INTEGER PRIMARY KEY,"
    " written INTEGER NOT NULL,"
    " counts TEXT NOT NULL,"
    " path TEXT NOT NULL,"
    " title TEXT NOT NULL,"
    " UNIQUE(written, counts));"
    "CREATE TABLE region_count("
    " bulletin INTEGER NOT NULL REFERENCES bulletin(id),"
    " kind TEXT NOT NULL,"
    " label TEXT NOT NULL,"
    " count INTEGER NOT NULL,"
    " PRIMARY KEY(bulletin, kind, label)) WITHOUT ROWID;"
    "PRAGMA user_version = 1;";

struct Region {
  const char* kind;
  std::string label;
  int count;
};

std::vector<Region> regionsOf(const BulletinCounts& counts) {
  std::vector<Region> regions;
  for (const CountRow& row : counts.states) {
    regions.push_back({"state", row.label, row.count});
  }
  for (const CountRow& row : counts.provinces) {
    regions.push_back({"province", row.label, row.count});
  }
  const Region totals[] = {
      {"total", "United States", counts.unitedStates},
      {"total", "Canada", counts.canada},
      {"total", "Other Countries", counts.otherCountries},
      {"total", "Total", counts.total},
  };
  regions.insert(regions.end(), std::begin(totals), std::end(totals));
  return regions;
}

std::string keyOf(const std::vector<Region>& regions) {
  std::string key;
  for (const Region& region : regions) {
    key += (key.empty() ? "" : ",") + std::to_string(region.count);
  }
  return key;
}

// A prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ready() const { return statement_ != nullptr; }
  void bind(int at, long long value) {
    sqlite3_bind_int64(statement_, at, value);
  }
  void bind(int at, const std::string& text) {
    sqlite3_bind_text(statement_, at, text.data(),
                      static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  int step() { return sqlite3_step(statement_); }
  bool reset() { return sqlite3_reset(statement_) == SQLITE_OK; }
  long long column(int at) { return sqlite3_column_int64(statement_, at); }
  std::string text(int at) { return std::string(view(at)); }
  // Good until the next step.
  std::string_view view(int at) {
    const unsigned char* text = sqlite3_column_text(statement_, at);
    if (text == nullptr) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(statement_, at))};
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// SQLite's reason for the last failure, in `error`; always false.
bool sqliteFailed(sqlite3* db, std::string* error) {
  *error = sqlite3_errmsg(db);
  return false;
}

bool execute(sqlite3* db, const char* sql, std::string* error) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ||
         sqliteFailed(db, error);
}

// Runs one statement that gives a single number, as a pragma does.
bool singleNumber(sqlite3* db, const char* sql, long long* value) {
  Statement statement(db, sql);
  if (!statement.ready() || statement.step() != SQLITE_ROW) return false;
  *value = statement.column(0);
  return true;
}

}  // namespace

struct History::Database {
  ~Database() { sqlite3_close(db); }
  sqlite3* db = nullptr;
};

History::History() = default;
History::~History() = default;

bool History::open(const std::string& path) {
  // FULL syncs the database at a commit, but not the directory once the
  // journal is deleted: after a power cut the journal may come back, and
  // the next open rolls the commit back. EXTRA syncs the directory too, so
  // an add is on the disk when it says it is done.
  return openWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) &&
         execute(database_->db, "PRAGMA synchronous = EXTRA", &error_);
}

bool History::openToRead(const std::string& path) {
  return openWith(path, SQLITE_OPEN_READONLY);
}

bool History::openWith(const std::string& path, int flags) {
  // An empty name would be a database in memory, gone at the end.
  if (path.empty()) {
    error_ = "no file named";
    return false;
  }
  database_ = std::make_unique<Database>();
  // A relative name such as "file:x" is a file, never a URI.
  const std::string name = path[0] == '/' ? path : "./" + path;
  // One thread uses a connection, so SQLite need not guard it.
  if (sqlite3_open_v2(name.c_str(), &database_->db, flags | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    error_ = database_->db != nullptr ? sqlite3_errmsg(database_->db)
                                      : "out of memory";
    missing_ = database_->db != nullptr &&
               sqlite3_system_errno(database_->db) ==
                   static_cast<int>(std::errc::no_such_file_or_directory);
    return false;
  }
  sqlite3_extended_result_codes(database_->db, 0);
  sqlite3_busy_timeout(database_->db, kHistoryBusySeconds * 1000);
  return true;
}

namespace {

// Within the transaction: a new database gets the schema; one of a later
// schema, or another program's database, is left alone. `empty` is set when
// the database has no schema yet.
bool checkSchema(sqlite3* db, bool* empty, std::string* error) {
  long long version = 0;
  long long tables = 0;
  if (!singleNumber(db, "PRAGMA user_version", &version) ||
      !singleNumber(db, "SELECT count(*) FROM sqlite_master", &tables)) {
    return sqliteFailed(db, error);
  }
  if (version > kHistorySchema) {
    *error = "schema version " + std::to_string(version) +
             " is newer than this bbsview's " + std::to_string(kHistorySchema);
    return false;
  }
  if (version == kHistorySchema) return true;
  if (tables != 0) {
    *error = "not a history: it holds other tables";
    return false;
  }
  *empty = true;
  return true;
}

// Within the transaction: the bulletin's row, then one row a region. `added`
// is false when the row was already there.
bool insertRows(sqlite3* db, const HistoryEntry& entry, bool* added,
                std::string* error) {
  const std::vector<Region> regions = regionsOf(*entry.counts);
  Statement bulletin(db,
                     "INSERT OR IGNORE INTO bulletin(written, counts, path, "
                     "title) VALUES(?, ?, ?, ?)");
  if (!bulletin.ready()) return sqliteFailed(db, error);
  bulletin.bind(1, entry.written);
  bulletin.bind(2, keyOf(regions));
  bulletin.bind(3, entry.path);
  bulletin.bind(4, entry.title);
  if (bulletin.step() != SQLITE_DONE) return sqliteFailed(db, error);
  *added = sqlite3_changes(db) == 1;
  if (!*added) return true;
  const long long id = sqlite3_last_insert_rowid(db);
  Statement region(db,
                   "INSERT INTO region_count(bulletin, kind, label, count) "
                   "VALUES(?, ?, ?, ?)");
  if (!region.ready()) return sqliteFailed(db, error);
  for (const Region& row : regions) {
    region.bind(1, id);
    region.bind(2, std::string(row.kind));
    region.bind(3, row.label);
    region.bind(4, row.count);
    if (region.step() != SQLITE_DONE || !region.reset()) {
      return sqliteFailed(db, error);
    }
  }
  return true;
}

}  // namespace

AddResult History::add(const HistoryEntry& entry) {
  if (database_ == nullptr || database_->db == nullptr) {
    error_ = "not open";
    return AddResult::kFailed;
  }
  sqlite3* db = database_->db;
  // IMMEDIATE takes the write lock first, so two writers wait for each other
  // in the busy timeout rather than fail on an upgrade.
  if (!execute(db, "BEGIN IMMEDIATE", &error_)) return AddResult::kFailed;
  bool added = false;
  bool empty = false;
  if (!checkSchema(db, &empty, &error_) ||
      (empty && !execute(db, kSchema, &error_)) ||
      !insertRows(db, entry, &added, &error_) ||
      !execute(db, "COMMIT", &error_)) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return AddResult::kFailed;
  }
  return added ? AddResult::kAdded : AddResult::kAlreadyThere;
}

namespace {

// The region of each label. Finding one walks the region table, and every
// row set holds the same labels, so each is found once a read.
class RegionNumbers {
 public:
  explicit RegionNumbers(int (*regionOf)(std::string_view))
      : regionOf_(regionOf) {}

  int of(std::string_view label) {
    auto found = numbers_.find(label);
    if (found == numbers_.end()) {
      found = numbers_.emplace(std::string(label), regionOf_(label)).first;
    }
    return found->second;
  }

 private:
  int (*regionOf_)(std::string_view);
  std::map<std::string, int, std::less<>> numbers_;
};

struct Regions {
  RegionNumbers states{stateRowOf};
  RegionNumbers provinces{provinceRowOf};
};

// Where a region's row goes in its bulletin's counts.
void place(BulletinCounts* counts, Regions* regions, std::string_view kind,
           std::string_view label, int count) {
  struct Total {
    const char* label;
    int BulletinCounts::*field;
  };
  static const Total kTotals[] = {
      {"United States", &BulletinCounts::unitedStates},
      {"Canada", &BulletinCounts::canada},
      {"Other Countries", &BulletinCounts::otherCountries},
      {"Total", &BulletinCounts::total},
  };
  if (kind == "state") {
    counts->states.push_back(
        {std::string(label), count, regions->states.of(label)});
  }
  if (kind == "province") {
    counts->provinces.push_back(
        {std::string(label), count, regions->provinces.of(label)});
  }
  if (kind != "total") return;
  for (const Total& total : kTotals) {
    if (label == total.label) counts->*total.field = count;
  }
}

void inBulletinOrder(BulletinCounts* counts) {
  const auto byRegion = [](const CountRow& a, const CountRow& b) {
    return a.region < b.region;
  };
  std::stable_sort(counts->states.begin(), counts->states.end(), byRegion);
  std::stable_sort(counts->provinces.begin(), counts->provinces.end(),
                   byRegion);
}

// The rows a bulletin shows: a label on two rows is one.
constexpr std::size_t kStateRows = 51;
constexpr std::size_t kProvinceRows = 9;

bool readRows(sqlite3* db, std::vector<HistoryRecord>* records,
              std::string* error) {
  Statement bulletins(db,
                      "SELECT id, written, path, title FROM bulletin "
                      "ORDER BY written, id");
  Statement regions(db,
                    "SELECT kind, label, count FROM region_count "
                    "WHERE bulletin = ? ORDER BY kind, label");
  if (!bulletins.ready() || !regions.ready()) return sqliteFailed(db, error);
  Regions numbers;
  int step = SQLITE_ROW;
  while ((step = bulletins.step()) == SQLITE_ROW) {
    HistoryRecord record;
    record.counts.states.reserve(kStateRows);
    record.counts.provinces.reserve(kProvinceRows);
    record.written = bulletins.column(1);
    record.path = bulletins.text(2);
    record.title = bulletins.text(3);
    regions.bind(1, bulletins.column(0));
    int row = SQLITE_ROW;
    while ((row = regions.step()) == SQLITE_ROW) {
      // No bulletin holds a count near an int's bounds; one beyond them is
      // not cut to fit.
      const long long count = regions.column(2);
      if (count < std::numeric_limits<int>::min() ||
          count > std::numeric_limits<int>::max()) {
        *error = "not a history: a count of " + std::to_string(count);
        return false;
      }
      place(&record.counts, &numbers, regions.view(0), regions.view(1),
            static_cast<int>(count));
    }
    if (row != SQLITE_DONE || !regions.reset()) return sqliteFailed(db, error);
    inBulletinOrder(&record.counts);
    records->push_back(std::move(record));
  }
  return step == SQLITE_DONE || sqliteFailed(db, error);
}

}  // namespace

bool History::read(std::vector<HistoryRecord>* records) {
  if (database_ == nullptr || database_->db == nullptr) {
    error_ = "not open";
    return false;
  }
  sqlite3* db = database_->db;
  // One read transaction, so a writer's row set is seen whole or not at all.
  if (!execute(db, "BEGIN", &error_)) return false;
  bool empty = false;
  const bool read = checkSchema(db, &empty, &error_) &&
                    (empty || readRows(db, records, &error_));
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return read;
}
