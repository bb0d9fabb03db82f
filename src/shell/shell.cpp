/*
 * Connects the GTK window and WebKit view to the app: serving embedded pages, routing page
 * messages to plug-ins or the dispatcher, and pushing events back. The constructor starts the
 * loopback media server, builds plug-in services, the web context with the app scheme, the
 * script-message handlers and the injected bridge script. create_main_window() builds the view
 * from that context and content manager, so it must come after construction. Replies and events
 * may start on worker threads, but each one hops to the main thread through on_main_thread before
 * touching WebKit. Listener registrations live in listeners_ and are dropped on every committed
 * load.
 */
#include "shell/shell.h"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <boost/asio/post.hpp>
#include <cstdlib>
#include <iostream>

#include "shell/dragdrop.h"
#include "shell/page_server.h"
#include "shell/test_seams.h"

namespace korva::embedded {
// The bridge script and window icon are compiled into the binary. Their lengths come from the size
// values, so neither relies on a terminator.
extern const char kBridgeJs[];
extern const std::size_t kBridgeJsSize;
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;
}  // namespace korva::embedded

namespace korva::shell {

namespace fs = std::filesystem;

namespace {

// Only absolute values count: XDG_CACHE_HOME wins, then $HOME/.cache. Otherwise an empty path is
// returned, which the constructor treats as "no cache home".
fs::path cache_home() {
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x != nullptr && x[0] == '/') return x;
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/')
    return fs::path(h) / ".cache";
  return {};
}

// Empty when HOME is unset or relative; AssetScope then keeps "$HOME" patterns unexpanded.
fs::path home_dir() {
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/') return h;
  return {};
}

// Produces {"ok":true,"value":...} or {"ok":false,"error":...}. The replace handler turns invalid
// UTF-8 in strings into replacement characters instead of throwing.
std::string reply_envelope(const Reply& r) {
  Json env = Json::object();
  env["ok"] = r.ok;
  env[r.ok ? "value" : "error"] = r.value;
  return env.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Runs `fn` on the main thread: at once when called there, else from the loop.
template <class Fn>
void on_main_thread(Fn fn) {
  // GLib carries only a pointer, so the closure is moved to the heap. The destroy notify deletes
  // it whether the callback ran or the source was dropped.
  auto* heap = new Fn(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Fn*>(data))();
        // Runs once; the source is removed after the call.
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<Fn*>(data); });
}

// Returning TRUE tells WebKit the reply is taken care of; on_message may answer it later from a
// responder.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<Shell*>(self)->on_message(value, reply);
  return TRUE;
}

void on_test_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  static_cast<Shell*>(self)->on_test_emit(webkit_javascript_result_get_js_value(result));
}

gboolean on_seam_script_message(WebKitUserContentManager*, JSCValue* value,
                                WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<Shell*>(self)->on_seam_message(value, reply);
  return TRUE;
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<Shell*>(self)->on_page_request(request);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // Only a committed load counts: the new document has replaced the old one at that point.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<Shell*>(self)->on_load_committed();
}

// Automation sessions drive the existing main view instead of opening new windows.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self) {
  return static_cast<Shell*>(self)->view();
}

// The session reports the product name and package version to the driver.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  const auto& v = static_cast<Shell*>(self)->context().package.version;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(
      info, static_cast<Shell*>(self)->context().config.product_name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(v.major),
                                      static_cast<guint64>(v.minor), static_cast<guint64>(v.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

void set_window_icon(GtkWidget* window) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  // If the write or close fails, the window keeps its default icon; the loader is released either
  // way.
  if (loader == nullptr) return;  // no PNG loader: the window keeps the default icon
  if (gdk_pixbuf_loader_write(loader, korva::embedded::kWindowIconPng,
                              korva::embedded::kWindowIconPngSize, nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader))
      gtk_window_set_icon(GTK_WINDOW(window), icon);
  }
  g_object_unref(loader);
}

