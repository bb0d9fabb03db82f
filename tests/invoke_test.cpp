// korva-invoke as a user drives it: JSON lines in, one answer line each out.
#include <random>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "harness.h"

namespace {

using korva::Json;
using korva::testing::InvokeRun;
using korva::testing::run_invoke;

TEST(KorvaInvoke, AnswersInRequestOrder) {
  korva::testing::TempDir dir;
  // The five requests are a good call, a missing key, a wrong type, an unknown command and a
  // request with no args member. Each gets exactly one answer line, in request order.
  const InvokeRun r = run_invoke(dir.path(),
                           "{\"cmd\":\"greet\",\"args\":{\"name\":\"Ada\"}}\n"
                           "{\"cmd\":\"greet\",\"args\":{}}\n"
                           "{\"cmd\":\"greet\",\"args\":{\"name\":5}}\n"
                           "{\"cmd\":\"get_apps\",\"args\":{}}\n"
                           "{\"cmd\":\"get_app_info\"}\n");
  // The status is 0 even though three requests fail, because per-request errors are answers and
  // not process failures.
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 5u) << r.err;
  EXPECT_EQ(r.lines[0], R"({"ok":"Hello, Ada! Welcome to Korva."})");
  EXPECT_EQ(r.lines[1], R"({"err":"invalid args `name` for command `greet`: command greet missing required key name"})");
  EXPECT_EQ(r.lines[2], R"({"err":"invalid args `name` for command `greet`: invalid type: integer `5`, expected a borrowed string"})");
  EXPECT_EQ(r.lines[3], R"({"err":"Command get_apps not found"})");
  // get_app_info reports the --data-dir path, and start-up has already created the subfolders and
  // the database file checked below.
  const Json info = Json::parse(r.lines[4])["ok"];
  EXPECT_EQ(info.dump(), Json({{"name", "Korva"}, {"version", "0.1.0"},
                               {"data_dir", (dir.path() / "data").string()}}).dump());
  for (const char* sub : {"recordings", "screenshots", "exports", "backups"}) {
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data" / sub)) << sub;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "korva.db"));
}

TEST(KorvaInvoke, EveryMalformedLineIsAnsweredAndNothingElseIsPrinted) {
  // Random bytes, truncated requests and wrong shapes, mixed with good ones.
  const std::vector<std::string> good = {
      R"({"cmd":"greet","args":{"name":"x"}})", R"({"cmd":"list_apps","args":{"filter":{}}})",
      R"({"cmd":"get_app","args":{"id":"nope"}})", R"({"cmd":"create_tag","args":{"newTag":["a"]}})",
      R"({"cmd":"get_setting","args":{"key":5}})", R"({"cmd":"list_displays","bytes":true})"};
  // The fixed seed produces the same 300 lines on every run, so a failure reproduces.
  std::mt19937 rng(1234);
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) {
    std::string l = good[rng() % good.size()];
    // Four mutations with equal odds: keep the good line, truncate it (possibly to empty), replace
    // it with 1 to 40 random bytes, or overwrite one character with JSON punctuation.
    switch (rng() % 4) {
      case 0: break;
      case 1: l = l.substr(0, rng() % l.size()); break;
      case 2: {
        std::string junk;
        const std::size_t n = 1 + rng() % 40;
        for (std::size_t k = 0; k < n; ++k) {
          char c = static_cast<char>(rng() % 256);
          // A newline or carriage return inside the junk would split one request into two lines
          // and break the one-answer-per-line count.
          if (c == '\n' || c == '\r') c = '?';
          junk.push_back(c);
        }
        l = junk;
        break;
      }
      case 3: l[rng() % l.size()] = static_cast<char>("{}[]\",:x0\\"[rng() % 10]); break;
    }
    // Blank lines get no answer, so they are replaced to keep the answer count equal to the line
    // count.
    if (l.find_first_not_of(" \t") == std::string::npos) l = "x";  // blank lines are skipped
    lines.push_back(l);
  }
  // These four lines parse as JSON but are not valid requests; they are the last four inputs.
  lines.push_back("[1,2,3]");
  lines.push_back(R"({"cmd":5})");
  lines.push_back(R"({"args":{}})");
  lines.push_back("null");
  std::string input;
  for (const auto& l : lines) input += l + "\n";
  korva::testing::TempDir dir;
  const InvokeRun r = run_invoke(dir.path(), input);
  EXPECT_EQ(r.status, 0) << r.err;
  // Every input line gets exactly one answer, and nothing else reaches stdout.
  ASSERT_EQ(r.lines.size(), lines.size()) << r.err;
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    // Parsing without exceptions lets a malformed answer fail the assertion instead of throwing.
    const Json j = Json::parse(r.lines[i], nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.lines[i];
    ASSERT_TRUE(j.is_object() && j.size() == 1 && (j.contains("ok") || j.contains("err")))
        << lines[i] << " -> " << r.lines[i];
  }
  // lines.size() - 4 is the "[1,2,3]" line, where a non-object request gets this fixed text.
  EXPECT_EQ(r.lines[lines.size() - 4],
            R"({"err":"invalid request: expected an object with a string member \"cmd\""})");
}

}  // namespace
