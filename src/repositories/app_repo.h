// Apps: the applications under test, the top record of the catalogue. All SQL
// of the domain; the other subsystems use find_app_by_id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/codec.h"
#include "repositories/repos.h"

namespace korva {

// One row of `apps`. (Named AppRecord because `App` is the application handle.)
struct AppRecord {
  std::string id;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> requirements;
  std::optional<std::string> icon_path;
  std::string created_at;
  std::string updated_at;
};
KORVA_RECORD(AppRecord, id, name, description, requirements, icon_path, created_at, updated_at)

struct NewApp {
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> requirements;
  std::optional<std::string> icon_path;
};
KORVA_RECORD(NewApp, name, description, requirements, icon_path)

struct UpdateApp {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> requirements;
  std::optional<std::string> icon_path;
};
KORVA_RECORD(UpdateApp, name, description, requirements, icon_path)

struct AppFilter {
  std::optional<std::string> search;
  std::optional<std::int32_t> limit;
};
KORVA_RECORD(AppFilter, search, limit)

// The app, or NotFound("App", id).
AppRecord find_app_by_id(const AppRepo& repo, const std::string& id);

AppRecord create_app(const AppRepo& repo, const NewApp& input);
// `search` matches name or description with LIKE, its wildcards kept; most
// recently updated first.
std::vector<AppRecord> list_apps(const AppRepo& repo, const AppFilter& filter);
// Absent fields keep their stored value; updated_at always changes.
AppRecord update_app(const AppRepo& repo, const std::string& id, const UpdateApp& updates);
// NotFound when no row had the id; the schema deletes the app's dependants.
void delete_app(const AppRepo& repo, const std::string& id);
std::int32_t count_apps(const AppRepo& repo);

}  // namespace korva
