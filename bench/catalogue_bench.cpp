// The catalogue's two widest reads, list_apps over 10,000 apps and
// get_all_settings over 1,000 settings: the whole road through the dispatcher
// (argument decoding, the task hop, row reading by column name, the reply
// written as JSON text) against the same query on the raw SQLite C API with
// the rows written to JSON by hand. Compare the pairs: Dispatch/* over Raw/*.
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include "app.h"
#include "dispatcher.h"
#include "lib.h"
#include "repositories/repos.h"
#include "util/timestamp.h"
#include "util/uuid.h"

namespace {

using korva::Json;

constexpr int kApps = 10'000;
constexpr int kSettings = 1'000;

struct Env {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / fmt::format("korva-catalogue-bench-{}", ::getpid());
  std::unique_ptr<korva::App> app;
  std::unique_ptr<korva::Dispatcher> d;
  std::string raw_buffer;  // reused by raw_query

  Env() {
    std::filesystem::remove_all(dir);
    app = std::make_unique<korva::App>(dir);
    korva::setup(*app);
    d = std::make_unique<korva::Dispatcher>(*app, korva::build_command_table());
    fill();
  }
  ~Env() {
    d.reset();
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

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

  // One request as the window sends it, answered as the JSON text it receives.
  std::string send(const std::string& cmd, const Json& args) {
    std::promise<korva::Reply> done;
    auto fut = done.get_future();
    korva::CommandRequest req{cmd, {args, false}, [&done](korva::Reply r) { done.set_value(std::move(r)); }};
    d->invoke_handler(std::move(req));
    korva::Reply r = fut.get();
    if (!r.ok) throw std::runtime_error(r.value.dump());
    return r.value.dump();
  }
};

Env& env() {
  static Env e;
  return e;
}

void append_json_string(std::string& out, const unsigned char* p, int n) {
  out += '"';
  for (int i = 0; i < n; ++i) {
    const unsigned char ch = p[i];
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (ch < 0x20) {
          out += fmt::format("\\u{:04x}", ch);
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
  out += '"';
}

void append_column(std::string& out, sqlite3_stmt* st, int col) {
  if (sqlite3_column_type(st, col) == SQLITE_NULL) {
    out += "null";
    return;
  }
  const unsigned char* text = sqlite3_column_text(st, col);
  append_json_string(out, text, sqlite3_column_bytes(st, col));
}

// The query on the pool's own connection; columns by position, JSON by hand
// into a buffer that keeps its capacity between calls (the best case for the
// hand-written road: no regrowth, no page faults).
const std::string& raw_query(const char* sql, const std::vector<const char*>& keys) {
  std::string& out = env().raw_buffer;
  return env().pool().with([&](korva::db::Connection& c) -> const std::string& {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(c.raw(), sql, -1, &st, nullptr);
    out.clear();
    out += '[';
    bool first = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (!first) out += ',';
      first = false;
      out += '{';
      for (std::size_t k = 0; k < keys.size(); ++k) {
        if (k > 0) out += ',';
        out += '"';
        out += keys[k];
        out += "\":";
        append_column(out, st, static_cast<int>(k));
      }
      out += '}';
    }
    sqlite3_finalize(st);
    out += ']';
    return out;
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
