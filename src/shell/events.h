// The page's event listeners, as registered through "plugin:event|listen".
// Lives on the main thread only; cleared whenever a new document loads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ipc/json.h"

namespace korva::shell {

class EventListeners {
 public:
  // Registers the page's handler `handler` for `event`; gives the event id.
  std::uint32_t listen(const std::string& event, std::uint32_t handler);
  // Removes the listener; false when there was none.
  bool unlisten(const std::string& event, std::uint32_t event_id);
  void clear() { listeners_.clear(); }

  // The page handlers to call for `event`, in registration order.
  std::vector<std::uint32_t> handlers_for(const std::string& event) const;

 private:
  struct Listener {
    std::string event;
    std::uint32_t id;
    std::uint32_t handler;
  };
  std::vector<Listener> listeners_;
  std::uint32_t next_id_ = 1;
};

// Event names are letters, digits, '-', '/', ':' and '_'.
bool valid_event_name(const std::string& event);

// The script that hands `payload` of `event` to the page's handlers.
std::string event_script(const std::string& event, const Json& payload,
                         const std::vector<std::uint32_t>& handlers);

}  // namespace korva::shell
