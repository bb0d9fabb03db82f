// "app": the application's identity; "path": the user's folders and path
// arithmetic; "resources": closing what the page made.
#include <fmt/format.h>
#include <glib.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>

#include "shell/plugin_call.h"
#include "shell/plugin_services.h"

namespace korva::shell {

namespace {

namespace fs = std::filesystem;

// Registered below for commands that belong to other platforms; it answers by throwing, so the
// page gets unsupported_text naming the exact key it called.
Json unsupported(PluginCall& c) { throw PluginError(unsupported_text(c.key())); }

Json app_name(PluginCall& c) { return c.host().context.config.product_name; }
Json app_version(PluginCall& c) { return c.host().context.config.version; }
Json app_identifier(PluginCall& c) { return c.host().context.config.identifier; }
Json app_bundle_type(PluginCall&) { return nullptr; }  // run from a build, not a package

// These are the major, minor and micro numbers of the WebKitGTK library loaded at run time, not of
// the headers built against.
Json app_shell_version(PluginCall&) {
  return fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(),
                     webkit_get_micro_version());
}

// The variable counts only when it is set and absolute (starts with '/'); an empty or relative
// value falls back to home/fallback, e.g. with XDG_CONFIG_HOME unset and home "/home/u" this gives
// "/home/u/.config". An empty home gives an empty path, which callers read as "unknown here".
fs::path xdg(const char* var, const char* fallback_under_home, const fs::path& home) {
  if (const char* v = std::getenv(var); v != nullptr && v[0] == '/') return v;
  if (home.empty()) return {};
  return home / fallback_under_home;
}

// g_get_user_special_dir returns null when the desktop has no such folder configured; mapping that
// to an empty path keeps the "empty means unknown" rule of base_directory.
fs::path special(GUserDirectory d) {
  const char* p = g_get_user_special_dir(d);
  return p != nullptr ? fs::path(p) : fs::path();
}

// The folder a page names ("AppData", "Home", ...); empty when it is unknown
// on this machine.
fs::path base_directory(const PluginServices& s, const std::string& name) {
  const PluginEnv& env = s.env();
  const fs::path data = xdg("XDG_DATA_HOME", ".local/share", env.home);
  const fs::path config = xdg("XDG_CONFIG_HOME", ".config", env.home);
  const fs::path cache = xdg("XDG_CACHE_HOME", ".cache", env.home);
  // The identifier is appended only to a known base, so an unknown config or cache folder stays
  // empty instead of becoming the relative path "<identifier>".
  auto app = [&](const fs::path& base) { return base.empty() ? base : base / env.identifier; };
  if (name == "Home") return env.home;
  // Both names map to env.app_data as it stands; they are not derived from the XDG data folder.
  if (name == "AppData" || name == "AppLocalData") return env.app_data;
  if (name == "AppConfig") return app(config);
  if (name == "AppCache") return app(cache);
  // Same rule as app(): an unknown app_data stays empty rather than becoming the relative "logs".
  if (name == "AppLog") return env.app_data.empty() ? env.app_data : env.app_data / "logs";
  if (name == "Data" || name == "LocalData") return data;
  if (name == "Config") return config;
  if (name == "Cache") return cache;
  // Temp and Runtime come from GLib, not from PluginEnv or the XDG helper above.
  if (name == "Temp") return g_get_tmp_dir();
  if (name == "Runtime") return g_get_user_runtime_dir();
  if (name == "Desktop") return special(G_USER_DIRECTORY_DESKTOP);
  if (name == "Document") return special(G_USER_DIRECTORY_DOCUMENTS);
  if (name == "Download") return special(G_USER_DIRECTORY_DOWNLOAD);
  if (name == "Picture") return special(G_USER_DIRECTORY_PICTURES);
  if (name == "Public") return special(G_USER_DIRECTORY_PUBLIC_SHARE);
  if (name == "Template") return special(G_USER_DIRECTORY_TEMPLATES);
  if (name == "Video") return special(G_USER_DIRECTORY_VIDEOS);
  if (name == "Audio") return special(G_USER_DIRECTORY_MUSIC);
  // Unknown names throw here, unlike known folders missing on this machine, which return empty;
  // the page can thus tell a misspelled name from an absent folder.
  throw PluginError(fmt::format("{} is not a known directory", name));
}

// Lexically normal, without a trailing separator (except the root itself).
std::string normal(const fs::path& p) {
  // lexically_normal folds ".", ".." and doubled slashes without touching the disk: "a//b/../c/"
  // becomes "a/c/", the loop trims it to "a/c", and a result such as the one for "" becomes ".".
  // The size check keeps "/" itself.
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "." : s;
}

Json path_resolve_directory(PluginCall& c) {
  const auto directory = c.arg<std::string>("directory");
  const auto path = c.arg<std::optional<std::string>>("path");
  const fs::path base = base_directory(c.services(), directory);
  // A known name whose folder is empty here, e.g. "Desktop" with no desktop folder configured.
  if (base.empty()) throw PluginError(fmt::format("The {} folder is not known", directory));
  // An absent or empty path gives the folder itself, normalized.
  return normal(path && !path->empty() ? base / *path : base);
}

Json path_join(PluginCall& c) {
  const auto parts = c.arg<std::vector<std::string>>("paths");
  fs::path p;
  // std::filesystem's /= restarts at an absolute part: ["a", "/b", "c"] gives "/b/c". No parts
  // gives an empty path, which normal turns into ".".
  for (const auto& part : parts) p /= part;
  return normal(p);
}

Json path_resolve(PluginCall& c) {
  const auto parts = c.arg<std::vector<std::string>>("paths");
  // Relative parts resolve against the process's current working directory; an absolute part
  // discards it, as in join.
  fs::path p = fs::current_path();
  for (const auto& part : parts) p /= part;
  return normal(p);
}

Json path_normalize(PluginCall& c) { return normal(c.arg<std::string>("path")); }

Json path_dirname(PluginCall& c) {
  // Normalizing first makes "a/b/" answer "a" rather than "a/b". "/a" answers "/", while "a" (no
  // parent) and "/" (the root) are refused.
  const fs::path p(normal(c.arg<std::string>("path")));
  if (!p.has_parent_path() || p == p.root_path())
    throw PluginError("The path has no parent folder");
  return p.parent_path().string();
}

Json path_extname(PluginCall& c) {
  const fs::path p(c.arg<std::string>("path"));
  // extension() takes the last dot only, so "x.tar.gz" gives "gz"; a leading dot is not an
  // extension, so ".bashrc" gives "". The path is not normalized, so "a.txt/" has an empty
  // filename and also gives "".
  const std::string ext = p.filename().extension().string();
  return ext.empty() ? std::string() : ext.substr(1);
}

Json path_basename(PluginCall& c) {
  const auto path = c.arg<std::string>("path");
  const auto ext = c.arg<std::optional<std::string>>("ext");
  // The suffix is compared literally and case-sensitively, and is removed only when the name is
  // strictly longer: ("x.txt", ".txt") gives "x", but (".txt", ".txt") stays ".txt".
  std::string name = fs::path(normal(path)).filename().string();
  if (ext && !ext->empty() && name.size() > ext->size() &&
      name.compare(name.size() - ext->size(), ext->size(), *ext) == 0)
    name.resize(name.size() - ext->size());
  return name;
}

// On this platform this means the text starts with '/'.
Json path_is_absolute(PluginCall& c) { return fs::path(c.arg<std::string>("path")).is_absolute(); }

Json resources_close(PluginCall& c) {
  const auto rid = c.arg<std::uint32_t>("rid");
  c.services().close_resource(rid);  // closing twice is harmless
  return nullptr;
}

}  // namespace

