// The screenshot editor's save and the widest marker read:
// bulk_replace_screenshot_drawings of 500 drawings, and
// list_screenshot_markers_by_test over the 5,000 markers of one test's
// screenshots (with markers of another test beside them). Each goes the whole
// road through the dispatcher (argument decoding, the task hop, row reading by
// column name, the reply as JSON text) and is set against the same statements
// on the raw SQLite C API with the rows written to JSON by hand. Compare the
// pairs: Dispatch/* over Raw/*.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "repositories/repos.h"
#include "util/timestamp.h"
#include "util/uuid.h"

namespace {

using korva::Json;
using korva::bench::append_row;
using korva::bench::bind_opt_int;
using korva::bench::bind_opt_real;
using korva::bench::bind_opt_text;

// These markers sit on the fifty screenshots of test_id; the join must return exactly this many,
// and Check_SameText checks that count.
constexpr int kMarkers = 5'000;       // on the screenshots of the measured test
// These sit on one screenshot of a second test, so the query's test filter has rows to leave out.
constexpr int kOtherMarkers = 1'000;  // on a screenshot of another test
constexpr int kShots = 50;
// Each save replaces this many drawings on drawn_shot.
constexpr int kDrawings = 500;

struct Env : korva::bench::DispatchEnv {
  std::string test_id = korva::new_uuid();
  // A screenshot of test_id that gets drawings but no markers.
  std::string drawn_shot = korva::new_uuid();
  Json drawings = Json::array();  // the editor's save of one screenshot
  std::string raw_buffer;         // reused by the raw roads

  Env() : DispatchEnv("media-records") { fill(); }

  // fill and the raw roads all run on this pool.
  korva::db::Pool& pool() { return *app->state().try_get<korva::ScreenshotRepo>()->pool; }

