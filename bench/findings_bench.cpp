// The editor's save and the widest findings read: bulk_replace_document_blocks
// of 1,000 blocks, and list_issues over 10,000 issues. Each goes the whole road
// through the dispatcher (argument decoding, the task hop, row reading by
// column name, the reply as JSON text) and is set against the same statements
// on the raw SQLite C API with the rows written to JSON by hand. Compare the
// pairs: Dispatch/* over Raw/*.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "repositories/repos.h"
#include "util/timestamp.h"
#include "util/uuid.h"

namespace {

using korva::Json;

constexpr int kIssues = 10'000;
constexpr int kBlocks = 1'000;

struct Env : korva::bench::DispatchEnv {
  std::string test_id = korva::new_uuid();
  Json blocks = Json::array();  // the page's save of one document
  std::string raw_buffer;       // reused by the raw roads

  Env() : DispatchEnv("findings") { fill(); }

  korva::db::Pool& pool() { return *app->state().try_get<korva::IssueRepo>()->pool; }

  // Rows like a tester's: some optional fields empty, texts that need escaping.
  void fill() {
    const std::string app_id = korva::new_uuid();
    pool().transaction([&](korva::db::Connection& c) {
      const std::string now = korva::now_rfc3339();
      c.execute("INSERT INTO apps (id, name, created_at, updated_at) VALUES (?, 'Shop', ?, ?)",
                app_id, now, now);
      c.execute(
          "INSERT INTO tests (id, app_id, name, created_at, updated_at) VALUES (?, ?, 'x', ?, ?)",
          test_id, app_id, now, now);
      for (int i = 1; i <= kIssues; ++i) {
        c.execute(
            "INSERT INTO issues (id, test_id, number, title, description, status, priority, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            korva::new_uuid(), i % 4 == 0 ? std::optional<std::string>() : std::optional(test_id),
            i, fmt::format("Button {} \"Save\" does nothing", i),
            i % 3 == 0 ? std::optional<std::string>()
                       : fmt::format("Steps:\n1. open\n2. click {}", i),
            i % 5 == 0 ? "verified" : "open", i % 2 == 0 ? "high" : "medium", now, now);
      }
    });
    for (int i = 0; i < kBlocks; ++i) {
      Json b = {
          {"test_id", test_id},
          {"block_type", i % 10 == 0 ? "heading2" : "paragraph"},
          {"content", fmt::format("Line {} of the notes, with \"quotes\" and a tab\there", i)}};
      if (i % 7 == 0) {
        b["block_type"] = "todo";
        b["checked"] = i % 2 == 0;
      }
      if (i % 11 == 0) b["indent_level"] = 1;
      blocks.push_back(std::move(b));
    }
  }
};

Env& env() {
  static Env e;
  return e;
}

using korva::bench::append_row;
using korva::bench::bind_opt_flag;
using korva::bench::bind_opt_text;

const std::vector<const char*> kIssueKeys = {
    "id",       "test_id",       "number",       "title",      "description", "status",
    "priority", "screenshot_id", "recording_id", "created_at", "updated_at"};
constexpr const char* kListIssuesSql =
    "SELECT id, test_id, number, title, description, status, priority, screenshot_id, "
    "recording_id, "
    "created_at, updated_at FROM issues WHERE 1=1 ORDER BY number DESC";

// The list on the pool's own connection, JSON by hand into a buffer that keeps
// its capacity between calls (the best case for the hand-written road).
const std::string& raw_list_issues() {
  std::string& out = env().raw_buffer;
  return env().pool().with([&](korva::db::Connection& c) -> const std::string& {
    return korva::bench::select_as_json(c.raw(), kListIssuesSql, kIssueKeys, out);
  });
}

const std::vector<const char*> kBlockKeys = {
    "id",           "test_id",      "block_type", "content",       "checked",
    "language",     "callout_type", "image_path", "image_caption", "collapsed",
    "indent_level", "sort_order",   "created_at", "updated_at"};

// The same statements as the command: one transaction, the delete, then an
// insert and a read-back per block; each statement prepared once per save.
const std::string& raw_bulk_replace() {
  Env& e = env();
  std::string& out = e.raw_buffer;
  return e.pool().with([&](korva::db::Connection& c) -> const std::string& {
    sqlite3* db = c.raw();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* del = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM document_blocks WHERE test_id = ?", -1, &del, nullptr);
    sqlite3_bind_text(del, 1, e.test_id.data(), static_cast<int>(e.test_id.size()), SQLITE_STATIC);
    sqlite3_step(del);
    sqlite3_finalize(del);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO document_blocks (id, test_id, block_type, content, checked, language, "
        "callout_type, image_path, image_caption, collapsed, indent_level, sort_order, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &ins, nullptr);
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT id, test_id, block_type, content, checked, language, callout_type, "
        "image_path, image_caption, collapsed, indent_level, sort_order, created_at, "
        "updated_at FROM document_blocks WHERE id = ?",
        -1, &sel, nullptr);
    out.clear();
    out += '[';
    int position = 0;
    for (const auto& b : e.blocks) {
      const std::string id = korva::new_uuid();
      const std::string now = korva::now_rfc3339();
      sqlite3_bind_text(ins, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
      bind_opt_text(ins, 2, b, "test_id");
      bind_opt_text(ins, 3, b, "block_type");
      const auto content = b.find("content");
      if (content == b.end() || content->is_null()) {
        sqlite3_bind_text(ins, 4, "", 0, SQLITE_STATIC);
      } else {
        bind_opt_text(ins, 4, b, "content");
      }
      bind_opt_flag(ins, 5, b, "checked");
      bind_opt_text(ins, 6, b, "language");
      bind_opt_text(ins, 7, b, "callout_type");
      bind_opt_text(ins, 8, b, "image_path");
      bind_opt_text(ins, 9, b, "image_caption");
      bind_opt_flag(ins, 10, b, "collapsed");
      sqlite3_bind_int(ins, 11, b.value("indent_level", 0));
      sqlite3_bind_int(ins, 12, position++);
      sqlite3_bind_text(ins, 13, now.data(), static_cast<int>(now.size()), SQLITE_STATIC);
      sqlite3_bind_text(ins, 14, now.data(), static_cast<int>(now.size()), SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
      sqlite3_bind_text(sel, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
      if (sqlite3_step(sel) == SQLITE_ROW) {
        if (position > 1) out += ',';
        append_row(out, sel, kBlockKeys);
      }
      sqlite3_reset(sel);
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(sel);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    out += ']';
    return out;
  });
}

void Dispatch_ListIssues(benchmark::State& state) {
  const Json args = {{"filter", Json::object()}};
  for (auto _ : state) benchmark::DoNotOptimize(env().send("list_issues", args));
}
void Raw_ListIssues(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(raw_list_issues());
}
void Dispatch_BulkReplaceBlocks(benchmark::State& state) {
  const Json args = {{"testId", env().test_id}, {"blocks", env().blocks}};
  for (auto _ : state) benchmark::DoNotOptimize(env().send("bulk_replace_document_blocks", args));
}
void Raw_BulkReplaceBlocks(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(raw_bulk_replace());
}

// Both roads must give the same answer, or the comparison means nothing. The
// replaces make new ids and times, so those are set aside there.
void Check_SameText(benchmark::State& state) {
  const bool list = env().send("list_issues", {{"filter", Json::object()}}) == raw_list_issues();
  auto without_fresh = [](Json rows) {
    for (auto& r : rows) {
      r.erase("id");
      r.erase("created_at");
      r.erase("updated_at");
    }
    return rows;
  };
  const Json via_dispatch = without_fresh(Json::parse(env().send(
      "bulk_replace_document_blocks", {{"testId", env().test_id}, {"blocks", env().blocks}})));
  const Json via_raw = without_fresh(Json::parse(raw_bulk_replace()));
  for (auto _ : state) {
  }
  if (!list) state.SkipWithError("list_issues: the two roads answer different texts");
  if (via_dispatch != via_raw || via_raw.size() != static_cast<std::size_t>(kBlocks)) {
    state.SkipWithError("bulk_replace_document_blocks: the two roads store different blocks");
  }
}

}  // namespace

BENCHMARK(Check_SameText)->Iterations(1);
BENCHMARK(Dispatch_ListIssues)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_ListIssues)->Unit(benchmark::kMillisecond);
BENCHMARK(Dispatch_BulkReplaceBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_BulkReplaceBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
