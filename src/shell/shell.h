// The desktop shell on GTK 3 and WebKitGTK: window `main` with its web view,
// the app scheme that serves the embedded pages, the script bridge that
// carries commands and events, and the loopback media server.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app.h"
#include "dispatcher.h"
#include "shell/context.h"
#include "shell/events.h"
#include "shell/media_server.h"
#include "shell/plugin_services.h"
#include "shell/plugins.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _JSCValue JSCValue;
typedef struct _JSCContext JSCContext;

namespace korva::shell {

struct ShellOptions {
  // Lets WebKitWebDriver drive the window (the end-to-end tests).
  bool automation = false;
  // Ends the program once the first command has been answered (start-up benchmark).
  bool exit_after_first_reply = false;
  // When the program started; the benchmark's answer is measured from here.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

class Shell {
 public:
  // Builds the web context, the app scheme and the media server. Throws
  // std::runtime_error when any of them cannot be made.
  Shell(AppContext context, App& app, ShellOptions options);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Creates window `main` and starts loading its page.
  void create_main_window();
  // Commands are served only once this is set (after setup has returned).
  void set_dispatcher(Dispatcher* dispatcher) { dispatcher_ = dispatcher; }

  // Sends an event to the page's listeners; callable from any thread.
  void emit(const std::string& event, const Json& payload);

  const AppContext& context() const { return context_; }
  const MediaServer& media() const { return *media_; }

  // Used by the C callbacks.
  void on_message(JSCValue* message, WebKitScriptMessageReply* reply);
  void on_test_emit(JSCValue* message);
  void on_seam_message(JSCValue* message, WebKitScriptMessageReply* reply);
  void on_page_request(WebKitURISchemeRequest* request);
  void on_load_committed();
  WebKitWebView* view() const { return view_; }
  void deliver_reply(WebKitScriptMessageReply* reply, const Reply& r);

 private:
  bool page_is_app() const;
  void emit_on_main(const std::string& event, const Json& payload);

  AppContext context_;
  App& app_;
  ShellOptions options_;
  Dispatcher* dispatcher_ = nullptr;
  EventListeners listeners_;
  PluginHost plugins_;
  std::unique_ptr<PluginServices> plugin_services_;
  std::unique_ptr<MediaServer> media_;
  std::string policy_media_origin_;
  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  JSCContext* reply_js_ = nullptr;
  bool answered_one_ = false;
};

}  // namespace korva::shell