  void fill() {
    const std::string app_id = korva::new_uuid();
    const std::string other_test = korva::new_uuid();
    // All of fill's rows go in one transaction.
    pool().transaction([&](korva::db::Connection& c) {
      const std::string now = korva::now_rfc3339();
      c.execute("INSERT INTO apps (id, name, created_at, updated_at) VALUES (?, 'Shop', ?, ?)",
                app_id, now, now);
      for (const auto& t : {test_id, other_test}) {
        c.execute(
            "INSERT INTO tests (id, app_id, name, created_at, updated_at) VALUES (?, ?, 'x', ?, ?)",
            t, app_id, now, now);
      }
      std::vector<std::string> shots;
      for (int s = 0; s < kShots; ++s) shots.push_back(korva::new_uuid());
      const std::string other_shot = korva::new_uuid();
      for (const auto& s : shots) {
        c.execute(
            "INSERT INTO screenshots (id, app_id, test_id, title, image_path, created_at) "
            "VALUES (?, ?, ?, 'shot', '/s.png', ?)",
            s, app_id, test_id, now);
      }
      c.execute(
          "INSERT INTO screenshots (id, app_id, test_id, title, image_path, created_at) "
          "VALUES (?, ?, ?, 'other', '/o.png', ?)",
          other_shot, app_id, other_test, now);
      c.execute(
          "INSERT INTO screenshots (id, app_id, test_id, title, image_path, created_at) "
          "VALUES (?, ?, ?, 'drawn', '/d.png', ?)",
          drawn_shot, app_id, test_id, now);
      // An issue of the measured test, for markers to link to.
      const std::string issue = korva::new_uuid();
      c.execute(
          "INSERT INTO issues (id, test_id, number, title, created_at, updated_at) "
          "VALUES (?, ?, 1, 'bug', ?, ?)",
          issue, test_id, now, now);
      // Markers like a tester's: some described or linked, a few fixed, texts
      // that need escaping; interleaved over the screenshots in creation order.
      for (int i = 0; i < kMarkers + kOtherMarkers; ++i) {
        // One row in six goes to the other test: of 6,000 rows, 1,000 go there and 5,000 stay,
        // matching kMarkers.
        const bool other = i % 6 == 5;
        // Times one millisecond apart in loop order, so ORDER BY created_at gives one fixed order
        // on both roads and their texts can be compared; i = 3 is the base plus 3,000,000 ns.
        const std::string at = korva::format_rfc3339_nanos(1'700'000'000'000'000'000LL +
                                                           static_cast<long long>(i) * 1'000'000);
        // Each row's other fields: it sits on shots[i % 50], so i = 7 goes on shots[7];
        // description is NULL when i % 3 == 0; severity is error on every fourth row; is_fixed is
        // set on every tenth; position_x is 12.5 times i % 97, so i = 2 gives 25.0; every seventh
        // row links the issue.
        c.execute(
            "INSERT INTO screenshot_markers (id, screenshot_id, title, description, severity, "
            "is_fixed, position_x, position_y, issue_id, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            korva::new_uuid(), other ? other_shot : shots[static_cast<std::size_t>(i) % kShots],
            fmt::format("Label {} \"cut off\"", i),
            i % 3 == 0 ? std::optional<std::string>() : fmt::format("At\tthe {} edge", i),
            i % 4 == 0 ? "error" : "info", i % 10 == 0, 12.5 * (i % 97), 300.0 + i % 50,
            i % 7 == 0 ? std::optional(issue) : std::optional<std::string>(), at, at);
      }
    });
    // The drawings are plain JSON in the shape the save command takes; i % 3 picks freehand,
    // rectangle or text.
    for (int i = 0; i < kDrawings; ++i) {
      Json d = {{"screenshot_id", drawn_shot},
                {"color", i % 2 == 0 ? "#ff0000" : "#00aaff"},
                {"sort_order", i}};
      switch (i % 3) {
        case 0: {
          // points is JSON text in a string, not an array, and is bound as text; for i = 0 it
          // begins [{"x":0,"y":0.5},{"x":3,"y":1.5}, with the doubled braces writing literal ones
          // through fmt.
          std::string points = "[";
          for (int p = 0; p < 20; ++p) {
            points += fmt::format("{}{{\"x\":{},\"y\":{}.5}}", p == 0 ? "" : ",", p * 3 + i, p);
          }
          d["tool_type"] = "freehand";
          d["points"] = points + "]";
          break;
        }
        case 1:
          d["tool_type"] = "rectangle";
          // Rectangles carry stroke_width 2; freehand and text drawings leave it out and get 3
          // from the raw insert's default.
          d["stroke_width"] = 2;
          // Integer and fractional coordinates are mixed: i = 1 gives start_x 11 and end_x 111.5.
          d["start_x"] = 10 + i;
          d["start_y"] = 20.25;
          d["end_x"] = 110.5 + i;
          d["end_y"] = 80;
          break;
        default:
          d["tool_type"] = "text";
          d["start_x"] = i;
          d["start_y"] = 4.75;
          d["text_content"] = fmt::format("Note {}: \"wrong total\"", i);
          d["font_size"] = 16;
      }
      drawings.push_back(std::move(d));
    }
  }
};

Env& env() {
  static Env e;
  return e;
}

// Names in the select's column order; append_row writes column k under kMarkerKeys[k].
const std::vector<const char*> kMarkerKeys = {
    "id",         "screenshot_id", "title",    "description", "severity",   "is_fixed",
    "position_x", "position_y",    "issue_id", "feature_id",  "created_at", "updated_at"};
// The position of is_fixed in kMarkerKeys, so that column is written as true or false instead of 1
// or 0.
constexpr int kMarkerFlag = 5;

const std::string& raw_list_markers_by_test() {
  Env& e = env();
  std::string& out = e.raw_buffer;
  return e.pool().with([&](korva::db::Connection& c) -> const std::string& {
    sqlite3_stmt* st = nullptr;
    // The join keeps markers whose screenshot belongs to the test and drops the other test's
    // 1,000; feature_id is never set by fill, so it comes back null.
    sqlite3_prepare_v2(c.raw(),
                       "SELECT m.id, m.screenshot_id, m.title, m.description, m.severity, "
                       "m.is_fixed, m.position_x, m.position_y, m.issue_id, m.feature_id, "
                       "m.created_at, m.updated_at FROM screenshot_markers m "
                       "JOIN screenshots s ON m.screenshot_id = s.id WHERE s.test_id = ? "
                       "ORDER BY m.created_at ASC",
                       -1, &st, nullptr);
    // SQLITE_STATIC lets SQLite use test_id's buffer without copying; the buffer lives in the Env
    // through the whole step loop.
    sqlite3_bind_text(st, 1, e.test_id.data(), static_cast<int>(e.test_id.size()), SQLITE_STATIC);
    out.clear();
    out += '[';
    bool first = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (!first) out += ',';
      first = false;
      append_row(out, st, kMarkerKeys, kMarkerFlag);
    }
    sqlite3_finalize(st);
    out += ']';
    return out;
  });
}