void finish_with_error(WebKitURISchemeRequest* request, const std::string& text) {
  // A failed asset request is reported as a GError with code 404 in the "korva-asset" domain.
  GError* error = g_error_new_literal(g_quark_from_static_string("korva-asset"), 404, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

}  // namespace

// plugins_ reads context_ after it has been moved in. Members are built in declaration order, so
// context_ must be declared before plugins_.
Shell::Shell(AppContext context, App& app, ShellOptions options)
    : context_(std::move(context)), app_(app), options_(options), plugins_{context_, listeners_} {
  std::string error;
  // Without a data folder, the plug-ins and asset scope get an empty app-data path, and the web
  // view's storage becomes ephemeral.
  const auto data_dir = app_.data_dir(&error);

  // Pages and media are served locally: media from loopback HTTP, since the
  // web view plays video only from HTTP.
  media_ = std::make_unique<MediaServer>(
      AssetScope(context_.config.asset_scope, data_dir.value_or(fs::path()), home_dir()),
      kAppOrigin);
  media_->start();
  // Kept for the Content-Security-Policy sent with each HTML page.
  policy_media_origin_ = media_->origin();

  PluginEnv env;
  env.app_data = data_dir.value_or(fs::path());
  env.home = home_dir();
  env.identifier = context_.config.identifier;
  env.automation = options_.automation;
  // Plug-ins may emit from worker threads; Shell::emit moves the work to the main thread.
  env.emit = [this](const std::string& event, const Json& payload) { emit(event, payload); };
  // Background jobs run on the app's task pool rather than on the main loop.
  env.in_background = [this](std::function<void()> job) {
    boost::asio::post(app_.tasks(), std::move(job));
  };
  // Plug-in requests reach these services through plugins_.services, which stays null until this
  // point.
  plugin_services_ = std::make_unique<PluginServices>(std::move(env), *context_.permissions);
  plugins_.services = plugin_services_.get();

  // The web view keeps its own website data beside the app's data.
  WebKitWebsiteDataManager* data = nullptr;
  if (data_dir) {
    const fs::path base = *data_dir / "webview";
    // With data folder /d and no usable cache home, the cache goes to /d/webview/cache. Otherwise
    // it goes to <cache home>/<identifier>/webview.
    const fs::path cache =
        cache_home().empty() ? base / "cache" : cache_home() / kIdentifier / "webview";
    data = webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                           "base-cache-directory", cache.c_str(), nullptr);
  } else {
    data = webkit_website_data_manager_new_ephemeral();
  }
  web_context_ = webkit_web_context_new_with_website_data_manager(data);
  // The web context holds its own reference to the manager, so this one can be dropped.
  g_object_unref(data);
  if (web_context_ == nullptr) throw std::runtime_error("cannot create the web context");

  // The Shell is the handler's user data and no destroy notify is given. The destructor releases
  // the context, so the Shell is still alive whenever the handler can run.
  webkit_web_context_register_uri_scheme(web_context_, kAppScheme, on_scheme_request, this,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  // App-scheme pages are treated as a secure origin and may take part in CORS requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);

  // Automation is allowed only with --automation.
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  content_ = webkit_user_content_manager_new();
  // The with-reply handler lets page messages get an answer through deliver_reply. If registration
  // fails, the constructor throws and the Shell is never created.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content_, "korva",
                                                                              nullptr)) {
    throw std::runtime_error("cannot register the script message handler");
  }
  g_signal_connect(content_, "script-message-with-reply-received::korva",
                   G_CALLBACK(on_script_message), this);
  if (options_.automation) {
    // The end-to-end tests' way to make the back end send an event.
    webkit_user_content_manager_register_script_message_handler(content_, "korvaTest");
    // korvaTest messages get no reply; they only trigger an event.
    g_signal_connect(content_, "script-message-received::korvaTest", G_CALLBACK(on_test_message),
                     this);
    // ... and to preset dialog answers and read what the plug-ins recorded.
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, "korvaSeams",
                                                                           nullptr);
    g_signal_connect(content_, "script-message-with-reply-received::korvaSeams",
                     G_CALLBACK(on_seam_script_message), this);
  }

  // The bridge script is expected to be a function expression: it is called with this config.
  // mediaBase adds the media server's token as the first path segment.
  Json config = Json::object();
  config["mediaOrigin"] = media_->origin();
  config["mediaBase"] = media_->origin() + "/" + media_->token() + "/";
  const std::string script =
      std::string(korva::embedded::kBridgeJs, korva::embedded::kBridgeJsSize) + "(" +
      config.dump() + ");\n";
  // The bridge goes only into top-frame app pages, at document start, so it exists before any page
  // script runs.
  const std::string app_pages = std::string(kAppOrigin) + "/*";
  const gchar* const allow[] = {app_pages.c_str(), nullptr};
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);
}

