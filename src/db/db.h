// A thin layer over the SQLite C API: one connection, shared by every
// repository, serving one holder at a time in arrival order. Statements bind
// positionally and rows are read by column name through the record
// descriptors. Every failure is an AppError::Database with the access layer's
// description.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <sqlite3.h>

#include <fmt/format.h>

#include "error.h"
#include "ipc/codec.h"
#include "util/debug_text.h"

namespace korva::db {

// The error of a refused statement: "error returned from database: (code: N) msg".
AppError sqlite_error(sqlite3* db);
AppError sqlite_error(int code, const std::string& message);

class Statement;

// The current row of a statement; columns are found by name.
class Row {
 public:
  explicit Row(Statement& st) : st_(st) {}

  bool has(std::string_view column) const;
  // Throws "no column found for name: X" or a column-decoding error.
  template <class T>
  T get(std::string_view column) const;
  // The first column, for scalar queries.
  template <class T>
  T get0() const;

 private:
  template <class T>
  T read(int index, std::string_view column) const;
  Statement& st_;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  template <class... A>
  void bind_all(const A&... args) {
    int i = 1;
    (bind(i++, args), ...);
  }

  void bind(int index, std::nullptr_t);
  void bind(int index, std::int64_t v);
  void bind(int index, int v) { bind(index, static_cast<std::int64_t>(v)); }
  void bind(int index, std::uint32_t v) { bind(index, static_cast<std::int64_t>(v)); }
  void bind(int index, long long v) { bind(index, static_cast<std::int64_t>(v)); }
  void bind(int index, bool v) { bind(index, static_cast<std::int64_t>(v ? 1 : 0)); }
  void bind(int index, double v);
  void bind(int index, float v) { bind(index, static_cast<double>(v)); }
  void bind(int index, std::string_view v);
  void bind(int index, const std::string& v) { bind(index, std::string_view(v)); }
  void bind(int index, const char* v) { bind(index, std::string_view(v)); }
  template <class T>
  void bind(int index, const std::optional<T>& v) {
    if (v) {
      bind(index, *v);
    } else {
      bind(index, nullptr);
    }
  }
  template <class E>
    requires ipc::Enumeration<E>
  void bind(int index, E v) {
    bind(index, ipc::enum_name(v));
  }

  // Advances to the next row; false when done. Throws on failure.
  bool step();
  Row row() { return Row(*this); }

  // -1 when the statement has no such column.
  int column_index(std::string_view name);
  int column_count() const;
  sqlite3_stmt* raw() { return stmt_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<std::string> names_;
};

template <class T>
struct is_vector : std::false_type {};

// Reads a whole row into record T by its field names, or a scalar from column 0.
template <class T>
T read_row(Row& row) {
  if constexpr (ipc::Record<T>) {
    T out{};
    ipc::for_each_field<T>([&](const auto& fd) {
      using M = typename std::decay_t<decltype(fd)>::type;
      out.*(fd.ptr) = row.get<M>(fd.name);
    });
    return out;
  } else {
    return row.get0<T>();
  }
}

// The one connection, held by whoever acquired it.
class Connection {
 public:
  explicit Connection(sqlite3* db) : db_(db) {}

  sqlite3* raw() { return db_; }

  // Runs one or more statements without parameters (sqlite3_exec).
  void execute_batch(std::string_view sql);

  // Runs one statement; gives the number of rows it changed.
  template <class... A>
  std::uint64_t execute(std::string_view sql, const A&... args) {
    Statement st(db_, sql);
    st.bind_all(args...);
    while (st.step()) {
    }
    return static_cast<std::uint64_t>(sqlite3_changes(db_));
  }

  template <class T, class... A>
  std::vector<T> fetch_all(std::string_view sql, const A&... args) {
    Statement st(db_, sql);
    st.bind_all(args...);
    std::vector<T> out;
    while (st.step()) {
      Row r = st.row();
      out.push_back(read_row<T>(r));
    }
    return out;
  }

  template <class T, class... A>
  std::optional<T> fetch_optional(std::string_view sql, const A&... args) {
    Statement st(db_, sql);
    st.bind_all(args...);
    if (!st.step()) return std::nullopt;
    Row r = st.row();
    return read_row<T>(r);
  }

  // Fails with "no rows returned by a query that expected to return at least one row".
  template <class T, class... A>
  T fetch_one(std::string_view sql, const A&... args) {
    auto v = fetch_optional<T>(sql, args...);
    if (!v) throw AppError::database(dberr::kRowNotFound, "RowNotFound");
    return std::move(*v);
  }

  std::int64_t last_insert_rowid() { return sqlite3_last_insert_rowid(db_); }

