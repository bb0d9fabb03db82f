// What the dispatcher benchmarks share: a request sent the way the window
// sends it, a fresh data folder with the real start-up, and the hand-written
// JSON of the raw-SQLite roads they are measured against.
#pragma once

#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app.h"
#include "dispatcher.h"
#include "lib.h"

namespace korva::bench {

// One request through the dispatcher, waited for as the window waits for it.
inline Reply dispatch(Dispatcher& d, const std::string& cmd, const Json& args) {
  std::promise<Reply> done;
  auto fut = done.get_future();
  CommandRequest req{cmd, {args, false}, [&done](Reply r) { done.set_value(std::move(r)); }};
  d.invoke_handler(std::move(req));
  return fut.get();
}

// A data folder of its own under the temp dir, set up as the program sets it
// up, with the full command table; removed again at the end.
struct DispatchEnv {
  std::filesystem::path dir;
  std::unique_ptr<App> app;
  std::unique_ptr<Dispatcher> d;

  explicit DispatchEnv(const char* name)
      : dir(std::filesystem::temp_directory_path() /
            fmt::format("korva-{}-bench-{}", name, ::getpid())) {
    std::filesystem::remove_all(dir);
    app = std::make_unique<App>(dir);
    setup(*app);
    d = std::make_unique<Dispatcher>(*app, build_command_table());
  }
  ~DispatchEnv() {
    d.reset();
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  DispatchEnv(const DispatchEnv&) = delete;
  DispatchEnv& operator=(const DispatchEnv&) = delete;

  // One request as the window sends it, answered as the JSON text it receives.
  std::string send(const std::string& cmd, const Json& args) {
    Reply r = dispatch(*d, cmd, args);
    if (!r.ok) throw std::runtime_error(r.value.dump());
    return r.value.dump();
  }
};

inline void append_json_string(std::string& out, const unsigned char* p, int n) {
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

// One row as a JSON object, columns by position.
inline void append_row(std::string& out, sqlite3_stmt* st, const std::vector<const char*>& keys) {
  out += '{';
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const int col = static_cast<int>(k);
    if (k > 0) out += ',';
    out += '"';
    out += keys[k];
    out += "\":";
    switch (sqlite3_column_type(st, col)) {
      case SQLITE_NULL: out += "null"; break;
      case SQLITE_INTEGER:
        fmt::format_to(std::back_inserter(out), "{}", sqlite3_column_int64(st, col));
        break;
      default: append_json_string(out, sqlite3_column_text(st, col), sqlite3_column_bytes(st, col));
    }
  }
  out += '}';
}

// Every row of `sql` as a JSON array into `out`, which keeps its capacity
// between calls (the best case for the hand-written road: no regrowth).
inline const std::string& select_as_json(sqlite3* db, const char* sql,
                                         const std::vector<const char*>& keys, std::string& out) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  out.clear();
  out += '[';
  bool first = true;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (!first) out += ',';
    first = false;
    append_row(out, st, keys);
  }
  sqlite3_finalize(st);
  out += ']';
  return out;
}

}  // namespace korva::bench
