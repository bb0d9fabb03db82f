/*
 * Routes each command request by exact name. Two built-in commands answer inline on the calling
 * thread. Any name in the CommandTable runs as a task posted to the app's executor, and that task
 * sends the request's one reply. run_handler turns every exception into an error reply, so a task
 * always responds once.
 */
#include "dispatcher.h"

#include <memory>

#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include "util/utf8.h"

namespace korva {

// try_emplace leaves the first entry in place on a duplicate, and the throw then names the
// command.
void CommandTable::add(std::string name, TaskHandler handler, bool responder_only) {
  auto [it, inserted] = entries_.try_emplace(std::move(name), Entry{std::move(handler), responder_only});
  if (!inserted) throw std::logic_error("command registered twice: " + it->first);
}

const CommandTable::Entry* CommandTable::find(std::string_view name) const {
  // Builds a std::string key for the lookup; the returned pointer stays valid while the table
  // lives and its entry is not removed.
  const auto it = entries_.find(std::string(name));
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  // Order follows the unordered map, so it is unspecified.
  for (const auto& [name, entry] : entries_) out.push_back(name);
  return out;
}

std::string not_found_text(std::string_view cmd) { return fmt::format("Command {} not found", cmd); }

Reply run_handler(const TaskHandler& handler, std::string_view cmd, const ipc::Payload& payload,
                  App& app) {
  try {
    Call call(cmd, payload, app);
    return Reply{true, handler(call)};
  } catch (const ipc::ArgError& e) {
    return Reply{false, e.what()};
  } catch (const AppError& e) {
    return Reply{false, e.display()};
  } catch (const std::exception& e) {
    // Nothing should get here; a stray failure still gets its one reply.
    return Reply{false, AppError::internal(e.what()).display()};
  }
}

namespace {

void answer_greet(const CommandRequest& req) {
  try {
    const auto name = ipc::read_arg<ipc::BorrowedString>(req.cmd, req.payload, "name");
    req.respond(Reply{true, fmt::format("Hello, {}! Welcome to Korva.", name.value)});
  } catch (const ipc::ArgError& e) {
    req.respond(Reply{false, e.what()});
  }
}

void answer_app_info(const CommandRequest& req, const App& app) {
  std::string error;
  const auto dir = app.data_dir(&error);
  if (!dir) {
    req.respond(Reply{false, error});
    return;
  }
  Json info = Json::object();
  info["name"] = kAppName;
  info["version"] = kAppVersion;
  info["data_dir"] = utf8_lossy(dir->string());
  req.respond(Reply{true, std::move(info)});
}

}  // namespace

bool Dispatcher::invoke_handler(CommandRequest req) {
  if (req.cmd == "greet") {
    answer_greet(req);
    return true;
  }
  if (req.cmd == "get_app_info") {
    answer_app_info(req, app_);
    return true;
  }
  const CommandTable::Entry* entry = table_.find(req.cmd);
  if (entry == nullptr) return false;

  // Shared so the copyable task can own the request until it runs. entry and app_ are captured by
  // address, so the table and the app must outlive every posted task.
  auto owned = std::make_shared<CommandRequest>(std::move(req));
  // A responder_only handler gets an empty payload; the original is released before the task is
  // queued.
  if (entry->responder_only) owned->payload = ipc::Payload{};
  boost::asio::post(app_.tasks(), [owned, entry, &app = app_]() {
    Reply reply = run_handler(entry->handler, owned->cmd, owned->payload, app);
    owned->respond(std::move(reply));
  });
  return true;
}

}  // namespace korva
