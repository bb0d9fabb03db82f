// The permission data of window `main`, the check of every plug-in request,
// and the fs plug-in's scope on both paths of copy_file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness.h"
#include "shell/plugin_services.h"
#include "shell/plugins.h"
#include "shell_tests/plugin_ask.h"

namespace {

using namespace korva;
using namespace korva::shell;
namespace fs = std::filesystem;

// A default-built Caller is admitted for granted keys, so it passes both the window check and the
// local-page check.
TEST(Permissions, AdmittedAndRefusedKeysOfWindowMain) {
  const PermissionData& data = permission_data();
  struct Case {
    const char* key;
    bool admitted;
  };
  // Grants are per command: one plug-in can be admitted for some commands and refused for others,
  // such as window close versus set_fullscreen. A key with no "|" command part is refused. The
  // same holds for core|default.
  const Case cases[] = {
      {"plugin:window|close", true},
      {"plugin:window|set_title", true},
      {"plugin:window|minimize", true},
      {"plugin:window|is_maximized", true},
      {"plugin:window|set_fullscreen", false},
      {"plugin:window|start_dragging", false},
      {"plugin:fs|read_text_file", true},
      {"plugin:fs|copy_file", true},
      {"plugin:fs|scope-app-index", true},
      {"plugin:fs|remove", false},
      {"plugin:fs|rename", false},
      {"plugin:fs|write_text_file", false},
      {"plugin:clipboard-manager|read_text", true},
      {"plugin:clipboard-manager|write_image", true},
      {"plugin:clipboard-manager|read_image", false},
      {"plugin:shell|open", true},
      // Left out on purpose: the back end runs the encoder itself.
      {"plugin:shell|execute", false},
      {"plugin:shell|spawn", false},
      {"plugin:shell|kill", false},
      {"plugin:updater|check", true},
      {"plugin:updater|download_and_install", true},
      {"plugin:dialog|save", true},
      {"plugin:dialog|open", true},
      {"plugin:notification|notify", true},
      {"plugin:notification|is_permission_granted", true},
      {"plugin:process|restart", false},
      {"plugin:app|version", true},
      {"plugin:app|app_hide", false},
      {"plugin:global-shortcut|register", true},
      {"plugin:global-shortcut|is_registered", false},
      {"plugin:image|new", true},
      {"plugin:path|resolve_directory", true},
      {"plugin:webview|print", false},
      {"plugin:event|listen", true},
      {"plugin:core|default", false},
      {"plugin:app", false},
      {"list_apps", true},  // own commands pass without a check
      {"no_such_command", true},
  };
  // Each key is checked on its own against the same resolved data, and the key is printed on
  // failure.
  for (const auto& c : cases) {
    EXPECT_EQ(check_access(data, c.key, Caller{}).admitted, c.admitted) << c.key;
  }

  // Only window `main`, and only its local pages.
  EXPECT_FALSE(
      check_access(data, "plugin:app|version", Caller{"settings", "settings", true}).admitted);
  // A caller whose third field is false is refused even from window main. Keys without the plugin:
  // prefix pass for any window.
  EXPECT_FALSE(check_access(data, "plugin:app|version", Caller{"main", "main", false}).admitted);
  EXPECT_TRUE(check_access(data, "list_apps", Caller{"settings", "settings", false}).admitted);
}

// The exact counts pin the bundled manifests and capability, so any change to either one shows up
// here.
TEST(Permissions, ResolvedDataHasTheGrantsOfTheCapability) {
  const PermissionData& data = permission_data();
  EXPECT_EQ(data.manifests.size(), 17u);
  EXPECT_EQ(data.manifests.at("fs").permissions.size(), 136u);
  EXPECT_EQ(data.manifests.at("fs").sets.size(), 151u);
  EXPECT_EQ(data.manifests.at("core:window").permissions.size(), 152u);
  EXPECT_EQ(data.manifests.at("core:app").permissions.size(), 28u);
  // 139 keys less the execute grant that is left out.
  EXPECT_EQ(data.allowed.size(), 138u);
  EXPECT_TRUE(data.denied.empty());
  EXPECT_TRUE(data.command_scopes.empty());

  // A key reached through two grants keeps two entries. Each entry carries its own windows and
  // local-only flag.
  auto grants = [&](const char* key) { return data.allowed.at(key).size(); };
  EXPECT_EQ(grants("plugin:dialog|ask"), 2u);
  EXPECT_EQ(grants("plugin:fs|exists"), 2u);
  EXPECT_EQ(grants("plugin:fs|mkdir"), 2u);
  EXPECT_EQ(grants("plugin:fs|copy_file"), 1u);
  EXPECT_EQ(grants("plugin:window|title"), 2u);
  EXPECT_EQ(grants("plugin:window|close"), 1u);
  EXPECT_EQ(grants("plugin:notification|notify"), 2u);
  EXPECT_EQ(grants("plugin:notification|show"), 1u);
  EXPECT_EQ(grants("plugin:shell|open"), 2u);
  // The single copy_file grant is limited to window main and to local pages.
  const Grant& g = data.allowed.at("plugin:fs|copy_file").front();
  EXPECT_TRUE(g.local_only);
  EXPECT_EQ(g.windows, std::vector<std::string>{"main"});

  // The fs scope is global rather than per command. It has two allow patterns, app data then home,
  // and no deny.
  const Scope& fs_scope = data.global_scopes.at("fs");
  EXPECT_EQ(fs_scope.allow,
            (std::vector<Json>{Json{{"path", "$APPDATA/**"}}, Json{{"path", "$HOME/**"}}}));
  EXPECT_TRUE(fs_scope.deny.empty());
}

// resolve_capability takes the manifests and a capability in JSON form. For a permission with
// commands, the entry's "allow" values become command scope 1, which its grant points to.
// "fs:scope" has no commands, so its values feed the fs global scope instead.
TEST(Permissions, ScopedPermissionWithCommandsGetsACommandScope) {
  // The grant as first written, with execute: its values become command scope 1.
  const Json capability = Json::parse(R"({
    "windows": ["main"],
    "permissions": [
      "shell:default",
      {"identifier": "shell:allow-execute",
       "allow": [{"name": "binaries/ffmpeg", "sidecar": true, "args": true}]},
      {"identifier": "fs:scope", "allow": [{"path": "$HOME/**"}]}
    ]})");
  const PermissionData d = resolve_capability(builtin_manifests(), capability);
  ASSERT_EQ(d.allowed.at("plugin:shell|execute").size(), 1u);
  EXPECT_EQ(d.allowed.at("plugin:shell|execute").front().scope, std::optional<std::uint64_t>(1));
  EXPECT_EQ(d.command_scopes.at(1).allow.at(0)["name"], "binaries/ffmpeg");
  // shell:default grants open without any scope id.
  EXPECT_EQ(d.allowed.at("plugin:shell|open").front().scope, std::nullopt);
  // Only the one fs:scope pattern given here is in the global scope.
  EXPECT_EQ(d.global_scopes.at("fs").allow.size(), 1u);

