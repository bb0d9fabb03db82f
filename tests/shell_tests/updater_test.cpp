// The updater against a loopback update server, with key pairs made here:
// the check offers only newer versions, downloads report their events in
// order, and a release whose minisign signature does not hold is refused.
#include "shell/updater.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "harness.h"
#include "shell/minisign.h"
#include "shell/plugin_services.h"
#include "shell/plugins.h"

namespace {

using namespace korva;
using namespace korva::shell;
namespace fs = std::filesystem;

// Tests the minisign parser and verifier, version precedence and the updater plugin against a
// loopback server. TestKey makes an Ed25519 key with OpenSSL and writes minisign public-key and
// signature text from it, so a test can sign exactly what it wants, including a trusted comment
// that differs from the signed one. UpdateServer is an httplib server on its own thread; the test
// sets its manifest, status and file under a mutex. The UpdaterPlugin fixture points the plugin's
// endpoint and key at that server and key and starts background jobs as threads. ask() joins those
// threads before returning, so each reply and every emitted event is in place when the test reads
// them.
std::string bytes_of(const std::uint8_t* p, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

// An Ed25519 key pair with a minisign key id, and minisign files made with it.
class TestKey {
 public:
  // The key id is 8 random bytes, so two TestKey objects carry different ids in practice; the
  // "another key" cases depend on that.
  TestKey() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &key_);
    EVP_PKEY_CTX_free(ctx);
    RAND_bytes(id_, sizeof id_);
  }
  ~TestKey() { EVP_PKEY_free(key_); }

  // Builds minisign public-key text: a comment line, then base64 of the "Ed" tag, the 8-byte id
  // and the 32-byte raw key, which is 42 bytes and so 56 base64 characters.
  std::string public_file() const {
    std::uint8_t pk[32];
    std::size_t n = sizeof pk;
    EVP_PKEY_get_raw_public_key(key_, pk, &n);
    return "untrusted comment: minisign public key\n" +
           minisign::base64_encode("Ed" + bytes_of(id_, 8) + bytes_of(pk, 32)) + "\n";
  }
  // The whole public-key file is wrapped in one more layer of base64; this is the form the fixture
  // puts in the "pubkey" setting and hands to parse_public_key.
  std::string public_b64() const { return minisign::base64_encode(public_file()); }

  // Ed25519 signs the whole message in one pass, so no digest is named in the init call; the
  // result is always 64 bytes.
  std::string raw_sign(std::string_view message) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
    std::uint8_t sig[64];
    std::size_t n = sizeof sig;
    EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(message.data()),
                   message.size());
    EVP_MD_CTX_free(ctx);
    return bytes_of(sig, 64);
  }

  // The signature file; `signed_comment` is what the global signature covers.
  std::string sign(std::string_view data, bool prehashed,
                   const std::string& comment = "timestamp:1",
                   std::optional<std::string> signed_comment = std::nullopt) const {
    // For the prehashed ("ED") form, the signed message is the 64-byte BLAKE2b-512 digest of the
    // data; the legacy ("Ed") form signs the data itself.
    std::string message(data);
    if (prehashed) {
      unsigned char d[64];
      unsigned int len = 0;
      EVP_Digest(data.data(), data.size(), d, &len, EVP_blake2b512(), nullptr);
      message = bytes_of(d, len);
    }
    const std::string sig = raw_sign(message);
    // The global signature covers the file signature followed by the comment text. Passing
    // signed_comment makes it cover different text from what is written, e.g. "timestamp:2" is
    // written while "timestamp:1" is signed.
    const std::string global = raw_sign(sig + signed_comment.value_or(comment));
    // The second line is base64 of tag + id + signature, 2 + 8 + 64 = 74 bytes; the last line is
    // the global signature.
    return "untrusted comment: signature from a test key\n" +
           minisign::base64_encode(std::string(prehashed ? "ED" : "Ed") + bytes_of(id_, 8) + sig) +
           "\ntrusted comment: " + comment + "\n" + minisign::base64_encode(global) + "\n";
  }

 private:
  // Owned by this object and freed in the destructor.
  EVP_PKEY* key_ = nullptr;
  std::uint8_t id_[8];
};

