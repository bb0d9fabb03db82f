#include "repositories/document_repo.h"

#include "util/timestamp.h"
#include "util/uuid.h"

namespace korva {

namespace {

// ---- document blocks, on a held connection ----

DocumentBlock find_block_on(db::Connection& c, const std::string& id) {
  auto block = c.fetch_optional<DocumentBlock>("SELECT * FROM document_blocks WHERE id = ?", id);
  if (!block) throw AppError::not_found("DocumentBlock", id);
  return std::move(*block);
}

// Runs on a held connection, so the single insert and the bulk replace's transaction share it.
DocumentBlock insert_block_on(db::Connection& c, const NewDocumentBlock& b) {
  const std::string id = new_uuid();
  const std::string now = now_rfc3339();
  // Absent checked and collapsed bind as NULL, while absent content, indent_level and sort_order
  // become "", 0 and 0. The flags go in as bool and come back as the integers of DocumentBlock.
  c.execute(
      "INSERT INTO document_blocks (id, test_id, block_type, content, checked, language, "
      "callout_type, image_path, image_caption, collapsed, indent_level, sort_order, created_at, "
      "updated_at)\n"
      "             VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, b.test_id, b.block_type, b.content.value_or(""), b.checked, b.language, b.callout_type,
      b.image_path, b.image_caption, b.collapsed, b.indent_level.value_or(0),
      b.sort_order.value_or(0), now, now);
  // Read back on the same connection, so the answer shows the defaults and timestamps just stored.
  return find_block_on(c, id);
}

void delete_blocks_of_test_on(db::Connection& c, const std::string& test_id) {
  c.execute("DELETE FROM document_blocks WHERE test_id = ?", test_id);
}

// ---- exploration todos, on a held connection ----

ExplorationTodo find_todo_on(db::Connection& c, const std::string& id) {
  auto todo = c.fetch_optional<ExplorationTodo>("SELECT * FROM exploration_todos WHERE id = ?", id);
  if (!todo) throw AppError::not_found("ExplorationTodo", id);
  return std::move(*todo);
}

ExplorationTodo insert_todo_on(db::Connection& c, const NewExplorationTodo& t) {
  const std::string id = new_uuid();
  const std::string now = now_rfc3339();
  // Unlike a block's flags, checked is never NULL here: an absent value is stored as false.
  c.execute(
      "INSERT INTO exploration_todos (id, test_id, content, checked, sort_order, created_at, "
      "updated_at)\n"
      "             VALUES (?, ?, ?, ?, ?, ?, ?)",
      id, t.test_id, t.content.value_or(""), t.checked.value_or(false), t.sort_order.value_or(0),
      now, now);
  // Read back on the same connection, as for blocks.
  return find_todo_on(c, id);
}

void delete_todos_of_test_on(db::Connection& c, const std::string& test_id) {
  c.execute("DELETE FROM exploration_todos WHERE test_id = ?", test_id);
}

}  // namespace

// ---- document blocks ----

DocumentBlock find_document_block_by_id(const DocumentRepo& repo, const std::string& id) {
  return repo.pool->with([&](db::Connection& c) { return find_block_on(c, id); });
}

DocumentBlock insert_document_block(const DocumentRepo& repo, const NewDocumentBlock& input) {
  return repo.pool->with([&](db::Connection& c) { return insert_block_on(c, input); });
}

std::vector<DocumentBlock> list_document_blocks(const DocumentRepo& repo,
                                                const std::string& test_id) {
  return repo.pool->fetch_all<DocumentBlock>(
      "SELECT * FROM document_blocks WHERE test_id = ? ORDER BY sort_order ASC", test_id);
}

DocumentBlock update_document_block(const DocumentRepo& repo, const std::string& id,
                                    const UpdateDocumentBlock& updates) {
  const std::string now = now_rfc3339();
  // There is no existence check first. An unknown id updates no row, and the read below then
  // throws NotFound, so nothing is written in either case. COALESCE keeps each absent field, so no
  // optional column can be set back to NULL here.
  repo.pool->execute(
      "UPDATE document_blocks SET\n"
      "                block_type = COALESCE(?, block_type),\n"
      "                content = COALESCE(?, content),\n"
      "                checked = COALESCE(?, checked),\n"
      "                language = COALESCE(?, language),\n"
      "                callout_type = COALESCE(?, callout_type),\n"
      "                image_path = COALESCE(?, image_path),\n"
      "                image_caption = COALESCE(?, image_caption),\n"
      "                collapsed = COALESCE(?, collapsed),\n"
      "                indent_level = COALESCE(?, indent_level),\n"
      "                sort_order = COALESCE(?, sort_order),\n"
      "                updated_at = ?\n"
      "             WHERE id = ?",
      updates.block_type, updates.content, updates.checked, updates.language, updates.callout_type,
      updates.image_path, updates.image_caption, updates.collapsed, updates.indent_level,
      updates.sort_order, now, id);
  return find_document_block_by_id(repo, id);  // NotFound for an id of no block
}

void delete_document_block(const DocumentRepo& repo, const std::string& id) {
  repo.pool->execute("DELETE FROM document_blocks WHERE id = ?", id);
}

void delete_document_blocks_of_test(const DocumentRepo& repo, const std::string& test_id) {
  // Uses the same helper as the bulk replace, but under its own hold and outside any transaction.
  repo.pool->with([&](db::Connection& c) { delete_blocks_of_test_on(c, test_id); });
}

std::vector<DocumentBlock> bulk_replace_document_blocks(const DocumentRepo& repo,
                                                        const std::string& test_id,
                                                        std::vector<NewDocumentBlock> blocks) {
  // One transaction: a bad element (say a test deleted meanwhile) must not
  // leave the document half gone, since this is the editor's only save.
  return repo.pool->transaction([&](db::Connection& c) {
    // The delete comes first, and it is undone together with the inserts if any insert throws.
    delete_blocks_of_test_on(c, test_id);
    std::vector<DocumentBlock> stored;
    stored.reserve(blocks.size());
    std::int32_t position = 0;
    // The blocks are taken by value so that each sort_order can be overwritten: three blocks are
    // stored at 0, 1 and 2, whatever positions they arrived with. An empty list leaves the test
    // with no blocks.
    for (auto& block : blocks) {
      block.sort_order = position++;
      stored.push_back(insert_block_on(c, block));
    }
    return stored;
  });
}

// ---- exploration todos ----

ExplorationTodo find_exploration_todo_by_id(const DocumentRepo& repo, const std::string& id) {
  return repo.pool->with([&](db::Connection& c) { return find_todo_on(c, id); });
}

ExplorationTodo insert_exploration_todo(const DocumentRepo& repo, const NewExplorationTodo& input) {
  return repo.pool->with([&](db::Connection& c) { return insert_todo_on(c, input); });
}

std::vector<ExplorationTodo> list_exploration_todos(const DocumentRepo& repo,
                                                    const std::string& test_id) {
  return repo.pool->fetch_all<ExplorationTodo>(
      "SELECT * FROM exploration_todos WHERE test_id = ? ORDER BY sort_order ASC", test_id);
}

ExplorationTodo update_exploration_todo(const DocumentRepo& repo, const std::string& id,
                                        const UpdateExplorationTodo& updates) {
  const std::string now = now_rfc3339();
  // As for blocks, an unknown id changes no row and the re-read below throws NotFound.
  repo.pool->execute(
      "UPDATE exploration_todos SET\n"
      "                content = COALESCE(?, content),\n"
      "                checked = COALESCE(?, checked),\n"
      "                sort_order = COALESCE(?, sort_order),\n"
      "                updated_at = ?\n"
      "             WHERE id = ?",
      updates.content, updates.checked, updates.sort_order, now, id);
  return find_exploration_todo_by_id(repo, id);  // NotFound for an id of no todo
}

void delete_exploration_todo(const DocumentRepo& repo, const std::string& id) {
  repo.pool->execute("DELETE FROM exploration_todos WHERE id = ?", id);
}

void delete_exploration_todos_of_test(const DocumentRepo& repo, const std::string& test_id) {
  repo.pool->with([&](db::Connection& c) { delete_todos_of_test_on(c, test_id); });
}

std::vector<ExplorationTodo> bulk_replace_exploration_todos(const DocumentRepo& repo,
                                                            const std::string& test_id,
                                                            std::vector<NewExplorationTodo> todos) {
  // All or nothing, as for the document blocks.
  return repo.pool->transaction([&](db::Connection& c) {
    delete_todos_of_test_on(c, test_id);
    std::vector<ExplorationTodo> stored;
    stored.reserve(todos.size());
    std::int32_t position = 0;
    for (auto& todo : todos) {
      todo.sort_order = position++;
      stored.push_back(insert_todo_on(c, todo));
    }
    return stored;
  });
}

}  // namespace korva
