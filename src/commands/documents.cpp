// Commands of the documents domain (the block document of a test and its
// exploration todos): read the arguments, take the DocumentRepo, run one
// repository operation, answer.
#include "commands/commands.h"
#include "repositories/document_repo.h"

namespace korva::commands {

namespace {

// Handlers for the blocks of a test's document. List, delete-all and bulk-replace take the test's
// "testId", while get, update and delete take the block's own "id". Each handler fetches the
// DocumentRepo held under "repo".
void register_document_block_commands(CommandTable& table) {
  table.add("create_document_block", [](Call& c) -> Json {
    const auto input = c.arg<NewDocumentBlock>("newBlock");
    const auto& repo = c.state<DocumentRepo>("repo");
    // The command is called create_document_block, but the repository function it maps to is
    // insert_document_block.
    return ipc::to_json(insert_document_block(repo, input));
  });

  table.add("get_document_block", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<DocumentRepo>("repo");
    return ipc::to_json(find_document_block_by_id(repo, id));
  });

  table.add("list_document_blocks", [](Call& c) -> Json {
    const auto test_id = c.arg<std::string>("testId");
    const auto& repo = c.state<DocumentRepo>("repo");
    return ipc::to_json(list_document_blocks(repo, test_id));
  });

  table.add("update_document_block", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto updates = c.arg<UpdateDocumentBlock>("updates");
    const auto& repo = c.state<DocumentRepo>("repo");
    return ipc::to_json(update_document_block(repo, id, updates));
  });

  table.add("delete_document_block", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<DocumentRepo>("repo");
    delete_document_block(repo, id);
    return nullptr;
  });

  // Clears every block of the given test in one repository call, then answers null.
  table.add("delete_all_document_blocks", [](Call& c) -> Json {
    const auto test_id = c.arg<std::string>("testId");
    const auto& repo = c.state<DocumentRepo>("repo");
    delete_document_blocks_of_test(repo, test_id);
    return nullptr;
  });

  table.add("bulk_replace_document_blocks", [](Call& c) -> Json {
    const auto test_id = c.arg<std::string>("testId");
    // `blocks` is not const, so it can be moved into bulk_replace_document_blocks instead of
    // copied. The answer is whatever that call returns, converted to Json.
    auto blocks = c.arg<std::vector<NewDocumentBlock>>("blocks");
    const auto& repo = c.state<DocumentRepo>("repo");
    return ipc::to_json(bulk_replace_document_blocks(repo, test_id, std::move(blocks)));
  });
}

void register_exploration_todo_commands(CommandTable& table) {
  table.add("create_exploration_todo", [](Call& c) -> Json {
    const auto input = c.arg<NewExplorationTodo>("newTodo");
    const auto& repo = c.state<DocumentRepo>("repo");
    return ipc::to_json(insert_exploration_todo(repo, input));
  });

  table.add("get_exploration_todo", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<DocumentRepo>("repo");
    return ipc::to_json(find_exploration_todo_by_id(repo, id));
  });

  table.add("list_exploration_todos", [](Call& c) -> Json {
    const auto test_id = c.arg<std::string>("testId");
    const auto& repo = c.state<DocumentRepo>("repo");
    return ipc::to_json(list_exploration_todos(repo, test_id));
  });

  table.add("update_exploration_todo", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto updates = c.arg<UpdateExplorationTodo>("updates");
    const auto& repo = c.state<DocumentRepo>("repo");
    return ipc::to_json(update_exploration_todo(repo, id, updates));
  });

  table.add("delete_exploration_todo", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<DocumentRepo>("repo");
    delete_exploration_todo(repo, id);
    return nullptr;
  });

  table.add("delete_all_exploration_todos", [](Call& c) -> Json {
    const auto test_id = c.arg<std::string>("testId");
    const auto& repo = c.state<DocumentRepo>("repo");
    delete_exploration_todos_of_test(repo, test_id);
    return nullptr;
  });

  table.add("bulk_replace_exploration_todos", [](Call& c) -> Json {
    const auto test_id = c.arg<std::string>("testId");
    // Taken by value and moved, for the same reason as the block list above.
    auto todos = c.arg<std::vector<NewExplorationTodo>>("todos");
    const auto& repo = c.state<DocumentRepo>("repo");
    return ipc::to_json(bulk_replace_exploration_todos(repo, test_id, std::move(todos)));
  });
}

}  // namespace

// Both groups register into the same table, and their command names do not overlap, since each
// name includes either "document_block" or "exploration_todo".
void register_documents_commands(CommandTable& table) {
  register_document_block_commands(table);
  register_exploration_todo_commands(table);
}

}  // namespace korva::commands
