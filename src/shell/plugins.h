// Requests addressed to the shell's plug-ins ("plugin:<id>|<command>") rather
// than to the program's own commands. Every such request passes through
// handle_plugin_request, the one place where plug-in calls are admitted.
#pragma once

#include <string>
#include <string_view>

#include "dispatcher.h"
#include "shell/context.h"
#include "shell/events.h"
#include "shell/permissions.h"

namespace korva::shell {

class PluginServices;

// What the plug-ins reach of the shell. Used on the main thread only.
struct PluginHost {
  PluginHost(const AppContext& c, EventListeners& l, PluginServices* s = nullptr)
      : context(c), listeners(l), services(s) {}

  const AppContext& context;
  EventListeners& listeners;
  // The plug-ins' state; without it only app and event commands answer.
  PluginServices* services;
  // The one caller there is: window `main` showing an app page.
  Caller caller;
};

inline bool is_plugin_request(std::string_view cmd) { return cmd.rfind("plugin:", 0) == 0; }

// Answers the request through `respond` and returns true, or returns false,
// having answered nothing, when no plug-in has that command; the transport
// then answers not_found_text(key). A key that the permission data does not
// grant the caller is refused with acl_refusal_text(key) before anything runs.
bool handle_plugin_request(PluginHost& host, const std::string& key, const ipc::Payload& payload,
                           const Responder& respond);

}  // namespace korva::shell