Shell::~Shell() {
  if (media_) media_->stop();
  // reply_js_ is created only when the first reply goes out, so it may still be null here.
  if (reply_js_ != nullptr) g_object_unref(reply_js_);
  if (content_ != nullptr) g_object_unref(content_);
  if (web_context_ != nullptr) g_object_unref(web_context_);
}

void Shell::create_main_window() {
  // Only the first configured window is built; at() throws if the list is empty.
  const WindowConfig& w = context_.config.windows.at(0);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), w.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), w.width, w.height);
  GdkGeometry hints{};
  hints.min_width = w.min_width;
  hints.min_height = w.min_height;
  // Only the minimum size is set as a hint.
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(GTK_WINDOW(window_), w.resizable);
  if (w.center) gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  gtk_widget_set_name(window_, w.label.c_str());
  // Plug-in services get the window before any page is loaded.
  plugin_services_->set_parent_window(window_);
  set_window_icon(window_);
  // Closing the window ends gtk_main, and the process exits right after it.
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // Building the view from the constructor's context and content manager is what brings in the app
  // scheme, the message handlers and the bridge script.
  view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager", content_,
      "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Console output goes to stdout only under automation.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options_.automation);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  if (options_.automation) {
    // The driver ends its session by closing the view; that closes the window.
    g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_widget_destroy), window_);
  }
  if (w.drag_drop_enabled) attach_drag_drop(view_, *this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // For example, a window url of "index.html" loads kAppOrigin + "/index.html".
  const std::string url = std::string(kAppOrigin) + "/" + w.url;
  webkit_web_view_load_uri(view_, url.c_str());
  gtk_widget_show_all(window_);
}

bool Shell::page_is_app() const {
  const char* uri = view_ != nullptr ? webkit_web_view_get_uri(view_) : nullptr;
  if (uri == nullptr) return false;
  const std::string prefix = std::string(kAppOrigin) + "/";
  // Matching up to the trailing "/" keeps a longer host that merely starts with the origin text
  // from passing.
  return std::string_view(uri).rfind(prefix, 0) == 0;
}

void Shell::deliver_reply(WebKitScriptMessageReply* reply, const Reply& r) {
  const std::string text = reply_envelope(r);
  // WebKit serialises the value into the page, so any script context can make it.
  if (reply_js_ == nullptr) reply_js_ = jsc_context_new();
  JSCValue* value = jsc_value_new_string(reply_js_, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  // Measured from options_.started, which is taken before the context is built. The time is
  // printed once, and the loop is then stopped.
  if (options_.exit_after_first_reply && !answered_one_) {
    answered_one_ = true;
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              options_.started)
                        .count();
    std::cout << fmt::format("korva: first command answered after {:.1f} ms", ms) << std::endl;
    gtk_main_quit();
  }
}

void Shell::on_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  auto answer_now = [&](Reply r) { deliver_reply(reply, r); };
  // Messages from any page outside the app origin are refused before parsing.
  if (!page_is_app()) {
    answer_now(Reply{false, "messages are accepted only from the app's own pages"});
    return;
  }
  std::string text;
  // A non-string message leaves text empty, so the parse below fails and the request is answered
  // as invalid.
  if (jsc_value_is_string(message)) {
    char* t = jsc_value_to_string(message);
    text = t;
    g_free(t);
  }
  // With exceptions off, bad JSON yields a discarded value instead of throwing.
  Json req = Json::parse(text, nullptr, false);
  if (req.is_discarded() || !req.is_object() || !req.contains("cmd") || !req["cmd"].is_string()) {
    answer_now(Reply{false, "invalid request"});
    return;
  }
  const std::string cmd = req["cmd"].get<std::string>();
  ipc::Payload payload;
  // With "bytes": true, the payload is flagged as raw bytes, its value is null and any "args" is
  // ignored. With neither key, the payload stays default.
  if (req.value("bytes", false)) {
    payload.raw_bytes = true;
    payload.value = nullptr;
  } else if (req.contains("args")) {
    payload.value = std::move(req["args"]);
  }

  // The reply is referenced because the answer may come after this handler returns. Each responder
  // call delivers the reply and drops this reference on the main thread.
  webkit_script_message_reply_ref(reply);
  Responder respond = [this, reply](Reply r) {
    on_main_thread([this, reply, r = std::move(r)] {
      deliver_reply(reply, r);
      webkit_script_message_reply_unref(reply);
    });
  };
  bool handled = false;
  if (is_plugin_request(cmd)) {
    handled = handle_plugin_request(plugins_, cmd, payload, respond);
  } else if (dispatcher_ != nullptr) {
    handled = dispatcher_->invoke_handler(CommandRequest{cmd, std::move(payload), respond});
  }
  // An unknown command, or any command before set_dispatcher, is answered with the not-found text.
  if (!handled) respond(Reply{false, not_found_text(cmd)});
}