TEST(Minisign, GoodSignaturesPassAndEveryTamperingIsRefused) {
  const TestKey key;
  const TestKey other;
  // The data is 70000 bytes, and flipping the low bit of one byte changes only that bit.
  const std::string data(70000, 'k');
  std::string flipped = data;
  flipped[12345] ^= 0x01;
  const auto pk = minisign::parse_public_key(key.public_b64());

  struct Case {
    const char* name;
    std::string signature;
    std::string data;
    const char* error;  // nullptr: passes
  };
  // Each case is signed over the unmodified data; error holds a substring the thrown message must
  // contain.
  const Case cases[] = {
      {"prehashed", key.sign(data, true), data, nullptr},
      {"legacy", key.sign(data, false), data, nullptr},
      {"flipped byte", key.sign(data, true), flipped, "does not match the downloaded file"},
      {"flipped byte, legacy", key.sign(data, false), flipped,
       "does not match the downloaded file"},
      {"another key", other.sign(data, true), data, "signed with another key"},
      {"trusted comment changed", key.sign(data, true, "timestamp:2", "timestamp:1"), data,
       "trusted comment is not signed"},
  };
  for (const auto& c : cases) {
    // The signature text is wrapped in base64 as the manifest carries it; the minisign-program
    // test below shows that raw file text also parses.
    const auto sig = minisign::parse_signature(minisign::base64_encode(c.signature));
    if (c.error == nullptr) {
      EXPECT_NO_THROW(minisign::verify(pk, sig, c.data)) << c.name;
      continue;
    }
    // A refused case must throw minisign::Error; returning normally is recorded as a failure under
    // the case name.
    try {
      minisign::verify(pk, sig, c.data);
      ADD_FAILURE() << c.name << " passed";
    } catch (const minisign::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
          << c.name << ": " << e.what();
    }
  }

  // Each malformed input must be refused by both the key parser and the signature parser.
  for (const char* bad : {"", "bm90IGEga2V5", "untrusted comment: x\nRWQ=\n"}) {
    EXPECT_THROW(minisign::parse_public_key(bad), minisign::Error) << bad;
    EXPECT_THROW(minisign::parse_signature(bad), minisign::Error) << bad;
  }
  // A 2-byte input exercises padding on the round trip, and padding before the end of the input
  // must throw.
  EXPECT_EQ(minisign::base64_decode(minisign::base64_encode("ab")), "ab");
  EXPECT_THROW(minisign::base64_decode("a=bc"), minisign::Error);
}

