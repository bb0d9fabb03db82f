// Commands of the features domain: read the arguments, take the FeatureRepo,
// run one repository operation, answer.
#include "commands/commands.h"
#include "repositories/feature_repo.h"

namespace korva::commands {

// Registers the feature handlers. Each reads its arguments, takes the FeatureRepo held under
// "repo", and makes one repository call. Create, get and update return the result converted by
// ipc::to_json, while delete and reorder answer null.
void register_features_commands(CommandTable& table) {
  table.add("create_feature", [](Call& c) -> Json {
    const auto input = c.arg<NewFeature>("newFeature");
    const auto& repo = c.state<FeatureRepo>("repo");
    return ipc::to_json(create_feature(repo, input));
  });

  table.add("get_feature", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<FeatureRepo>("repo");
    return ipc::to_json(find_feature_by_id(repo, id));
  });

  table.add("list_features", [](Call& c) -> Json {
    const auto filter = c.arg<FeatureFilter>("filter");
    const auto& repo = c.state<FeatureRepo>("repo");
    // The filter comes from the page as sent and is passed straight to list_features_filtered.
    return ipc::to_json(list_features_filtered(repo, filter));
  });

  table.add("list_features_by_app", [](Call& c) -> Json {
    const auto app_id = c.arg<std::string>("appId");
    const auto& repo = c.state<FeatureRepo>("repo");
    // A shorthand for list_features: it builds a filter with only the app id set and no status.
    // For appId "a1", it answers exactly what list_features would for a filter with app_id "a1"
    // and no status.
    return ipc::to_json(list_features_filtered(repo, FeatureFilter{.app_id = app_id, .status = std::nullopt}));
  });

  table.add("update_feature", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto updates = c.arg<UpdateFeature>("updates");
    const auto& repo = c.state<FeatureRepo>("repo");
    return ipc::to_json(update_feature(repo, id, updates));
  });

  table.add("delete_feature", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<FeatureRepo>("repo");
    delete_feature(repo, id);
    return nullptr;
  });

  table.add("reorder_features", [](Call& c) -> Json {
    const auto app_id = c.arg<std::string>("appId");
    const auto feature_ids = c.arg<std::vector<std::string>>("featureIds");
    const auto& repo = c.state<FeatureRepo>("repo");
    // Both the app id and the ordered feature id list reach reorder_features as sent, and the
    // handler answers null afterwards.
    reorder_features(repo, app_id, feature_ids);
    return nullptr;
  });
}

}  // namespace korva::commands
