// Commands of the apps domain: read the arguments, take the AppRepo, run one
// repository operation, answer.
#include "commands/commands.h"
#include "repositories/app_repo.h"

namespace korva::commands {

// Each handler reads its named arguments, fetches the AppRepo stored in managed state under
// "repo", and returns the repository result converted by ipc::to_json. The argument keys
// ("newApp", "id", "filter", "updates") are the names the page must send.
void register_apps_commands(CommandTable& table) {
  table.add("create_app", [](Call& c) -> Json {
    const auto input = c.arg<NewApp>("newApp");
    const auto& repo = c.state<AppRepo>("repo");
    return ipc::to_json(create_app(repo, input));
  });

  table.add("get_app", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<AppRepo>("repo");
    return ipc::to_json(find_app_by_id(repo, id));
  });

  table.add("list_apps", [](Call& c) -> Json {
    const auto filter = c.arg<AppFilter>("filter");
    const auto& repo = c.state<AppRepo>("repo");
    return ipc::to_json(list_apps(repo, filter));
  });

  table.add("update_app", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto updates = c.arg<UpdateApp>("updates");
    const auto& repo = c.state<AppRepo>("repo");
    return ipc::to_json(update_app(repo, id, updates));
  });

  table.add("delete_app", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<AppRepo>("repo");
    delete_app(repo, id);
    // Deletion has no result to return, so it answers null.
    return nullptr;
  });

  table.add("count_apps", [](Call& c) -> Json {
    const auto& repo = c.state<AppRepo>("repo");
    // The count is returned directly and converted implicitly to Json, without going through
    // ipc::to_json.
    return count_apps(repo);
  });
}

}  // namespace korva::commands
