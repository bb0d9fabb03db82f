// "notification": desktop notifications through the desktop's notification
// service (org.freedesktop.Notifications on the session bus). Linux asks no
// permission of its own, so the page always has it. With the automation flag
// notifications are kept for the harness instead of being shown.
#include <fmt/format.h>
#include <gio/gio.h>

#include <memory>

#include "ipc/codec.h"
#include "shell/plugin_call.h"
#include "shell/plugin_services.h"

namespace korva::shell {

namespace {

// The title is required by the typed read in notify; an absent body or icon is sent as an empty
// string.
struct NotifyOptions {
  std::string title;
  std::optional<std::string> body;
  std::optional<std::string> icon;
};
KORVA_RECORD(NotifyOptions, title, body, icon)

Json unsupported(PluginCall& c) { throw PluginError(unsupported_text(c.key())); }
Json permission_granted(PluginCall&) { return true; }
// request_permission also uses this handler, so asking answers "granted" without prompting.
Json permission_state(PluginCall&) { return "granted"; }

// This carries the request across two asynchronous steps, getting the bus and then the Notify
// call. Each callback reclaims it into a unique_ptr, so it is freed whichever way the call ends.
struct Sending {
  Responder respond;
  NotifyOptions options;
  std::string app_name;
  std::string identifier;
};

// A null error means the bus itself was missing, and the text says so; a non-null error is freed
// after its message is used.
void fail(std::unique_ptr<Sending> s, GError* error) {
  s->respond(Reply{false, fmt::format("Desktop notifications are not available: {}",
                                      error != nullptr ? error->message : "no session bus")});
  if (error != nullptr) g_error_free(error);
}

void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Sending> s(static_cast<Sending*>(data));
  GError* error = nullptr;
  // The reply's notification id is discarded; success answers null.
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (answer == nullptr) {
    fail(std::move(s), error);
    return;
  }
  g_variant_unref(answer);
  s->respond(Reply{true, nullptr});
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Sending> s(static_cast<Sending*>(data));
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) {
    fail(std::move(s), error);
    return;
  }
  // The actions list is empty. The only hint is desktop-entry, set to the identifier so the
  // desktop can tie the notification to the application.
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string(s->identifier.c_str()));
  // The arguments are, in order: app name, replaces-id 0 (a new notification), icon, summary
  // (title), body, actions, hints, and expire timeout -1 (the server's default).
  GVariant* args = g_variant_new("(susssasa{sv}i)", s->app_name.c_str(), 0u,
                                 s->options.icon.value_or("").c_str(), s->options.title.c_str(),
                                 s->options.body.value_or("").c_str(), &actions, &hints, -1);
  // Ownership passes to on_notified along with the call, which times out after 5000 ms.
  Sending* raw = s.release();
  g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify", args, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_notified, raw);
  g_object_unref(bus);
}

void notify(PluginCall& c) {
  // The typed read fails the call when the title is missing; the raw copy is what the harness
  // records.
  const auto options = c.arg<NotifyOptions>("options");
  const auto raw = c.arg<Json>("options");
  PluginServices& s = c.services();
  if (TestSeams* seams = s.seams()) {
    seams->notifications.push_back(raw);
    c.responder()(Reply{true, nullptr});
    return;
  }
  auto* sending =
      new Sending{c.responder(), options, c.host().context.config.product_name, s.env().identifier};
  // notify returns at once; the page is answered from on_notified or fail.
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, sending);
}

}  // namespace

// Every permission query answers as granted, and notify is the only command that answers later
// through the responder.
void add_notification_plugin(PluginTable& t) {
  t["plugin:notification|is_permission_granted"] = {permission_granted, nullptr};
  t["plugin:notification|request_permission"] = {permission_state, nullptr};
  t["plugin:notification|permission_state"] = {permission_state, nullptr};
  t["plugin:notification|notify"] = {nullptr, notify};
  // Channels, action types, pending and active lists belong to mobile systems.
  for (const char* cmd : {"batch", "cancel", "check_permissions", "create_channel",
                          "delete_channel", "get_active", "get_pending", "list_channels",
                          "register_action_types", "register_listener", "remove_active", "show"})
    t[fmt::format("plugin:notification|{}", cmd)] = {unsupported, nullptr};
}

}  // namespace korva::shell
