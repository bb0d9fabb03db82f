#include "shell/test_seams.h"

namespace korva::shell {

Reply handle_seam_message(PluginServices& services, const std::string& text) {
  TestSeams* seams = services.seams();
  if (seams == nullptr) return Reply{false, "the test seams are off"};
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

std::vector<std::string> take_file_chooser_answer(PluginServices& services, bool multiple) {
  TestSeams* seams = services.seams();
  if (seams == nullptr) return {};
  seams->dialogs.push_back(
      Json{{"kind", "file-chooser"}, {"options", Json{{"multiple", multiple}}}});
  if (seams->dialog_answers.empty()) return {};
  const Json answer = std::move(seams->dialog_answers.front());
  seams->dialog_answers.pop_front();
  std::vector<std::string> paths;
  if (answer.is_string()) paths.push_back(answer.get<std::string>());
  if (answer.is_array())
    for (const auto& p : answer)
      if (p.is_string()) paths.push_back(p.get<std::string>());
  if (!multiple && paths.size() > 1) paths.resize(1);
  return paths;
}

}  // namespace korva::shell
