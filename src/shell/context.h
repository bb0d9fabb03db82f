// The application context: everything the shell knows about Korva before it
// opens a window, built once at start-up and never changed afterwards.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ipc/json.h"
#include "shell/asset_table.h"
#include "shell/permissions.h"

namespace korva::shell {

// The scheme the pages are served under, and the origin of its pages.
inline constexpr const char* kAppScheme = "korva";
inline constexpr const char* kAppOrigin = "korva://app";

struct WindowConfig {
  std::string label;
  std::string url;  // a page of the asset table
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool center = false;
  bool resizable = true;
  bool drag_drop_enabled = true;
};

// One directive of the content-security policy with its sources, in order.
struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};

struct SemVer {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::vector<CspDirective> csp;
  std::vector<std::string> asset_scope;  // path patterns, in order
  std::string dev_url;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  std::vector<std::string> external_bin;
  Json plugins;  // settings by plug-in name (only "updater")
};

struct AppContext {
  Config config;
  PackageInfo package;
  const AssetTable* assets = nullptr;
  // The manifests and the resolved grants of window `main`.
  const PermissionData* permissions = nullptr;
};

// Parses "MAJOR.MINOR.PATCH"; throws std::invalid_argument otherwise.
SemVer parse_semver(const std::string& text);

// Assembles the context in its fixed order. Fails only on exhausted memory or
// a malformed built-in text.
AppContext build_context();

}  // namespace korva::shell
