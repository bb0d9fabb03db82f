// Settings: text values under text keys. All SQL of the domain. The AI
// assistance subsystem keeps its provider, model and encrypted keys here
// through find_setting, upsert_setting and remove_setting.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ipc/codec.h"
#include "repositories/repos.h"

namespace korva {

// One row of `settings`.
struct Setting {
  std::string key;
  std::string value;
};
KORVA_RECORD(Setting, key, value)

// The stored value, or none when no row has the key.
std::optional<std::string> find_setting(const SettingsRepo& repo, const std::string& key);
// One statement: inserts the key or replaces its value.
void upsert_setting(const SettingsRepo& repo, const std::string& key, const std::string& value);
// Succeeds whether or not a row had the key.
void remove_setting(const SettingsRepo& repo, const std::string& key);
// Every row, keys ascending byte-wise.
std::vector<Setting> get_all_settings(const SettingsRepo& repo);

}  // namespace korva
