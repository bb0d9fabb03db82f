/*
 * Keeps the page's event listeners as a flat list of event, id and handler records, and turns an
 * emitted event into a script for the page. listen hands out ids, unlisten removes by event and id
 * together, and handlers_for collects the handler numbers that event_script sends along with the
 * payload.
 */
#include "shell/events.h"

#include <algorithm>
#include <cctype>

namespace korva::shell {

std::uint32_t EventListeners::listen(const std::string& event, std::uint32_t handler) {
  // Ids come from a counter that is never lowered, not even by clear, so an id freed by unlisten
  // is not handed out again.
  const std::uint32_t id = next_id_++;
  listeners_.push_back(Listener{event, id, handler});
  return id;
}

bool EventListeners::unlisten(const std::string& event, std::uint32_t event_id) {
  const auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) {
    return l.id == event_id && l.event == event;
  });
  if (it == listeners_.end()) return false;
  listeners_.erase(it);
  return true;
}

std::vector<std::uint32_t> EventListeners::handlers_for(const std::string& event) const {
  std::vector<std::uint32_t> out;
  for (const auto& l : listeners_) {
    if (l.event == event) out.push_back(l.handler);
  }
  return out;
}

bool valid_event_name(const std::string& event) {
  return !event.empty() && std::all_of(event.begin(), event.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

std::string event_script(const std::string& event, const Json& payload,
                         const std::vector<std::uint32_t>& handlers) {
  Json message = Json::object();
  message["event"] = event;
  message["payload"] = payload;
  message["handlers"] = handlers;
  // JSON text is a valid script expression; invalid UTF-8 becomes U+FFFD.
  return "window.__KORVA__ && window.__KORVA__._deliver(" +
         message.dump(-1, ' ', false, Json::error_handler_t::replace) + ");";
}

}  // namespace korva::shell
