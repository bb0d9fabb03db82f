// The connection layer's overhead: 10,000 inserts and a 10,000-row select of
// app rows through db::Pool against the same statements on the raw C API.
//
// Raw/* prepares each statement per call, as the layer does (the same work
// without the layer); RawReused/* prepares once and resets, the best the C API
// can do. Inserts run inside one transaction on both sides, so the commit's
// disk sync does not hide the per-statement cost. Ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/init.h"
#include "repositories/app_repo.h"

namespace korva::bench {

// The rows the catalogue reads, decoded by column name as the layer does.
using AppRow = AppRecord;

namespace {

// Every timed iteration inserts or reads this many rows, and SetItemsProcessed multiplies the
// iteration count by it so the report shows rows per second.
constexpr int kRows = 10'000;
// Seven placeholders in the order of the listed columns; bind_row and Insert_Layer's call both
// fill them in this order.
constexpr const char* kInsert =
    "INSERT INTO apps (id, name, description, requirements, icon_path, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, "
    "?, ?, ?)";
// SELECT * returns columns in table order, which Select_Raw reads by position 0 to 6 while the
// layer decodes them by name.
constexpr const char* kSelect = "SELECT * FROM apps";
// One fixed timestamp for both created_at and updated_at, so every road writes the same text for
// them.
constexpr const char* kNow = "2025-01-01T00:00:00.000000Z";

// Ids come from the row number, zero-padded to twelve digits: i = 42 gives
// 00000000-0000-4000-8000-000000000042. Each iteration reinserts the same ids, which is why the
// timed loops empty the table first.
std::string row_id(int i) { return fmt::format("00000000-0000-4000-8000-{:012}", i); }

// A data folder with the full schema, removed at exit.
struct Folder {
  std::filesystem::path path;
  // The path joins the process id and the benchmark's name, so each benchmark of a run gets its
  // own folder; anything left at that path from an earlier run is removed before the schema is
  // made.
  explicit Folder(const char* name) {
    path = std::filesystem::temp_directory_path() /
           fmt::format("korva-db-bench-{}-{}", ::getpid(), name);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    // Builds the schema in the folder; the pool handle it returns is dropped here, and each
    // benchmark opens its own connection to the file afterwards.
    db::init_database(path);
  }
  ~Folder() {
    // Removal errors land in the error_code, so the destructor never throws.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

struct RawDb {
  sqlite3* db = nullptr;
  explicit RawDb(const std::filesystem::path& file) {
    // Opened without SQLITE_OPEN_CREATE, so the database file must already exist, as the Folder's
    // schema setup leaves it; FULLMUTEX serialises use of the connection across threads.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
  }
  ~RawDb() { sqlite3_close_v2(db); }
  // sqlite3_exec runs each statement of the text in turn and ignores any rows.
  void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

void bind_text(sqlite3_stmt* st, int i, const std::string& s) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, which callers rely on because
  // they pass temporaries, such as fmt::format results, that die at the end of the full
  // expression.
  sqlite3_bind_text64(st, i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
// Fills all seven placeholders as Insert_Layer's call does: description text on even rows and NULL
// on odd ones, requirements and icon_path NULL, both times kNow. The index only shapes the name
// and description; the id arrives already made.
void bind_row(sqlite3_stmt* st, int i, const std::string& id) {
  bind_text(st, 1, id);
  bind_text(st, 2, fmt::format("App {}", i));
  if (i % 2 == 0) {
    bind_text(st, 3, "An application under test");
  } else {
    sqlite3_bind_null(st, 3);
  }
  sqlite3_bind_null(st, 4);
  sqlite3_bind_null(st, 5);
  bind_text(st, 6, kNow);
  bind_text(st, 7, kNow);
}

std::optional<std::string> column_opt(sqlite3_stmt* st, int i) {
  // NULL becomes nullopt; any other value is read as text together with its byte count.
  if (sqlite3_column_type(st, i) == SQLITE_NULL) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                     static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
}
// A NULL in a required column reads as the empty string.
std::string column_text(sqlite3_stmt* st, int i) { return column_opt(st, i).value_or(""); }

// ---- inserts ----

void Insert_Layer(benchmark::State& state) {
  Folder folder("insert-layer");
  db::PoolHandle pool = db::init_database(folder.path);
  for (auto _ : state) {
    // The table is emptied with the clock paused, so only BEGIN, the inserts and COMMIT are timed,
    // and every iteration starts from an empty table.
    state.PauseTiming();
    pool->execute("DELETE FROM apps");
    state.ResumeTiming();
    pool->execute("BEGIN");
    for (int i = 0; i < kRows; ++i) {
      const std::optional<std::string> description =
          i % 2 == 0 ? std::optional<std::string>("An application under test") : std::nullopt;
      // The two empty optionals stand where bind_row binds NULL for requirements and icon_path.
      pool->execute(kInsert, row_id(i), fmt::format("App {}", i), description,
                    std::optional<std::string>{}, std::optional<std::string>{}, kNow, kNow);
    }
    pool->execute("COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void Insert_Raw(benchmark::State& state) {
  Folder folder("insert-raw");
  RawDb raw(folder.path / "korva.db");
  for (auto _ : state) {
    state.PauseTiming();
    raw.exec("DELETE FROM apps");
    state.ResumeTiming();
    raw.exec("BEGIN");
    for (int i = 0; i < kRows; ++i) {
      sqlite3_stmt* st = nullptr;
      // A fresh prepare and finalize for every row, so the gap to Insert_Layer is the layer's own
      // work around the same statements.
      sqlite3_prepare_v2(raw.db, kInsert, -1, &st, nullptr);
      bind_row(st, i, row_id(i));
      sqlite3_step(st);
      // Reads the row's change count and keeps the optimiser from dropping that read.
      benchmark::DoNotOptimize(sqlite3_changes(raw.db));
      sqlite3_finalize(st);
    }
    raw.exec("COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void Insert_RawReused(benchmark::State& state) {
  Folder folder("insert-reused");
  RawDb raw(folder.path / "korva.db");
  sqlite3_stmt* st = nullptr;
  // Prepared once, outside the timed loop; reset rewinds the statement for the next row and keeps
  // the old bindings, all of which bind_row overwrites.
  sqlite3_prepare_v2(raw.db, kInsert, -1, &st, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    raw.exec("DELETE FROM apps");
    state.ResumeTiming();
    raw.exec("BEGIN");
    for (int i = 0; i < kRows; ++i) {
      bind_row(st, i, row_id(i));
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    raw.exec("COMMIT");
  }
  // Finalized only after the last iteration, since every iteration reuses this one statement.
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// ---- select ----

void fill(sqlite3* db) {
  // DELETE and BEGIN go in one exec, which runs them in turn, so all kRows inserts land in the
  // single transaction committed below.
  sqlite3_exec(db, "DELETE FROM apps; BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kInsert, -1, &st, nullptr);
  for (int i = 0; i < kRows; ++i) {
    bind_row(st, i, row_id(i));
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void Select_Layer(benchmark::State& state) {
  Folder folder("select-layer");
  {
    RawDb raw(folder.path / "korva.db");
    fill(raw.db);
  }
  db::PoolHandle pool = db::init_database(folder.path);
  for (auto _ : state) {
    // Decodes each row by column name into AppRecord; the count check marks the run as failed if
    // the fill did not land.
    auto rows = pool->fetch_all<AppRow>(kSelect);
    if (rows.size() != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void Select_Raw(benchmark::State& state) {
  Folder folder("select-raw");
  RawDb raw(folder.path / "korva.db");
  fill(raw.db);
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.db, kSelect, -1, &st, nullptr);
    // A new vector per iteration, so the raw road builds its result from nothing, as the layer's
    // fetch does.
    std::vector<AppRow> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Columns by position: 0, 1, 5 and 6 required, 2 to 4 optional, in the order of AppRecord's
      // brace-initialised fields.
      rows.push_back(AppRow{column_text(st, 0), column_text(st, 1), column_opt(st, 2),
                            column_opt(st, 3), column_opt(st, 4), column_text(st, 5),
                            column_text(st, 6)});
    }
    sqlite3_finalize(st);
    if (rows.size() != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(Insert_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(Insert_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(Insert_RawReused)->Unit(benchmark::kMillisecond);
BENCHMARK(Select_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(Select_Raw)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Records each run's adjusted real time under its function name, then prints the usual console
  // lines.
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the benchmark; without, its one run.
    for (const auto& r : runs) {
      // A failed run records no time, so print_ratio skips any pair that involves it.
      if (r.error_occurred) continue;
      const std::string name = r.run_name.function_name;
      // A median, once recorded, is never replaced by a single run of the same name.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        // The adjusted time is per iteration in the benchmark's own unit; all five benchmarks use
        // milliseconds, so the units cancel in a ratio.
        times_[name] = r.GetAdjustedRealTime();
        medians_.insert(name);
      } else if (r.run_type == Run::RT_Iteration && !medians_.count(name)) {
        times_[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Divides a's time by b's: 120 ms over 40 ms prints "ratio insert layer/raw = 3.00". Nothing is
  // printed when either name has no time, for example when a filter left it out, or when b's time
  // is not positive.
  void print_ratio(const std::string& what, const std::string& a, const std::string& b) const {
    const auto ia = times_.find(a);
    const auto ib = times_.find(b);
    if (ia == times_.end() || ib == times_.end() || ib->second <= 0) return;
    std::fputs(fmt::format("ratio {} = {:.2f}\n", what, ia->second / ib->second).c_str(), stdout);
  }

 private:
  std::map<std::string, double> times_;
  std::set<std::string> medians_;
};

}  // namespace
}  // namespace korva::bench

int main(int argc, char** argv) {
  // Initialize consumes the flags the library knows; anything left over is reported and ends the
  // program with status 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  korva::bench::RatioReporter reporter;
  // Every selected benchmark runs through the recording reporter, so the ratios can only be
  // printed after this returns.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("insert layer/raw", "Insert_Layer", "Insert_Raw");
  reporter.print_ratio("insert layer/raw-reused", "Insert_Layer", "Insert_RawReused");
  reporter.print_ratio("select layer/raw", "Select_Layer", "Select_Raw");
  benchmark::Shutdown();
  return 0;
}
