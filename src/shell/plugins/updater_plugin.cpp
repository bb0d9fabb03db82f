// "updater": asks the configured endpoint for a newer release, downloads it
// with Started/Progress/Finished events and checks its minisign signature
// against the configured key before anything else. Linux builds install
// nothing: once a download has passed the check, installing answers that it
// is not supported here. Nothing downloaded is ever run.
#include <fmt/format.h>

#include "shell/events.h"
#include "shell/minisign.h"
#include "shell/plugin_call.h"
#include "shell/plugin_services.h"
#include "shell/updater.h"

namespace korva::shell {

namespace {

// Failure text sent both when download_and_install finishes a checked download and when install is
// called on a checked update. It lets a caller tell this refusal apart from a download or
// signature error.
constexpr const char* kNoInstall =
    "Installing updates is not supported on this platform; the update was downloaded and its "
    "signature checked";

// When the environment provides a worker, the job goes there. Without one, the job runs inline and
// the call has answered before this returns.
void in_background(PluginServices& s, std::function<void()> job) {
  if (s.env().in_background) {
    s.env().in_background(std::move(job));
  } else {
    job();
  }
}

Json update_json(std::uint32_t rid, const PendingUpdate& u) {
  Json j = Json::object();
  j["rid"] = rid;
  j["currentVersion"] = u.current_version;
  j["version"] = u.release.version;
  j["date"] = u.release.date ? Json(*u.release.date) : Json(nullptr);
  j["body"] = u.release.body ? Json(*u.release.body) : Json(nullptr);
  j["rawJson"] = u.release.raw;
  return j;
}

void updater_check(PluginCall& c) {
  PluginServices& s = c.services();
  const updater::Settings settings = updater::settings_from(c.host().context.config.plugins);
  const std::string current = c.host().context.config.version;
  auto state = s.updates();
  // A new id is drawn on every check; when no newer release exists it is never stored.
  const std::uint32_t rid = s.next_rid();
  // Settings, version, the state handle and rid are copied in, because the job may run after this
  // call has returned.
  in_background(s, [settings, current, state, rid, respond = c.responder()] {
    try {
      auto release = updater::check(settings, current);
      if (!release) {
        respond(Reply{true, nullptr});
        return;
      }
      // The answer is built before u is moved into the map. Both trailing flags start false, so
      // download accepts the entry and install refuses it.
      PendingUpdate u{std::move(*release), current, false, false};
      Json answer = update_json(rid, u);
      {
        std::lock_guard<std::mutex> lock(state->mu);
        state->updates[rid] = std::move(u);
      }
      respond(Reply{true, std::move(answer)});
    } catch (const updater::Error& e) {
      respond(Reply{false, e.what()});
    }
  });
}

void download(PluginCall& c, bool then_install) {
  const auto rid = c.arg<std::uint32_t>("rid");
  const auto event = c.arg<std::optional<std::string>>("onEvent");
  // The name is checked before any state changes, so a bad name leaves the entry untouched.
  if (event && !valid_event_name(*event)) {
    throw ipc::ArgError(
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  }
  PluginServices& s = c.services();
  auto state = s.updates();
  updater::Release release;
  {
    // busy rejects a second download of the same rid until this one ends. verified is cleared so
    // install refuses until the new bytes pass the check. The release is copied out so the worker
    // never touches the map without the lock.
    std::lock_guard<std::mutex> lock(state->mu);
    const auto it = state->updates.find(rid);
    if (it == state->updates.end())
      throw PluginError(fmt::format("There is no update with resource id {}", rid));
    if (it->second.busy) throw PluginError("The update is being downloaded already");
    it->second.busy = true;
    it->second.verified = false;
    release = it->second.release;
  }
  // The key is read when the call arrives, not when the download ends.
  const std::string pubkey = updater::settings_from(c.host().context.config.plugins).pubkey;
  // Without onEvent, the sink stays empty and send does nothing, so the download runs without
  // events.
  EventSink emit = event ? s.env().emit : EventSink();
  const std::string name = event.value_or("");
  in_background(s, [=, respond = c.responder()] {
    auto send = [&](Json payload) {
      if (emit) emit(name, payload);
    };
    bool verified = false;
    Reply reply{true, nullptr};
    try {
      updater::DownloadEvents events;
      events.started = [&](std::optional<std::uint64_t> length) {
        send(Json{{"event", "Started"},
                  {"data", {{"contentLength", length ? Json(*length) : Json(nullptr)}}}});
      };
      events.progress = [&](std::size_t n) {
        send(Json{{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
      };
      // started may give no length, which is sent as a null contentLength. progress reports each
      // chunk's size, e.g. 4096, 4096 and 100 for an 8292-byte file.
      const std::string bytes = updater::download(release.url, events);
      send(Json{{"event", "Finished"}});
      // Minisign errors are rewrapped as updater::Error so the one catch below turns them into a
      // failed reply starting "The update was refused".
      try {
        const auto key = minisign::parse_public_key(pubkey);
        const auto sig = minisign::parse_signature(release.signature);
        minisign::verify(key, sig, bytes);
      } catch (const minisign::Error& e) {
        throw updater::Error(fmt::format("The update was refused: {}", e.what()));
      }
      verified = true;
      // verified stays true although the reply fails, so a later install on this rid gets
      // kNoInstall rather than the not-downloaded error.
      if (then_install) reply = Reply{false, kNoInstall};
    } catch (const updater::Error& e) {
      reply = Reply{false, e.what()};
    }
    {
      // Looked up again because the lock was released during the download. busy is cleared on
      // success and on failure alike, so the rid can be downloaded again.
      std::lock_guard<std::mutex> lock(state->mu);
      if (const auto it = state->updates.find(rid); it != state->updates.end()) {
        it->second.busy = false;
        it->second.verified = verified;
      }
    }
    // The reply goes out only after the lock is released.
    respond(reply);
  });
}

void updater_download(PluginCall& c) { download(c, false); }
void updater_download_and_install(PluginCall& c) { download(c, true); }

Json updater_install(PluginCall& c) {
  const auto rid = c.arg<std::uint32_t>("rid");
  auto state = c.services().updates();
  std::lock_guard<std::mutex> lock(state->mu);
  const auto it = state->updates.find(rid);
  if (it == state->updates.end())
    throw PluginError(fmt::format("There is no update with resource id {}", rid));
  // Only an entry whose last download passed the signature check reaches the final refusal.
  if (!it->second.verified) throw PluginError("The update has not been downloaded and checked");
  throw PluginError(kNoInstall);
}

}  // namespace

// Each entry pairs a handler that returns Json at once with one that answers later through the
// call's responder. Each entry sets exactly one of the two, and only install is the immediate
// kind.
void add_updater_plugin(PluginTable& t) {
  t["plugin:updater|check"] = {nullptr, updater_check};
  t["plugin:updater|download"] = {nullptr, updater_download};
  t["plugin:updater|download_and_install"] = {nullptr, updater_download_and_install};
  t["plugin:updater|install"] = {updater_install, nullptr};
}

}  // namespace korva::shell
