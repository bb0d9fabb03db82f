/*
 * Handles rows of `tests`: create, filtered listing, update, delete and two counts, each a few
 * statements on the repo's pool. Writes read the row back through find_test_by_id, which also
 * raises the NotFound for a missing test.
 */
#include "repositories/test_repo.h"

#include "repositories/list_query.h"
#include "util/timestamp.h"
#include "util/uuid.h"

namespace korva {

Test find_test_by_id(const TestRepo& repo, const std::string& id) {
  auto test = repo.pool->fetch_optional<Test>("SELECT * FROM tests WHERE id = ?", id);
  if (!test) throw AppError::not_found("Test", id);
  return std::move(*test);
}

Test create_test(const TestRepo& repo, const NewTest& input) {
  const std::string id = new_uuid();
  // One timestamp serves both columns, so a new test has created_at equal to updated_at.
  const std::string now = now_rfc3339();
  repo.pool->execute(
      "INSERT INTO tests (id, app_id, name, status, created_at, updated_at)\n"
      "             VALUES (?, ?, ?, 'draft', ?, ?)",
      id, input.app_id, input.name, now, now);
  return find_test_by_id(repo, id);
}

std::vector<Test> list_tests_filtered(const TestRepo& repo, const TestFilter& filter) {
  // The always-true WHERE gives the conditions ListQuery adds something to follow; the limit comes
  // after the ordering, so it keeps the most recently updated tests.
  return ListQuery("SELECT * FROM tests WHERE 1=1")
      .equal("app_id", filter.app_id)
      .equal("status", filter.status)
      .order_by("updated_at DESC")
      .limit(filter.limit)
      .fetch_all<Test>(*repo.pool);
}

Test update_test(const TestRepo& repo, const std::string& id, const UpdateTest& updates) {
  find_test_by_id(repo, id);  // NotFound before any write
  const std::string now = now_rfc3339();
  // An absent field reaches COALESCE as NULL and keeps its column; updated_at is set either way,
  // so even empty updates move it to now.
  repo.pool->execute(
      "UPDATE tests SET\n"
      "                name = COALESCE(?, name),\n"
      "                status = COALESCE(?, status),\n"
      "                updated_at = ?\n"
      "             WHERE id = ?",
      updates.name, updates.status, now, id);
  return find_test_by_id(repo, id);
}

void delete_test(const TestRepo& repo, const std::string& id) {
  // Zero affected rows means no test had the id.
  if (repo.pool->execute("DELETE FROM tests WHERE id = ?", id) == 0) {
    throw AppError::not_found("Test", id);
  }
}

std::int32_t count_tests_by_app(const TestRepo& repo, const std::string& app_id) {
  // COUNT(*) answers one row holding 0 when nothing matches, so fetch_one always has a row to
  // read.
  return repo.pool->fetch_one<std::int32_t>("SELECT COUNT(*) FROM tests WHERE app_id = ?", app_id);
}

std::int32_t count_tests_by_status(const TestRepo& repo, const std::string& status) {
  return repo.pool->fetch_one<std::int32_t>("SELECT COUNT(*) FROM tests WHERE status = ?", status);
}

}  // namespace korva