  // An unknown permission identifier throws invalid_argument instead of being skipped.
  EXPECT_THROW(
      resolve_capability(builtin_manifests(),
                         Json::parse(R"({"windows":["main"],"permissions":["fs:allow-nothing"]})")),
      std::invalid_argument);
}

using korva::shell::testing::Answer;
using korva::shell::testing::ask;

// The fixture creates home, app-data and unrelated folders under one temp folder. The services get
// the app-data and home paths, so $APPDATA and $HOME resolve to them.
class PluginRequests : public ::testing::Test {
 protected:
  PluginRequests() {
    fs::create_directories(home_ / "Videos");
    fs::create_directories(app_data_ / "screenshots");
    fs::create_directories(outside_);
    PluginEnv env;
    env.app_data = app_data_;
    env.home = home_;
    env.identifier = "org.korva.desktop";
    services_ = std::make_unique<PluginServices>(std::move(env), permission_data());
    host_.services = services_.get();
  }

  // tmp_ is declared first, so it exists before the path members below are computed from it.
  korva::testing::TempDir tmp_;
  // The data folder lies outside home here, as XDG_DATA_HOME may put it.
  fs::path home_ = tmp_.path() / "home" / "ada";
  fs::path app_data_ = tmp_.path() / "xdg" / "org.korva.desktop";
  fs::path outside_ = tmp_.path() / "elsewhere";
  AppContext context_ = build_context();
  EventListeners listeners_;
  std::unique_ptr<PluginServices> services_;
  PluginHost host_{context_, listeners_};
};

