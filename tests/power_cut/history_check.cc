// history-check FILE: what a crash state's history holds, for the guest of
// the power-cut check. It opens the database to write, as any writer would,
// so that SQLite rolls back a hot journal first. Prints the journal that
// was beside it, integrity_check's answer, and each row set's count of
// region rows, one a line. Exits 1 when the database cannot be opened.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

// The journal beside the database before SQLite sees it: its size, or none.
void printJournal(const std::string& path) {
  struct stat journal {};
  if (stat((path + "-journal").c_str(), &journal) == 0) {
    std::printf("journal %lld bytes\n",
                static_cast<long long>(journal.st_size));
  } else {
    std::printf("journal none\n");
  }
}

// Prints each row of `sql`, its columns after `head`, and says whether the
// statement ran to its end.
bool printRows(sqlite3* db, const char* head, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    std::printf("%s failed: %s\n", head, sqlite3_errmsg(db));
    return false;
  }
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    std::string line = head;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      line += " ";
      line += text != nullptr ? reinterpret_cast<const char*>(text) : "null";
    }
    std::printf("%s\n", line.c_str());
  }
  if (step != SQLITE_DONE)
    std::printf("%s failed: %s\n", head, sqlite3_errmsg(db));
  sqlite3_finalize(statement);
  return step == SQLITE_DONE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: history-check FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  printJournal(path);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    std::printf("open failed: %s\n", db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return 1;
  }
  sqlite3_busy_timeout(db, 5000);
  // integrity_check reads the file, and a read rolls back a hot journal.
  const bool read =
      printRows(db, "integrity", "PRAGMA integrity_check") &&
      printRows(db, "rowset",
                "SELECT id, written, (SELECT count(*) FROM region_count "
                "WHERE bulletin = bulletin.id) FROM bulletin ORDER BY id");
  sqlite3_close(db);
  return read ? 0 : 1;
}
