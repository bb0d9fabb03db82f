// Commands of the checklist domain: read the arguments, take the
// ChecklistRepo, run one repository operation, answer.
#include "commands/commands.h"
#include "repositories/checklist_repo.h"

namespace korva::commands {

// Registers seven handlers under the names the page calls. Each one takes the ChecklistRepo held
// in the app's state under "repo" and makes exactly one repository call.
void register_checklist_commands(CommandTable& table) {
  table.add("create_checklist_item", [](Call& c) -> Json {
    const auto input = c.arg<NewChecklistItem>("newItem");
    const auto& repo = c.state<ChecklistRepo>("repo");
    return ipc::to_json(create_checklist_item(repo, input));
  });

  table.add("get_checklist_item", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<ChecklistRepo>("repo");
    return ipc::to_json(find_checklist_item_by_id(repo, id));
  });

  table.add("list_checklist_items", [](Call& c) -> Json {
    const auto filter = c.arg<ChecklistFilter>("filter");
    const auto& repo = c.state<ChecklistRepo>("repo");
    return ipc::to_json(list_checklist_items(repo, filter));
  });

  table.add("update_checklist_item", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto updates = c.arg<UpdateChecklistItem>("updates");
    const auto& repo = c.state<ChecklistRepo>("repo");
    return ipc::to_json(update_checklist_item(repo, id, updates));
  });

  table.add("delete_checklist_item", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<ChecklistRepo>("repo");
    delete_checklist_item(repo, id);
    return nullptr;
  });

  table.add("reorder_checklist_items", [](Call& c) -> Json {
    const auto ids = c.arg<std::vector<std::string>>("ids");
    const auto& repo = c.state<ChecklistRepo>("repo");
    // The whole id list is passed on as sent, and the handler answers null once the call returns.
    reorder_checklist_items(repo, ids);
    return nullptr;
  });

  table.add("get_checklist_counts", [](Call& c) -> Json {
    const auto& repo = c.state<ChecklistRepo>("repo");
    const ChecklistCounts counts = get_checklist_counts(repo);
    // The counts go out as a three-element array in a fixed order: passing, failing, untested. For
    // example, 3 passing, 1 failing and 5 untested become [3,1,5]. The page must read the values
    // by position, because they carry no names.
    return Json::array({counts.passing, counts.failing, counts.untested});
  });
}

}  // namespace korva::commands
