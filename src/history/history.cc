#include "history/history.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <iterator>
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
  std::string text(int at) {
    const unsigned char* text = sqlite3_column_text(statement_, at);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

bool failed(sqlite3* db, std::string* error) {
  *error = sqlite3_errmsg(db);
  return false;
}

bool run(sqlite3* db, const char* sql, std::string* error) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ||
         failed(db, error);
}

// Runs one statement that gives a single number, as a pragma does.
bool number(sqlite3* db, const char* sql, long long* value) {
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
  return openWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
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
  if (sqlite3_open_v2(name.c_str(), &database_->db, flags, nullptr) !=
      SQLITE_OK) {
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
  if (!number(db, "PRAGMA user_version", &version) ||
      !number(db, "SELECT count(*) FROM sqlite_master", &tables)) {
    return failed(db, error);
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
  if (!bulletin.ready()) return failed(db, error);
  bulletin.bind(1, entry.written);
  bulletin.bind(2, keyOf(regions));
  bulletin.bind(3, entry.path);
  bulletin.bind(4, entry.title);
  if (bulletin.step() != SQLITE_DONE) return failed(db, error);
  *added = sqlite3_changes(db) == 1;
  if (!*added) return true;
  const long long id = sqlite3_last_insert_rowid(db);
  Statement region(db,
                   "INSERT INTO region_count(bulletin, kind, label, count) "
                   "VALUES(?, ?, ?, ?)");
  if (!region.ready()) return failed(db, error);
  for (const Region& row : regions) {
    region.bind(1, id);
    region.bind(2, std::string(row.kind));
    region.bind(3, row.label);
    region.bind(4, row.count);
    if (region.step() != SQLITE_DONE || !region.reset()) {
      return failed(db, error);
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
  if (!run(db, "BEGIN IMMEDIATE", &error_)) return AddResult::kFailed;
  bool added = false;
  bool empty = false;
  if (!checkSchema(db, &empty, &error_) ||
      (empty && !run(db, kSchema, &error_)) ||
      !insertRows(db, entry, &added, &error_) || !run(db, "COMMIT", &error_)) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return AddResult::kFailed;
  }
  return added ? AddResult::kAdded : AddResult::kAlreadyThere;
}

namespace {

// Where a region's row goes in its bulletin's counts.
void place(BulletinCounts* counts, const std::string& kind,
           const std::string& label, int count) {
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
  if (kind == "state") counts->states.push_back({label, count});
  if (kind == "province") counts->provinces.push_back({label, count});
  if (kind != "total") return;
  for (const Total& total : kTotals) {
    if (label == total.label) counts->*total.field = count;
  }
}

// Where each label's row goes, looked up once a label: every row set holds
// the same labels, and a look-up walks the region table.
using RowPlaces = std::map<std::string, int, std::less<>>;

void inOrder(std::vector<CountRow>* rows, int (*rowOf)(std::string_view),
             RowPlaces* places) {
  std::vector<std::pair<int, CountRow>> placed;
  for (CountRow& row : *rows) {
    auto found = places->find(row.label);
    if (found == places->end()) {
      found = places->emplace(row.label, rowOf(row.label)).first;
    }
    placed.emplace_back(found->second, std::move(row));
  }
  std::stable_sort(
      placed.begin(), placed.end(),
      [](const auto& a, const auto& b) { return a.first < b.first; });
  rows->clear();
  for (auto& [place, row] : placed) rows->push_back(std::move(row));
}

void inBulletinOrder(BulletinCounts* counts, RowPlaces* states,
                     RowPlaces* provinces) {
  inOrder(&counts->states, stateRowOf, states);
  inOrder(&counts->provinces, provinceRowOf, provinces);
}

bool readRows(sqlite3* db, std::vector<HistoryRecord>* records,
              std::string* error) {
  Statement bulletins(db,
                      "SELECT id, written, path, title FROM bulletin "
                      "ORDER BY written, id");
  Statement regions(db,
                    "SELECT kind, label, count FROM region_count "
                    "WHERE bulletin = ? ORDER BY label");
  if (!bulletins.ready() || !regions.ready()) return failed(db, error);
  RowPlaces states;
  RowPlaces provinces;
  int step = SQLITE_ROW;
  while ((step = bulletins.step()) == SQLITE_ROW) {
    HistoryRecord record;
    record.written = bulletins.column(1);
    record.path = bulletins.text(2);
    record.title = bulletins.text(3);
    regions.bind(1, bulletins.column(0));
    int row = SQLITE_ROW;
    while ((row = regions.step()) == SQLITE_ROW) {
      place(&record.counts, regions.text(0), regions.text(1),
            static_cast<int>(regions.column(2)));
    }
    if (row != SQLITE_DONE || !regions.reset()) return failed(db, error);
    inBulletinOrder(&record.counts, &states, &provinces);
    records->push_back(std::move(record));
  }
  return step == SQLITE_DONE || failed(db, error);
}

}  // namespace

bool History::read(std::vector<HistoryRecord>* records) {
  if (database_ == nullptr || database_->db == nullptr) {
    error_ = "not open";
    return false;
  }
  sqlite3* db = database_->db;
  // One read transaction, so a writer's row set is seen whole or not at all.
  if (!run(db, "BEGIN", &error_)) return false;
  bool empty = false;
  const bool read = checkSchema(db, &empty, &error_) &&
                    (empty || readRows(db, records, &error_));
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return read;
}
