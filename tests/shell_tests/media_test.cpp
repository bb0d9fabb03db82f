// The asset scope and the loopback media server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "harness.h"
#include "shell/context.h"
#include "shell/media_server.h"
#include "shell/scope.h"

namespace {

using namespace korva::shell;
namespace fs = std::filesystem;

// The scope is built from the configured patterns, with one folder standing for $APPDATA and
// another for $HOME. The trailing notes on the cases say which pattern admits each path.
TEST(AssetScope, MatchesThePatternsOfTheConfiguration) {
  const AssetScope scope(build_context().config.asset_scope,
                         "/home/ada/.local/share/org.korva.desktop", "/home/ada");
  struct Case {
    const char* path;
    bool allowed;
  };
  // The bare "**" admits /mnt and /tmp, yet a dot-led component is refused when only a wildcard
  // would match it. The app-data case passes because ".local" is part of the literal $APPDATA
  // prefix. Paths holding ".." or not starting with "/" are refused.
  const Case cases[] = {
      {"/home/ada/.local/share/org.korva.desktop/recordings/a.mp4", true},  // $APPDATA/**
      {"/home/ada/Videos/demo.webm", true},                                 // $HOME/**
      {"/mnt/usb/clip.mp4", true},                                          // **
      {"/tmp/x.png", true},
      {"/home/ada/.ssh/id_ed25519", false},  // hidden folders are never matched by a wildcard
      {"/home/ada/.config/korva.db", false},
      {"/home/ada/.local/share/other-app/x.png", false},
      {"/home/ada/.hidden.png", false},
      {"/home/ada/Videos/../.ssh/id_ed25519", false},  // not canonical
      {"relative/path.png", false},
  };
  for (const auto& c : cases) EXPECT_EQ(scope.allows(c.path), c.allowed) << c.path;

  const AssetScope narrow({"$APPDATA/**"}, "/data/korva", "/home/ada");
  EXPECT_TRUE(narrow.allows("/data/korva/screenshots/s.png"));
  EXPECT_TRUE(narrow.allows("/data/korva"));
  EXPECT_FALSE(narrow.allows("/data/korvaX/s.png"));
  EXPECT_FALSE(narrow.allows("/home/ada/s.png"));
}

// Matching works on one path component with shell-style syntax. "*" matches any run of characters,
// including none. "?" matches one character, "[a-c]" is a class and "[!...]" is its negation.
TEST(AssetScope, GlobComponents) {
  EXPECT_TRUE(glob_component_matches("*.png", "a.png"));
  EXPECT_FALSE(glob_component_matches("*.png", "a.jpg"));
  EXPECT_TRUE(glob_component_matches("shot-??.png", "shot-01.png"));
  EXPECT_TRUE(glob_component_matches("[a-c]*", "beta"));
  EXPECT_FALSE(glob_component_matches("[!a-c]*", "beta"));
  EXPECT_TRUE(glob_component_matches("*", ""));
}

class MediaServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() / "data";
    fs::create_directories(root_ / "recordings");
    fs::create_directories(dir_.path() / "outside");
    // The file is twenty bytes, so the total after the slash in Content-Range is 20.
    std::ofstream(root_ / "recordings" / "clip.mp4", std::ios::binary) << "0123456789abcdefghij";
    // The space, "&" and non-ASCII letter check that url_for encodes the name and that the server
    // decodes it back to the same file.
    std::ofstream(root_ / "recordings" / "with space & ü.png", std::ios::binary) << "png!";
    std::ofstream(dir_.path() / "outside" / "secret.txt") << "secret";
    fs::create_symlink(dir_.path() / "outside" / "secret.txt", root_ / "recordings" / "link.txt");
    server_ = std::make_unique<MediaServer>(AssetScope({"$APPDATA/**"}, root_, "/nonexistent"),
                                            kAppOrigin);
    server_->start();
    client_ = std::make_unique<httplib::Client>(server_->origin());
  }

  // url_for returns a full URL. Cutting off the origin leaves the path and query that the client,
  // already bound to the origin, requests.
  std::string path_part(const fs::path& p) const {
    return server_->url_for(p.string()).substr(server_->origin().size());
  }

  korva::testing::TempDir dir_;
  fs::path root_;
  std::unique_ptr<MediaServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(MediaServerTest, ServesFilesInScopeWithTypeCorsAndRanges) {
  // The server listens on the IPv4 loopback address with some port.
  EXPECT_EQ(server_->origin().rfind("http://127.0.0.1:", 0), 0u);
  auto whole = client_->Get(path_part(root_ / "recordings" / "clip.mp4"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, "0123456789abcdefghij");
  EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");
  // The CORS header carries the kAppOrigin given at construction.
  EXPECT_EQ(whole->get_header_value("Access-Control-Allow-Origin"), "korva://app");
  EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");

  // "bytes=5-9" includes both ends: five bytes, "56789", with status 206.
  auto part = client_->Get(path_part(root_ / "recordings" / "clip.mp4"), {{"Range", "bytes=5-9"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, "56789");
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 5-9/20");

  // An open-ended range runs to the last byte, here bytes 15 through 19.
  auto tail = client_->Get(path_part(root_ / "recordings" / "clip.mp4"), {{"Range", "bytes=15-"}});
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->status, 206);
  EXPECT_EQ(tail->body, "fghij");

  auto named = client_->Get(path_part(root_ / "recordings" / "with space & ü.png"));
  ASSERT_TRUE(named);
  EXPECT_EQ(named->status, 200);
  EXPECT_EQ(named->body, "png!");
  EXPECT_EQ(named->get_header_value("Content-Type"), "image/png");
}

// file is the encoded absolute path alone. The cases show that an accepted request has the form
// "/" + token + "/" + encoded path.
TEST_F(MediaServerTest, RefusesMissingOrWrongTokensAndPathsOutsideTheScope) {
  const std::string file =
      korva::shell::percent_encode_component((root_ / "recordings" / "clip.mp4").string());
  std::string wrong = server_->token();
  // Changing the first character keeps the length but always gives a different token, whatever
  // that character was.
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  struct Case {
    std::string target;
    int status;
  };
  // Token failures, paths outside the scope, ".." escapes and the link leading out of the scope
  // all answer 403. Only a missing in-scope file or a folder answers 404. The loop also checks
  // that no response body contains the outside file's text.
  const Case cases[] = {
      {"/" + file, 403},                                     // no token
      {"/" + wrong + "/" + file, 403},                       // another token
      {"/" + server_->token().substr(1) + "/" + file, 403},  // a shortened one
      {"/" + server_->token(), 403},                         // a token alone
      {path_part(dir_.path() / "outside" / "secret.txt"), 403},
      {path_part(root_ / "recordings" / ".." / ".." / "outside" / "secret.txt"), 403},
      {path_part(root_ / "recordings" / "link.txt"), 403},  // a link out of the scope
      {path_part(root_ / "recordings" / "missing.mp4"), 404},
      {path_part(root_ / "recordings"), 404},                    // a folder
      {"/" + server_->token() + "/recordings%2Fclip.mp4", 403},  // relative
  };
  for (const auto& c : cases) {
    auto res = client_->Get(c.target);
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->status, c.status) << c.target;
    EXPECT_EQ(res->body.find("secret"), std::string::npos) << c.target;
  }
}

// Both servers are built the same way, yet each gets its own 64-character token.
TEST(MediaServer, TokensDifferPerRun) {
  MediaServer a(AssetScope({}, "/", "/"), kAppOrigin);
  MediaServer b(AssetScope({}, "/", "/"), kAppOrigin);
  EXPECT_EQ(a.token().size(), 64u);
  EXPECT_NE(a.token(), b.token());
}

}  // namespace
