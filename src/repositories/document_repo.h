// The block document of a test and the exploration todos beside it. All SQL of
// both; a bulk replace is the editor's save path and stores all or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/codec.h"
#include "repositories/repos.h"

namespace korva {

// One row of `document_blocks`. The flags are answered as the integers 1 and 0.
struct DocumentBlock {
  std::string id;
  std::string test_id;
  std::string block_type;
  std::string content;
  std::optional<std::int32_t> checked;
  std::optional<std::string> language;
  std::optional<std::string> callout_type;
  std::optional<std::string> image_path;
  std::optional<std::string> image_caption;
  std::optional<std::int32_t> collapsed;
  std::int32_t indent_level = 0;
  std::int32_t sort_order = 0;
  std::string created_at;
  std::string updated_at;
};
KORVA_RECORD(DocumentBlock, id, test_id, block_type, content, checked, language, callout_type,
             image_path, image_caption, collapsed, indent_level, sort_order, created_at, updated_at)

struct NewDocumentBlock {
  std::string test_id;
  std::string block_type;
  std::optional<std::string> content;
  std::optional<bool> checked;
  std::optional<std::string> language;
  std::optional<std::string> callout_type;
  std::optional<std::string> image_path;
  std::optional<std::string> image_caption;
  std::optional<bool> collapsed;
  std::optional<std::int32_t> indent_level;
  std::optional<std::int32_t> sort_order;
};
KORVA_RECORD(NewDocumentBlock, test_id, block_type, content, checked, language, callout_type,
             image_path, image_caption, collapsed, indent_level, sort_order)

struct UpdateDocumentBlock {
  std::optional<std::string> block_type;
  std::optional<std::string> content;
  std::optional<bool> checked;
  std::optional<std::string> language;
  std::optional<std::string> callout_type;
  std::optional<std::string> image_path;
  std::optional<std::string> image_caption;
  std::optional<bool> collapsed;
  std::optional<std::int32_t> indent_level;
  std::optional<std::int32_t> sort_order;
};
KORVA_RECORD(UpdateDocumentBlock, block_type, content, checked, language, callout_type, image_path,
             image_caption, collapsed, indent_level, sort_order)

// One row of `exploration_todos`. `checked` is answered as the integer 1 or 0.
struct ExplorationTodo {
  std::string id;
  std::string test_id;
  std::string content;
  std::int32_t checked = 0;
  std::int32_t sort_order = 0;
  std::string created_at;
  std::string updated_at;
};
KORVA_RECORD(ExplorationTodo, id, test_id, content, checked, sort_order, created_at, updated_at)

struct NewExplorationTodo {
  std::string test_id;
  std::optional<std::string> content;
  std::optional<bool> checked;
  std::optional<std::int32_t> sort_order;
};
KORVA_RECORD(NewExplorationTodo, test_id, content, checked, sort_order)

struct UpdateExplorationTodo {
  std::optional<std::string> content;
  std::optional<bool> checked;
  std::optional<std::int32_t> sort_order;
};
KORVA_RECORD(UpdateExplorationTodo, content, checked, sort_order)

// ---- document blocks ----

// The block, or NotFound("DocumentBlock", id).
DocumentBlock find_document_block_by_id(const DocumentRepo& repo, const std::string& id);
// Absent fields take content "", indent_level 0, sort_order 0, flags NULL.
DocumentBlock insert_document_block(const DocumentRepo& repo, const NewDocumentBlock& input);
// Ascending sort_order.
std::vector<DocumentBlock> list_document_blocks(const DocumentRepo& repo,
                                                const std::string& test_id);
// Absent fields keep their stored value; updated_at always changes. NotFound
// (and nothing stored) for an id of no block.
DocumentBlock update_document_block(const DocumentRepo& repo, const std::string& id,
                                    const UpdateDocumentBlock& updates);
// Silent when no row had the id.
void delete_document_block(const DocumentRepo& repo, const std::string& id);
void delete_document_blocks_of_test(const DocumentRepo& repo, const std::string& test_id);
// Deletes the blocks of `test_id`, then stores each element under its own
// test_id with sort_order = its list position, in one transaction: on the
// first failure nothing at all has changed. The stored blocks, in list order.
std::vector<DocumentBlock> bulk_replace_document_blocks(const DocumentRepo& repo,
                                                        const std::string& test_id,
                                                        std::vector<NewDocumentBlock> blocks);

// ---- exploration todos ----

// The todo, or NotFound("ExplorationTodo", id).
ExplorationTodo find_exploration_todo_by_id(const DocumentRepo& repo, const std::string& id);
// Absent fields take content "", checked 0, sort_order 0.
ExplorationTodo insert_exploration_todo(const DocumentRepo& repo, const NewExplorationTodo& input);
// Ascending sort_order.
std::vector<ExplorationTodo> list_exploration_todos(const DocumentRepo& repo,
                                                    const std::string& test_id);
// Absent fields keep their stored value; updated_at always changes. NotFound
// (and nothing stored) for an id of no todo.
ExplorationTodo update_exploration_todo(const DocumentRepo& repo, const std::string& id,
                                        const UpdateExplorationTodo& updates);
// Silent when no row had the id.
void delete_exploration_todo(const DocumentRepo& repo, const std::string& id);
void delete_exploration_todos_of_test(const DocumentRepo& repo, const std::string& test_id);
// As bulk_replace_document_blocks, for the todos of a test.
std::vector<ExplorationTodo> bulk_replace_exploration_todos(const DocumentRepo& repo,
                                                            const std::string& test_id,
                                                            std::vector<NewExplorationTodo> todos);

}  // namespace korva
