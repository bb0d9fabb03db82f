// The embedded asset table: lookup, path resolution with its fallbacks,
// content types, and the policy of each page.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "shell/asset_table.h"
#include "shell/context.h"
#include "shell/page_server.h"

namespace korva::shell {
// Declared here because the tests below read this table alongside `frontend_assets`, and it must
// match the fixture folder file for file.
const AssetTable& fixture_assets();
}

namespace {

using namespace korva::shell;
namespace fs = std::filesystem;

// Read in binary mode so the bytes compare exactly with the decompressed entries.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Builds the hash source form a content security policy uses: 'sha256-' plus the base64 of the
// digest. A 32-byte digest gives 44 base64 characters, which fit with their terminating zero in
// the 64-byte buffer.
std::string sha256_source(const std::string& text) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), d);
  unsigned char b64[64] = {};
  EVP_EncodeBlock(b64, d, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

// Every file of a folder by its key, read from disk.
std::map<std::string, std::string> files_of(const fs::path& dir) {
  // Keys are "/" plus the path relative to the folder with forward slashes, so docs/index.html
  // becomes "/docs/index.html", the form the tables use.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file())
      out["/" + fs::relative(e.path(), dir).generic_string()] = read(e.path());
  }
  return out;
}

std::string script_src(const std::string& policy) {
  std::smatch m;
  // Takes the `script-src` value up to the next ";". If no match is found, the expectation fails
  // and the result is empty.
  EXPECT_TRUE(std::regex_search(policy, m, std::regex("script-src ([^;]*)"))) << policy;
  return m[1];
}

TEST(AssetTable, EveryFileIsFoundAtItsOwnSlotAndDecompressesToItsBytes) {
  // Both tables are checked: each folder is paired with the table that must mirror it.
  for (const auto* dir : {KORVA_SHELL_FIXTURES, KORVA_FRONTEND_OUT}) {
    const AssetTable& table =
        std::string(dir) == KORVA_FRONTEND_OUT ? frontend_assets() : fixture_assets();
    const auto files = files_of(dir);
    // Equal counts together with every key being found rule out entries for files that do not
    // exist.
    ASSERT_EQ(table.entries.size(), files.size()) << dir;
    std::set<const AssetEntry*> seen;
    for (const auto& [key, bytes] : files) {
      const AssetEntry* e = table.find(key);
      ASSERT_NE(e, nullptr) << key;
      EXPECT_EQ(e->key, key);
      EXPECT_EQ(decompress(*e), bytes) << key;
      // Distinct pointers show that no two keys resolve to the same entry.
      EXPECT_TRUE(seen.insert(e).second) << key << " shares a slot";
    }
    EXPECT_EQ(table.find("/no-such-file.js"), nullptr);
  }
}

TEST(AssetTable, GlobalHashesCoverEveryScriptFile) {
  const auto files = files_of(KORVA_FRONTEND_OUT);
  std::set<std::string> expected;
  for (const auto& [key, bytes] : files) {
    // The global hashes must be exactly the hashes of every .js file: none missing and none extra.
    if (key.ends_with(".js")) expected.insert(sha256_source(bytes));
  }
  ASSERT_FALSE(expected.empty());
  std::set<std::string> global;
  for (const auto& h : frontend_assets().global_hashes) global.insert(std::string(h.text));
  EXPECT_EQ(global, expected);
}

// Inline scripts are found here with a plain pattern, independently of the
// generator's own scanner.
std::vector<std::string> inline_scripts(const std::string& html) {
  // Comments are removed first so a commented-out script is not counted. The lazy match stops at
  // the first "-->".
  std::string without_comments = std::regex_replace(html, std::regex("<!--[\\s\\S]*?-->"), "");
  std::vector<std::string> out;
  // Captures the optional attributes and the body up to the first closing tag, ignoring case.
  const std::regex re("<script(\\s[^>]*)?>([\\s\\S]*?)</script", std::regex::icase);
  for (auto it = std::sregex_iterator(without_comments.begin(), without_comments.end(), re);
       it != std::sregex_iterator(); ++it) {
    const std::string attrs = (*it)[1];
    // Scripts loaded with a src attribute have no inline body to hash, so they are skipped.
    if (std::regex_search(attrs, std::regex("\\bsrc\\s*=", std::regex::icase))) continue;
    out.push_back((*it)[2]);
  }
  return out;
}

