/*
 * Builds the fixed application context: the main window, the content-security policy, the asset
 * scope, bundle files, updater settings and package data, with the asset table and permission data
 * attached by pointer. parse_semver turns the configured version text into the package's three
 * numbers.
 */
#include "shell/context.h"

#include <charconv>
#include <stdexcept>

#include "app.h"

namespace korva::embedded {
// From the build configuration (desktop/updater.json).
extern const char kUpdateEndpoint[];
extern const char kUpdatePubkey[];
}  // namespace korva::embedded

namespace korva::shell {

SemVer parse_semver(const std::string& text) {
  SemVer v;
  int* parts[] = {&v.major, &v.minor, &v.patch};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  // Three numbers split by single dots; "1.20.3" gives 1, 20 and 3, while "1.2" throws on the
  // third pass because p is already at the end.
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (p == end || *p != '.') throw std::invalid_argument("invalid version: " + text);
      ++p;
    }
    auto [next, ec] = std::from_chars(p, end, *parts[i]);
    // An empty part such as the middle of "1..3", or a number too large for int, throws here.
    if (ec != std::errc() || next == p) throw std::invalid_argument("invalid version: " + text);
    p = next;
  }
  // Trailing text such as "1.2.3-beta" is refused.
  if (p != end) throw std::invalid_argument("invalid version: " + text);
  return v;
}

AppContext build_context() {
  AppContext ctx;
  Config& c = ctx.config;

  c.product_name = "Korva";
  c.version = "0.1.2";
  c.identifier = kIdentifier;

  WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  main.title = "Korva";
  main.width = 1200;
  main.height = 800;
  main.min_width = 900;
  main.min_height = 600;
  main.center = true;
  main.resizable = true;
  main.drag_drop_enabled = true;
  c.windows.push_back(std::move(main));

  // Media is served by the loopback media server; its origin joins img-src and
  // media-src when the server has started (see page_server.h). Fonts come from
  // the app itself, so font-src stays at default-src.
  c.csp = {
      {"default-src", {"'self'"}},
      {"img-src", {"'self'", "data:", "blob:", "https://images.unsplash.com"}},
      {"media-src", {"'self'", "blob:"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"script-src", {"'self'"}},
      {"connect-src",
       {"'self'", "https://generativelanguage.googleapis.com", "https://api.unsplash.com",
        "http://localhost:*", "http://127.0.0.1:*"}},
  };
  c.asset_scope = {"$APPDATA/**", "$HOME/**", "**"};

  c.dev_url = "http://localhost:3002/";
  c.frontend_dist = "../out";

  c.bundle_icons = {"icons/32x32.png",      "icons/64x64.png", "icons/128x128.png",
                    "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico",
                    "icons/icon.png"};
  c.external_bin = {"binaries/ffmpeg", "binaries/ffprobe"};

  Json updater = Json::object();
  updater["active"] = true;
  // Both texts come from the build configuration; the endpoint list holds exactly one entry.
  updater["endpoints"] = Json::array({std::string(korva::embedded::kUpdateEndpoint)});
  updater["pubkey"] = std::string(korva::embedded::kUpdatePubkey);
  updater["windows"] = Json{{"installMode", "passive"}};
  c.plugins = Json::object();
  c.plugins["updater"] = std::move(updater);

  ctx.assets = &frontend_assets();

  ctx.package.name = "Korva";
  // Parsed from the same text as config.version, so the two agree; a malformed literal would throw
  // here.
  ctx.package.version = parse_semver(c.version);
  ctx.package.authors = "Orvent";
  ctx.package.description =
      "Korva keeps a tester's explorations. Notes, captures and demos stay local.";
  ctx.package.crate_name = "korva";

  ctx.permissions = &permission_data();
  return ctx;
}

}  // namespace korva::shell