// Fourteen names in the read-back's column order; drawings have no updated_at.
const std::vector<const char*> kDrawingKeys = {
    "id",           "screenshot_id", "tool_type",  "color",     "stroke_width",
    "points",       "start_x",       "start_y",    "end_x",     "end_y",
    "text_content", "font_size",     "sort_order", "created_at"};

// The same statements as the command: one transaction, the delete, then an
// insert and a read-back per drawing; each statement prepared once per save.
const std::string& raw_bulk_replace_drawings() {
  Env& e = env();
  std::string& out = e.raw_buffer;
  return e.pool().with([&](korva::db::Connection& c) -> const std::string& {
    sqlite3* db = c.raw();
    // BEGIN IMMEDIATE takes the write lock before the delete, so the delete, every insert and
    // every read-back commit together at the end.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* del = nullptr;
    // Removes the previous save's drawings of drawn_shot, so repeated iterations keep the table at
    // one save's size.
    sqlite3_prepare_v2(db, "DELETE FROM screenshot_drawings WHERE screenshot_id = ?", -1, &del,
                       nullptr);
    sqlite3_bind_text(del, 1, e.drawn_shot.data(), static_cast<int>(e.drawn_shot.size()),
                      SQLITE_STATIC);
    sqlite3_step(del);
    sqlite3_finalize(del);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO screenshot_drawings (id, screenshot_id, tool_type, color, stroke_width, "
        "points, start_x, start_y, end_x, end_y, text_content, font_size, sort_order, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &ins, nullptr);
    // The read-back by id gives each reply row as it was stored, not as it was sent.
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id, screenshot_id, tool_type, color, stroke_width, points, start_x, "
                       "start_y, end_x, end_y, text_content, font_size, sort_order, created_at "
                       "FROM screenshot_drawings WHERE id = ?",
                       -1, &sel, nullptr);
    out.clear();
    out += '[';
    bool first = true;
    for (const auto& d : e.drawings) {
      // id and now are bound with SQLITE_STATIC, so they must stay alive until the step that uses
      // them; each iteration binds its fresh buffers before stepping.
      const std::string id = korva::new_uuid();
      const std::string now = korva::now_rfc3339();
      sqlite3_bind_text(ins, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
      bind_opt_text(ins, 2, d, "screenshot_id");
      bind_opt_text(ins, 3, d, "tool_type");
      bind_opt_text(ins, 4, d, "color");
      // An absent stroke_width becomes 3 and an absent sort_order 0; other absent or null members
      // bind NULL through the bind_opt helpers.
      sqlite3_bind_int(ins, 5, d.value("stroke_width", 3));
      bind_opt_text(ins, 6, d, "points");
      // Coordinates are bound as doubles, so a JSON integer such as 11 goes in as 11.0.
      bind_opt_real(ins, 7, d, "start_x");
      bind_opt_real(ins, 8, d, "start_y");
      bind_opt_real(ins, 9, d, "end_x");
      bind_opt_real(ins, 10, d, "end_y");
      bind_opt_text(ins, 11, d, "text_content");
      bind_opt_int(ins, 12, d, "font_size");
      sqlite3_bind_int(ins, 13, d.value("sort_order", 0));
      sqlite3_bind_text(ins, 14, now.data(), static_cast<int>(now.size()), SQLITE_STATIC);
      sqlite3_step(ins);
      // reset rewinds the insert for the next drawing, which overwrites all of its bindings.
      sqlite3_reset(ins);
      sqlite3_bind_text(sel, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
      // A row that the read-back does not find is left out of the reply.
      if (sqlite3_step(sel) == SQLITE_ROW) {
        if (!first) out += ',';
        first = false;
        append_row(out, sel, kDrawingKeys, -1);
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

void Dispatch_ListMarkersByTest(benchmark::State& state) {
  const Json args = {{"testId", env().test_id}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(env().send("list_screenshot_markers_by_test", args));
  }
}
void Raw_ListMarkersByTest(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(raw_list_markers_by_test());
}
void Dispatch_BulkReplaceDrawings(benchmark::State& state) {
  // The same 500-drawing save every iteration; each call replaces the rows of the call before.
  const Json args = {{"screenshotId", env().drawn_shot}, {"drawings", env().drawings}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(env().send("bulk_replace_screenshot_drawings", args));
  }
}
void Raw_BulkReplaceDrawings(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(raw_bulk_replace_drawings());
}

// Both roads must give the same answer, or the comparison means nothing. The
// replaces make new ids and times, so those are set aside there; the rest is
// compared as text, so 10 and 10.0 differ.
void Check_SameText(benchmark::State& state) {
  const std::string via_dispatch_list =
      env().send("list_screenshot_markers_by_test", {{"testId", env().test_id}});
  // The exact text and a count of 5,000 together show that the join kept this test's markers and
  // no other test's.
  const bool list = via_dispatch_list == raw_list_markers_by_test() &&
                    Json::parse(via_dispatch_list).size() == static_cast<std::size_t>(kMarkers);
  // Drops id and created_at, which each replace makes anew; drawings have no updated_at to drop.
  auto without_fresh = [](Json rows) {
    for (auto& r : rows) {
      r.erase("id");
      r.erase("created_at");
    }
    return rows;
  };
  // The dispatch save runs first, then the raw save replaces its rows; both start from the same
  // drawings input.
  const std::string via_dispatch_text =
      env().send("bulk_replace_screenshot_drawings",
                 {{"screenshotId", env().drawn_shot}, {"drawings", env().drawings}});
  const Json via_dispatch = without_fresh(Json::parse(via_dispatch_text));
  const Json via_raw = without_fresh(Json::parse(raw_bulk_replace_drawings()));
  // The empty loop runs the one registered iteration; all comparing happens outside it, so none of
  // it is timed.
  for (auto _ : state) {
  }
  if (!list)
    state.SkipWithError("list_screenshot_markers_by_test: the two roads answer differently");
  // Dumping both parsed sides again keeps the integer or fraction spelling each road wrote.
  if (via_dispatch.dump() != via_raw.dump() ||
      via_raw.size() != static_cast<std::size_t>(kDrawings)) {
    state.SkipWithError("bulk_replace_screenshot_drawings: the two roads store different drawings");
  }
}

}  // namespace

// Runs once; a mismatch shows as an error on this entry, and the timed pairs still run.
BENCHMARK(Check_SameText)->Iterations(1);
BENCHMARK(Dispatch_ListMarkersByTest)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_ListMarkersByTest)->Unit(benchmark::kMillisecond);
BENCHMARK(Dispatch_BulkReplaceDrawings)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_BulkReplaceDrawings)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
