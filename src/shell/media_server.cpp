/*
 * Serves files of the asset scope to the page over loopback HTTP. start builds an httplib server
 * whose GET handler checks the run's token in the first path segment, percent-decodes the rest
 * into an absolute path, resolves it with canonical, checks the scope and streams the file through
 * a content provider. url_for builds the matching URLs from origin_ and token_, and only start
 * fills in origin_. stop ends the listening thread and drops the server, and the destructor calls
 * it too.
 */
#include "shell/media_server.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "shell/page_server.h"

namespace korva::shell {

namespace fs = std::filesystem;

// A failure of RAND_bytes throws out of the constructor instead of leaving token_ short or empty.
std::string random_token() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1)
    throw std::runtime_error("no random bytes for the media token");
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// Keeps letters, digits and -_.!~*'() and writes every other byte as %XX, so '/' becomes %2F:
// "/home/a b.png" turns into "%2Fhome%2Fa%20b.png", a single path segment after the token.
std::string percent_encode_component(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) ||
        std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string media_type(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  static const std::pair<const char*, const char*> kTypes[] = {
      {".png", "image/png"},       {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},     {".gif", "image/gif"},
      {".webp", "image/webp"},     {".svg", "image/svg+xml"},
      {".bmp", "image/bmp"},       {".ico", "image/vnd.microsoft.icon"},
      {".avif", "image/avif"},     {".mp4", "video/mp4"},
      {".m4v", "video/mp4"},       {".mov", "video/quicktime"},
      {".webm", "video/webm"},     {".mkv", "video/x-matroska"},
      {".avi", "video/x-msvideo"}, {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},       {".aac", "audio/aac"},
      {".ogg", "audio/ogg"},       {".oga", "audio/ogg"},
      {".m4a", "audio/mp4"},       {".flac", "audio/flac"},
      {".opus", "audio/opus"},
  };
  for (const auto& [e, t] : kTypes) {
    if (ext == e) return t;
  }
  return "application/octet-stream";
}

MediaServer::MediaServer(AssetScope scope, std::string allowed_origin)
    : scope_(std::move(scope)),
      allowed_origin_(std::move(allowed_origin)),
      token_(random_token()) {}

MediaServer::~MediaServer() { stop(); }

std::string MediaServer::url_for(std::string_view path) const {
  return origin_ + "/" + token_ + "/" + percent_encode_component(path);
}

namespace {

// The lengths are compared first because CRYPTO_memcmp reads exactly token.size() bytes, and it
// takes the same time wherever the bytes differ.
bool same_token(std::string_view given, const std::string& token) {
  return given.size() == token.size() &&
         CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

}  // namespace

void MediaServer::start() {
  server_ = std::make_unique<httplib::Server>();
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Origin", allowed_origin_);
    res.set_header("Cache-Control", "no-cache");
    // The raw target, so a "%2F" in the file path is decoded exactly once.
    std::string_view target = req.target;
    if (const auto q = target.find('?'); q != std::string_view::npos) target = target.substr(0, q);
    if (target.empty() || target[0] != '/') {
      res.status = 403;
      return;
    }
    target.remove_prefix(1);
    const auto slash = target.find('/');
    const std::string_view token = target.substr(0, slash);
    // A wrong token and a target with no slash after the token, such as "/TOKEN", both get 403
    // before any file system access.
    if (!same_token(token, token_) || slash == std::string_view::npos) {
      res.status = 403;
      return;
    }
    const fs::path requested(percent_decode(target.substr(slash + 1)));
    std::error_code ec;
    // Only absolute paths are served; url_for encodes the leading '/', which decodes back to '/'
    // here.
    if (!requested.is_absolute()) {
      res.status = 403;
      return;
    }
    // Symbolic links are followed first, so the scope sees where a file really is.
    const fs::path real = fs::canonical(requested, ec);
    if (ec) {
      res.status = 404;
      return;
    }
    if (!scope_.allows(real)) {
      res.status = 403;
      return;
    }
    if (!fs::is_regular_file(real, ec)) {
      res.status = 404;
      return;
    }
    const auto size = fs::file_size(real, ec);
    // The stream is held by shared_ptr, so the provider lambda keeps it open after this handler
    // has returned.
    auto file = std::make_shared<std::ifstream>(real, std::ios::binary);
    if (ec || !*file) {
      res.status = 403;
      return;
    }
    res.set_header("Accept-Ranges", "bytes");
    res.set_content_provider(
        static_cast<std::size_t>(size), media_type(real),
        [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          char buf[64 * 1024];
          // clear resets the eof or fail bits left by an earlier call; without it seekg and read
          // would do nothing.
          file->clear();
          file->seekg(static_cast<std::streamoff>(offset));
          while (length > 0) {
            const std::size_t want = std::min(length, sizeof buf);
            file->read(buf, static_cast<std::streamsize>(want));
            const auto got = static_cast<std::size_t>(file->gcount());
            // Zero bytes read means the file ended before the promised size, for example because
            // it shrank; returning false ends the response.
            if (got == 0) return false;
            if (!sink.write(buf, got)) return false;
            length -= got;
          }
          return true;
        });
  };
  server_->Get(R"(/.*)", handler);
  // Answers the CORS preflight for cross-origin GET and HEAD requests that carry a Range header,
  // with 204 and no body.
  server_->Options(R"(/.*)", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Origin", allowed_origin_);
    res.set_header("Access-Control-Allow-Methods", "GET, HEAD");
    res.set_header("Access-Control-Allow-Headers", "Range");
    res.status = 204;
  });
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("media server: cannot bind to 127.0.0.1");
  origin_ = "http://127.0.0.1:" + std::to_string(port);
  thread_ = std::thread([s = server_.get()] { s->listen_after_bind(); });
}

// A second call finds server_ already reset and the thread already joined, so it does nothing; the
// destructor relies on that after an explicit stop.
void MediaServer::stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

}  // namespace korva::shell
