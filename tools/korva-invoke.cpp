// korva-invoke: drives the real dispatcher from JSON lines.
//
//   korva-invoke --data-dir DIR < requests
//
// Each input line is {"cmd": NAME, "args": PAYLOAD} (or {"cmd": NAME,
// "bytes": true} for a raw-bytes payload). Each gets one output line, in
// request order: {"ok": VALUE} or {"err": TEXT}. Events that commands send are
// written as {"event": NAME, "payload": VALUE}. Requests run one after another.
#include <future>
#include <iostream>
#include <mutex>
#include <string>

#include "app.h"
#include "dispatcher.h"
#include "error.h"
#include "lib.h"

namespace {

std::mutex out_mu;

void write_line(const korva::Json& j) {
  const std::string text = j.dump(-1, ' ', false, korva::Json::error_handler_t::replace);
  std::lock_guard lock(out_mu);
  std::cout << text << '\n' << std::flush;
}

void write_err(const std::string& text) { write_line(korva::Json{{"err", text}}); }

int usage() {
  std::cerr << "usage: korva-invoke --data-dir DIR\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--data-dir" && i + 1 < argc) {
      data_dir = argv[++i];
    } else {
      return usage();
    }
  }
  if (data_dir.empty()) return usage();

  std::ios::sync_with_stdio(false);
  korva::App app{std::filesystem::path(data_dir)};
  app.set_event_sink([](const std::string& event, const korva::Json& payload) {
    write_line(korva::Json{{"event", event}, {"payload", payload}});
  });
  korva::setup(app);
  korva::Dispatcher dispatcher(app, korva::build_command_table());

  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    korva::Json req = korva::Json::parse(line, nullptr, false);
    if (req.is_discarded()) {
      write_err("invalid request: not a JSON value");
      continue;
    }
    if (!req.is_object() || !req.contains("cmd") || !req["cmd"].is_string()) {
      write_err("invalid request: expected an object with a string member \"cmd\"");
      continue;
    }
    korva::CommandRequest cr;
    cr.cmd = req["cmd"].get<std::string>();
    if (req.contains("args")) {
      cr.payload.value = req["args"];
    } else if (req.value("bytes", false)) {
      cr.payload.raw_bytes = true;
      cr.payload.value = nullptr;
    }
    auto done = std::make_shared<std::promise<korva::Reply>>();
    auto reply = done->get_future();
    cr.respond = [done](korva::Reply r) { done->set_value(std::move(r)); };
    const std::string name = cr.cmd;
    if (!dispatcher.invoke_handler(std::move(cr))) {
      write_err(korva::not_found_text(name));
      continue;
    }
    korva::Reply r = reply.get();
    if (r.ok) {
      write_line(korva::Json{{"ok", std::move(r.value)}});
    } else {
      write_line(korva::Json{{"err", std::move(r.value)}});
    }
  }
  app.join();
  return 0;
}
