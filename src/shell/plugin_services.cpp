/*
 * Holds the plug-ins' shared state. The fs scope is built once from the path entries of the "fs"
 * global scope. Images live in a map keyed by resource ids that come from the same counter as
 * pending updates. Closing a resource, or a page change, clears images first and then, under the
 * updater mutex, pending updates.
 */
#include "shell/plugin_services.h"

namespace korva::shell {

namespace {

// Missing fs scope gives an empty list; entries that are not objects with a string "path" are
// skipped.
std::vector<std::string> path_patterns(const PermissionData& data, bool allow) {
  std::vector<std::string> out;
  const auto it = data.global_scopes.find("fs");
  if (it == data.global_scopes.end()) return out;
  for (const auto& v : allow ? it->second.allow : it->second.deny) {
    if (v.is_object() && v.contains("path") && v["path"].is_string())
      out.push_back(v["path"].get<std::string>());
  }
  return out;
}

}  // namespace

// Members initialize in declaration order, so both scopes read the moved-in env_ and never the
// moved-from env.
PluginServices::PluginServices(PluginEnv env, const PermissionData& permissions)
    : env_(std::move(env)),
      fs_allow_(path_patterns(permissions, true), env_.app_data, env_.home),
      fs_deny_(path_patterns(permissions, false), env_.app_data, env_.home) {
  if (env_.automation) seams_ = std::make_unique<TestSeams>();
}

PluginServices::~PluginServices() = default;

bool PluginServices::fs_allows(const std::filesystem::path& path) const {
  return fs_allow_.allows(path) && !fs_deny_.allows(path);
}

std::uint32_t PluginServices::add_image(ImageResource image) {
  const std::uint32_t rid = next_rid();
  images_.emplace(rid, std::move(image));
  return rid;
}

const ImageResource* PluginServices::image(std::uint32_t rid) const {
  const auto it = images_.find(rid);
  return it == images_.end() ? nullptr : &it->second;
}

bool PluginServices::close_resource(std::uint32_t rid) {
  if (images_.erase(rid) > 0) return true;
  // Ids never collide across the two maps, so a miss among images means only an update can match;
  // that map is also reached from download threads, hence the lock.
  std::lock_guard<std::mutex> lock(updates_->mu);
  return updates_->updates.erase(rid) > 0;
}

void PluginServices::page_changed() {
  images_.clear();
  {
    std::lock_guard<std::mutex> lock(updates_->mu);
    updates_->updates.clear();
  }
  unregister_all_shortcuts(*this);
}

}  // namespace korva::shell
