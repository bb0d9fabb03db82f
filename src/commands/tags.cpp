// Commands of the tags domain: read the arguments, take the TagRepo, run one
// repository operation, answer.
#include "commands/commands.h"
#include "repositories/tag_repo.h"

namespace korva::commands {

// Registers eight tag commands: create, get, list, update, delete, attach to an entity, detach
// from an entity and list an entity's tags. Each uses the TagRepo found under "repo".
void register_tags_commands(CommandTable& table) {
  table.add("create_tag", [](Call& c) -> Json {
    const auto input = c.arg<NewTag>("newTag");
    const auto& repo = c.state<TagRepo>("repo");
    return ipc::to_json(create_tag(repo, input));
  });

  table.add("get_tag", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<TagRepo>("repo");
    return ipc::to_json(find_tag_by_id(repo, id));
  });

  // Listing takes no arguments at all, only the repository.
  table.add("list_tags", [](Call& c) -> Json {
    const auto& repo = c.state<TagRepo>("repo");
    return ipc::to_json(list_tags(repo));
  });

  table.add("update_tag", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto updates = c.arg<UpdateTag>("updates");
    const auto& repo = c.state<TagRepo>("repo");
    return ipc::to_json(update_tag(repo, id, updates));
  });

  table.add("delete_tag", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<TagRepo>("repo");
    delete_tag(repo, id);
    return nullptr;
  });

  // An entity is named by the pair of taggableType and taggableId. The type is read straight into
  // the TaggableType enumeration by c.arg before the repository is called. Attaching answers JSON
  // null.
  table.add("add_tag_to_entity", [](Call& c) -> Json {
    const auto tag_id = c.arg<std::string>("tagId");
    const auto type = c.arg<TaggableType>("taggableType");
    const auto taggable_id = c.arg<std::string>("taggableId");
    const auto& repo = c.state<TagRepo>("repo");
    add_tag_to_entity(repo, tag_id, type, taggable_id);
    return nullptr;
  });

  // Detaching takes the same three arguments as attaching and also answers JSON null.
  table.add("remove_tag_from_entity", [](Call& c) -> Json {
    const auto tag_id = c.arg<std::string>("tagId");
    const auto type = c.arg<TaggableType>("taggableType");
    const auto taggable_id = c.arg<std::string>("taggableId");
    const auto& repo = c.state<TagRepo>("repo");
    remove_tag_from_entity(repo, tag_id, type, taggable_id);
    return nullptr;
  });

  // Needs only the entity pair, without a tag id, and returns the converted list of that entity's
  // tags.
  table.add("get_tags_for_entity", [](Call& c) -> Json {
    const auto type = c.arg<TaggableType>("taggableType");
    const auto taggable_id = c.arg<std::string>("taggableId");
    const auto& repo = c.state<TagRepo>("repo");
    return ipc::to_json(get_tags_for_entity(repo, type, taggable_id));
  });
}

}  // namespace korva::commands
