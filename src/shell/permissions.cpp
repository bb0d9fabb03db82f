/*
 * Builds the tables that decide which plugin commands the page may call. builtin_manifests
 * describes each plugin's permissions, sets and default set. resolve_capability passes the
 * capability's permission references through Resolver, which expands sets and defaults and
 * records, under each "plugin:NAME|command" key, the grants that allow or deny that command, along
 * with any scopes given inline. permission_data does this once for the embedded capability JSON,
 * and check_access answers each call by matching the caller against its key's grants, checking
 * deny grants before allow grants.
 */
#include "shell/permissions.h"

#include <fmt/format.h>

#include <stdexcept>

#include "shell/scope.h"

namespace korva::embedded {
extern const char kMainCapabilityJson[];
extern const std::size_t kMainCapabilityJsonSize;
}  // namespace korva::embedded

namespace korva::shell {

namespace {

using Names = std::vector<std::string>;

// Permission names use dashes where command names use underscores: "set_title" gives
// "allow-set-title".
std::string dashed(std::string s) {
  for (char& c : s) {
    if (c == '_') c = '-';
  }
  return s;
}

// allow-X and deny-X for every command X; the default set names the allow
// permissions of `defaults` (commands).
Manifest per_command(const Names& commands, const Names& defaults) {
  Manifest m;
  // Each command gets two permissions: allow-X allows only X and deny-X denies only X; neither
  // carries a scope.
  for (const auto& c : commands) {
    m.permissions["allow-" + dashed(c)] = Permission{{c}, {}, std::nullopt};
    m.permissions["deny-" + dashed(c)] = Permission{{}, {c}, std::nullopt};
  }
  for (const auto& c : defaults) m.default_set.push_back("allow-" + dashed(c));
  return m;
}

const Names kWindowCommands = {
    "available_monitors",
    "center",
    "close",
    "create",
    "current_monitor",
    "cursor_position",
    "destroy",
    "get_all_windows",
    "hide",
    "inner_position",
    "inner_size",
    "internal_toggle_maximize",
    "is_always_on_top",
    "is_closable",
    "is_decorated",
    "is_enabled",
    "is_focused",
    "is_fullscreen",
    "is_maximizable",
    "is_maximized",
    "is_minimizable",
    "is_minimized",
    "is_resizable",
    "is_visible",
    "maximize",
    "minimize",
    "monitor_from_point",
    "outer_position",
    "outer_size",
    "primary_monitor",
    "request_user_attention",
    "scale_factor",
    "set_always_on_bottom",
    "set_always_on_top",
    "set_background_color",
    "set_badge_count",
    "set_badge_label",
    "set_closable",
    "set_content_protected",
    "set_cursor_grab",
    "set_cursor_icon",
    "set_cursor_position",
    "set_cursor_visible",
    "set_decorations",
    "set_effects",
    "set_enabled",
    "set_focus",
    "set_focusable",
    "set_fullscreen",
    "set_icon",
    "set_ignore_cursor_events",
    "set_max_size",
    "set_maximizable",
    "set_min_size",
    "set_minimizable",
    "set_overlay_icon",
    "set_position",
    "set_progress_bar",
    "set_resizable",
    "set_shadow",
    "set_simple_fullscreen",
    "set_size",
    "set_size_constraints",
    "set_skip_taskbar",
    "set_theme",
    "set_title",
    "set_title_bar_style",
    "set_visible_on_all_workspaces",
    "show",
    "start_dragging",
    "start_resize_dragging",
    "theme",
    "title",
    "toggle_maximize",
    "unmaximize",
    "unminimize",
};

// The window default set allows these commands; every other window command needs its own allow-*
// permission.
const Names kWindowDefaults = {
    "get_all_windows",    "scale_factor",
    "inner_position",     "outer_position",
    "inner_size",         "outer_size",
    "is_fullscreen",      "is_minimized",
    "is_maximized",       "is_focused",
    "is_decorated",       "is_resizable",
    "is_maximizable",     "is_minimizable",
    "is_closable",        "is_visible",
    "is_enabled",         "title",
    "current_monitor",    "primary_monitor",
    "monitor_from_point", "available_monitors",
    "cursor_position",    "theme",
    "is_always_on_top",   "internal_toggle_maximize",
};

const Names kMenuCommands = {"append",
                             "create_default",
                             "get",
                             "insert",
                             "is_checked",
                             "is_enabled",
                             "items",
                             "new",
                             "popup",
                             "prepend",
                             "remove",
                             "remove_at",
                             "set_accelerator",
                             "set_as_app_menu",
                             "set_as_help_menu_for_nsapp",
                             "set_as_window_menu",
                             "set_as_windows_menu_for_nsapp",
                             "set_checked",
                             "set_enabled",
                             "set_icon",
                             "set_text",
                             "text"};

const Names kTrayCommands = {"get_by_id",
                             "new",
                             "remove_by_id",
                             "set_icon",
                             "set_icon_as_template",
                             "set_menu",
                             "set_show_menu_on_left_click",
                             "set_temp_dir_path",
                             "set_title",
                             "set_tooltip",
                             "set_visible"};

const Names kWebviewCommands = {"clear_all_browsing_data",
                                "create_webview",
                                "create_webview_window",
                                "get_all_webviews",
                                "internal_toggle_devtools",
                                "print",
                                "reparent",
                                "set_webview_auto_resize",
                                "set_webview_background_color",
                                "set_webview_focus",
                                "set_webview_position",
                                "set_webview_size",
                                "set_webview_zoom",
                                "webview_close",
                                "webview_hide",
                                "webview_position",
                                "webview_show",
                                "webview_size"};

const Names kNotificationCommands = {"batch",
                                     "cancel",
                                     "check_permissions",
                                     "create_channel",
                                     "delete_channel",
                                     "get_active",
                                     "get_pending",
                                     "is_permission_granted",
                                     "list_channels",
                                     "notify",
                                     "permission_state",
                                     "register_action_types",
                                     "register_listener",
                                     "remove_active",
                                     "request_permission",
                                     "show"};

const Names kFsCommands = {"copy_file",
                           "create",
                           "exists",
                           "fstat",
                           "ftruncate",
                           "lstat",
                           "mkdir",
                           "open",
                           "read",
                           "read_dir",
                           "read_file",
                           "read_text_file",
                           "read_text_file_lines",
                           "read_text_file_lines_next",
                           "remove",
                           "rename",
                           "seek",
                           "size",
                           "stat",
                           "truncate",
                           "unwatch",
                           "watch",
                           "write",
                           "write_file",
                           "write_text_file"};

Manifest fs_manifest() {
  // Starts from the per-command permissions with an empty default set, then overrides or adds
  // grouped permissions by name.
  Manifest m = per_command(kFsCommands, {});
  // Replaces the allow list of the per-command entry, so allow-read-text-file-lines also covers
  // read_text_file_lines_next, and allow-write-file also covers open and write.
  m.permissions["allow-read-text-file-lines"].allow = {"read_text_file_lines",
                                                       "read_text_file_lines_next"};
  m.permissions["allow-write-file"].allow = {"write_file", "open", "write"};

  const Names read_all = {"read_dir",
                          "read_file",
                          "read",
                          "open",
                          "read_text_file",
                          "read_text_file_lines",
                          "read_text_file_lines_next",
                          "seek",
                          "stat",
                          "lstat",
                          "fstat",
                          "exists",
                          "watch",
                          "unwatch"};
  const Names write_all = {"mkdir",    "create",    "copy_file", "remove",     "rename",
                           "truncate", "ftruncate", "write",     "write_file", "write_text_file"};
  // write_all without its first entry, mkdir.
  Names write_files(write_all.begin() + 1, write_all.end());
  m.permissions["read-all"] = Permission{read_all, {}, std::nullopt};
  m.permissions["read-dirs"] = Permission{{"read_dir", "stat", "lstat", "fstat", "exists"}, {}, {}};
  m.permissions["read-files"] =
      Permission{{"read_file", "read", "open", "read_text_file", "read_text_file_lines",
                  "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists"},
                 {},
                 {}};
  m.permissions["read-meta"] =
      Permission{{"read_dir", "stat", "lstat", "fstat", "exists", "size"}, {}, {}};
  m.permissions["write-all"] = Permission{write_all, {}, std::nullopt};
  m.permissions["write-files"] = Permission{write_files, {}, std::nullopt};

  // The two "scope-app-*" names stand here as if they were commands: they only
  // add keys of their own, which nothing calls.
  m.permissions["create-app-specific-dirs"] = Permission{{"mkdir", "scope-app-index"}, {}, {}};
  m.permissions["read-app-specific-dirs-recursive"] =
      Permission{{"read_dir", "read_file", "read_text_file", "read_text_file_lines",
                  "read_text_file_lines_next", "exists", "scope-app-recursive"},
                 {},
                 {}};
  m.permissions["deny-webview-data-linux"] = Permission{};
  m.permissions["deny-webview-data-windows"] = Permission{};
  m.permissions["scope"] = Permission{};

  // Each folder name maps to one path variable; add_scopes below makes three scope permissions and
  // six sets for each.
  const std::vector<std::pair<std::string, std::string>> folders = {
      {"appcache", "$APPCACHE"}, {"appconfig", "$APPCONFIG"},
      {"appdata", "$APPDATA"},   {"applocaldata", "$APPLOCALDATA"},
      {"applog", "$APPLOG"},     {"audio", "$AUDIO"},
      {"cache", "$CACHE"},       {"config", "$CONFIG"},
      {"data", "$DATA"},         {"desktop", "$DESKTOP"},
      {"document", "$DOCUMENT"}, {"download", "$DOWNLOAD"},
      {"exe", "$EXE"},           {"font", "$FONT"},
      {"home", "$HOME"},         {"localdata", "$LOCALDATA"},
      {"log", "$LOG"},           {"picture", "$PICTURE"},
      {"public", "$PUBLIC"},     {"resource", "$RESOURCE"},
      {"runtime", "$RUNTIME"},   {"temp", "$TEMP"},
      {"template", "$TEMPLATE"}, {"video", "$VIDEO"}};
  // Builds a scope's path list: each variable with suffix_a, followed by the same variable with
  // suffix_b when with_b is set.
  auto paths = [](const Names& vars, const std::string& suffix_a, bool with_b,
                  const std::string& suffix_b) {
    Json values = Json::array();
    for (const auto& v : vars) {
      values.push_back(Json{{"path", v + suffix_a}});
      if (with_b) values.push_back(Json{{"path", v + suffix_b}});
    }
    return values;
  };
  auto add_scopes = [&](const std::string& d, const Names& vars) {
    m.permissions["scope-" + d] = Permission{{}, {}, paths(vars, "", true, "/*")};
    m.permissions["scope-" + d + "-index"] = Permission{{}, {}, paths(vars, "", false, "")};
    m.permissions["scope-" + d + "-recursive"] = Permission{{}, {}, paths(vars, "", true, "/**")};
    m.sets["allow-" + d + "-meta"] = {"read-meta", "scope-" + d + "-index"};
    m.sets["allow-" + d + "-meta-recursive"] = {"read-meta", "scope-" + d + "-recursive"};
    m.sets["allow-" + d + "-read"] = {"read-all", "scope-" + d};
    m.sets["allow-" + d + "-read-recursive"] = {"read-all", "scope-" + d + "-recursive"};
    m.sets["allow-" + d + "-write"] = {"write-all", "scope-" + d};
    m.sets["allow-" + d + "-write-recursive"] = {"write-all", "scope-" + d + "-recursive"};
  };
  add_scopes("app", {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"});
  for (const auto& [d, var] : folders) add_scopes(d, {var});
  // deny-default names two empty permissions, so expanding it records no grants.
  m.sets["deny-default"] = {"deny-webview-data-linux", "deny-webview-data-windows"};

  // The default set mixes two permissions with the deny-default set; expand looks up these bare
  // names in the fs manifest itself.
  m.default_set = {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"};
  return m;
}

// Splits "core:window:allow-close" into ("core:window", "allow-close").
std::pair<std::string, std::string> split_reference(const std::string& ref) {
  // The split is at the last colon, so a plugin prefix may contain colons; a reference with no
  // colon, or with the colon first or last, is rejected.
  const auto colon = ref.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == ref.size())
    throw std::invalid_argument("not a permission reference: " + ref);
  return {ref.substr(0, colon), ref.substr(colon + 1)};
}

// Strips a leading "core:" so that core plugins get plain keys: "core:window" gives "window", and
// "fs" stays "fs".
std::string plugin_name(std::string_view prefix) {
  if (prefix.rfind("core:", 0) == 0) prefix.remove_prefix(5);
  return std::string(prefix);
}

// Turns permission references into grants in out_; each grant is a copy of the capability's base
// grant with an optional scope number.
class Resolver {
 public:
  Resolver(PermissionData& out, Grant grant) : out_(out), grant_(std::move(grant)) {}

  void grant(const std::string& ref, const Json* allow, const Json* deny) {
    const auto [prefix, id] = split_reference(ref);
    // With inline allow or deny values, the reference must name a single permission, not a set or
    // "default"; permission() throws for anything else.
    if (allow != nullptr || deny != nullptr) {
      const Permission& p = permission(prefix, id, ref);
      Scope scope;
      if (allow != nullptr) scope.allow.assign(allow->begin(), allow->end());
      if (deny != nullptr) scope.deny.assign(deny->begin(), deny->end());
      // A permission with no commands, such as fs:scope-download, is a pure scope: its values are
      // appended to the plugin's global scope after any earlier ones.
      if (p.allow.empty() && p.deny.empty()) {
        Scope& global = out_.global_scopes[prefix];
        global.allow.insert(global.allow.end(), scope.allow.begin(), scope.allow.end());
        global.deny.insert(global.deny.end(), scope.deny.begin(), scope.deny.end());
        return;
      }
      // Command scopes are numbered from 1 in the order they are granted, and every grant recorded
      // for p's commands carries that number.
      const std::uint64_t number = out_.command_scopes.size() + 1;
      out_.command_scopes[number] = std::move(scope);
      apply(prefix, p, number);
      return;
    }
    expand(prefix, id, ref, 0);
  }

 private:
  // Throws for a prefix that has no manifest, with the full reference in the message.
  const Manifest& manifest(const std::string& prefix, const std::string& ref) const {
    const auto it = out_.manifests.find(prefix);
    if (it == out_.manifests.end()) throw std::invalid_argument("unknown permission: " + ref);
    return it->second;
  }

  const Permission& permission(const std::string& prefix, const std::string& id,
                               const std::string& ref) const {
    const Manifest& m = manifest(prefix, ref);
    const auto it = m.permissions.find(id);
    if (it == m.permissions.end()) throw std::invalid_argument("unknown permission: " + ref);
    return it->second;
  }

  // The cap of 16 levels turns a set that names itself, directly or through other sets, into an
  // error instead of endless recursion.
  void expand(const std::string& prefix, const std::string& id, const std::string& ref, int depth) {
    if (depth > 16) throw std::invalid_argument("permission sets nest too deep: " + ref);
    const Manifest& m = manifest(prefix, ref);
    const std::vector<std::string>* members = nullptr;
    // "default" picks the default set and a name found in sets picks that set; anything else must
    // be a permission, which is applied without a scope.
    if (id == "default") {
      members = &m.default_set;
    } else if (const auto it = m.sets.find(id); it != m.sets.end()) {
      members = &it->second;
    }
    if (members == nullptr) {
      // A scope-only permission reached this way, such as scope-download through
      // allow-download-read, has empty allow and deny lists and so records nothing.
      apply(prefix, permission(prefix, id, ref), std::nullopt);
      return;
    }
    for (const auto& member : *members) {
      // Members with a colon are full references into another manifest, like "core:window:default"
      // in core's default set; bare members are looked up in the current manifest.
      if (member.find(':') != std::string::npos) {
        const auto [p, i] = split_reference(member);
        expand(p, i, member, depth + 1);
      } else {
        expand(prefix, member, prefix + ":" + member, depth + 1);
      }
    }
  }

  void apply(const std::string& prefix, const Permission& p, std::optional<std::uint64_t> scope) {
    // Every grant copies the base grant, so all entries share the capability's window patterns and
    // local flag and differ only in their scope number.
    Grant g = grant_;
    g.scope = scope;
    // Keys go through command_key: prefix "core:window" with command "close" gives
    // "plugin:window|close".
    for (const auto& c : p.allow) out_.allowed[command_key(prefix, c)].push_back(g);
    for (const auto& c : p.deny) out_.denied[command_key(prefix, c)].push_back(g);
  }

  PermissionData& out_;
  Grant grant_;
};

// A grant matches when its local condition holds and any one of its window patterns matches the
// caller's window; a grant with no patterns matches no caller.
bool window_matches(const Grant& g, const Caller& caller) {
  if (g.local_only && !caller.local) return false;
  for (const auto& pattern : g.windows) {
    if (glob_component_matches(pattern, caller.window)) return true;
  }
  return false;
}

}  // namespace

// For prefix "fs" and command "read_file" this gives "plugin:fs|read_file"; the "plugin:" start is
// what check_access tests for.
std::string command_key(std::string_view prefix, std::string_view command) {
  return fmt::format("plugin:{}|{}", plugin_name(prefix), command);
}

std::string acl_refusal_text(std::string_view key) {
  return fmt::format("Command {} not allowed by ACL", key);
}

std::map<std::string, Manifest> builtin_manifests() {
  std::map<std::string, Manifest> m;
  const Names clipboard = {"clear",      "read_image",  "read_text",
                           "write_html", "write_image", "write_text"};
  // Most plugins come from per_command; the second list is the default set, left empty for plugins
  // that get no defaults.
  m["clipboard-manager"] = per_command(clipboard, {});
  // core holds only a default set of references into the other core:* manifests, so "core:default"
  // expands to all nine of their defaults.
  m["core"].default_set = {"core:path:default",      "core:event:default", "core:window:default",
                           "core:webview:default",   "core:app:default",   "core:image:default",
                           "core:resources:default", "core:menu:default",  "core:tray:default"};
  m["core:app"] = per_command(
      {"app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
       "identifier", "name", "register_listener", "remove_data_store", "remove_listener",
       "set_app_theme", "set_dock_visibility", "version", "shell_version"},
      {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener",
       "remove_listener"});
  const Names event = {"emit", "emit_to", "listen", "unlisten"};
  // event, image, menu, path, resources, tray and notification use their full command list as the
  // default set, so their defaults allow every one of their commands.
  m["core:event"] = per_command(event, event);
  const Names image = {"from_bytes", "from_path", "new", "rgba", "size"};
  m["core:image"] = per_command(image, image);
  m["core:menu"] = per_command(kMenuCommands, kMenuCommands);
  const Names path = {"basename", "dirname",   "extname", "is_absolute",
                      "join",     "normalize", "resolve", "resolve_directory"};
  m["core:path"] = per_command(path, path);
  m["core:resources"] = per_command({"close"}, {"close"});
  m["core:tray"] = per_command(kTrayCommands, kTrayCommands);
  m["core:webview"] = per_command(kWebviewCommands, {"get_all_webviews", "webview_position",
                                                     "webview_size", "internal_toggle_devtools"});
  m["core:window"] = per_command(kWindowCommands, kWindowDefaults);
  m["dialog"] = per_command({"ask", "confirm", "message", "open", "save"},
                            {"ask", "confirm", "message", "save", "open"});
  m["fs"] = fs_manifest();
  m["global-shortcut"] = per_command(
      {"is_registered", "register", "register_all", "unregister", "unregister_all"}, {});
  m["notification"] = per_command(kNotificationCommands, kNotificationCommands);
  // The shell default allows only open.
  m["shell"] = per_command({"execute", "kill", "open", "spawn", "stdin_write"}, {"open"});
  m["updater"] = per_command({"check", "download", "download_and_install", "install"},
                             {"check", "download", "install", "download_and_install"});
  return m;
}

PermissionData resolve_capability(std::map<std::string, Manifest> manifests,
                                  const Json& capability) {
  PermissionData out;
  out.manifests = std::move(manifests);
  Grant base;
  // A capability without "local" counts as local-only, while "windows" and "permissions" are
  // required, since at throws when a key is missing.
  base.local_only = capability.value("local", true);
  for (const auto& w : capability.at("windows")) base.windows.push_back(w.get<std::string>());
  Resolver r(out, base);
  // Entries are either strings such as "fs:default" or objects with an identifier and optional
  // allow and deny arrays; these arrays go to grant as pointers, null when absent.
  for (const auto& entry : capability.at("permissions")) {
    if (entry.is_string()) {
      r.grant(entry.get<std::string>(), nullptr, nullptr);
    } else {
      const Json* allow = entry.contains("allow") ? &entry.at("allow") : nullptr;
      const Json* deny = entry.contains("deny") ? &entry.at("deny") : nullptr;
      r.grant(entry.at("identifier").get<std::string>(), allow, deny);
    }
  }
  return out;
}

// As a function-local static, the capability is parsed and resolved on the first call only, and
// the language runs that initialisation once even when first calls happen at the same time.
const PermissionData& permission_data() {
  // Built on first use from constants; it never changes afterwards.
  static const PermissionData data = resolve_capability(
      builtin_manifests(), Json::parse(std::string_view(korva::embedded::kMainCapabilityJson,
                                                        korva::embedded::kMainCapabilityJsonSize)));
  return data;
}

Admission check_access(const PermissionData& data, std::string_view key, const Caller& caller) {
  // Keys that are not plugin commands are admitted with no grant list.
  if (key.rfind("plugin:", 0) != 0) return Admission{true, nullptr};
  const std::string k(key);
  // Deny grants are checked first, so a matching deny refuses the call even when an allow grant
  // also matches.
  if (const auto it = data.denied.find(k); it != data.denied.end()) {
    for (const auto& g : it->second) {
      if (window_matches(g, caller)) return Admission{};
    }
  }
  const auto it = data.allowed.find(k);
  // With no allow entry for the key, or none that matches the caller, the answer is a
  // default-built Admission instead of the admitted form.
  if (it == data.allowed.end()) return Admission{};
  for (const auto& g : it->second) {
    // The admission points at the key's whole grant list, not only at the grant that matched.
    if (window_matches(g, caller)) return Admission{true, &it->second};
  }
  return Admission{};
}

}  // namespace korva::shell
