#include "shell/run.h"

#include <gtk/gtk.h>
#include <pthread.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "app.h"
#include "dispatcher.h"
#include "lib.h"
#include "shell/context.h"
#include "shell/shell.h"

namespace korva {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

[[noreturn]] void die(const std::string& message, int status) {
  std::cerr << message << std::endl;
  std::fflush(stdout);
  std::_Exit(status);
}

struct ContextJob {
  std::optional<shell::AppContext> context;
  bool failed = false;
};

void* build_context_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->context.emplace(shell::build_context());
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

// The context is built on a thread of its own with an 8 MiB stack.
shell::AppContext make_context() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0)
    die(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc), 101);
  pthread_setname_np(thread, "korva-context");
  pthread_join(thread, nullptr);
  if (job.failed || !job.context)
    die("korva: the generated context failed during its creation", 101);
  return std::move(*job.context);
}

shell::ShellOptions parse_options(int argc, char** argv) {
  shell::ShellOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--automation") {
      o.automation = true;
    } else if (a == "--exit-after-first-reply") {
      o.exit_after_first_reply = true;
    } else {
      die("korva: unknown option " + a + "\nusage: korva [--automation] [--exit-after-first-reply]",
          2);
    }
  }
  return o;
}

[[noreturn]] void shell_failed(const std::string& why) {
  die("error while running the Korva shell: " + why, 101);
}

}  // namespace

void run(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  shell::AppContext context = make_context();
  if (!gtk_init_check(&argc, &argv)) shell_failed("cannot open the display");
  // GTK took the user's locale; numbers in data never follow it.
  std::setlocale(LC_NUMERIC, "C");
  shell::ShellOptions options = parse_options(argc, argv);
  options.started = started;

  App app;
  std::optional<shell::Shell> shell;
  try {
    shell.emplace(std::move(context), app, options);
  } catch (const std::exception& e) {
    shell_failed(e.what());
  }

  // The window first, then the setup step; the page's requests wait on this
  // thread's loop, so none is served before setup has returned.
  shell->create_main_window();
  setup(app);
  Dispatcher dispatcher(app, build_command_table());
  app.set_event_sink(
      [&s = *shell](const std::string& event, const Json& payload) { s.emit(event, payload); });
  shell->set_dispatcher(&dispatcher);

  gtk_main();

  // The window is gone: the process ends here, without waiting for commands
  // still running (as closing the window always has).
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace korva
