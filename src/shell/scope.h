// The asset scope: which local files the page may show. Patterns are globs
// over path components ("*" within one, "**" across any number); wildcards do
// not match a component that begins with "." (hidden files and folders), as
// in the shell's own globbing. "$APPDATA" and "$HOME" expand to the folders.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva::shell {

class AssetScope {
 public:
  AssetScope(const std::vector<std::string>& patterns, const std::filesystem::path& app_data,
             const std::filesystem::path& home);

  // `path` must be absolute and already canonical (no "." or ".." parts).
  bool allows(const std::filesystem::path& path) const;

  const std::vector<std::vector<std::string>>& patterns() const { return patterns_; }

 private:
  std::vector<std::vector<std::string>> patterns_;  // components of each expanded pattern
};

// One glob component against one path component ("*", "?", "[...]").
bool glob_component_matches(std::string_view pattern, std::string_view name);

}  // namespace korva::shell
