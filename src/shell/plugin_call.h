// One admitted plug-in request as its handler sees it, and the table of the
// plug-in commands built on Linux. A handler answers exactly once: by
// returning (synchronous handlers) or through the responder it keeps
// (dialogs, downloads).
//
// What the page sends and gets (camelCase keys):
//   app|name, version, identifier, shell_version -> text; bundle_type -> null
//   path|resolve_directory {directory: "AppData"|"Home"|"AppCache"|..., path?}
//     path|join {paths}, resolve {paths}, normalize|dirname|extname {path},
//     basename {path, ext?}, is_absolute {path}
//   dialog|open {options?: {title?, filters?: [{name, extensions}], multiple?,
//     directory?, defaultPath?}} -> path, [paths] (multiple) or null
//   dialog|save {options?: {title?, filters?, defaultPath?}} -> path or null
//   fs|copy_file {fromPath, toPath}: both absolute and inside the fs scope
//   image|new {rgba: [bytes] or Base64, width, height} -> resource id
//   clipboard-manager|write_text {text}, read_text -> text,
//     write_image {image: resource id}; resources|close {rid}
//   notification|is_permission_granted -> true, request_permission ->
//     "granted", notify {options: {title, body?, icon?}}
//   global-shortcut|register {shortcuts: text or [texts], onEvent: event
//     name}: a press sends onEvent with {shortcut, state: "Pressed"};
//     unregister {shortcuts}
//   updater|check -> null or {rid, currentVersion, version, date, body, rawJson}
//   updater|download {rid, onEvent?}: onEvent gets {event: "Started", data:
//     {contentLength}}, {event: "Progress", data: {chunkLength}}, {event:
//     "Finished"}; answers null once the signature has passed.
//     download_and_install does the same, then answers that installing is not
//     supported on this platform; so does install {rid} after a download.
// The page listens to an onEvent name before it sends the command.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dispatcher.h"
#include "ipc/args.h"
#include "shell/plugins.h"

namespace korva::shell {

class PluginServices;

// A failure of a plug-in command; what() is the text the page receives.
struct PluginError : std::runtime_error {
  explicit PluginError(const std::string& text) : std::runtime_error(text) {}
};

// "{key} is not supported on this platform": granted keys with no Linux meaning.
std::string unsupported_text(std::string_view key);

class PluginCall {
 public:
  PluginCall(PluginHost& host, const std::string& key, const std::string& command,
             const ipc::Payload& payload, Responder respond)
      : host_(host),
        key_(key),
        command_(command),
        payload_(payload),
        respond_(std::move(respond)) {}

  // Reads argument `key`; failures carry the same texts as the own commands'.
  template <class T>
  T arg(std::string_view key) const {
    return ipc::read_arg<T>(command_, payload_, key);
  }

  PluginHost& host() const { return host_; }
  // The plug-ins' state; throws PluginError when the host has none.
  PluginServices& services() const;
  const std::string& key() const { return key_; }
  const std::string& command() const { return command_; }
  // For handlers that answer later (on any thread).
  const Responder& responder() const { return respond_; }

 private:
  PluginHost& host_;
  const std::string& key_;
  const std::string& command_;
  const ipc::Payload& payload_;
  Responder respond_;
};

struct PluginHandler {
  Json (*sync)(PluginCall&) = nullptr;   // answered with the returned value
  void (*async)(PluginCall&) = nullptr;  // answers through call.responder()
};

using PluginTable = std::map<std::string, PluginHandler>;  // by command key

// Each plug-in file adds its commands.
void add_app_path_plugins(PluginTable& t);
void add_fs_plugin(PluginTable& t);
void add_dialog_plugin(PluginTable& t);
void add_clipboard_plugins(PluginTable& t);
void add_notification_plugin(PluginTable& t);
void add_global_shortcut_plugin(PluginTable& t);
void add_updater_plugin(PluginTable& t);

}  // namespace korva::shell