TEST(AssetTable, EveryInlineScriptHashIsInItsPagePolicy) {
  const Config config = build_context().config;
  int pages = 0;
  int scripts = 0;
  for (const auto* dir : {KORVA_SHELL_FIXTURES, KORVA_FRONTEND_OUT}) {
    const AssetTable& table =
        std::string(dir) == KORVA_FRONTEND_OUT ? frontend_assets() : fixture_assets();
    for (const auto& [key, bytes] : files_of(dir)) {
      if (!key.ends_with(".html")) continue;
      ++pages;
      // No media origin is passed here; only the script hashes matter to this check.
      const std::string src = script_src(page_policy(config.csp, "", table.csp_hashes(key)));
      for (const auto& s : inline_scripts(bytes)) {
        ++scripts;
        EXPECT_NE(src.find(sha256_source(s)), std::string::npos) << key << ": " << s;
      }
    }
  }
  // Minimum counts keep the loop from passing when it found no pages or scripts at all.
  EXPECT_GE(pages, 5);
  EXPECT_GE(scripts, 4);  // the fixtures'; the real page carries none of its own
}

TEST(AssetTable, PagePolicyHasGlobalThenPageHashesAndTheMediaOrigin) {
  const AssetTable& t = fixture_assets();
  // A page's hashes are the global ones first, then its own; /index.html has two inline scripts,
  // and /guide.html has none.
  const auto hashes = t.csp_hashes("/index.html");
  ASSERT_EQ(hashes.size(), t.global_hashes.size() + 2);  // two inline scripts
  EXPECT_EQ(hashes.front().text, t.global_hashes.front().text);
  EXPECT_EQ(t.csp_hashes("/guide.html").size(), t.global_hashes.size());

  const std::string policy =
      page_policy(build_context().config.csp, "http://127.0.0.1:4000", hashes);
  // The policy must begin with these directives, in this order.
  EXPECT_EQ(policy.rfind("default-src 'self'; img-src 'self' ", 0), 0u) << policy;
  EXPECT_TRUE(
      std::regex_search(policy, std::regex("img-src [^;]*http://127\\.0\\.0\\.1:4000(;|$)")))
      << policy;
  EXPECT_TRUE(
      std::regex_search(policy, std::regex("media-src [^;]*http://127\\.0\\.0\\.1:4000(;|$)")))
      << policy;
  // The media origin is allowed for images and media but not for connections.
  EXPECT_FALSE(std::regex_search(policy, std::regex("connect-src [^;]*127\\.0\\.0\\.1:4000")))
      << policy;
  // The page's own hashes come last in `script-src`.
  EXPECT_TRUE(script_src(policy).ends_with(std::string(hashes.back().text))) << policy;
  EXPECT_EQ(policy.find("fonts.googleapis"), std::string::npos);
}

