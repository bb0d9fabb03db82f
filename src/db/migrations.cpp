#include "db/migrations.h"

#include <cstddef>
#include <cstdint>
#include <iostream>

#include <fmt/format.h>

#include "db/init.h"

namespace korva::embedded {
extern const char kSchemaSql[];
extern const std::size_t kSchemaSqlSize;
}  // namespace korva::embedded

namespace korva::db {

namespace {

constexpr const char* kCreateMigrationsTable =
    "CREATE TABLE IF NOT EXISTS _migrations (\n"
    "    version INTEGER PRIMARY KEY,\n"
    "    applied_at TEXT NOT NULL\n"
    ")";

std::string_view trim(std::string_view s) {
  constexpr std::string_view ws = " \t\r\n\f\v";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

std::string clean_piece(std::string_view piece) {
  std::string out;
  std::size_t pos = 0;
  while (pos <= piece.size()) {
    auto nl = piece.find('\n', pos);
    if (nl == std::string_view::npos) nl = piece.size();
    std::string_view line = piece.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (schema_line_filter(line)) {
      if (!out.empty()) out += '\n';
      out.append(line);
    }
    pos = nl + 1;
  }
  return std::string(trim(out));
}

}  // namespace

std::string_view schema_sql() {
  return std::string_view(embedded::kSchemaSql, embedded::kSchemaSqlSize);
}

bool schema_line_filter(std::string_view line) {
  const std::string_view t = trim(line);
  return !t.empty() && !t.starts_with("--");
}

std::vector<std::string> schema_statements(std::string_view script) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (true) {
    const auto semi = script.find(';', pos);
    const std::string_view piece =
        script.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos);
    std::string stmt = clean_piece(piece);
    if (!stmt.empty() && stmt.find("CREATE TABLE IF NOT EXISTS _migrations") == std::string::npos) {
      out.push_back(std::move(stmt));
    }
    if (semi == std::string_view::npos) break;
    pos = semi + 1;
  }
  return out;
}

void apply_schema(Pool& pool) {
  for (const std::string& stmt : schema_statements(schema_sql())) {
    try {
      pool.execute(stmt);
    } catch (const AppError& e) {
      std::cerr << fmt::format("Migration failed on statement:\n{}\nError: {}\n", stmt, e.payload())
                << std::flush;
      throw;
    }
  }
}

void run_migrations(Pool& pool) {
  pool.execute(kCreateMigrationsTable);
  const auto version =
      pool.fetch_one<std::int32_t>("SELECT COALESCE(MAX(version), 0) FROM _migrations");
  if (version > kSchemaVersion - 1) return;
  if (version <= 1) apply_schema(pool);
  pool.execute("INSERT OR REPLACE INTO _migrations (version, applied_at) VALUES (?, datetime('now'))",
               kSchemaVersion);
}

}  // namespace korva::db
