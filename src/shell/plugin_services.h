// The plug-ins' own state, owned by the shell: what they need to know of
// the program (folders, the page's event channel, a place for blocking work),
// the image resources the page made, the pending updates, the global
// shortcuts it registered, and the seams of the end-to-end tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app.h"
#include "shell/permissions.h"
#include "shell/scope.h"
#include "shell/updater.h"

typedef struct _GtkWidget GtkWidget;

namespace korva::shell {

struct PluginEnv {
  std::filesystem::path app_data;  // empty when it could not be resolved
  std::filesystem::path home;      // empty when unknown
  std::string identifier;
  // Started with the automation flag: the test seams are on.
  bool automation = false;
  // Sends an event to the page's listeners; callable from any thread.
  EventSink emit;
  // Runs blocking work off the main thread.
  std::function<void(std::function<void()>)> in_background;
};

struct ImageResource {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string rgba;  // width * height * 4 bytes
};

struct PendingUpdate {
  updater::Release release;
  std::string current_version;
  bool busy = false;      // a download runs
  bool verified = false;  // downloaded and its signature checked
};

// Pending updates are reached from the download threads too.
struct UpdaterState {
  std::mutex mu;
  std::map<std::uint32_t, PendingUpdate> updates;
};

// What the end-to-end harness sets and reads; only with the automation flag.
struct TestSeams {
  std::deque<Json> dialog_answers;  // answers of the next open and save dialogs, in order
  Json dialogs = Json::array();     // the dialogs asked for: {kind, options}
  Json clipboard = Json::array();   // clipboard writes: {kind "text", text} or {kind "image", ...}
  Json notifications = Json::array();  // notifications sent: the page's options
};

struct ShortcutBinding {
  std::string shortcut;  // as the page wrote it
  std::string event;     // the page's event for presses
};

class PluginServices {
 public:
  PluginServices(PluginEnv env, const PermissionData& permissions);
  ~PluginServices();
  PluginServices(const PluginServices&) = delete;
  PluginServices& operator=(const PluginServices&) = delete;

  const PluginEnv& env() const { return env_; }
  // Whether the fs plug-in's scope ("$APPDATA/**", "$HOME/**", no denials)
  // admits `path`, which must be absolute and lexically normal.
  bool fs_allows(const std::filesystem::path& path) const;

  void set_parent_window(GtkWidget* window) { parent_ = window; }
  GtkWidget* parent_window() const { return parent_; }

  // Resource ids are shared by images and updates, as the page closes both alike.
  std::uint32_t next_rid() { return next_rid_.fetch_add(1); }
  std::uint32_t add_image(ImageResource image);
  const ImageResource* image(std::uint32_t rid) const;
  bool close_resource(std::uint32_t rid);

  const std::shared_ptr<UpdaterState>& updates() const { return updates_; }
  std::map<std::string, ShortcutBinding>& shortcuts() { return shortcuts_; }  // by accelerator
  bool& shortcut_grabs_ready() { return shortcut_grabs_ready_; }

  // Null unless started with the automation flag.
  TestSeams* seams() { return seams_.get(); }

  // A new document has loaded: its resources and shortcuts go with the old one.
  void page_changed();

 private:
  PluginEnv env_;
  AssetScope fs_allow_;
  AssetScope fs_deny_;
  GtkWidget* parent_ = nullptr;
  std::atomic<std::uint32_t> next_rid_ = 1;
  std::map<std::uint32_t, ImageResource> images_;
  std::shared_ptr<UpdaterState> updates_ = std::make_shared<UpdaterState>();
  std::map<std::string, ShortcutBinding> shortcuts_;
  bool shortcut_grabs_ready_ = false;
  std::unique_ptr<TestSeams> seams_;
};

// Drops every global shortcut the page registered (global_shortcut.cpp).
void unregister_all_shortcuts(PluginServices& services);

}  // namespace korva::shell
