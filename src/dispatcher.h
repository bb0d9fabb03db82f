// The one door to the back end's own commands: an exact match of the command
// name, then either an inline answer or a detached task that sends one reply.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app.h"
#include "error.h"
#include "ipc/args.h"
#include "ipc/codec.h"

namespace korva {

// The one reply of a request: `value` is the result, or (ok == false) a JSON
// string holding the error text.
struct Reply {
  bool ok = true;
  Json value;
};

using Responder = std::function<void(Reply)>;

struct CommandRequest {
  std::string cmd;
  ipc::Payload payload;
  Responder respond;
};

// What a handler sees: its arguments, the managed state and the app handle.
class Call {
 public:
  Call(std::string_view cmd, const ipc::Payload& payload, App& app)
      : cmd_(cmd), payload_(payload), app_(app) {}

  // Reads argument `key` (camelCase). Throws ipc::ArgError with the reply text.
  template <class T>
  T arg(std::string_view key) const {
    return ipc::read_arg<T>(cmd_, payload_, key);
  }

  // Looks up managed state of type S; `param` names it in the missing-state text.
  template <class S>
  S& state(std::string_view param) const {
    S* s = app_.state().template try_get<S>();
    if (s == nullptr) throw ipc::ArgError(ipc::missing_state_text(cmd_, param));
    return *s;
  }

  App& app() const { return app_; }
  std::string_view name() const { return cmd_; }

 private:
  std::string_view cmd_;
  const ipc::Payload& payload_;
  App& app_;
};

using TaskHandler = std::function<Json(Call&)>;

class CommandTable {
 public:
  struct Entry {
    TaskHandler handler;
    bool responder_only = false;  // the task never reads the payload
  };

  // Registers a task command. Registering a name twice is a programming error.
  void add(std::string name, TaskHandler handler, bool responder_only = false);
  const Entry* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::unordered_map<std::string, Entry> entries_;
};

// Every domain's commands (src/commands/*.cpp).
CommandTable build_command_table();

class Dispatcher {
 public:
  Dispatcher(App& app, CommandTable table) : app_(app), table_(std::move(table)) {}

  // Takes the request. Returns false, having sent nothing, when the name is
  // none of the commands; the transport then answers not_found_text(name).
  bool invoke_handler(CommandRequest req);

  const CommandTable& table() const { return table_; }

 private:
  App& app_;
  CommandTable table_;
};

// "Command {} not found".
std::string not_found_text(std::string_view cmd);

// Runs a handler as the task boundary does: argument failures and AppError
// become the error reply. Exposed for benchmarks and tests.
Reply run_handler(const TaskHandler& handler, std::string_view cmd, const ipc::Payload& payload,
                  App& app);

}  // namespace korva