// The minisign program itself, where installed, must agree with the check.
TEST(Minisign, SignaturesOfTheMinisignProgramPass) {
  // command -v exits nonzero when minisign is not on PATH, and the test is then skipped.
  if (std::system("command -v minisign > /dev/null 2>&1") != 0) GTEST_SKIP() << "no minisign";
  korva::testing::TempDir tmp;
  const fs::path dir = tmp.path();
  std::ofstream(dir / "update.bin") << std::string(5000, 'u');
  // Single quotes keep a temporary path that contains spaces as one shell word.
  const std::string q = "'" + dir.string() + "'";
  // -G -W makes a key pair without a password; -S signs in the default prehashed form and -S -l in
  // the legacy form, each written with -x.
  ASSERT_EQ(std::system(("cd " + q +
                         " && minisign -G -W -p k.pub -s k.key > /dev/null 2>&1 && "
                         "minisign -S -s k.key -m update.bin -x hashed.sig > /dev/null 2>&1 && "
                         "minisign -S -l -s k.key -m update.bin -x legacy.sig > /dev/null 2>&1")
                            .c_str()),
            0);
  auto slurp = [&](const char* name) {
    std::ifstream in(dir / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  const auto pk = minisign::parse_public_key(slurp("k.pub"));
  const std::string data = slurp("update.bin");
  const auto hashed = minisign::parse_signature(slurp("hashed.sig"));
  const auto legacy = minisign::parse_signature(slurp("legacy.sig"));
  EXPECT_TRUE(hashed.prehashed);
  EXPECT_FALSE(legacy.prehashed);
  EXPECT_NO_THROW(minisign::verify(pk, hashed, data));
  EXPECT_NO_THROW(minisign::verify(pk, legacy, data));
  // A single appended byte must make verification fail.
  EXPECT_THROW(minisign::verify(pk, hashed, data + "x"), minisign::Error);
}

TEST(UpdaterVersions, SemanticPrecedence) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // order is the expected sign of compare(a, b). The cases cover these rules: 10 beats 9
  // numerically, a leading "v" is accepted, a prerelease ranks below its release, a numeric
  // identifier ranks below an alphanumeric one, and build metadata after "+" is ignored.
  const Case cases[] = {
      {"0.1.3", "0.1.2", 1},
      {"0.1.2", "0.1.2", 0},
      {"0.1.10", "0.1.9", 1},
      {"v1.0.0", "0.9.9", 1},
      {"0.2.0-beta.1", "0.1.2", 1},
      {"0.1.2-rc.1", "0.1.2", -1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-alpha.beta", "1.0.0-alpha.1", 1},
      {"0.1.2+build.7", "0.1.2", 0},
  };
  for (const auto& c : cases) {
    const auto a = updater::parse_version(c.a);
    const auto b = updater::parse_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(updater::compare(*a, *b), c.order) << c.a << " vs " << c.b;
  }
  // These are refused: two or four parts, a leading zero, a non-numeric part, an empty prerelease,
  // and an empty prerelease identifier.
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b"})
    EXPECT_FALSE(updater::parse_version(bad)) << bad;
  EXPECT_EQ(updater::endpoint_url("https://u/{{target}}-{{arch}}/{{current_version}}", "linux",
                                  "x86_64", "0.1.2"),
            "https://u/linux-x86_64/0.1.2");
}

// A loopback update server that the test tells what to offer.
class UpdateServer {
 public:
  // The update route takes two path segments and records every requested path. A null manifest
  // answers 204 with no body; otherwise the set status and the manifest JSON are sent.
  UpdateServer() {
    server_.Get(R"(/korva/update/([^/]+)/([^/]+))",
                [this](const httplib::Request& req, httplib::Response& res) {
                  std::lock_guard<std::mutex> lock(mu_);
                  asked_.push_back(req.path);
                  if (manifest_.is_null()) {
                    res.status = 204;
                    return;
                  }
                  res.status = status_;
                  res.set_content(manifest_.dump(), "application/json");
                });
    server_.Get("/files/update.bin", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mu_);
      res.set_content(file_, "application/octet-stream");
    });
    // Binding to a free loopback port before the thread starts makes base() usable as soon as the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // stop() must come first, or listen_after_bind never returns and join blocks.
  ~UpdateServer() {
    server_.stop();
    thread_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // A null manifest makes later update requests answer 204.
  void offer(Json manifest, int status = 200) {
    std::lock_guard<std::mutex> lock(mu_);
    manifest_ = std::move(manifest);
    status_ = status;
  }
  void serve_file(std::string bytes) {
    std::lock_guard<std::mutex> lock(mu_);
    file_ = std::move(bytes);
  }
  // Returns a copy taken under the lock, because the server thread appends to the list.
  std::vector<std::string> asked() {
    std::lock_guard<std::mutex> lock(mu_);
    return asked_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mu_;
  Json manifest_;
  int status_ = 200;
  std::string file_;
  std::vector<std::string> asked_;
};

// replies counts how many times the callback ran, so tests can require exactly one answer.
struct Answer {
  int replies = 0;
  Reply reply;
};

class UpdaterPlugin : public ::testing::Test {
 protected:
  // The endpoint keeps the placeholders, so the check test can see how the plugin fills them in.
  UpdaterPlugin() {
    context_.config.plugins["updater"]["endpoints"] =
        Json::array({server_.base() + "/korva/update/{{target}}-{{arch}}/{{current_version}}"});
    context_.config.plugins["updater"]["pubkey"] = key_.public_b64();
    PluginEnv env;
    env.identifier = "org.korva.desktop";
    env.emit = [this](const std::string& event, const Json& payload) {
      std::lock_guard<std::mutex> lock(mu_);
      events_.push_back(Json{{"name", event}, {"payload", payload}});
    };
    // Background work runs on a thread of its own, as in the window.
    env.in_background = [this](std::function<void()> job) {
      std::lock_guard<std::mutex> lock(mu_);
      jobs_.emplace_back(std::move(job));
    };
    services_ = std::make_unique<PluginServices>(std::move(env), permission_data());
    host_.services = services_.get();
    // The pattern i * 7 % 251 makes neighbouring bytes differ (byte 1000 is 7000 % 251 = 223), so
    // one changed byte changes the content.
    for (std::size_t i = 0; i < file_.size(); ++i) file_[i] = static_cast<char>(i * 7 % 251);
    server_.serve_file(file_);
  }
  // Joins any outstanding jobs before the members they use are destroyed.
  ~UpdaterPlugin() override { join(); }

  // The jobs are swapped out under the lock and joined outside it, because a running job takes mu_
  // when it emits an event.
  void join() {
    std::vector<std::thread> jobs;
    {
      std::lock_guard<std::mutex> lock(mu_);
      jobs.swap(jobs_);
    }
    for (auto& t : jobs) t.join();
  }

  // The answer is shared with the callback, which may run on a job thread; join() makes sure it
  // has arrived before the copy is returned.
  Answer ask(const std::string& key, const Json& args) {
    auto answer = std::make_shared<Answer>();
    ipc::Payload p;
    p.value = args;
    handle_plugin_request(host_, key, p, [answer](Reply r) {
      ++answer->replies;
      answer->reply = std::move(r);
    });
    join();
    return *answer;
  }

  // Only linux-x86_64 points at the loopback file; the other platform entry is never fetched in
  // these tests.
  Json manifest(const std::string& version, const std::string& signature) {
    return Json{
        {"version", version},
        {"notes", "Faster exports"},
        {"pub_date", "2025-01-02T03:04:05Z"},
        {"platforms",
         {{"windows-x86_64", {{"url", "https://example.invalid/x.msi"}, {"signature", "x"}}},
          {"linux-x86_64",
           {{"url", server_.base() + "/files/update.bin"},
            {"signature", minisign::base64_encode(signature)}}}}}};
  }

  // Checks, then downloads with `command`; gives the download's answer.
  Answer check_and_download(const std::string& signature, const std::string& command) {
    // The check reply carries the rid that the download command then names.
    server_.offer(manifest("0.2.0", signature));
    const Answer found = ask("plugin:updater|check", Json::object());
    EXPECT_TRUE(found.reply.ok) << found.reply.value;
    return ask(command, {{"rid", found.reply.value["rid"]}, {"onEvent", "update-progress"}});
  }

  UpdateServer server_;
  TestKey key_;
  // 300 × 1024 = 307200 bytes, filled with a pattern in the constructor.
  std::string file_ = std::string(300 * 1024, '\0');
  // Members are built in declaration order, so context_ and listeners_ exist before host_ takes
  // them.
  AppContext context_ = build_context();
  EventListeners listeners_;
  std::unique_ptr<PluginServices> services_;
  PluginHost host_{context_, listeners_};
  std::mutex mu_;
  std::vector<Json> events_;
  std::vector<std::thread> jobs_;
};

TEST_F(UpdaterPlugin, OnlyANewerVersionIsOffered) {
  server_.offer(manifest("0.2.0", key_.sign(file_, true)));
  const Answer newer = ask("plugin:updater|check", Json::object());
  ASSERT_EQ(newer.replies, 1);
  ASSERT_TRUE(newer.reply.ok) << newer.reply.value;
  EXPECT_EQ(newer.reply.value["version"], "0.2.0");
  // The current version comes from build_context() and is the one filled into the endpoint path
  // below.
  EXPECT_EQ(newer.reply.value["currentVersion"], "0.1.2");
  EXPECT_EQ(newer.reply.value["body"], "Faster exports");
  EXPECT_EQ(newer.reply.value["date"], "2025-01-02T03:04:05Z");
  EXPECT_TRUE(newer.reply.value["rid"].is_number_unsigned());
  EXPECT_EQ(server_.asked().back(), "/korva/update/linux-x86_64/0.1.2");

  // The same version, an older one and a prerelease of the current one each answer ok with a null
  // value.
  for (const char* version : {"0.1.2", "0.1.1", "0.1.2-rc.9"}) {
    server_.offer(manifest(version, "unused"));
    const Answer same = ask("plugin:updater|check", Json::object());
    EXPECT_TRUE(same.reply.ok) << version;
    EXPECT_EQ(same.reply.value, nullptr) << version;
  }
  server_.offer(nullptr);  // 204
  EXPECT_EQ(ask("plugin:updater|check", Json::object()).reply.value, nullptr);

  // A manifest without an entry for this platform is an error, not "no update".
  server_.offer(Json{{"version", "0.3.0"}, {"platforms", Json::object()}});
  const Answer no_linux = ask("plugin:updater|check", Json::object());
  EXPECT_FALSE(no_linux.reply.ok);
  EXPECT_EQ(no_linux.reply.value, "The update server offers no release for linux-x86_64");
  server_.offer(Json::object(), 500);
  EXPECT_EQ(ask("plugin:updater|check", Json::object()).reply.value,
            "The update server answered HTTP 500");
}

TEST_F(UpdaterPlugin, DownloadReportsItsEventsInOrderAndAGoodSignaturePasses) {
  const Answer done = check_and_download(key_.sign(file_, true), "plugin:updater|download");
  ASSERT_EQ(done.replies, 1);
  EXPECT_TRUE(done.reply.ok) << done.reply.value;

  // There must be at least Started, one Progress and Finished.
  ASSERT_GE(events_.size(), 3u);
  for (const auto& e : events_) EXPECT_EQ(e["name"], "update-progress");
  EXPECT_EQ(events_.front()["payload"],
            (Json{{"event", "Started"}, {"data", {{"contentLength", file_.size()}}}}));
  EXPECT_EQ(events_.back()["payload"], (Json{{"event", "Finished"}}));
  std::size_t sum = 0;
  for (std::size_t i = 1; i + 1 < events_.size(); ++i) {
    EXPECT_EQ(events_[i]["payload"]["event"], "Progress");
    sum += events_[i]["payload"]["data"]["chunkLength"].get<std::size_t>();
  }
  // The Progress chunk lengths between the first and last events must add up to the whole file.
  EXPECT_EQ(sum, file_.size());

  // Nothing is installed on Linux; the checked download is said so.
  const Answer install = ask("plugin:updater|install", {{"rid", 1}});
  EXPECT_NE(install.reply.value.get<std::string>().find("not supported on this platform"),
            std::string::npos);
  // download_and_install fails only at the install step, and the message says the signature was
  // checked, so the legacy form passes verification here.
  const Answer legacy =
      check_and_download(key_.sign(file_, false), "plugin:updater|download_and_install");
  EXPECT_FALSE(legacy.reply.ok);
  EXPECT_EQ(legacy.reply.value,
            "Installing updates is not supported on this platform; the update was downloaded and "
            "its signature checked");
}

TEST_F(UpdaterPlugin, BadSignaturesAreRefused) {
  const TestKey other;
  std::string flipped = file_;
  // Toggling bit 0x40 of byte 1000 makes the signed data differ from the file the server serves.
  flipped[1000] ^= 0x40;
  struct Case {
    const char* name;
    std::string signature;
    const char* error;
  };
  // Messages are checked as prefixes, so the "not a signature" case matches whatever parse detail
  // follows.
  const Case cases[] = {
      {"flipped byte", key_.sign(flipped, true),
       "The update was refused: The update signature does not match the downloaded file"},
      {"wrong key id", other.sign(file_, true),
       "The update was refused: The update was signed with another key"},
      {"bad trusted-comment signature", key_.sign(file_, true, "timestamp:9 file:x", "timestamp:9"),
       "The update was refused: The update signature's trusted comment is not signed by the update "
       "key"},
      {"not a signature", "garbage", "The update was refused: The update signature is"},
  };
  for (const auto& c : cases) {
    const Answer a = check_and_download(c.signature, "plugin:updater|download_and_install");
    ASSERT_EQ(a.replies, 1) << c.name;
    EXPECT_FALSE(a.reply.ok) << c.name;
    // rfind(text, 0) == 0 tests for a prefix.
    EXPECT_EQ(a.reply.value.get<std::string>().rfind(c.error, 0), 0u)
        << c.name << ": " << a.reply.value;
  }
  // None of the refused downloads leaves anything to install, and an unknown rid is named in the
  // error.
  const Answer not_checked = ask("plugin:updater|install", {{"rid", 1}});
  EXPECT_EQ(not_checked.reply.value, "The update has not been downloaded and checked");
  EXPECT_EQ(ask("plugin:updater|download", {{"rid", 999}}).reply.value,
            "There is no update with resource id 999");
}

// The built-in configuration must be active, with one https endpoint that uses the placeholder
// path and a 152-character key that parses.
TEST(UpdaterConfiguration, BuiltInEndpointAndKeyAreOurs) {
  const AppContext ctx = build_context();
  const auto s = updater::settings_from(ctx.config.plugins);
  EXPECT_TRUE(s.active);
  ASSERT_EQ(s.endpoints.size(), 1u);
  EXPECT_EQ(s.endpoints[0].rfind("https://", 0), 0u);
  EXPECT_NE(s.endpoints[0].find("/korva/update/{{target}}-{{arch}}/{{current_version}}"),
            std::string::npos);
  EXPECT_EQ(s.pubkey.size(), 152u);
  EXPECT_NO_THROW(minisign::parse_public_key(s.pubkey));
}

}  // namespace
