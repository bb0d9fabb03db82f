/*
 * Create, list, update, delete and count for the apps table. create_app and update_app re-read the
 * row through find_app_by_id, so callers receive the stored record. A missing id throws AppError
 * NotFound with entity "App".
 */
#include "repositories/app_repo.h"

#include "repositories/list_query.h"
#include "util/timestamp.h"
#include "util/uuid.h"

namespace korva {

AppRecord find_app_by_id(const AppRepo& repo, const std::string& id) {
  auto app = repo.pool->fetch_optional<AppRecord>("SELECT * FROM apps WHERE id = ?", id);
  if (!app) throw AppError::not_found("App", id);
  return std::move(*app);
}

AppRecord create_app(const AppRepo& repo, const NewApp& input) {
  const std::string id = new_uuid();
  const std::string now = now_rfc3339();
  repo.pool->execute(
      "INSERT INTO apps (id, name, description, requirements, icon_path, created_at, updated_at)\n"
      "             VALUES (?, ?, ?, ?, ?, ?, ?)",
      id, input.name, input.description, input.requirements, input.icon_path, now, now);
  // The re-read returns the stored row exactly as the database holds it, including the timestamps
  // just written.
  return find_app_by_id(repo, id);
}

std::vector<AppRecord> list_apps(const AppRepo& repo, const AppFilter& filter) {
  ListQuery q("SELECT * FROM apps WHERE 1=1");
  if (filter.search) {
    // The search "cam" becomes "%cam%" and is matched against both name and description; any % or
    // _ in the search text also act as LIKE wildcards.
    const std::string pattern = "%" + *filter.search + "%";
    q.condition("(name LIKE ? OR description LIKE ?)", {pattern, pattern});
  }
  q.order_by("updated_at DESC").limit(filter.limit);
  return q.fetch_all<AppRecord>(*repo.pool);
}

AppRecord update_app(const AppRepo& repo, const std::string& id, const UpdateApp& updates) {
  // Checking existence first makes a missing id throw NotFound instead of silently updating zero
  // rows.
  find_app_by_id(repo, id);  // NotFound before any write
  const std::string now = now_rfc3339();
  // COALESCE keeps the current value wherever the bound parameter is NULL, so a column cannot be
  // set to NULL through this call.
  repo.pool->execute(
      "UPDATE apps SET\n"
      "                name = COALESCE(?, name),\n"
      "                description = COALESCE(?, description),\n"
      "                requirements = COALESCE(?, requirements),\n"
      "                icon_path = COALESCE(?, icon_path),\n"
      "                updated_at = ?\n"
      "             WHERE id = ?",
      updates.name, updates.description, updates.requirements, updates.icon_path, now, id);
  return find_app_by_id(repo, id);
}

void delete_app(const AppRepo& repo, const std::string& id) {
  // Uses the count returned by execute; zero means no row had this id.
  if (repo.pool->execute("DELETE FROM apps WHERE id = ?", id) == 0) {
    throw AppError::not_found("App", id);
  }
}

std::int32_t count_apps(const AppRepo& repo) {
  // The COUNT(*) result is read as a 32-bit integer.
  return repo.pool->fetch_one<std::int32_t>("SELECT COUNT(*) FROM apps");
}

}  // namespace korva
