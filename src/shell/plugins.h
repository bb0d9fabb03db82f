// Requests addressed to the shell's plug-ins ("plugin:<id>|<command>") rather
// than to the program's own commands. Every such request passes through
// handle_plugin_request, the one place where plug-in calls are admitted.
#pragma once

#include <string>
#include <string_view>

#include "dispatcher.h"
#include "shell/context.h"
#include "shell/events.h"

namespace korva::shell {

// What the plug-ins reach of the shell. Used on the main thread only.
struct PluginHost {
  const AppContext& context;
  EventListeners& listeners;
};

inline bool is_plugin_request(std::string_view cmd) { return cmd.rfind("plugin:", 0) == 0; }

// Answers the request through `respond` and returns true, or returns false,
// having answered nothing, when no plug-in has that command; the transport
// then answers not_found_text(key).
bool handle_plugin_request(PluginHost& host, const std::string& key, const ipc::Payload& payload,
                           const Responder& respond);

}  // namespace korva::shell
