#include "shell/plugins.h"

#include <fmt/format.h>

#include <cstdint>

#include "ipc/args.h"

namespace korva::shell {

namespace {

// "plugin:event|listen" -> ("event", "listen").
bool split_key(const std::string& key, std::string& plugin, std::string& command) {
  const std::string_view rest = std::string_view(key).substr(7);
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos) return false;
  plugin = std::string(rest.substr(0, bar));
  command = std::string(rest.substr(bar + 1));
  return !plugin.empty() && !command.empty();
}

Json event_listen(PluginHost& host, const std::string& cmd, const ipc::Payload& p) {
  const auto event = ipc::read_arg<std::string>(cmd, p, "event");
  const auto handler = ipc::read_arg<std::uint32_t>(cmd, p, "handler");
  if (!valid_event_name(event)) {
    throw ipc::ArgError(
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  }
  return host.listeners.listen(event, handler);
}

Json event_unlisten(PluginHost& host, const std::string& cmd, const ipc::Payload& p) {
  const auto event = ipc::read_arg<std::string>(cmd, p, "event");
  const auto event_id = ipc::read_arg<std::uint32_t>(cmd, p, "eventId");
  host.listeners.unlisten(event, event_id);  // unlistening twice is harmless
  return nullptr;
}

}  // namespace

bool handle_plugin_request(PluginHost& host, const std::string& key, const ipc::Payload& payload,
                           const Responder& respond) {
  std::string plugin;
  std::string command;
  if (!split_key(key, plugin, command)) return false;

  using Body = Json (*)(PluginHost&, const std::string&, const ipc::Payload&);
  Body body = nullptr;
  if (plugin == "app" && command == "version") {
    respond(Reply{true, host.context.config.version});
    return true;
  }
  if (plugin == "event" && command == "listen") body = event_listen;
  if (plugin == "event" && command == "unlisten") body = event_unlisten;
  if (body == nullptr) return false;

  try {
    respond(Reply{true, body(host, command, payload)});
  } catch (const ipc::ArgError& e) {
    respond(Reply{false, e.what()});
  }
  return true;
}

}  // namespace korva::shell
