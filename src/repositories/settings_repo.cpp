/*
 * Reads, upserts, removes and lists rows of `settings`, each function one SQL statement on the
 * repo's pool.
 */
#include "repositories/settings_repo.h"

namespace korva {

std::optional<std::string> find_setting(const SettingsRepo& repo, const std::string& key) {
  auto row = repo.pool->fetch_optional<Setting>("SELECT * FROM settings WHERE key = ?", key);
  if (!row) return std::nullopt;
  // Only the value leaves; the fetched row is a local, so its value is moved out rather than
  // copied.
  return std::move(row->value);
}

void upsert_setting(const SettingsRepo& repo, const std::string& key, const std::string& value) {
  // ON CONFLICT(key) relies on the key column being unique, and doing it in one statement leaves
  // no gap between checking for the key and writing it.
  repo.pool->execute(
      "INSERT INTO settings (key, value) VALUES (?, ?)\n"
      "             ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      key, value);
}

void remove_setting(const SettingsRepo& repo, const std::string& key) {
  repo.pool->execute("DELETE FROM settings WHERE key = ?", key);
}

std::vector<Setting> get_all_settings(const SettingsRepo& repo) {
  return repo.pool->fetch_all<Setting>("SELECT * FROM settings ORDER BY key ASC");
}

}  // namespace korva
