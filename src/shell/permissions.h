// The permission data: what the shell's core and its seven plug-ins can grant
// (manifests), what window `main` is granted (desktop/capabilities/main.json,
// compiled in), and the check every plug-in request passes before it runs.
// The program's own commands are not subject to it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/json.h"

namespace korva::shell {

struct Permission {
  std::vector<std::string> allow;  // command names
  std::vector<std::string> deny;
  std::optional<Json> scope_allow;  // the manifest's own scope values, if any
};

struct Manifest {
  std::vector<std::string>
      default_set;  // permission or set identifiers; "a:b:c" is another manifest's
  std::map<std::string, Permission> permissions;
  std::map<std::string, std::vector<std::string>> sets;
};

struct Grant {
  bool local_only = true;
  std::vector<std::string> windows;  // glob patterns over window labels
  std::optional<std::uint64_t> scope;
};

struct Scope {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

struct PermissionData {
  std::map<std::string, Manifest> manifests;          // by permission prefix ("core:window", "fs")
  std::map<std::string, std::vector<Grant>> allowed;  // by command key
  std::map<std::string, std::vector<Grant>> denied;
  std::map<std::uint64_t, Scope> command_scopes;
  std::map<std::string, Scope> global_scopes;  // by plug-in prefix
};

// Who sends a request: the window and web view it comes from, and whether the
// page is one of the app's own.
struct Caller {
  std::string window = "main";
  std::string webview = "main";
  bool local = true;
};

// The manifests of the core and the seven plug-ins.
std::map<std::string, Manifest> builtin_manifests();

// Expands the permissions of `capability` ({windows, local, permissions}; an
// entry is "prefix:identifier" or {identifier, allow, deny}) into grants by
// command key. Throws std::invalid_argument on an unknown permission.
PermissionData resolve_capability(std::map<std::string, Manifest> manifests,
                                  const Json& capability);

// The built-in manifests with the compiled-in capability of window `main`,
// resolved once.
const PermissionData& permission_data();

// "plugin:window|set_title" for prefix "core:window" and command "set_title".
std::string command_key(std::string_view prefix, std::string_view command);

// "Command {key} not allowed by ACL".
std::string acl_refusal_text(std::string_view key);

struct Admission {
  bool admitted = false;
  const std::vector<Grant>* grants = nullptr;  // the key's grants when admitted by them
};

// Own commands (no "plugin:" prefix) are admitted without grants; a plug-in
// key only when a grant of it matches the caller and no denial does.
Admission check_access(const PermissionData& data, std::string_view key, const Caller& caller);

}  // namespace korva::shell
