/*
 * Checks for releases and fetches them over HTTP with libcurl. check expands each endpoint
 * template with endpoint_url and fetches it through get. release_from turns the server's answer
 * into a Release and uses parse_version and compare to drop releases that are not newer. download
 * uses the same get with DownloadEvents, whose callbacks on_body and announce_start drive during
 * the transfer. Failures found here are thrown as Error.
 */
#include "shell/updater.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <charconv>
#include <memory>
#include <mutex>

namespace korva::shell::updater {

namespace {

// Replaces each occurrence left to right. The search resumes after the inserted text, so a
// replacement that contains `from` is not expanded again.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Reads one version number made only of digits, with no leading zero, so "0" passes and "01"
// fails. from_chars must consume the whole text, so "3.4" fails at the dot, and a value too large
// for int also fails.
bool parse_number(std::string_view s, int& out) {
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// True for a non-empty, all-digit pre-release identifier; compare ranks such identifiers by value
// instead of by text.
bool numeric(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// State shared with the write callback through CURLOPT_WRITEDATA for one request: the caller's
// events (null for a check), the handle used for status and length queries, the collected body,
// and whether the start has been announced.
struct Transfer {
  const DownloadEvents* events = nullptr;
  CURL* curl = nullptr;
  std::string body;
  bool started = false;
};

// Fires events->started at most once per transfer. The flag is set even when there is no callback,
// so later calls return at once. libcurl reports -1 when the server sent no length, and that
// becomes nullopt.
void announce_start(Transfer& t) {
  if (t.started) return;
  t.started = true;
  if (t.events == nullptr || !t.events->started) return;
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t.events->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                : std::nullopt);
}

// libcurl calls this for each chunk, and returning n accepts the chunk. The status is asked on
// every chunk because only a 200 response counts as the download.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {  // an error page is no part of the download
    t.body.append(data, n);
    return n;
  }
  // On a 200 response the start is announced before any progress, so started comes before the
  // first progress call.
  announce_start(t);
  t.body.append(data, n);
  if (t.events != nullptr && t.events->progress) t.events->progress(n);
  return n;
}

struct Response {
  long status = 0;
  std::string body;
};

// Performs one blocking GET and returns the status and body. Only a failed transfer throws, so
// callers judge the status themselves. json adds an Accept header for the release check.
Response get(const std::string& url, const DownloadEvents* events, bool json) {
  static std::once_flag curl_ready;
  // libcurl's global init runs once per process, before the first easy handle. call_once also
  // keeps it from racing when requests start on several threads.
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // The handle and the header list are owned by unique_ptrs, so they are freed on every path,
  // including the throw after a failed perform. The list has to outlive perform, and it does
  // because it is held until the function returns.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw Error("The updater cannot make an HTTP request");
  Transfer t;
  t.events = events;
  t.curl = curl.get();
  char error[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  if (json) headers = curl_slist_append(headers, "Accept: application/json");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(headers,
                                                                          curl_slist_free_all);
  curl_easy_setopt(t.curl, CURLOPT_URL, url.c_str());
  // The first request and every redirect, up to 10, are limited to http and https.
  curl_easy_setopt(t.curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(t.curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(t.curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(t.curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(t.curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // A transfer that stalls for a minute is given up.
  curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_TIME, 60L);
  // Stops libcurl from using signals for its timeouts, which matters when requests run off the
  // main thread.
  curl_easy_setopt(t.curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(t.curl, CURLOPT_USERAGENT, "Korva-Updater/0.1.2");
  curl_easy_setopt(t.curl, CURLOPT_HTTPHEADER, headers);
  // On failure libcurl writes a readable message into `error`. The thrown text prefers that
  // message and falls back to the code's generic string.
  curl_easy_setopt(t.curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(t.curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(t.curl, CURLOPT_WRITEDATA, &t);
  const CURLcode rc = curl_easy_perform(t.curl);
  if (rc != CURLE_OK) {
    throw Error(fmt::format("The update server could not be reached: {}",
                            error[0] != 0 ? error : curl_easy_strerror(rc)));
  }
  Response r;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &r.status);
  if (events != nullptr && r.status == 200) announce_start(t);  // an empty file has no chunk
  r.body = std::move(t.body);
  return r;
}

// Reads a required member, which must be present, a string and non-empty. Otherwise it throws an
// Error naming the key and `where`, e.g. "The update server's answer has no url for linux-x86_64".
std::string text_member(const Json& j, const char* key, const char* where) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    throw Error(fmt::format("The update server's answer has no {} {}", key, where));
  return it->get<std::string>();
}

// A missing or non-string member gives nullopt rather than an error.
std::optional<std::string> optional_text(const Json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// Missing plug-in settings or a missing updater member give the defaults, which leave the updater
// inactive. Endpoints that are not strings are skipped, and the rest keep their order.
Settings settings_from(const Json& plugins) {
  Settings s;
  if (!plugins.is_object() || !plugins.contains("updater")) return s;
  const Json& u = plugins.at("updater");
  s.active = u.value("active", false);
  if (u.contains("endpoints") && u.at("endpoints").is_array()) {
    for (const auto& e : u.at("endpoints")) {
      if (e.is_string()) s.endpoints.push_back(e.get<std::string>());
    }
  }
  s.pubkey = u.value("pubkey", std::string());
  return s;
}

// Trace "v1.2.3-beta.1+build": the v goes, the text is cut at '+', and everything after the first
// '-' becomes "beta.1". Then "1.2.3" fills major, minor and patch, and the pre-release splits into
// "beta" and "1". Cutting at '+' first lets build metadata contain '-'.
std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
  if (const auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  std::string_view pre;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    text = text.substr(0, dash);
    // "1.2.3-" has a dash with nothing after it and is refused, unlike plain "1.2.3".
    if (pre.empty()) return std::nullopt;
  }
  Version v;
  int* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    const std::string_view part = i < 2 ? text.substr(0, dot) : text;
    if ((i < 2 && dot == std::string_view::npos) || !parse_number(part, *parts[i]))
      return std::nullopt;
    if (i < 2) text.remove_prefix(dot + 1);
  }
  // Identifiers are split on dots. An empty one, as in "a..b" or a trailing "a.", refuses the
  // whole version.
  while (!pre.empty()) {
    const auto dot = pre.find('.');
    const std::string_view id = pre.substr(0, dot);
    if (id.empty()) return std::nullopt;
    v.pre.emplace_back(id);
    if (dot == std::string_view::npos) break;
    pre.remove_prefix(dot + 1);
    if (pre.empty()) return std::nullopt;
  }
  return v;
}

// Returns -1, 0 or 1. For example, 1.2.3 < 1.10.0 by the numbers, 1.0.0-beta < 1.0.0, and
// 1.0.0-alpha < 1.0.0-alpha.1 because a shorter list with equal leading identifiers ranks lower.
int compare(const Version& a, const Version& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // A release ranks above its pre-releases.
  if (a.pre.empty() || b.pre.empty())
    return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const std::string& x = a.pre[i];
    const std::string& y = b.pre[i];
    if (x == y) continue;
    const bool nx = numeric(x);
    const bool ny = numeric(y);
    // Digit-only identifiers compare by value: the shorter string is smaller, so "2" < "10", and
    // strings of equal length compare as text.
    if (nx && ny) {
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      return x < y ? -1 : 1;
    }
    // A numeric identifier ranks below any identifier that has other characters, so "1" < "alpha".
    // Two non-numeric identifiers compare bytewise, so "Beta" < "alpha".
    if (nx != ny) return nx ? -1 : 1;
    return x < y ? -1 : 1;
  }
  if (a.pre.size() == b.pre.size()) return 0;
  return a.pre.size() < b.pre.size() ? -1 : 1;
}

std::string endpoint_url(std::string_view tmpl, std::string_view target, std::string_view arch,
                         std::string_view current_version) {
  std::string url(tmpl);
  url = replace_all(std::move(url), "{{target}}", target);
  url = replace_all(std::move(url), "{{arch}}", arch);
  url = replace_all(std::move(url), "{{current_version}}", current_version);
  return url;
}

std::optional<Release> release_from(const Json& answer, const Version& current,
                                    std::string_view platform) {
  if (!answer.is_object()) throw Error("The update server's answer is not a JSON object");
  Release r;
  r.version = text_member(answer, "version", "version");
  const auto version = parse_version(r.version);
  if (!version)
    throw Error(fmt::format("The update server offers an invalid version: {}", r.version));
  // A release that is not newer ends here with nothing, before url and signature are read, so such
  // an answer need not carry them.
  if (compare(*version, current) <= 0) return std::nullopt;
  r.date = optional_text(answer, "pub_date");
  r.body = optional_text(answer, "notes");
  const Json* entry = &answer;
  // With a platforms member, url and signature come from the entry for `platform`, and a missing
  // entry is an error rather than "nothing new". Without platforms, both are read from the top
  // level.
  if (const auto it = answer.find("platforms"); it != answer.end()) {
    const auto p = it->is_object() ? it->find(std::string(platform)) : it->end();
    if (!it->is_object() || p == it->end() || !p->is_object())
      throw Error(fmt::format("The update server offers no release for {}", platform));
    entry = &*p;
  }
  const std::string where = fmt::format("for {}", platform);
  r.url = text_member(*entry, "url", where.c_str());
  r.signature = text_member(*entry, "signature", where.c_str());
  // Keeps the whole answer, so members not mapped into Release stay available.
  r.raw = answer;
  return r;
}

// Tries the endpoints in order. A 204 ends the check with nothing, and a parsed 200 answer ends it
// with that result. Any Error from one endpoint (unreachable, another status, not JSON, a bad
// answer) is saved and the next endpoint is tried. When every endpoint fails, the last error is
// thrown.
std::optional<Release> check(const Settings& settings, std::string_view current_version) {
  if (!settings.active) throw Error("The updater is not active");
  if (settings.endpoints.empty()) throw Error("The updater has no endpoint");
  // The current version must parse because compare needs it, and this is checked before any
  // request is made.
  const auto current = parse_version(current_version);
  if (!current) throw Error(fmt::format("Invalid current version: {}", current_version));
  const std::string platform = fmt::format("{}-{}", kTarget, kArch);
  std::string last_error;
  for (const auto& tmpl : settings.endpoints) {
    const std::string url = endpoint_url(tmpl, kTarget, kArch, current_version);
    try {
      const Response r = get(url, nullptr, true);
      if (r.status == 204) return std::nullopt;
      if (r.status != 200) throw Error(fmt::format("The update server answered HTTP {}", r.status));
      // Malformed text becomes a discarded value, so it turns into an Error and the loop moves on
      // to the next endpoint.
      const Json answer = Json::parse(r.body, nullptr, false);
      if (answer.is_discarded()) throw Error("The update server's answer is not JSON");
      return release_from(answer, *current, platform);
    } catch (const Error& e) {
      last_error = e.what();
    }
  }
  throw Error(last_error);
}

// Holds the whole file in memory. A non-200 status throws after its error page was collected
// without firing any events.
std::string download(const std::string& url, const DownloadEvents& events) {
  Response r = get(url, &events, false);
  if (r.status != 200) throw Error(fmt::format("The update download answered HTTP {}", r.status));
  return std::move(r.body);
}

}  // namespace korva::shell::updater