// Each entry's first slot takes a handler that returns its answer as Json; the second takes one
// that answers later through the call's responder. Every entry here fills only the first.
void add_app_path_plugins(PluginTable& t) {
  t["plugin:app|name"] = {app_name, nullptr};
  t["plugin:app|version"] = {app_version, nullptr};
  t["plugin:app|identifier"] = {app_identifier, nullptr};
  t["plugin:app|bundle_type"] = {app_bundle_type, nullptr};
  t["plugin:app|shell_version"] = {app_shell_version, nullptr};
  // Application events of mobile systems.
  t["plugin:app|register_listener"] = {unsupported, nullptr};
  t["plugin:app|remove_listener"] = {unsupported, nullptr};

  t["plugin:path|resolve_directory"] = {path_resolve_directory, nullptr};
  t["plugin:path|join"] = {path_join, nullptr};
  t["plugin:path|resolve"] = {path_resolve, nullptr};
  t["plugin:path|normalize"] = {path_normalize, nullptr};
  t["plugin:path|dirname"] = {path_dirname, nullptr};
  t["plugin:path|extname"] = {path_extname, nullptr};
  t["plugin:path|basename"] = {path_basename, nullptr};
  t["plugin:path|is_absolute"] = {path_is_absolute, nullptr};

  t["plugin:resources|close"] = {resources_close, nullptr};

  // Menus for macOS's application menu bar.
  t["plugin:menu|set_as_help_menu_for_nsapp"] = {unsupported, nullptr};
  t["plugin:menu|set_as_windows_menu_for_nsapp"] = {unsupported, nullptr};
}

}  // namespace korva::shell
