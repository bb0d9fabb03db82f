/*
 * Answers page requests from the asset table. resolve_asset normalizes the request path with
 * percent_decode and key_of and then tries a fixed chain of keys, logging each fallback.
 * content_type picks a type for the found bytes, first by file signature through sniff and then by
 * extension. page_policy assembles the policy text from the configured directives, the media
 * origin and the script hashes.
 */
#include "shell/page_server.h"

#include <fmt/format.h>

namespace korva::shell {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Table keys start with '/' and use only '/' as separator: "css\app.css" becomes "/css/app.css".
std::string key_of(std::string_view path) {
  std::string key = "/";
  for (char c : path) key += (c == '\\') ? '/' : c;
  return key;
}

std::string_view extension(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  // Only a dot after the last slash counts: "/a.min.js" gives "js", while "/v1.2/readme" gives
  // nothing.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return key.substr(dot + 1);
}

bool has_prefix(std::string_view b, std::string_view sig, std::size_t at = 0) {
  return b.size() >= at + sig.size() && b.substr(at, sig.size()) == sig;
}

// Signatures of the binary kinds a front-end build carries.
const char* sniff(std::string_view b) {
  using namespace std::string_view_literals;
  if (has_prefix(b, "wOFF"sv) || has_prefix(b, "wOF2"sv)) return "application/font-woff";
  // The sv literals keep their embedded zero bytes; built from a plain char pointer, these
  // signatures would stop at the first zero byte.
  if (has_prefix(b, "\x00\x01\x00\x00"sv) || has_prefix(b, "true"sv) || has_prefix(b, "OTTO"sv)) {
    return "application/font-sfnt";
  }
  if (has_prefix(b, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (has_prefix(b, "\xff\xd8\xff"sv)) return "image/jpeg";
  if (has_prefix(b, "GIF87a"sv) || has_prefix(b, "GIF89a"sv)) return "image/gif";
  if (has_prefix(b, "RIFF"sv) && has_prefix(b, "WEBP"sv, 8)) return "image/webp";
  if (has_prefix(b, "\x00\x00\x01\x00"sv)) return "image/vnd.microsoft.icon";
  if (has_prefix(b,
                 "\x00"
                 "asm"sv))
    return "application/wasm";
  if (has_prefix(b, "ftyp"sv, 4)) return "video/mp4";
  if (has_prefix(b, "%PDF-"sv)) return "application/pdf";
  return nullptr;
}

}  // namespace

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A '%' needs two characters after it, both hex digits; otherwise it is copied as is, so
    // "100%" and "%zz" pass through unchanged, and '+' is never turned into a space.
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hex_value(s[i + 1]);
      const int lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

Resolution resolve_asset(const AssetTable& table, std::string_view request_path) {
  std::string_view p = request_path;
  // The trailing slash is removed before decoding, so "/docs/" and "/docs" resolve alike, while a
  // trailing "%2F" survives as a '/'.
  if (!p.empty() && p.back() == '/') p.remove_suffix(1);
  std::string path = percent_decode(p);
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";

  Resolution r;
  r.path = path;
  // For "docs" the keys tried are "/docs", "/docs.html", "/docs/index.html" and then
  // "/index.html"; entry stays null only when even the last one is missing.
  if ((r.entry = table.find(key_of(path)))) return r;
  r.log.push_back(fmt::format("Asset `{}` not found; fallback to {}.html", path, path));
  if ((r.entry = table.find(key_of(path + ".html")))) return r;
  r.log.push_back(fmt::format("Asset `{}` not found; fallback to {}/index.html", path, path));
  if ((r.entry = table.find(key_of(path + "/index.html")))) return r;
  r.log.push_back(fmt::format("Asset `{}` not found; fallback to index.html", path));
  r.entry = table.find("/index.html");
  return r;
}

std::string content_type(std::string_view key, std::string_view bytes) {
  if (!ends_with(key, ".svg")) {
    if (const char* sniffed = sniff(bytes)) return sniffed;
  }
  const std::string_view ext = extension(key);
  if (ext == "css" || ext == "less" || ext == "sass" || ext == "styl") return "text/css";
  if (ext == "csv") return "text/csv";
  if (ext == "html") return "text/html";
  if (ext == "ico") return "image/vnd.microsoft.icon";
  if (ext == "js" || ext == "mjs") return "text/javascript";
  if (ext == "json") return "application/json";
  if (ext == "jsonld") return "application/ld+json";
  if (ext == "mp4") return "video/mp4";
  if (ext == "rtf") return "application/rtf";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "txt") return "text/plain";
  if (ext == "bin" || ext.empty()) return "application/octet-stream";
  // Any extension not listed here is answered as text/html; only "bin" and a missing extension
  // give application/octet-stream.
  return "text/html";
}

std::string page_policy(const std::vector<CspDirective>& csp, std::string_view media_origin,
                        const std::vector<CspHash>& hashes) {
  std::string out;
  for (const auto& d : csp) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) {
      out += ' ';
      out += s;
    }
    if (!media_origin.empty() && (d.name == "img-src" || d.name == "media-src")) {
      out += ' ';
      out += media_origin;
    }
    // Only Script-kind hashes are added, and only to a script-src directive, so with no script-src
    // in the configuration they are left out.
    if (d.name == "script-src") {
      for (const auto& h : hashes) {
        if (h.kind != CspHashKind::Script) continue;
        out += ' ';
        out += h.text;
      }
    }
  }
  return out;
}

}  // namespace korva::shell
