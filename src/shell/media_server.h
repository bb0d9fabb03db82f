// The loopback media server: images, video and audio of the asset scope for
// the page, over HTTP on 127.0.0.1 and an ephemeral port (the web view plays
// video only from HTTP). Every URL carries this run's random token; requests
// without it are refused. Byte ranges are answered with 206.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "shell/scope.h"

namespace httplib {
class Server;
}

namespace korva::shell {

class MediaServer {
 public:
  // `allowed_origin` is the page origin that may read responses (CORS).
  MediaServer(AssetScope scope, std::string allowed_origin);
  ~MediaServer();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  // Binds and starts serving. Throws std::runtime_error when it cannot bind.
  void start();
  void stop();

  // "http://127.0.0.1:PORT".
  const std::string& origin() const { return origin_; }
  const std::string& token() const { return token_; }
  // The URL under which the page loads `path`.
  std::string url_for(std::string_view path) const;

 private:
  AssetScope scope_;
  std::string allowed_origin_;
  std::string token_;
  std::string origin_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
};

// The media type of a file by its extension ("application/octet-stream" else).
std::string media_type(const std::filesystem::path& path);

// 32 random bytes as 64 lower-case hex digits.
std::string random_token();

// encodeURIComponent of the page's bridge.
std::string percent_encode_component(std::string_view s);

}  // namespace korva::shell
