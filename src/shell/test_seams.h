// The end-to-end harness's side door, open only with the automation flag:
// it queues the answers of the next file dialogs and reads what the page
// wrote to the clipboard and sent as notifications.
#pragma once

#include <string>
#include <vector>

#include "dispatcher.h"
#include "shell/plugin_services.h"

namespace korva::shell {

// `text` is one JSON request:
//   {"seam": "dialog", "answers": [answer, ...]}  queues dialog answers (a
//     path, a list of paths, or null for a cancelled dialog); answers null
//   {"seam": "recorded"}  answers {dialogs, clipboard, notifications}
Reply handle_seam_message(PluginServices& services, const std::string& text);

// The page's own file chooser (an <input type="file">) takes the next preset
// dialog answer and is recorded as {kind "file-chooser", options {multiple}}.
// Gives the chosen paths; none for a null answer or when no answer is left.
std::vector<std::string> take_file_chooser_answer(PluginServices& services, bool multiple);

}  // namespace korva::shell
