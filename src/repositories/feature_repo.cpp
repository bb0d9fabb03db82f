/*
 * Stores and reads an app's features through the repo's connection pool, each step a single pool
 * call. Create places a new feature after the app's current highest position, and reorder rewrites
 * the positions from a list of ids. Updates check that the row exists, write with COALESCE so
 * absent fields keep their values, then read the row back. Listing filters on app and status
 * through ListQuery.
 */
#include "repositories/feature_repo.h"

#include <limits>

#include <fmt/format.h>

#include "repositories/list_query.h"
#include "util/timestamp.h"
#include "util/uuid.h"

namespace korva {

Feature find_feature_by_id(const FeatureRepo& repo, const std::string& id) {
  auto feature = repo.pool->fetch_optional<Feature>("SELECT * FROM features WHERE id = ?", id);
  if (!feature) throw AppError::not_found("Feature", id);
  return std::move(*feature);
}

Feature create_feature(const FeatureRepo& repo, const NewFeature& input) {
  const std::string id = new_uuid();
  const std::string now = now_rfc3339();
  // 64-bit, so that a feature already at the largest 32-bit position gives a
  // clear refusal instead of wrapping to the smallest one.
  const std::int64_t highest = repo.pool->fetch_one<std::int64_t>(
      "SELECT COALESCE(MAX(sort_order), -1) FROM features WHERE app_id = ?", input.app_id);
  // COALESCE with -1 puts an app's first feature at 0 (-1 + 1). Example: highest 4 gives 5.
  const std::int64_t next = highest + 1;
  if (next > std::numeric_limits<std::int32_t>::max() ||
      next < std::numeric_limits<std::int32_t>::min()) {
    throw AppError::validation(fmt::format(
        "no room for a new feature: the app's highest sort_order is {}, the largest allowed is {}",
        highest, std::numeric_limits<std::int32_t>::max()));
  }
  repo.pool->execute(
      "INSERT INTO features (id, app_id, name, description, status, priority, sort_order, "
      "created_at, updated_at)\n"
      "             VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, input.app_id, input.name, input.description, input.status.value_or("planned"),
      input.priority.value_or("medium"), static_cast<std::int32_t>(next), now, now);
  // Re-read, so the answer shows the stored defaults and timestamps.
  return find_feature_by_id(repo, id);
}

std::vector<Feature> list_features_filtered(const FeatureRepo& repo, const FeatureFilter& filter) {
  return ListQuery("SELECT * FROM features WHERE 1=1")
      .equal("app_id", filter.app_id)
      .equal("status", filter.status)
      .order_by("sort_order ASC")
      .fetch_all<Feature>(*repo.pool);
}

Feature update_feature(const FeatureRepo& repo, const std::string& id,
                       const UpdateFeature& updates) {
  find_feature_by_id(repo, id);  // NotFound before any write
  const std::string now = now_rfc3339();
  // COALESCE keeps each absent field, so an update cannot clear description to NULL.
  repo.pool->execute(
      "UPDATE features SET\n"
      "                name = COALESCE(?, name),\n"
      "                description = COALESCE(?, description),\n"
      "                status = COALESCE(?, status),\n"
      "                priority = COALESCE(?, priority),\n"
      "                sort_order = COALESCE(?, sort_order),\n"
      "                updated_at = ?\n"
      "             WHERE id = ?",
      updates.name, updates.description, updates.status, updates.priority, updates.sort_order, now,
      id);
  return find_feature_by_id(repo, id);
}

void delete_feature(const FeatureRepo& repo, const std::string& id) {
  // execute answers the changed row count; zero means no feature had the id.
  if (repo.pool->execute("DELETE FROM features WHERE id = ?", id) == 0) {
    throw AppError::not_found("Feature", id);
  }
}

void reorder_features(const FeatureRepo& repo, const std::string& app_id,
                      const std::vector<std::string>& feature_ids) {
  // One timestamp serves the whole loop, so every moved feature gets the same updated_at. The
  // app_id condition leaves another app's feature where it is. Example: ids f1, g, f2, with g
  // belonging to another app, store f1 at 0 and f2 at 2.
  const std::string now = now_rfc3339();
  std::int32_t position = 0;
  for (const auto& id : feature_ids) {
    repo.pool->execute("UPDATE features SET sort_order = ?, updated_at = ? WHERE id = ? AND app_id = ?",
                       position, now, id, app_id);
    ++position;
  }
}

}  // namespace korva
