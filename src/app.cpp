/*
 * Implements the application handle. The data directory comes from an explicit override or from
 * the environment. Events go to the page through a replaceable sink guarded by a mutex. Two thread
 * pools run command tasks and long blocking work, and the destructor joins both of them.
 */
#include "app.h"

#include <cstdlib>
#include <thread>

namespace korva {

// Only absolute paths are accepted: a relative XDG_DATA_HOME falls through to HOME, and a relative
// or unset HOME gives nothing. For example, HOME=/home/u resolves to
// /home/u/.local/share/org.korva.desktop.
std::optional<std::filesystem::path> resolve_app_data_dir(std::string* error) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / kIdentifier;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share" / kIdentifier;
  }
  if (error != nullptr) *error = "unknown path";
  return std::nullopt;
}

// The task pool gets at least four threads, or more when the hardware reports more; a
// hardware_concurrency of 0 still yields 4.
App::App(std::optional<std::filesystem::path> data_dir)
    : data_dir_override_(std::move(data_dir)),
      tasks_(std::make_unique<boost::asio::thread_pool>(
          std::max<unsigned>(4, std::thread::hardware_concurrency()))),
      blocking_(std::make_unique<boost::asio::thread_pool>(4)) {}

App::~App() { join(); }

std::optional<std::filesystem::path> App::data_dir(std::string* error) const {
  // An override skips the environment entirely, so `error` is never written in that case.
  if (data_dir_override_) return data_dir_override_;
  return resolve_app_data_dir(error);
}

void App::emit(const std::string& event, const Json& payload) const {
  // The sink is copied under the lock and called outside it, so a sink that itself emits or
  // replaces the sink cannot deadlock on sink_mu_. With no sink set, the event is dropped.
  EventSink sink;
  {
    std::lock_guard lock(sink_mu_);
    sink = sink_;
  }
  if (sink) sink(event, payload);
}

void App::set_event_sink(EventSink sink) {
  std::lock_guard lock(sink_mu_);
  sink_ = std::move(sink);
}

void App::join() {
  // Tasks may hand work to the blocking pool, so drain tasks first.
  tasks_->join();
  blocking_->join();
}

}  // namespace korva
