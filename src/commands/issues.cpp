// Commands of the issues domain: read the arguments, take the IssueRepo, run
// one repository operation, answer.
#include "commands/commands.h"
#include "repositories/issue_repo.h"

namespace korva::commands {

// Registers eight issue commands on the table. Each handler reads its arguments by the camel-case
// keys the caller sends, fetches the IssueRepo from the call's state under the key "repo", runs
// one repository function and turns its result into the answer.
void register_issues_commands(CommandTable& table) {
  table.add("create_issue", [](Call& c) -> Json {
    const auto input = c.arg<NewIssue>("newIssue");
    const auto& repo = c.state<IssueRepo>("repo");
    return ipc::to_json(create_issue(repo, input));
  });

  table.add("get_issue", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<IssueRepo>("repo");
    return ipc::to_json(find_issue_by_id(repo, id));
  });

  // The number is read as a signed 32-bit integer. This is a second lookup path beside the string
  // id that get_issue uses.
  table.add("get_issue_by_number", [](Call& c) -> Json {
    const auto number = c.arg<std::int32_t>("number");
    const auto& repo = c.state<IssueRepo>("repo");
    return ipc::to_json(find_issue_by_number(repo, number));
  });

  table.add("list_issues", [](Call& c) -> Json {
    const auto filter = c.arg<IssueFilter>("filter");
    const auto& repo = c.state<IssueRepo>("repo");
    return ipc::to_json(list_issues(repo, filter));
  });

  table.add("update_issue", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto updates = c.arg<UpdateIssue>("updates");
    const auto& repo = c.state<IssueRepo>("repo");
    return ipc::to_json(update_issue(repo, id, updates));
  });

  // A deletion has no result to return, so the answer is JSON null.
  table.add("delete_issue", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<IssueRepo>("repo");
    delete_issue(repo, id);
    return nullptr;
  });

  // The count goes straight into Json without ipc::to_json, unlike the handlers that return
  // records. The priority count below does the same.
  table.add("count_issues_by_status", [](Call& c) -> Json {
    const auto status = c.arg<std::string>("status");
    const auto& repo = c.state<IssueRepo>("repo");
    return count_issues_by_status(repo, status);
  });

  table.add("count_issues_by_priority", [](Call& c) -> Json {
    const auto priority = c.arg<std::string>("priority");
    const auto& repo = c.state<IssueRepo>("repo");
    return count_issues_by_priority(repo, priority);
  });
}

}  // namespace korva::commands
