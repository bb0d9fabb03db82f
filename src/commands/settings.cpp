// Commands of the settings domain: text values, and booleans and 32-bit
// integers stored as text.
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "commands/commands.h"
#include "repositories/settings_repo.h"

namespace korva::commands {

namespace {

// Exactly "1" or "true"; every other text (also "True" or "yes") is false.
bool bool_from_text(std::string_view text) { return text == "1" || text == "true"; }

// An optional single sign, then one or more ASCII digits and nothing else,
// within the 32-bit range. Anything else gives no number.
std::optional<std::int32_t> int_from_text(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  // Clean digits, so from_chars fails only when the number is too large even
  // for 64 bits; the 32-bit range (the smallest value's magnitude included)
  // is checked after the sign.
  std::int64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

void register_settings_commands(CommandTable& table) {
  table.add("get_setting", [](Call& c) -> Json {
    const auto key = c.arg<std::string>("key");
    const auto& repo = c.state<SettingsRepo>("repo");
    return ipc::to_json(find_setting(repo, key));
  });

  table.add("set_setting", [](Call& c) -> Json {
    const auto key = c.arg<std::string>("key");
    const auto value = c.arg<std::string>("value");
    const auto& repo = c.state<SettingsRepo>("repo");
    upsert_setting(repo, key, value);
    return nullptr;
  });

  table.add("delete_setting", [](Call& c) -> Json {
    const auto key = c.arg<std::string>("key");
    const auto& repo = c.state<SettingsRepo>("repo");
    remove_setting(repo, key);
    return nullptr;
  });

  table.add("get_all_settings", [](Call& c) -> Json {
    const auto& repo = c.state<SettingsRepo>("repo");
    return ipc::to_json(get_all_settings(repo));
  });

  table.add("get_bool_setting", [](Call& c) -> Json {
    const auto key = c.arg<std::string>("key");
    const auto& repo = c.state<SettingsRepo>("repo");
    const auto text = find_setting(repo, key);
    if (!text) return nullptr;
    return bool_from_text(*text);
  });

  table.add("set_bool_setting", [](Call& c) -> Json {
    const auto key = c.arg<std::string>("key");
    const auto value = c.arg<bool>("value");
    const auto& repo = c.state<SettingsRepo>("repo");
    upsert_setting(repo, key, value ? "true" : "false");
    return nullptr;
  });

  table.add("get_int_setting", [](Call& c) -> Json {
    const auto key = c.arg<std::string>("key");
    const auto& repo = c.state<SettingsRepo>("repo");
    const auto text = find_setting(repo, key);
    if (!text) return nullptr;
    return ipc::to_json(int_from_text(*text));
  });

  table.add("set_int_setting", [](Call& c) -> Json {
    const auto key = c.arg<std::string>("key");
    const auto value = c.arg<std::int32_t>("value");
    const auto& repo = c.state<SettingsRepo>("repo");
    upsert_setting(repo, key, fmt::format("{}", value));
    return nullptr;
  });
}

}  // namespace korva::commands
