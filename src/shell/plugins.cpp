/*
 * Routes plug-in requests. The key is first checked against the host's permission data, or the
 * compiled-in data, and refused with the ACL text if not admitted. It is then looked up in a table
 * built once from the two event commands and each plug-in file's additions. Synchronous handlers
 * are answered with their return value, asynchronous ones through the responder. Argument and
 * plug-in errors become failed replies; false means the key is no known plug-in command.
 */
#include "shell/plugins.h"

#include <fmt/format.h>

#include <cstdint>

#include "ipc/args.h"
#include "shell/plugin_call.h"

namespace korva::shell {

namespace {

// "plugin:event|listen" -> ("event", "listen").
bool split_key(const std::string& key, std::string& plugin, std::string& command) {
  // Skips the seven characters of "plugin:"; "plugin:event|" yields false, since its command side
  // is empty.
  const std::string_view rest = std::string_view(key).substr(7);
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos) return false;
  plugin = std::string(rest.substr(0, bar));
  command = std::string(rest.substr(bar + 1));
  return !plugin.empty() && !command.empty();
}

Json event_listen(PluginCall& c) {
  const auto event = c.arg<std::string>("event");
  const auto handler = c.arg<std::uint32_t>("handler");
  // Both arguments are read first, so a missing argument is reported before a bad name.
  if (!valid_event_name(event)) {
    throw ipc::ArgError(
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  }
  return c.host().listeners.listen(event, handler);
}

Json event_unlisten(PluginCall& c) {
  const auto event = c.arg<std::string>("event");
  const auto event_id = c.arg<std::uint32_t>("eventId");
  c.host().listeners.unlisten(event, event_id);  // unlistening twice is harmless
  return nullptr;
}

const PluginTable& plugin_table() {
  // The static local is built on first use only, and its initialization is thread-safe.
  static const PluginTable table = [] {
    PluginTable t;
    t["plugin:event|listen"] = {event_listen, nullptr};
    t["plugin:event|unlisten"] = {event_unlisten, nullptr};
    add_app_path_plugins(t);
    add_fs_plugin(t);
    add_dialog_plugin(t);
    add_clipboard_plugins(t);
    add_notification_plugin(t);
    add_global_shortcut_plugin(t);
    add_updater_plugin(t);
    return t;
  }();
  return table;
}

}  // namespace

std::string unsupported_text(std::string_view key) {
  return fmt::format("{} is not supported on this platform", key);
}

PluginServices& PluginCall::services() const {
  // The message names the key, e.g. "plugin:fs|copy_file is not available".
  if (host_.services == nullptr) throw PluginError(fmt::format("{} is not available", key_));
  return *host_.services;
}

bool handle_plugin_request(PluginHost& host, const std::string& key, const ipc::Payload& payload,
                           const Responder& respond) {
  const PermissionData& permissions =
      host.context.permissions != nullptr ? *host.context.permissions : permission_data();
  // A refusal counts as handled, so true is returned.
  if (!check_access(permissions, key, host.caller).admitted) {
    respond(Reply{false, acl_refusal_text(key)});
    return true;
  }

  std::string plugin;
  std::string command;
  if (!split_key(key, plugin, command)) return false;
  const auto it = plugin_table().find(key);
  if (it == plugin_table().end()) return false;

  // The call refers to key, command and payload only for this scope; asynchronous handlers that
  // answer later must keep their own copy of the responder.
  PluginCall call(host, key, command, payload, respond);
  try {
    if (it->second.sync != nullptr) {
      respond(Reply{true, it->second.sync(call)});
    } else {
      it->second.async(call);
    }
  } catch (const ipc::ArgError& e) {
    respond(Reply{false, e.what()});
  } catch (const PluginError& e) {
    respond(Reply{false, e.what()});
  }
  return true;
}

}  // namespace korva::shell
