/*
 * Implements the SQLite access layer: database errors built from SQLite codes and messages,
 * prepared statements with positional binding and stepping, lazy lookup of columns by name, and
 * parameterless batch execution. It also holds the single-connection pool, whose acquire and
 * release pass the one connection to callers in arrival order with an acquire time-out.
 */
#include "db/db.h"

namespace korva::db {

// The doubled braces in the format string print as literal { and }, giving text of the form
// Database(SqliteError { code: N, message: ... }).
AppError sqlite_error(int code, const std::string& message) {
  return AppError::database(dberr::returned(code, message),
                            fmt::format("Database(SqliteError {{ code: {}, message: {} }})", code,
                                        debug_quote(message)));
}

// Reads the extended code, which exists only because Pool::open turns extended result codes on.
AppError sqlite_error(sqlite3* db) {
  return sqlite_error(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

std::string unexpected_null_text() { return "unexpected null; try decoding as an `Option`"; }

// Any type code that is not matched, SQLITE_NULL included, is named "NULL". The name appears in
// type-mismatch messages.
std::string_view sqlite_type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "REAL";
    case SQLITE_TEXT: return "TEXT";
    case SQLITE_BLOB: return "BLOB";
    default: return "NULL";
  }
}

// On a failed prepare, the error is built before anything else, while the connection still reports
// the prepare's failure. The handle is then finalized and nulled. Because the constructor throws,
// the destructor never runs for this object.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    AppError e = sqlite_error(db_);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw e;
  }
}

// stmt_ may be null after a failed prepare; sqlite3_finalize on null does nothing.
Statement::~Statement() { sqlite3_finalize(stmt_); }

namespace {
// Every bind overload goes through here, so a refused bind, such as an index out of range, throws
// the error the connection reports.
void check_bind(sqlite3* db, int rc) {
  if (rc != SQLITE_OK) throw sqlite_error(db);
}
}  // namespace

void Statement::bind(int index, std::nullptr_t) { check_bind(db_, sqlite3_bind_null(stmt_, index)); }
void Statement::bind(int index, std::int64_t v) {
  check_bind(db_, sqlite3_bind_int64(stmt_, index, v));
}
void Statement::bind(int index, double v) { check_bind(db_, sqlite3_bind_double(stmt_, index, v)); }
void Statement::bind(int index, std::string_view v) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call. The size
  // is given explicitly, so no terminator is needed.
  check_bind(db_, sqlite3_bind_text64(stmt_, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

// Every code other than ROW or DONE throws, for example a busy database after the busy time-out or
// a constraint failure.
bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw sqlite_error(db_);
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

// Column names are cached on the first call and later found by a linear, case-sensitive search.
// With zero columns the cache stays empty, so it is rebuilt on each call and -1 is returned.
int Statement::column_index(std::string_view name) {
  if (names_.empty()) {
    const int n = sqlite3_column_count(stmt_);
    names_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) names_.emplace_back(sqlite3_column_name(stmt_, i));
  }
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

bool Row::has(std::string_view column) const { return st_.column_index(column) >= 0; }

// The view is copied into a string because sqlite3_exec needs a terminated string. SQLite's own
// error text is preferred and then freed; sqlite3_free on null does nothing.
void Connection::execute_batch(std::string_view sql) {
  const std::string text(sql);
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const std::string message = err != nullptr ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    throw sqlite_error(sqlite3_extended_errcode(db_), message);
  }
}

std::shared_ptr<Pool> Pool::open(const std::filesystem::path& file, PoolOptions options) {
  sqlite3* db = nullptr;
  // A plain path (no SQLITE_OPEN_URI), so '%', '#' or '?' in it mean nothing.
  const int rc = sqlite3_open_v2(file.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    // If the open produced no handle, the message comes from sqlite3_errstr(rc). sqlite3_close_v2
    // on null does nothing.
    AppError e = db != nullptr ? sqlite_error(db) : sqlite_error(rc, sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    throw e;
  }
  sqlite3_extended_result_codes(db, 1);
  // SQLite retries a locked database for up to busy_timeout milliseconds, 5000 by default, before
  // a step fails.
  sqlite3_busy_timeout(db, static_cast<int>(options.busy_timeout.count()));
  // Uses new rather than make_shared because the constructor is private.
  return std::shared_ptr<Pool>(new Pool(db, options));
}

Pool::~Pool() { sqlite3_close_v2(db_); }

void Pool::set_acquire_timeout(std::chrono::milliseconds t) {
  std::lock_guard lock(mu_);
  options_.acquire_timeout = t;
}

std::size_t Pool::waiting() {
  std::lock_guard lock(mu_);
  return queue_.size();
}

// Closing only refuses later acquires. The current holder and any queued waiters are neither woken
// nor refused.
void Pool::close() {
  std::lock_guard lock(mu_);
  closed_ = true;
}

// The fast path takes the connection only when it is free and nobody is queued, so newcomers never
// get ahead of waiters. Otherwise a Waiter on the stack joins the queue, and the predicate wait
// ignores spurious wake-ups. On time-out the waiter removes itself before throwing, so release
// never touches a Waiter that is gone.
void Pool::acquire() {
  std::unique_lock lock(mu_);
  if (closed_) throw AppError::database(dberr::kPoolClosed, "PoolClosed");
  if (!held_ && queue_.empty()) {
    held_ = true;
    return;
  }
  Waiter w;
  queue_.push_back(&w);
  const auto deadline = std::chrono::steady_clock::now() + options_.acquire_timeout;
  if (!w.cv.wait_until(lock, deadline, [&] { return w.granted; })) {
    queue_.remove(&w);
    throw AppError::database(dberr::kPoolTimedOut, "PoolTimedOut");
  }
}

// When someone is waiting, held_ stays true and the front waiter is granted the connection
// directly, so no caller can take it in between.
void Pool::release() {
  std::lock_guard lock(mu_);
  if (queue_.empty()) {
    held_ = false;
    return;
  }
  // Hand the connection straight to the longest waiter.
  Waiter* next = queue_.front();
  queue_.pop_front();
  next->granted = true;
  next->cv.notify_one();
}

}  // namespace korva::db
