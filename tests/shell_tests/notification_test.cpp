// Notifications go to the desktop's notification service on the session bus:
// here a private bus with a stand-in service, and no bus at all.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "shell/plugin_services.h"
#include "shell/plugins.h"

namespace {

using namespace korva;
using namespace korva::shell;

// Introspection XML for the Notify method: eight input arguments and one uint32 output, which is
// the notification id sent back to the caller.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
  </interface>
</node>)";

// Records the last Notify call received by the test service, and the number of such calls.
struct Shown {
  std::string app;
  std::string summary;
  std::string body;
  int calls = 0;
};

// Handler of the exported object. For Notify it reads children 0, 3 and 4 of the parameters, which
// are the app name, summary and body. "&s" borrows the strings from params, so they are copied
// into std::string before the call ends. Every method call, Notify or not, is answered with (u) 7,
// so no caller is left waiting.
void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
  auto* shown = static_cast<Shown*>(data);
  if (g_strcmp0(method, "Notify") == 0) {
    const gchar* app = nullptr;
    const gchar* summary = nullptr;
    const gchar* body = nullptr;
    g_variant_get_child(params, 0, "&s", &app);
    g_variant_get_child(params, 3, "&s", &summary);
    g_variant_get_child(params, 4, "&s", &body);
    shown->app = app;
    shown->summary = summary;
    shown->body = body;
    ++shown->calls;
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
}

class Notifications : public ::testing::Test {
 protected:
  // The services get only an identifier, with no data or home folder. host_ is pointed at them
  // after it has been built.
  Notifications() {
    PluginEnv env;
    env.identifier = "org.korva.desktop";
    services_ = std::make_unique<PluginServices>(std::move(env), permission_data());
    host_.services = services_.get();
  }

  // Sends one notification and runs the loop until it is answered.
  Reply notify(const Json& options) {
    // The reply lives in a shared_ptr held by the callback. A late answer, arriving after notify
    // gave up at the deadline, then writes to memory that still exists.
    auto reply = std::make_shared<std::optional<Reply>>();
    ipc::Payload p;
    p.value = Json{{"options", options}};
    handle_plugin_request(host_, "plugin:notification|notify", p,
                          [reply](Reply r) { *reply = std::move(r); });
    // The answer may arrive only through the default main context, so the loop iterates it without
    // blocking. It stops when a reply is set or after ten seconds. If no reply came, the result is
    // a failed "no answer".
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!*reply && std::chrono::steady_clock::now() < deadline)
      g_main_context_iteration(nullptr, FALSE);
    return reply->value_or(Reply{false, "no answer"});
  }

  AppContext context_ = build_context();
  EventListeners listeners_;
  std::unique_ptr<PluginServices> services_;
  PluginHost host_{context_, listeners_};
};

TEST_F(Notifications, WithoutAServiceNotifyFailsWithAClearText) {
  // The old bus address is saved and restored after the call, so later tests see the same
  // environment. A variable that was unset is unset again rather than set to empty.
  const std::string old =
      std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  // The socket lies in a folder that does not exist, so connecting to the session bus fails.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korva-bus", 1);
  const Reply r = notify(Json{{"title", "Export Complete"}});
  if (old.empty())
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  else
    setenv("DBUS_SESSION_BUS_ADDRESS", old.c_str(), 1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value.get<std::string>().rfind("Desktop notifications are not available: ", 0), 0u)
      << r.value;
}

TEST_F(Notifications, TheServiceOnTheSessionBusShowsTitleAndBody) {
  // The shell starts dbus-daemon in the background and echoes "PID <n>" for it. The daemon prints
  // its own address. The two lines may come in either order, so the loop reads until it has both
  // or the pipe ends.
  FILE* daemon =
      popen("dbus-daemon --session --nofork --print-address 2>/dev/null & echo PID $!", "r");
  ASSERT_NE(daemon, nullptr);
  char line[512] = {0};
  std::string pid;
  std::string address;
  while ((pid.empty() || address.empty()) && fgets(line, sizeof line, daemon) != nullptr) {
    std::string l(line);
    while (!l.empty() && l.back() == '\n') l.pop_back();
    if (l.rfind("PID ", 0) == 0)
      pid = l.substr(4);
    else if (!l.empty())
      address = l;
  }
  // An empty address means no daemon announced itself, so the test is skipped rather than failed.
  if (address.empty()) {
    pclose(daemon);
    GTEST_SKIP() << "no dbus-daemon";
  }
  // The code under test finds the private bus through this variable, so it is set before notify is
  // called.
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

  // The stand-in service, on a connection of its own.
  GError* error = nullptr;
  // The service uses its own connection, flagged as a message-bus client so it gets a unique name
  // and can then own a well-known one.
  GDBusConnection* service = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_NE(service, nullptr) << (error ? error->message : "");
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  Shown shown;
  const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {nullptr}};
  // Exports the object at the notification service's standard path. &shown is the user data that
  // on_call receives.
  const guint object =
      g_dbus_connection_register_object(service, "/org/freedesktop/Notifications",
                                        node->interfaces[0], &vtable, &shown, nullptr, nullptr);
  // Owning the org.freedesktop.Notifications name, with flags 0, makes the private bus route the
  // plug-in's Notify call to this connection.
  GVariant* owned = g_dbus_connection_call_sync(
      service, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 0u), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  ASSERT_NE(owned, nullptr) << (error ? error->message : "");
  g_variant_unref(owned);

  // The call should reach the service with the app name from the configuration and with this exact
  // title and body.
  const Reply r =
      notify(Json{{"title", "Export Failed"}, {"body", "An error occurred during export."}});
  EXPECT_TRUE(r.ok) << r.value;
  EXPECT_EQ(shown.calls, 1);
  EXPECT_EQ(shown.app, "Korva");
  EXPECT_EQ(shown.summary, "Export Failed");
  EXPECT_EQ(shown.body, "An error occurred during export.");

  // The object is unexported before the node info and connection are freed, and the bus address is
  // cleared before the daemon is killed through its echoed pid.
  g_dbus_connection_unregister_object(service, object);
  g_dbus_node_info_unref(node);
  g_object_unref(service);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // A nonzero exit from kill records a failure but still lets pclose run.
  if (std::system(("kill " + pid).c_str()) != 0) ADD_FAILURE() << "dbus-daemon did not stop";
  pclose(daemon);
}

}  // namespace
