// Sends one plug-in request as the bridge would and keeps what came back.
#pragma once

#include <string>

#include "shell/plugins.h"

namespace korva::shell::testing {

struct Answer {
  bool handled = false;
  int replies = 0;
  Reply reply;
};

inline Answer ask(PluginHost& host, const std::string& key, const Json& args) {
  Answer a;
  ipc::Payload p;
  p.value = args;
  a.handled = handle_plugin_request(host, key, p, [&](Reply r) {
    ++a.replies;
    a.reply = std::move(r);
  });
  return a;
}

}  // namespace korva::shell::testing