// Refusal comes before any plug-in runs: even with a path of "/", each key gets only the ACL text,
// in one failed reply.
TEST_F(PluginRequests, RefusedKeysAnswerTheAclTextBeforeAnythingRuns) {
  for (const char* key : {"plugin:fs|remove", "plugin:shell|execute", "plugin:process|restart",
                          "plugin:app|nope", "plugin:|version"}) {
    const Answer a = ask(host_, key, Json{{"path", "/"}});
    EXPECT_TRUE(a.handled) << key;
    EXPECT_EQ(a.replies, 1) << key;
    EXPECT_FALSE(a.reply.ok) << key;
    EXPECT_EQ(a.reply.value, std::string("Command ") + key + " not allowed by ACL");
  }
  // Granted but not built on Linux: the transport's "not found".
  EXPECT_FALSE(ask(host_, "plugin:fs|read_file", Json::object()).handled);
  // Granted with no Linux meaning.
  const Answer mobile = ask(host_, "plugin:notification|create_channel", Json::object());
  // A granted command that has no meaning on this platform is still handled, and it is answered
  // with a plain unsupported text.
  EXPECT_EQ(mobile.reply.value,
            "plugin:notification|create_channel is not supported on this platform");
}

// The app answers come from the configuration and the identifier. resolve_directory maps a known
// name to its folder. An optional path is joined onto that folder and normalized lexically, so
// "a/../b" becomes home/b.
TEST_F(PluginRequests, AppAndPathAnswers) {
  EXPECT_EQ(ask(host_, "plugin:app|version", {}).reply.value, "0.1.2");
  EXPECT_EQ(ask(host_, "plugin:app|name", {}).reply.value, "Korva");
  EXPECT_EQ(ask(host_, "plugin:app|identifier", {}).reply.value, "org.korva.desktop");
  EXPECT_EQ(ask(host_, "plugin:path|resolve_directory", {{"directory", "AppData"}}).reply.value,
            app_data_.string());
  EXPECT_EQ(ask(host_, "plugin:path|resolve_directory", {{"directory", "Home"}, {"path", "a/../b"}})
                .reply.value,
            (home_ / "b").string());
  EXPECT_EQ(
      ask(host_, "plugin:path|join", {{"paths", {"/x/y", "screenshots", "a.png"}}}).reply.value,
      "/x/y/screenshots/a.png");
  // basename drops the given extension, so "clip.mp4" with ".mp4" becomes "clip".
  EXPECT_EQ(
      ask(host_, "plugin:path|basename", {{"path", "/x/clip.mp4"}, {"ext", ".mp4"}}).reply.value,
      "clip");
  // extname returns only the last extension, without its dot: "gz" for "clip.tar.gz".
  EXPECT_EQ(ask(host_, "plugin:path|extname", {{"path", "/x/clip.tar.gz"}}).reply.value, "gz");
  EXPECT_EQ(ask(host_, "plugin:path|dirname", {{"path", "/x/clip.mp4"}}).reply.value, "/x");
  // An unknown directory name is refused with a text naming it.
  const Answer bad = ask(host_, "plugin:path|resolve_directory", {{"directory", "Nowhere"}});
  EXPECT_FALSE(bad.reply.ok);
  EXPECT_EQ(bad.reply.value, "Nowhere is not a known directory");
}

