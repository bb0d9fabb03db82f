// The application handle: what every command can reach besides its arguments
// (the data directory, managed state, events to the page, the task pools).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/thread_pool.hpp>

#include "ipc/json.h"
#include "state.h"

namespace korva {

inline constexpr const char* kAppName = "Korva";
inline constexpr const char* kAppVersion = "0.1.0";
inline constexpr const char* kIdentifier = "org.korva.desktop";

// $XDG_DATA_HOME/<identifier>, default ~/.local/share/<identifier>. On failure
// gives nothing and sets `error` to the shell's text ("unknown path").
std::optional<std::filesystem::path> resolve_app_data_dir(std::string* error = nullptr);

using EventSink = std::function<void(const std::string& event, const Json& payload)>;

class App {
 public:
  // `data_dir` overrides the resolved directory (korva-invoke, tests).
  explicit App(std::optional<std::filesystem::path> data_dir = std::nullopt);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The application-data directory, or nothing with the shell's error text.
  std::optional<std::filesystem::path> data_dir(std::string* error = nullptr) const;

  StateRegistry& state() { return state_; }
  const StateRegistry& state() const { return state_; }

  // Sends an event to the page (or to whatever transport listens).
  void emit(const std::string& event, const Json& payload) const;
  void set_event_sink(EventSink sink);

  // Command tasks run here; any number at once.
  boost::asio::thread_pool& tasks() { return *tasks_; }
  // Long blocking work (exports) runs here.
  boost::asio::thread_pool& blocking() { return *blocking_; }

  // Waits until both pools have no outstanding work, then stops them.
  void join();

 private:
  std::optional<std::filesystem::path> data_dir_override_;
  StateRegistry state_;
  EventSink sink_;
  mutable std::mutex sink_mu_;
  std::unique_ptr<boost::asio::thread_pool> tasks_;
  std::unique_ptr<boost::asio::thread_pool> blocking_;
};

}  // namespace korva
