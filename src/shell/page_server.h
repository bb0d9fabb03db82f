// How the app scheme answers a page request from the asset table: path
// resolution with its fallbacks, the content type, and the page's policy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/asset_table.h"
#include "shell/context.h"

namespace korva::shell {

struct Resolution {
  const AssetEntry* entry = nullptr;  // nothing: "asset not found: {path}"
  std::string path;                   // the requested path after step 1
  std::vector<std::string> log;       // the debug lines of the fallbacks taken
};

// Trailing "/" removed, percent-decoded, leading "/" removed, "" -> "index.html";
// then the key, ".html", "/index.html" and "index.html", in that order.
Resolution resolve_asset(const AssetTable& table, std::string_view request_path);

// By file signature unless the key ends in ".svg", else by extension.
std::string content_type(std::string_view key, std::string_view bytes);

// The policy text for a page: the configured directives (with `media_origin`
// added to img-src and media-src when given) and `hashes` appended to script-src.
std::string page_policy(const std::vector<CspDirective>& csp, std::string_view media_origin,
                        const std::vector<CspHash>& hashes);

std::string percent_decode(std::string_view s);

}  // namespace korva::shell
