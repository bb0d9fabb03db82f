// Features: named pieces of an app's functionality, kept in the app's own
// order. All SQL of the domain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/codec.h"
#include "repositories/repos.h"

namespace korva {

// One row of `features`.
struct Feature {
  std::string id;
  std::string app_id;
  std::string name;
  std::optional<std::string> description;
  std::string status;
  std::string priority;
  std::int32_t sort_order = 0;
  std::string created_at;
  std::string updated_at;
};
KORVA_RECORD(Feature, id, app_id, name, description, status, priority, sort_order, created_at,
             updated_at)

struct NewFeature {
  std::string app_id;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> status;
  std::optional<std::string> priority;
};
KORVA_RECORD(NewFeature, app_id, name, description, status, priority)

struct UpdateFeature {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> status;
  std::optional<std::string> priority;
  std::optional<std::int32_t> sort_order;
};
KORVA_RECORD(UpdateFeature, name, description, status, priority, sort_order)

struct FeatureFilter {
  std::optional<std::string> app_id;
  std::optional<std::string> status;
};
KORVA_RECORD(FeatureFilter, app_id, status)

// The feature, or NotFound("Feature", id).
Feature find_feature_by_id(const FeatureRepo& repo, const std::string& id);

// Placed one past the app's highest sort_order; Validation when that does not
// fit 32 bits. Status and priority default to "planned" and "medium".
Feature create_feature(const FeatureRepo& repo, const NewFeature& input);
// In ascending sort_order; no limit.
std::vector<Feature> list_features_filtered(const FeatureRepo& repo, const FeatureFilter& filter);
// Absent fields keep their stored value; updated_at always changes.
Feature update_feature(const FeatureRepo& repo, const std::string& id, const UpdateFeature& updates);
// NotFound when no row had the id.
void delete_feature(const FeatureRepo& repo, const std::string& id);
// Gives each listed feature of the app its list position; ids of no feature or
// of another app's feature are passed over and use up their position.
void reorder_features(const FeatureRepo& repo, const std::string& app_id,
                      const std::vector<std::string>& feature_ids);

}  // namespace korva
