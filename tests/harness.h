// Contract-test harness: a fresh data folder, the real start-up and the real
// dispatcher, driven with the JSON the page sends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app.h"
#include "dispatcher.h"
#include "lib.h"

namespace korva::testing {

// A folder under the system temp dir, removed when the object dies.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("korva-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The outcome of one command: ok with a value, or err with the error text.
struct Outcome {
  bool ok = false;
  Json value;  // the result when ok
  std::string err;  // the error text when not ok

  const Json& operator*() const { return value; }
  const Json* operator->() const { return &value; }
};

inline std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << (o.ok ? "ok " + o.value.dump() : "err " + o.err);
}

// A started back end on a fresh data folder.
class Backend {
 public:
  Backend() : app_(std::make_unique<App>(dir_.path() / "data")) {
    setup(*app_);
    dispatcher_ = std::make_unique<Dispatcher>(*app_, build_command_table());
  }
  ~Backend() {
    dispatcher_.reset();
    app_.reset();
  }

  // Sends one request and waits for its one reply.
  Outcome call(const std::string& cmd, const Json& args = Json::object()) {
    ipc::Payload p;
    p.value = args;
    return send(cmd, std::move(p));
  }
  Outcome call_bytes(const std::string& cmd) {
    ipc::Payload p;
    p.raw_bytes = true;
    p.value = nullptr;
    return send(cmd, std::move(p));
  }
  // Parses `args` as JSON text first.
  Outcome callj(const std::string& cmd, const std::string& args_json) {
    return call(cmd, Json::parse(args_json));
  }
  // Calls and expects success; fails the test otherwise.
  Json ok(const std::string& cmd, const Json& args = Json::object()) {
    Outcome o = call(cmd, args);
    EXPECT_TRUE(o.ok) << cmd << " " << args.dump() << " -> " << o.err;
    return o.value;
  }
  // Calls and expects failure; gives the error text.
  std::string err(const std::string& cmd, const Json& args = Json::object()) {
    Outcome o = call(cmd, args);
    EXPECT_FALSE(o.ok) << cmd << " " << args.dump() << " -> " << o.value.dump();
    return o.err;
  }

  App& app() { return *app_; }
  Dispatcher& dispatcher() { return *dispatcher_; }
  std::filesystem::path data_dir() const { return dir_.path() / "data"; }
  template <class R>
  R& repo() {
    return *app_->state().try_get<R>();
  }

 private:
  Outcome send(const std::string& cmd, ipc::Payload p) {
    auto done = std::make_shared<std::promise<Reply>>();
    auto fut = done->get_future();
    CommandRequest req{cmd, std::move(p), [done](Reply r) { done->set_value(std::move(r)); }};
    if (!dispatcher_->invoke_handler(std::move(req))) {
      return Outcome{false, nullptr, not_found_text(cmd)};
    }
    if (fut.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << cmd << ": no reply within 60 s";
      return Outcome{false, nullptr, "<no reply>"};
    }
    Reply r = fut.get();
    if (r.ok) return Outcome{true, std::move(r.value), {}};
    return Outcome{false, nullptr, r.value.is_string() ? r.value.get<std::string>() : r.value.dump()};
  }

  TempDir dir_;
  std::unique_ptr<App> app_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace korva::testing
