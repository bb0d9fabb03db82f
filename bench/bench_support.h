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

// A real number as JSON, always with a fraction or exponent, as the
// dispatcher writes it.
inline void append_real(std::string& out, double v) {
  const std::size_t start = out.size();
  fmt::format_to(std::back_inserter(out), "{}", v);
  if (out.find_first_of(".e", start) == std::string::npos) out += ".0";
}

// One row as a JSON object, columns by position; the integer column
// `flag_col` (if any) is written as a boolean.
inline void append_row(std::string& out, sqlite3_stmt* st, const std::vector<const char*>& keys,
                       int flag_col = -1) {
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
        if (col == flag_col) {
          out += sqlite3_column_int64(st, col) != 0 ? "true" : "false";
        } else {
          fmt::format_to(std::back_inserter(out), "{}", sqlite3_column_int64(st, col));
        }
        break;
      case SQLITE_FLOAT: append_real(out, sqlite3_column_double(st, col)); break;
      default: append_json_string(out, sqlite3_column_text(st, col), sqlite3_column_bytes(st, col));
    }
  }
  out += '}';
}

// Binds of an optional member of a JSON record: absent or null binds NULL.
inline void bind_opt_text(sqlite3_stmt* st, int i, const Json& r, const char* key) {
  const auto it = r.find(key);
  if (it == r.end() || it->is_null()) {
    sqlite3_bind_null(st, i);
  } else {
    const auto& s = it->get_ref<const std::string&>();
    sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
}

inline void bind_opt_real(sqlite3_stmt* st, int i, const Json& r, const char* key) {
  const auto it = r.find(key);
  if (it == r.end() || it->is_null()) {
    sqlite3_bind_null(st, i);
  } else {
    sqlite3_bind_double(st, i, it->get<double>());
  }
}

inline void bind_opt_int(sqlite3_stmt* st, int i, const Json& r, const char* key) {
  const auto it = r.find(key);
  if (it == r.end() || it->is_null()) {
    sqlite3_bind_null(st, i);
  } else {
    sqlite3_bind_int(st, i, it->get<int>());
  }
}

inline void bind_opt_flag(sqlite3_stmt* st, int i, const Json& r, const char* key) {
  const auto it = r.find(key);
  if (it == r.end() || it->is_null()) {
    sqlite3_bind_null(st, i);
  } else {
    sqlite3_bind_int(st, i, it->get<bool>() ? 1 : 0);
  }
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