// Only strings from app pages are used; anything malformed is dropped silently.
void Shell::on_test_emit(JSCValue* message) {
  if (!page_is_app() || !jsc_value_is_string(message)) return;
  char* text = jsc_value_to_string(message);
  Json req = Json::parse(text, nullptr, false);
  g_free(text);
  if (!req.is_object() || !req.contains("event") || !req["event"].is_string()) return;
  const std::string event = req["event"].get<std::string>();
  // The event is posted to the task pool and then comes back through app_.emit, the event sink and
  // emit(), the same path a worker's event takes.
  Json payload = req.contains("payload") ? req["payload"] : Json(nullptr);
  // From a worker thread, as a command's task would send it.
  boost::asio::post(app_.tasks(), [this, event, payload] { app_.emit(event, payload); });
}

void Shell::emit(const std::string& event, const Json& payload) {
  on_main_thread([this, event, payload] { emit_on_main(event, payload); });
}

// Script is run only when the current page has listeners for this event and the view exists.
void Shell::emit_on_main(const std::string& event, const Json& payload) {
  const auto handlers = listeners_.handlers_for(event);
  if (handlers.empty() || view_ == nullptr) return;
  const std::string script = event_script(event, payload, handlers);
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

// Listeners belong to the old document, so they are cleared on every new load before any script of
// the new page can register.
void Shell::on_load_committed() {
  listeners_.clear();
  plugin_services_->page_changed();
}

void Shell::on_seam_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  std::string text;
  if (jsc_value_is_string(message)) {
    char* t = jsc_value_to_string(message);
    text = t;
    g_free(t);
  }
  // Seam messages are answered at once, on the main thread.
  deliver_reply(reply, page_is_app() ? handle_seam_message(*plugin_services_, text)
                                     : Reply{false, "seams are open only to the app's own pages"});
}

void Shell::on_page_request(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const std::string origin_prefix = std::string(kAppOrigin) + "/";
  // Only URIs under the app origin plus "/" are served; everything else gets the 404 error.
  if (uri == nullptr || std::string_view(uri).rfind(origin_prefix, 0) != 0) {
    finish_with_error(request, fmt::format("asset not found: {}", uri ? uri : ""));
    return;
  }
  // Resolver log lines go to debug output whether or not the asset is found.
  const Resolution r = resolve_asset(*context_.assets, webkit_uri_scheme_request_get_path(request));
  for (const auto& line : r.log) g_debug("%s", line.c_str());
  if (r.entry == nullptr) {
    finish_with_error(request, fmt::format("asset not found: {}", r.path));
    return;
  }
  std::string body;
  // A failure to decompress becomes the error response, carrying its message.
  try {
    body = decompress(*r.entry);
  } catch (const std::exception& e) {
    finish_with_error(request, e.what());
    return;
  }
  const std::string type = content_type(r.entry->key, body);
  const gsize size = body.size();
  // The body is copied into GLib-owned memory, since the local string is freed when this method
  // returns.
  GBytes* bytes = g_bytes_new_take(g_memdup2(body.data(), size), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  // Only keys ending in ".html", such as "index.html", get the policy built from the config, the
  // media origin and that page's hashes.
  if (r.entry->key.size() >= 5 && r.entry->key.substr(r.entry->key.size() - 5) == ".html") {
    const std::string policy = page_policy(context_.config.csp, policy_media_origin_,
                                           context_.assets->csp_hashes(r.entry->key));
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request holds what it needs once finished, so this reference is dropped.
  g_object_unref(response);
}

}  // namespace korva::shell