// Each case copies from one path to another through the fs plug-in. A refusal is matched by a
// fragment of its text. Every case must be handled.
TEST_F(PluginRequests, CopyFileStaysInsideTheScopeOnBothPaths) {
  const fs::path video = home_ / "Videos" / "clip.mp4";
  std::ofstream(video) << "frames";
  std::ofstream(outside_ / "secret.txt") << "not yours";
  std::ofstream(home_ / "Videos" / ".hidden") << "dot";

  struct Case {
    std::string from;
    std::string to;
    bool ok;
    std::string error;  // part of the refusal
  };
  const std::string h = home_.string();
  const std::string d = app_data_.string();
  const std::string o = outside_.string();
  // The first three copies pass: app data and home are both in scope, and a ".." that stays inside
  // home is accepted. The last case passes the scope but fails at the copy itself, because the
  // target folder is missing.
  const Case cases[] = {
      {video.string(), d + "/screenshots/a.mp4", true, ""},
      {h + "/Videos/../Videos/clip.mp4", d + "/b.mp4", true, ""},
      {video.string(), h + "/copy.mp4", true, ""},
      // ".." climbing out of home, on either side.
      {h + "/../../elsewhere/secret.txt", d + "/c.txt", false, "forbidden path: " + h},
      {video.string(), h + "/Videos/../../../elsewhere/d.mp4", false, "forbidden path: "},
      {o + "/secret.txt", d + "/e.txt", false, "forbidden path: " + o},
      {video.string(), o + "/f.mp4", false, "forbidden path: " + o},
      {"Videos/clip.mp4", d + "/g.mp4", false, "(not absolute)"},
      // Wildcards skip hidden entries, as the shell's globbing does.
      {h + "/Videos/.hidden", d + "/h.txt", false, "forbidden path: "},
      {video.string(), d + "/missing/i.mp4", false, "failed to copy"},
  };
  for (const auto& c : cases) {
    const Answer a = ask(host_, "plugin:fs|copy_file", {{"fromPath", c.from}, {"toPath", c.to}});
    ASSERT_TRUE(a.handled);
    EXPECT_EQ(a.reply.ok, c.ok) << c.from << " -> " << c.to << ": " << a.reply.value;
    if (!c.ok) {
      EXPECT_NE(a.reply.value.get<std::string>().find(c.error), std::string::npos) << a.reply.value;
    }
  }
  // The files show that the allowed copies landed and that no refused copy wrote anything on
  // either side.
  EXPECT_TRUE(fs::exists(app_data_ / "screenshots" / "a.mp4"));
  EXPECT_TRUE(fs::exists(app_data_ / "b.mp4"));
  EXPECT_FALSE(fs::exists(app_data_ / "c.txt"));
  EXPECT_FALSE(fs::exists(outside_ / "f.mp4"));
  EXPECT_FALSE(fs::exists(outside_ / "d.mp4"));

  // A missing toPath is reported with the same invalid-args form as other commands, naming the key
  // twice.
  const Answer missing = ask(host_, "plugin:fs|copy_file", {{"fromPath", video.string()}});
  EXPECT_EQ(missing.reply.value,
            "invalid args `toPath` for command `copy_file`: command copy_file missing required key "
            "toPath");
}

// rgba must hold width × height × 4 bytes: 2 × 1 pixels need 8. A 1 × 1 image given 3 bytes is
// refused with both numbers in the text. rgba may also be given as a string.
TEST_F(PluginRequests, ImagesNeedTheirWholeRgba) {
  const Answer made =
      ask(host_, "plugin:image|new",
          {{"rgba", {255, 0, 0, 255, 0, 255, 0, 255}}, {"width", 2}, {"height", 1}});
  ASSERT_TRUE(made.reply.ok) << made.reply.value;
  // image|new replies with a numeric resource id, which services_->image looks up.
  ASSERT_NE(services_->image(made.reply.value.get<std::uint32_t>()), nullptr);
  EXPECT_EQ(services_->image(made.reply.value.get<std::uint32_t>())->rgba.size(), 8u);
  const Answer b64 =
      ask(host_, "plugin:image|new", {{"rgba", "AAAAAA=="}, {"width", 1}, {"height", 1}});
  EXPECT_TRUE(b64.reply.ok) << b64.reply.value;
  const Answer short_rgba =
      ask(host_, "plugin:image|new", {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}});
  EXPECT_EQ(short_rgba.reply.value, "An image of 1 x 1 pixels needs 4 RGBA bytes, not 3");
  // Closing that id through resources|close frees the image, so the same lookup returns null
  // afterward.
  ask(host_, "plugin:resources|close", {{"rid", made.reply.value}});
  EXPECT_EQ(services_->image(made.reply.value.get<std::uint32_t>()), nullptr);
}

}  // namespace
