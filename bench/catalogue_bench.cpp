// The catalogue's two widest reads, list_apps over 10,000 apps and
// get_all_settings over 1,000 settings: the whole road through the dispatcher
// (argument decoding, the task hop, row reading by column name, the reply
// written as JSON text) against the same query on the raw SQLite C API with
// the rows written to JSON by hand. Compare the pairs: Dispatch/* over Raw/*.
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench_support.h"
#include "repositories/repos.h"
#include "util/timestamp.h"
#include "util/uuid.h"

namespace {

using korva::Json;

constexpr int kApps = 10'000;
constexpr int kSettings = 1'000;

struct Env : korva::bench::DispatchEnv {
  std::string raw_buffer;  // reused by raw_query

  Env() : DispatchEnv("catalogue") { fill(); }

  korva::db::Pool& pool() { return *app->state().try_get<korva::AppRepo>()->pool; }

  // Rows like a tester's: some optional fields empty, some texts that need escaping.
  void fill() {
    pool().transaction([](korva::db::Connection& c) {
      for (int i = 0; i < kApps; ++i) {
        const std::string now = korva::now_rfc3339();
        c.execute(
            "INSERT INTO apps (id, name, description, requirements, icon_path, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            korva::new_uuid(), fmt::format("App {} \"beta\"", i),
            i % 3 == 0 ? std::optional<std::string>() : fmt::format("Shop front\nrelease {}", i),
            i % 2 == 0 ? std::optional<std::string>() : std::optional<std::string>("must log in"),
            std::optional<std::string>(), now, now);
      }
      for (int i = 0; i < kSettings; ++i) {
        c.execute("INSERT INTO settings (key, value) VALUES (?, ?)", fmt::format("key.{:04}", i),
                  fmt::format("value {}\t\\", i));
      }
    });
  }
};

Env& env() {
  static Env e;
  return e;
}

// The query on the pool's own connection; columns by position, JSON by hand
// into a buffer that keeps its capacity between calls (the best case for the
// hand-written road: no regrowth, no page faults).
const std::string& raw_query(const char* sql, const std::vector<const char*>& keys) {
  std::string& out = env().raw_buffer;
  return env().pool().with([&](korva::db::Connection& c) -> const std::string& {
    return korva::bench::select_as_json(c.raw(), sql, keys, out);
  });
}

void Dispatch_ListApps(benchmark::State& state) {
  const Json args = {{"filter", Json::object()}};
  for (auto _ : state) benchmark::DoNotOptimize(env().send("list_apps", args));
}
void Raw_ListApps(benchmark::State& state) {
  const std::vector<const char*> keys = {"id",        "name",       "description", "requirements",
                                         "icon_path", "created_at", "updated_at"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(raw_query(
        "SELECT id, name, description, requirements, icon_path, created_at, updated_at FROM apps "
        "WHERE 1=1 ORDER BY updated_at DESC",
        keys));
  }
}
void Dispatch_GetAllSettings(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(env().send("get_all_settings", Json::object()));
}
void Raw_GetAllSettings(benchmark::State& state) {
  const std::vector<const char*> keys = {"key", "value"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(raw_query("SELECT key, value FROM settings ORDER BY key ASC", keys));
  }
}

// Both roads must give the same text, or the comparison means nothing.
void Check_SameText(benchmark::State& state) {
  const bool apps = env().send("list_apps", {{"filter", Json::object()}}) ==
                    raw_query("SELECT id, name, description, requirements, icon_path, created_at, "
                              "updated_at FROM apps WHERE 1=1 ORDER BY updated_at DESC",
                              {"id", "name", "description", "requirements", "icon_path", "created_at",
                               "updated_at"});
  const bool settings = env().send("get_all_settings", Json::object()) ==
                        raw_query("SELECT key, value FROM settings ORDER BY key ASC", {"key", "value"});
  for (auto _ : state) {
  }
  if (!apps || !settings) state.SkipWithError("the two roads answer different texts");
}

}  // namespace

BENCHMARK(Check_SameText)->Iterations(1);
BENCHMARK(Dispatch_ListApps)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_ListApps)->Unit(benchmark::kMillisecond);
BENCHMARK(Dispatch_GetAllSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_GetAllSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