  // Runs f(*this) inside one transaction: committed when f returns, rolled
  // back when it throws (and the error passed on).
  template <class F>
  auto transaction(F&& f) -> decltype(f(std::declval<Connection&>())) {
    execute_batch("BEGIN IMMEDIATE");
    try {
      if constexpr (std::is_void_v<decltype(f(*this))>) {
        f(*this);
        execute_batch("COMMIT");
      } else {
        auto result = f(*this);
        execute_batch("COMMIT");
        return result;
      }
    } catch (...) {
      // A failed COMMIT or statement may have ended the transaction already;
      // the rollback's own failure then says nothing new.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

 private:
  sqlite3* db_;
};

struct PoolOptions {
  std::chrono::milliseconds acquire_timeout{30'000};
  std::chrono::milliseconds busy_timeout{5'000};
};

// The pool of one connection. Holders are served one at a time, in arrival
// order; a wait longer than the acquire time-out fails.
class Pool {
 public:
  // Opens (creating if needed) the file on its plain path, never as a URI.
  static std::shared_ptr<Pool> open(const std::filesystem::path& file, PoolOptions options = {});
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Runs f(Connection&) while holding the connection.
  template <class F>
  auto with(F&& f) -> decltype(f(std::declval<Connection&>())) {
    Hold hold(*this);
    Connection c(db_);
    return f(c);
  }

  // Runs f(Connection&) inside one transaction under one hold: committed when
  // f returns, rolled back when it throws (and the error passed on).
  template <class F>
  auto transaction(F&& f) -> decltype(f(std::declval<Connection&>())) {
    Hold hold(*this);
    Connection c(db_);
    return c.transaction(std::forward<F>(f));
  }

  // Shortcuts, each one statement under its own hold.
  template <class... A>
  std::uint64_t execute(std::string_view sql, const A&... args) {
    return with([&](Connection& c) { return c.execute(sql, args...); });
  }
  template <class T, class... A>
  std::vector<T> fetch_all(std::string_view sql, const A&... args) {
    return with([&](Connection& c) { return c.fetch_all<T>(sql, args...); });
  }
  template <class T, class... A>
  std::optional<T> fetch_optional(std::string_view sql, const A&... args) {
    return with([&](Connection& c) { return c.fetch_optional<T>(sql, args...); });
  }
  template <class T, class... A>
  T fetch_one(std::string_view sql, const A&... args) {
    return with([&](Connection& c) { return c.fetch_one<T>(sql, args...); });
  }

  void set_acquire_timeout(std::chrono::milliseconds t);
  // How many callers are queued for the connection right now.
  std::size_t waiting();
  // After close, every acquire fails with "attempted to acquire a connection on a closed pool".
  void close();

 private:
  struct Waiter {
    std::condition_variable cv;
    bool granted = false;
  };
  class Hold {
   public:
    explicit Hold(Pool& p) : p_(p) { p_.acquire(); }
    ~Hold() { p_.release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    Pool& p_;
  };

  Pool(sqlite3* db, PoolOptions options) : db_(db), options_(options) {}
  void acquire();
  void release();

  sqlite3* db_;
  PoolOptions options_;
  std::mutex mu_;
  bool held_ = false;
  bool closed_ = false;
  std::list<Waiter*> queue_;
};

using PoolHandle = std::shared_ptr<Pool>;

// ---- column reading ----

std::string unexpected_null_text();
std::string_view sqlite_type_name(int type);

template <class T>
T Row::get(std::string_view column) const {
  const int index = st_.column_index(column);
  if (index < 0) {
    throw AppError::database(dberr::column_not_found(std::string(column)),
                             fmt::format("ColumnNotFound({})", debug_quote(column)));
  }
  return read<T>(index, column);
}

template <class T>
T Row::get0() const {
  if (st_.column_count() < 1) {
    throw AppError::database(dberr::column_index_out_of_bounds(0, 0), "ColumnIndexOutOfBounds");
  }
  return read<T>(0, sqlite3_column_name(st_.raw(), 0));
}

template <class T>
T Row::read(int index, std::string_view column) const {
  sqlite3_stmt* s = st_.raw();
  const int type = sqlite3_column_type(s, index);
  if constexpr (ipc::is_optional_v<T>) {
    if (type == SQLITE_NULL) return std::nullopt;
    return read<typename T::value_type>(index, column);
  } else {
    if (type == SQLITE_NULL) {
      throw AppError::database(dberr::column_decode(std::string(column), unexpected_null_text()),
                               "ColumnDecode");
    }
    if constexpr (std::is_same_v<T, std::string>) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
      return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, index)));
    } else if constexpr (std::is_same_v<T, bool>) {
      return sqlite3_column_int64(s, index) != 0;
    } else if constexpr (std::is_integral_v<T>) {
      if (type != SQLITE_INTEGER) {
        throw AppError::database(
            dberr::column_decode(std::string(column),
                                 fmt::format("mismatched types; expected an integer, found {}",
                                             sqlite_type_name(type))),
            "ColumnDecode");
      }
      const std::int64_t v = sqlite3_column_int64(s, index);
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          (v > 0 && static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max())) {
        throw AppError::database(
            dberr::column_decode(std::string(column),
                                 fmt::format("value {} out of range for {}", v, ipc::int_name<T>())),
            "ColumnDecode");
      }
      return static_cast<T>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(sqlite3_column_double(s, index));
    } else if constexpr (ipc::Enumeration<T>) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
      const std::string text(p, static_cast<std::size_t>(sqlite3_column_bytes(s, index)));
      if (auto v = ipc::enum_from_name<T>(text)) return *v;
      throw AppError::database(
          dberr::column_decode(std::string(column), fmt::format("unknown value {}", debug_quote(text))),
          "ColumnDecode");
    } else {
      static_assert(sizeof(T) == 0, "no column reader for this type");
    }
  }
}

}  // namespace korva::db
