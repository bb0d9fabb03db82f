/*
 * Stores and reads checklist items through the repo's connection pool. Two helpers work on a
 * connection the caller already holds: find_on reads one row or throws NotFound, and next_position
 * works out where an item without a sort_order goes. Holding the connection lets create read the
 * position and insert under the same hold. Updates check that the row exists, write with COALESCE
 * so absent fields keep their values, then read the row back. Reorder writes one statement per id,
 * and the counts are three whole-table queries.
 */
#include "repositories/checklist_repo.h"

#include <fmt/format.h>

#include <limits>

#include "repositories/list_query.h"
#include "util/timestamp.h"
#include "util/uuid.h"

namespace korva {

namespace {

ChecklistItem find_on(db::Connection& c, const std::string& id) {
  auto item = c.fetch_optional<ChecklistItem>("SELECT * FROM checklist_items WHERE id = ?", id);
  // fetch_optional answers empty for an unknown id, and that becomes NotFound here so every caller
  // gets the same error.
  if (!item) throw AppError::not_found("ChecklistItem", id);
  return std::move(*item);
}

// One past the highest position of the item's list, read in 64 bits so that a
// list already at the largest 32-bit position is refused instead of wrapping.
std::int32_t next_position(db::Connection& c, const std::optional<std::string>& test_id) {
  // MAX over no rows is NULL, hence the optional, so an empty list gives nullopt and its first
  // item goes to 1. Items of no test need IS NULL, because test_id = NULL matches no row at all.
  const auto highest =
      test_id ? c.fetch_one<std::optional<std::int64_t>>(
                    "SELECT MAX(sort_order) FROM checklist_items WHERE test_id = ?", *test_id)
              : c.fetch_one<std::optional<std::int64_t>>(
                    "SELECT MAX(sort_order) FROM checklist_items WHERE test_id IS NULL");
  if (!highest) return 1;
  // Example: highest 7 gives 8; highest 2147483647 gives 2147483648, which the check below
  // refuses.
  const std::int64_t next = *highest + 1;
  if (next > std::numeric_limits<std::int32_t>::max()) {
    throw AppError::validation(fmt::format(
        "no room for a new checklist item: the highest sort_order of its list is {}, the largest "
        "allowed is {}",
        *highest, std::numeric_limits<std::int32_t>::max()));
  }
  return static_cast<std::int32_t>(next);
}

}  // namespace

ChecklistItem find_checklist_item_by_id(const ChecklistRepo& repo, const std::string& id) {
  return repo.pool->with([&](db::Connection& c) { return find_on(c, id); });
}

ChecklistItem create_checklist_item(const ChecklistRepo& repo, const NewChecklistItem& input) {
  const std::string id = new_uuid();
  const std::string now = now_rfc3339();
  // One hold for the position and the insert, so that no other create of the
  // same list comes in between.
  return repo.pool->with([&](db::Connection& c) {
    // A sort_order given by the caller is stored as it is, without the range check, and it may
    // equal the position of an existing item.
    const std::int32_t position =
        input.sort_order ? *input.sort_order : next_position(c, input.test_id);
    c.execute(
        "INSERT INTO checklist_items (id, test_id, title, description, status, sort_order, "
        "group_name, created_at, updated_at)\n"
        "             VALUES (?, ?, ?, ?, 'untested', ?, ?, ?, ?)",
        id, input.test_id, input.title, input.description, position, input.group_name, now, now);
    // Read back on the same connection, so the answer carries the stored status, position and
    // timestamps.
    return find_on(c, id);
  });
}

std::vector<ChecklistItem> list_checklist_items(const ChecklistRepo& repo,
                                                const ChecklistFilter& filter) {
  // The constant 1=1 base lets each filter call add its own condition after it.
  return ListQuery("SELECT * FROM checklist_items WHERE 1=1")
      .equal("test_id", filter.test_id)
      .equal("status", filter.status)
      .equal("group_name", filter.group_name)
      .order_by("sort_order ASC")
      .fetch_all<ChecklistItem>(*repo.pool);
}

ChecklistItem update_checklist_item(const ChecklistRepo& repo, const std::string& id,
                                    const UpdateChecklistItem& updates) {
  find_checklist_item_by_id(repo, id);  // NotFound before any write
  const std::string now = now_rfc3339();
  // An absent field binds as NULL and COALESCE then keeps the column, so an update can never set
  // description or group_name back to NULL.
  repo.pool->execute(
      "UPDATE checklist_items SET\n"
      "                title = COALESCE(?, title),\n"
      "                description = COALESCE(?, description),\n"
      "                status = COALESCE(?, status),\n"
      "                group_name = COALESCE(?, group_name),\n"
      "                sort_order = COALESCE(?, sort_order),\n"
      "                updated_at = ?\n"
      "             WHERE id = ?",
      updates.title, updates.description, updates.status, updates.group_name, updates.sort_order,
      now, id);
  return find_checklist_item_by_id(repo, id);
}

void delete_checklist_item(const ChecklistRepo& repo, const std::string& id) {
  // execute answers the number of rows changed; zero means the id matched nothing.
  if (repo.pool->execute("DELETE FROM checklist_items WHERE id = ?", id) == 0) {
    throw AppError::not_found("ChecklistItem", id);
  }
}

void reorder_checklist_items(const ChecklistRepo& repo, const std::vector<std::string>& ids) {
  // Numbering starts at 0 here, while next_position gives an empty list 1. Example: ids a, x, b
  // with x unknown store a at 0 and b at 2.
  std::int32_t position = 0;
  for (const auto& id : ids) {
    repo.pool->execute("UPDATE checklist_items SET sort_order = ? WHERE id = ?", position, id);
    ++position;
  }
}

ChecklistCounts get_checklist_counts(const ChecklistRepo& repo) {
  // Under one hold, so that the three numbers describe the same moment.
  return repo.pool->with([](db::Connection& c) {
    ChecklistCounts counts;
    // Items of any other status are counted in none of the three fields.
    counts.passing =
        c.fetch_one<std::int32_t>("SELECT COUNT(*) FROM checklist_items WHERE status = 'passing'");
    counts.failing =
        c.fetch_one<std::int32_t>("SELECT COUNT(*) FROM checklist_items WHERE status = 'failing'");
    counts.untested =
        c.fetch_one<std::int32_t>("SELECT COUNT(*) FROM checklist_items WHERE status = 'untested'");
    return counts;
  });
}

}  // namespace korva
