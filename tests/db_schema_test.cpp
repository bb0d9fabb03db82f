// The schema script, its cutter, and the engine's start-up paths.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "db/init.h"
#include "db/migrations.h"
#include "harness.h"

namespace korva::db {
namespace {

using korva::testing::TempDir;

std::int64_t count(Pool& pool, const std::string& sql) { return pool.fetch_one<std::int64_t>(sql); }

// Counts sqlite_master tables and leaves out SQLite's internal ones named sqlite_. The _migrations
// table is counted, so a full start gives one more than the 40 CREATE TABLE statements the cutter
// yields.
std::int64_t table_count(Pool& pool) {
  return count(
      pool, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
}
// Indexes that SQLite makes for PRIMARY KEY or UNIQUE constraints have NULL sql in sqlite_master.
// Only explicitly created indexes are counted, so a full schema matches the 70 CREATE INDEX
// statements.
std::int64_t index_count(Pool& pool) {
  return count(pool, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
}

// Opens the file straight through the SQLite C API, without init_database or the pool, so a test
// can plant or change a database before or between starts. A failed open ends the function at the
// ASSERT. A failed statement is reported with SQLite's own message, and the connection is still
// freed and closed.
void raw_exec(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
  // sqlite3_free does nothing with a null pointer, so this line also serves the success case,
  // where err stays null.
  sqlite3_free(err);
  sqlite3_close(db);
}

// A line is dropped only if it is empty, holds nothing but spaces, tabs or CR, or starts with --
// after leading whitespace. A comment after code on the same line is kept.
TEST(DbSchemaScript, CutterKeepsStatementsAndDropsComments) {
  EXPECT_TRUE(schema_line_filter("  id TEXT, -- trailing comment stays"));
  EXPECT_FALSE(schema_line_filter("   -- a comment line"));
  EXPECT_FALSE(schema_line_filter(" \t\r"));
  EXPECT_FALSE(schema_line_filter(""));

  // The sample uses CRLF endings with header, section, blank and tail lines. The expected result
  // shows that the _migrations statement is not among the returned statements. Each statement
  // loses its closing ';' and every '\r', and a multi-line statement is rejoined with plain '\n'.
  const std::string text =
      "-- header\r\nCREATE TABLE IF NOT EXISTS _migrations (v INTEGER);\r\n\r\n-- One\r\nCREATE "
      "TABLE a (\r\n"
      "    x TEXT, -- note\r\n    y TEXT\r\n);\r\n   \r\nCREATE INDEX i ON a(x);\r\n-- tail\r\n";
  EXPECT_EQ(schema_statements(text),
            (std::vector<std::string>{"CREATE TABLE a (\n    x TEXT, -- note\n    y TEXT\n)",
                                      "CREATE INDEX i ON a(x)"}));
}

// Pins the shape of the embedded script: its three header lines, CRLF on every line, and the
// statement counts and order after cutting.
TEST(DbSchemaScript, EmbeddedScriptHasItsDocumentedForm) {
  const std::string_view sql = schema_sql();
  EXPECT_TRUE(sql.starts_with(
      "-- Korva Database Schema v2\r\n-- Local-first SQLite database for testing companion\r\n"
      "-- Restructured with App > Test hierarchy\r\n"));
  // Every line ends in CRLF.
  for (std::size_t i = sql.find('\n'); i != std::string_view::npos; i = sql.find('\n', i + 1))
    ASSERT_TRUE(i > 0 && sql[i - 1] == '\r') << "at byte " << i;
  // 110 = 40 + 70, and the two prefixes cannot both match one statement. So every cut statement is
  // either a CREATE TABLE IF NOT EXISTS or a CREATE INDEX IF NOT EXISTS.
  const auto stmts = schema_statements(sql);
  ASSERT_EQ(stmts.size(), 110u);
  int tables = 0, indexes = 0;
  for (const auto& s : stmts) {
    // Adding the bool result of starts_with to an int counts one per matching statement.
    tables += s.starts_with("CREATE TABLE IF NOT EXISTS ");
    indexes += s.starts_with("CREATE INDEX IF NOT EXISTS ");
  }
  EXPECT_EQ(tables, 40);
  EXPECT_EQ(indexes, 70);
  EXPECT_TRUE(stmts.front().starts_with("CREATE TABLE IF NOT EXISTS settings ("));
  EXPECT_EQ(stmts.back(), "CREATE INDEX IF NOT EXISTS idx_features_sort ON features(sort_order)");
}

// In an empty directory, init_database creates korva.db, runs the whole script and writes a single
// version row.
TEST(DbSchema, NewFolderGetsTheWholeSchemaAndOneVersionRow) {
  TempDir dir;
  PoolHandle pool = init_database(dir.path());
  EXPECT_EQ(table_count(*pool), 41);
  EXPECT_EQ(index_count(*pool), 70);
  EXPECT_EQ(count(*pool, "SELECT COUNT(*) FROM _migrations"), 1);
  EXPECT_EQ(count(*pool, "SELECT version FROM _migrations"), 21);
  // WAL mode and foreign_keys are checked on the connection the pool hands out.
  EXPECT_EQ(pool->fetch_one<std::string>("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(count(*pool, "PRAGMA foreign_keys"), 1);
  // A write is made first, then the -wal and -shm side files are expected beside korva.db.
  pool->execute("INSERT INTO settings (key, value) VALUES ('k', 'v')");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "korva.db-wal"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "korva.db-shm"));
  // Rows only through the version table.
  std::int64_t rows = 0;
  // settings is skipped because the test has just written a row there. Every other table except
  // _migrations must be empty after start-up.
  for (const auto& t :
       pool->fetch_all<std::string>("SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                    "NOT IN ('_migrations', 'settings')"))
    rows += count(*pool, "SELECT COUNT(*) FROM \"" + t + "\"");
  EXPECT_EQ(rows, 0);
}

// applied_at is overwritten behind the engine's back. If the second start re-ran the script or
// rewrote the version row, the fixed value read below would differ.
TEST(DbSchema, SecondStartRunsNothingAndKeepsAppliedAt) {
  TempDir dir;
  init_database(dir.path());
  raw_exec(dir.path() / "korva.db", "UPDATE _migrations SET applied_at = '2001-02-03 04:05:06'");
  PoolHandle pool = init_database(dir.path());
  EXPECT_EQ(pool->fetch_all<std::string>("SELECT version || ' ' || applied_at FROM _migrations"),
            (std::vector<std::string>{"21 2001-02-03 04:05:06"}));
  EXPECT_EQ(table_count(*pool), 41);
}

// The planted file records version 25, above the 21 a fresh start writes. Start-up then creates no
// script tables and keeps the row as it was.
TEST(DbSchema, NewerFileIsLeftUntouched) {
  TempDir dir;
  raw_exec(dir.path() / "korva.db",
           "CREATE TABLE _migrations (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL);"
           "INSERT INTO _migrations VALUES (25, 'then'); CREATE TABLE future (x TEXT);");
  PoolHandle pool = init_database(dir.path());
  EXPECT_EQ(pool->fetch_all<std::string>("SELECT name FROM sqlite_master ORDER BY name"),
            (std::vector<std::string>{"_migrations", "future"}));
  EXPECT_EQ(pool->fetch_all<std::string>("SELECT version || applied_at FROM _migrations"),
            (std::vector<std::string>{"25then"}));
}

// The planted tests table has no status column, so CREATE TABLE IF NOT EXISTS tests leaves it as
// it is. The later idx_tests_status statement then fails. The error comes back as AppError, and
// the failing statement plus the error are written to stderr.
TEST(DbSchema, FailingStatementIsReportedAndTheNextStartSucceedsOnceTheCauseIsGone) {
  TempDir dir;
  // A tests table without `status`: its status index cannot be created.
  raw_exec(dir.path() / "korva.db", "CREATE TABLE tests (id TEXT PRIMARY KEY, app_id TEXT)");
  ::testing::internal::CaptureStderr();
  std::string error;
  try {
    init_database(dir.path());
  } catch (const AppError& e) {
    error = e.display();
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(error,
            "Database error: error returned from database: (code: 1) no such column: status");
  EXPECT_EQ(err,
            "Migration failed on statement:\nCREATE INDEX IF NOT EXISTS idx_tests_status ON "
            "tests(status)\n"
            "Error: error returned from database: (code: 1) no such column: status\n");
  {
    // Pool::open gives a connection without running the schema. The partial state can be
    // inspected, and the blocking table dropped.
    PoolHandle pool = Pool::open(dir.path() / "korva.db");
    // What ran before the failure stays; no version was recorded.
    EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT COUNT(*) FROM _migrations"), 0);
    EXPECT_TRUE(pool->fetch_optional<std::string>(
        "SELECT name FROM sqlite_master WHERE name = 'idx_tests_app'"));
    pool->execute("DROP TABLE tests");
  }
  // The rerun goes over the partial database. The IF NOT EXISTS forms skip objects that already
  // exist, so the full counts and version 21 are reached.
  PoolHandle pool = init_database(dir.path());
  EXPECT_EQ(table_count(*pool), 41);
  EXPECT_EQ(index_count(*pool), 70);
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT version FROM _migrations"), 21);
}

// Starts the built executable with a data directory whose korva.db is plain text. It must exit
// normally with a non-zero status and print the init failure on stderr.
TEST(DbSchema, InvokeEndsWhenKorvaDbIsNotADatabase) {
  TempDir dir;
  {
    std::ofstream f(dir.path() / "korva.db", std::ios::binary);
    for (int i = 0; i < 200; ++i) f << "this is not a database file\n";
  }
  const auto err_file = dir.path() / "stderr.txt";
  // Both paths go inside single quotes for the shell. stdin is /dev/null, stdout is thrown away,
  // and stderr goes to a file read back below.
  const std::string cmd = std::string("'") + KORVA_INVOKE_BIN + "' --data-dir '" +
                          dir.path().string() + "' </dev/null >/dev/null 2>'" + err_file.string() +
                          "'";
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status. WIFEXITED rules out a signal death before WEXITSTATUS is
  // read.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  std::stringstream err;
  err << std::ifstream(err_file).rdbuf();
  EXPECT_NE(err.str().find("Failed to initialize database"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace korva::db
