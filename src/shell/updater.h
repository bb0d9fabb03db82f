// The updater's network side: the release check against the configured
// endpoints and the download of a release. Nothing here runs, opens or
// installs what it fetches; the signature check is minisign.h's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/json.h"

namespace korva::shell::updater {

// A failed check or download; what() is the text the page receives.
struct Error : std::runtime_error {
  explicit Error(const std::string& text) : std::runtime_error(text) {}
};

inline constexpr const char* kTarget = "linux";
inline constexpr const char* kArch = "x86_64";

struct Settings {
  bool active = false;
  std::vector<std::string> endpoints;  // templates with {{target}}, {{arch}}, {{current_version}}
  std::string pubkey;                  // Base64 of a minisign public-key file
};

// The "updater" member of the configuration's plug-in settings.
Settings settings_from(const Json& plugins);

struct Version {
  int major = 0;
  int minor = 0;
  int patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers; build metadata is dropped
};

// "1.2.3", "v1.2.3-beta.1+build"; nothing for anything else.
std::optional<Version> parse_version(std::string_view text);
// Semantic-version precedence: negative, zero or positive.
int compare(const Version& a, const Version& b);

std::string endpoint_url(std::string_view tmpl, std::string_view target, std::string_view arch,
                         std::string_view current_version);

struct Release {
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> body;
  std::string url;
  std::string signature;  // Base64 of the minisign signature file
  Json raw;               // the server's answer
};

// Reads the server's answer, either {version, notes, pub_date, platforms:
// {"linux-x86_64": {url, signature}}} or the same with url and signature at
// the top; nothing when its version is not newer than `current`.
std::optional<Release> release_from(const Json& answer, const Version& current,
                                    std::string_view platform);

// Asks each endpoint in turn; the first that answers decides (204: nothing new).
std::optional<Release> check(const Settings& settings, std::string_view current_version);

struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk_length)> progress;
};

// Fetches `url` into memory, reporting the start and every chunk.
std::string download(const std::string& url, const DownloadEvents& events);

}  // namespace korva::shell::updater