TEST(PageServer, ResolvesPathsWithTheirFallbacks) {
  struct Case {
    const char* request;
    const char* key;  // nullptr: not found
    std::size_t fallbacks;
  };
  // Each case gives the entry expected and the number of fallbacks logged. After an exact match,
  // the lookup tries the path plus ".html", then the path plus "/index.html", then "/index.html":
  // "/docs" takes 2, and an unknown route takes 3. Percent escapes are decoded before lookup, and
  // a decoded backslash counts as "/".
  const Case cases[] = {
      {"/", "/index.html", 0},
      {"", "/index.html", 0},
      {"/index.html", "/index.html", 0},
      {"/assets/app.js", "/assets/app.js", 0},
      {"/assets/app.js/", "/assets/app.js", 0},  // one trailing slash removed
      {"/assets/Upper.CASE.md", "/assets/Upper.CASE.md", 0},
      {"/assets/upper.case.md", "/index.html", 3},  // keys are case-sensitive
      {"/404", "/404.html", 1},                     // the ".html" fallback
      {"/guide", "/guide.html", 1},
      {"/docs", "/docs/index.html", 2},  // the folder page
      {"/docs/", "/docs/index.html", 2},
      {"/some/route/in/the/app", "/index.html", 3},  // the app's own router
      {"/gu%69de.html", "/guide.html", 0},           // percent-decoded
      {"/assets%2Fapp.js", "/assets/app.js", 0},
      {"/docs%5Cindex.html", "/docs/index.html", 0},  // separators become "/"
  };
  for (const auto& c : cases) {
    const Resolution r = resolve_asset(fixture_assets(), c.request);
    ASSERT_NE(r.entry, nullptr) << c.request;
    EXPECT_EQ(r.entry->key, c.key) << c.request;
    EXPECT_EQ(r.log.size(), c.fallbacks) << c.request;
  }
}

TEST(PageServer, LogsEachFallbackAndFailsWithoutAnIndexPage) {
  const Resolution r = resolve_asset(fixture_assets(), "/nope");
  ASSERT_EQ(r.log.size(), 3u);
  // The logged name has the leading slash removed.
  EXPECT_EQ(r.log[0], "Asset `nope` not found; fallback to nope.html");
  EXPECT_EQ(r.log[1], "Asset `nope` not found; fallback to nope/index.html");
  EXPECT_EQ(r.log[2], "Asset `nope` not found; fallback to index.html");

  const AssetTable empty{};
  // With an empty table even the last fallback fails, and the entry is null.
  const Resolution none = resolve_asset(empty, "/x/y");
  EXPECT_EQ(none.entry, nullptr);
  // The path keeps the request with its leading slash removed.
  EXPECT_EQ(none.path, "x/y");
}

TEST(PageServer, ContentTypes) {
  struct Case {
    const char* key;
    const char* bytes;
    std::size_t n;
    const char* type;
  };
  // The byte count is given separately because several samples contain zero bytes. A recognised
  // signature overrides the extension, except for svg. Only the last path segment gives the
  // extension, so "dir.v2/blob" has none.
  const Case cases[] = {
      {"/a.woff2", "wOF2\0\1", 6, "application/font-woff"},
      {"/a.woff", "wOFF\0\1", 6, "application/font-woff"},
      {"/a.ttf", "\0\1\0\0\0\x10", 6, "application/font-sfnt"},
      {"/a.bin", "\x89PNG\r\n\x1a\n", 8, "image/png"},  // the signature wins over the name
      {"/a.svg", "wOF2", 4, "image/svg+xml"},           // svg is never sniffed
      {"/a.css", "body{}", 6, "text/css"},
      {"/a.less", "x", 1, "text/css"},
      {"/a.csv", "a,b", 3, "text/csv"},
      {"/a.html", "<p>", 3, "text/html"},
      {"/a.ico", "x", 1, "image/vnd.microsoft.icon"},
      {"/a.js", "let a", 5, "text/javascript"},
      {"/a.mjs", "let a", 5, "text/javascript"},
      {"/a.json", "{}", 2, "application/json"},
      {"/a.jsonld", "{}", 2, "application/ld+json"},
      {"/a.mp4", "x", 1, "video/mp4"},
      {"/a.rtf", "x", 1, "application/rtf"},
      {"/a.txt", "words", 5, "text/plain"},
      {"/a.bin", "x", 1, "application/octet-stream"},
      {"/dir.v2/blob", "x", 1, "application/octet-stream"},
      {"/a.webmanifest", "{}", 2, "text/html"},
  };
  for (const auto& c : cases) {
    // The explicit length keeps the embedded zero bytes that a plain C string would cut off.
    EXPECT_EQ(content_type(c.key, std::string_view(c.bytes, c.n)), c.type) << c.key;
  }
}

}  // namespace
