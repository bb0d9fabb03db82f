/*
 * Stores and reads issues, each of which has a global sequential number besides its id. Create
 * computes that number inside its own INSERT and refuses a number beyond the 32-bit range. Issues
 * can be found by id or by number, and listed newest number first with optional filters and a
 * limit. Updates check that the row exists, write with COALESCE, then re-read. Two counts answer
 * how many issues have a status, and how many of a priority are not yet verified.
 */
#include "repositories/issue_repo.h"

#include <fmt/format.h>

#include <limits>

#include "repositories/list_query.h"
#include "util/timestamp.h"
#include "util/uuid.h"

namespace korva {

namespace {

Issue find_on(db::Connection& c, const std::string& id) {
  auto issue = c.fetch_optional<Issue>("SELECT * FROM issues WHERE id = ?", id);
  if (!issue) throw AppError::not_found("Issue", id);
  return std::move(*issue);
}

}  // namespace

Issue find_issue_by_id(const IssueRepo& repo, const std::string& id) {
  return repo.pool->with([&](db::Connection& c) { return find_on(c, id); });
}

Issue find_issue_by_number(const IssueRepo& repo, std::int32_t number) {
  auto issue = repo.pool->fetch_optional<Issue>("SELECT * FROM issues WHERE number = ?", number);
  // The number, formatted as text, takes the place of the id in the NotFound error.
  if (!issue) throw AppError::not_found("Issue", fmt::format("{}", number));
  return std::move(*issue);
}

Issue create_issue(const IssueRepo& repo, const NewIssue& input) {
  const std::string id = new_uuid();
  const std::string now = now_rfc3339();
  // Everything runs under one hold, so the refusal message and the re-read see the state the
  // insert saw. Example: issues numbered up to 41 give the new one 42, and an empty table gives 0
  // + 1 = 1.
  return repo.pool->with([&](db::Connection& c) {
    // The number is taken inside the insert, so two creates can never read the
    // same maximum. SQLite adds in 64 bits; a successor past the 32-bit range
    // selects no row and nothing is stored.
    const auto inserted = c.execute(
        "INSERT INTO issues (id, test_id, number, title, description, status, priority, "
        "screenshot_id, recording_id, created_at, updated_at)\n"
        "             SELECT ?, ?, next_number, ?, ?, 'open', ?, ?, ?, ?, ?\n"
        "             FROM (SELECT COALESCE(MAX(number), 0) + 1 AS next_number FROM issues)\n"
        "             WHERE next_number <= ?",
        id, input.test_id, input.title, input.description, input.priority.value_or("medium"),
        input.screenshot_id, input.recording_id, now, now,
        static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()));
    // No row is inserted only when the successor passed 2147483647, which needs existing rows, so
    // MAX reads a number here and not NULL.
    if (inserted == 0) {
      const auto highest = c.fetch_one<std::int64_t>("SELECT MAX(number) FROM issues");
      throw AppError::validation(fmt::format(
          "no room for a new issue: the highest issue number is {}, the largest allowed is {}",
          highest, std::numeric_limits<std::int32_t>::max()));
    }
    // Re-read on the same connection, so the answer carries the assigned number and the stored
    // defaults.
    return find_on(c, id);
  });
}

std::vector<Issue> list_issues(const IssueRepo& repo, const IssueFilter& filter) {
  // Highest number first, so with a limit the most recently numbered issues are the ones answered.
  return ListQuery("SELECT * FROM issues WHERE 1=1")
      .equal("test_id", filter.test_id)
      .equal("status", filter.status)
      .equal("priority", filter.priority)
      .order_by("number DESC")
      .limit(filter.limit)
      .fetch_all<Issue>(*repo.pool);
}

Issue update_issue(const IssueRepo& repo, const std::string& id, const UpdateIssue& updates) {
  find_issue_by_id(repo, id);  // NotFound before any write
  const std::string now = now_rfc3339();
  // COALESCE keeps each absent field, so an update cannot unlink screenshot_id or recording_id
  // back to NULL.
  repo.pool->execute(
      "UPDATE issues SET\n"
      "                title = COALESCE(?, title),\n"
      "                description = COALESCE(?, description),\n"
      "                status = COALESCE(?, status),\n"
      "                priority = COALESCE(?, priority),\n"
      "                screenshot_id = COALESCE(?, screenshot_id),\n"
      "                recording_id = COALESCE(?, recording_id),\n"
      "                updated_at = ?\n"
      "             WHERE id = ?",
      updates.title, updates.description, updates.status, updates.priority, updates.screenshot_id,
      updates.recording_id, now, id);
  return find_issue_by_id(repo, id);
}

void delete_issue(const IssueRepo& repo, const std::string& id) {
  // zero changed rows means no issue had the id.
  if (repo.pool->execute("DELETE FROM issues WHERE id = ?", id) == 0) {
    throw AppError::not_found("Issue", id);
  }
}

std::int32_t count_issues_by_status(const IssueRepo& repo, const std::string& status) {
  // An exact match on status; a status that no issue has counts 0.
  return repo.pool->fetch_one<std::int32_t>("SELECT COUNT(*) FROM issues WHERE status = ?", status);
}

std::int32_t count_issues_by_priority(const IssueRepo& repo, const std::string& priority) {
  // Issues with status 'verified' are left out, so this counts the issues of that priority in
  // every other status.
  return repo.pool->fetch_one<std::int32_t>(
      "SELECT COUNT(*) FROM issues WHERE priority = ? AND status != 'verified'", priority);
}

}  // namespace korva
