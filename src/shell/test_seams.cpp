/*
 * Serves the harness's seam requests against the services' TestSeams. A dialog request appends
 * each given answer to the queued dialog answers and keeps what was already queued. A recorded
 * request returns what the seams recorded for dialogs, clipboard and notifications. When
 * services.seams() is null, every request is refused before its text is parsed.
 */
#include "shell/test_seams.h"

namespace korva::shell {

Reply handle_seam_message(PluginServices& services, const std::string& text) {
  TestSeams* seams = services.seams();
  if (seams == nullptr) return Reply{false, "the test seams are off"};
  // Parsing without exceptions turns malformed text into a discarded value, which fails the
  // is_object check and is refused.
  const Json req = Json::parse(text, nullptr, false);
  if (!req.is_object() || !req.contains("seam") || !req["seam"].is_string())
    return Reply{false, "invalid seam request"};
  const std::string seam = req["seam"].get<std::string>();
  if (seam == "dialog") {
    if (!req.contains("answers") || !req["answers"].is_array())
      return Reply{false, "a dialog seam request needs answers"};
    for (const auto& a : req["answers"]) seams->dialog_answers.push_back(a);
    return Reply{true, nullptr};
  }
  if (seam == "recorded") {
    return Reply{true, Json{{"dialogs", seams->dialogs},
                            {"clipboard", seams->clipboard},
                            {"notifications", seams->notifications}}};
  }
  return Reply{false, "unknown seam: " + seam};
}

}  // namespace korva::shell
