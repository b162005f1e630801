// unsafe-add HISTORY SOURCE: adds to HISTORY the row sets of SOURCE that it
// lacks, with no journal, in two transactions: the bulletins' rows, then
// their region rows. The power-cut check must find that this
// breaks the history: a crash state holds a row set in part.
#include <sqlite3.h>

#include <cstdio>

namespace {

const char kAdd[] =
    "PRAGMA journal_mode = OFF;"
    "PRAGMA synchronous = FULL;"
    "ATTACH ?1 AS source;"
    "INSERT OR IGNORE INTO main.bulletin SELECT * FROM source.bulletin;"
    "INSERT OR IGNORE INTO main.region_count SELECT * FROM "
    "source.region_count;";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: unsafe-add HISTORY SOURCE\n");
    return 2;
  }
  sqlite3* db = nullptr;
  int status = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr);
  // ATTACH takes its file name as a bound value, so it runs on its own.
  const char* sql = kAdd;
  while (status == SQLITE_OK && *sql != '\0') {
    sqlite3_stmt* statement = nullptr;
    status = sqlite3_prepare_v2(db, sql, -1, &statement, &sql);
    if (status != SQLITE_OK || statement == nullptr) break;
    sqlite3_bind_text(statement, 1, argv[2], -1, SQLITE_STATIC);
    const int step = sqlite3_step(statement);
    status = step == SQLITE_DONE || step == SQLITE_ROW ? SQLITE_OK : step;
    sqlite3_finalize(statement);
  }
  if (status != SQLITE_OK) {
    std::fprintf(stderr, "unsafe-add: %s\n", db ? sqlite3_errmsg(db) : "?");
  }
  sqlite3_close(db);
  return status == SQLITE_OK ? 0 : 1;
}
