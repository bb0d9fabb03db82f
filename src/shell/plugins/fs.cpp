// "fs": the file-system commands the page uses, inside the plug-in's scope.
#include <fmt/format.h>

#include <filesystem>
#include <system_error>

#include "shell/plugin_call.h"
#include "shell/plugin_services.h"

namespace korva::shell {

namespace {

namespace fs = std::filesystem;

// The path the command may touch: absolute, ".." folded away first, inside
// the scope; anything else is refused before the disk is touched.
fs::path scoped(const PluginServices& s, const std::string& text) {
  const fs::path p(text);
  if (!p.is_absolute()) throw PluginError(fmt::format("forbidden path: {} (not absolute)", text));
  const fs::path normal = p.lexically_normal();
  if (!s.fs_allows(normal)) throw PluginError(fmt::format("forbidden path: {}", text));
  return normal;
}

Json fs_copy_file(PluginCall& c) {
  const auto from = c.arg<std::string>("fromPath");
  const auto to = c.arg<std::string>("toPath");
  const PluginServices& s = c.services();
  const fs::path source = scoped(s, from);
  const fs::path target = scoped(s, to);
  std::error_code ec;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  if (ec) throw PluginError(fmt::format("failed to copy {} to {}: {}", from, to, ec.message()));
  return nullptr;
}

}  // namespace

void add_fs_plugin(PluginTable& t) { t["plugin:fs|copy_file"] = {fs_copy_file, nullptr}; }

}  // namespace korva::shell
