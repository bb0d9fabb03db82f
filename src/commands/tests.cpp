// Commands of the tests domain: read the arguments, take the TestRepo, run one
// repository operation, answer.
#include "commands/commands.h"
#include "repositories/test_repo.h"

namespace korva::commands {

// Registers eight test commands, each reading its arguments, taking the TestRepo under "repo" and
// answering with the result.
void register_tests_commands(CommandTable& table) {
  table.add("create_test", [](Call& c) -> Json {
    const auto input = c.arg<NewTest>("newTest");
    const auto& repo = c.state<TestRepo>("repo");
    return ipc::to_json(create_test(repo, input));
  });

  table.add("get_test", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<TestRepo>("repo");
    return ipc::to_json(find_test_by_id(repo, id));
  });

  // Passes the caller's filter unchanged to list_tests_filtered, the same query the by-app command
  // uses.
  table.add("list_tests", [](Call& c) -> Json {
    const auto filter = c.arg<TestFilter>("filter");
    const auto& repo = c.state<TestRepo>("repo");
    return ipc::to_json(list_tests_filtered(repo, filter));
  });

  // Builds a TestFilter holding only app_id, with status and limit left empty, so it runs the same
  // query as list_tests. C++20 designated initializers must keep the fields' declaration order.
  table.add("list_tests_by_app", [](Call& c) -> Json {
    const auto app_id = c.arg<std::string>("appId");
    const auto& repo = c.state<TestRepo>("repo");
    return ipc::to_json(list_tests_filtered(repo, TestFilter{.app_id = app_id, .status = std::nullopt, .limit = std::nullopt}));
  });

  table.add("update_test", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto updates = c.arg<UpdateTest>("updates");
    const auto& repo = c.state<TestRepo>("repo");
    return ipc::to_json(update_test(repo, id, updates));
  });

  table.add("delete_test", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<TestRepo>("repo");
    delete_test(repo, id);
    return nullptr;
  });

  // Both count commands return their number as Json directly.
  table.add("count_tests_by_app", [](Call& c) -> Json {
    const auto app_id = c.arg<std::string>("appId");
    const auto& repo = c.state<TestRepo>("repo");
    return count_tests_by_app(repo, app_id);
  });

  table.add("count_tests_by_status", [](Call& c) -> Json {
    const auto status = c.arg<std::string>("status");
    const auto& repo = c.state<TestRepo>("repo");
    return count_tests_by_status(repo, status);
  });
}

}  // namespace korva::commands
