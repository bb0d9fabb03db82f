// The end-to-end harness's side door, open only with the automation flag:
// it queues the answers of the next file dialogs and reads what the page
// wrote to the clipboard and sent as notifications.
#pragma once

#include <string>

#include "dispatcher.h"
#include "shell/plugin_services.h"

namespace korva::shell {

// `text` is one JSON request:
//   {"seam": "dialog", "answers": [answer, ...]}  queues dialog answers (a
//     path, a list of paths, or null for a cancelled dialog); answers null
//   {"seam": "recorded"}  answers {dialogs, clipboard, notifications}
Reply handle_seam_message(PluginServices& services, const std::string& text);

}  // namespace korva::shell
