// The catalogue's main checks once more, as scripted lines through korva-invoke.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "harness.h"

namespace {

using korva::Json;

// Runs korva-invoke on `dir`/data with one request per element; gives one
// parsed reply per line.
std::vector<Json> invoke(const std::filesystem::path& dir, const std::vector<Json>& requests) {
  // Each request becomes one line of newline-delimited JSON on the tool's standard input.
  std::string input;
  for (const auto& r : requests) input += r.dump() + '\n';
  const korva::testing::InvokeRun run = korva::testing::run_invoke(dir, input);
  // A nonzero exit status prints the tool's error output to help diagnose the failure.
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<Json> replies;
  for (const auto& line : run.lines) replies.push_back(Json::parse(line));
  EXPECT_EQ(replies.size(), requests.size());
  // Padding or trimming to the request count keeps later indexing by request position in range,
  // even after a reply-count mismatch.
  replies.resize(requests.size());
  return replies;
}

Json req(const char* cmd, const char* args) { return {{"cmd", cmd}, {"args", Json::parse(args)}}; }

// at("ok") throws when the reply holds "err" instead, so a count check also fails on an error
// reply.
std::size_t count_of(const Json& reply) { return reply.at("ok").size(); }

TEST(CatalogueInvoke, AcceptanceChecksPassAsScriptedLines) {
  korva::testing::TempDir dir;
  const auto r = invoke(dir.path(), {
      req("list_apps", R"({"filter": {}})"),
      req("create_app", R"({"newApp": {"name": "ABC"}})"),
      req("create_app", R"({"newApp": ["axc", null, null, null]})"),
      req("create_app", R"({"newApp": {"name": "Plain", "description": "text"}})"),
      req("list_apps", R"({"filter": {"search": ""}})"),
      req("list_apps", R"({"filter": {"search": "a_c"}})"),
      req("list_apps", R"({"filter": {"limit": 0}})"),
      req("list_apps", R"({"filter": {"limit": -1}})"),
      req("get_app", R"({"id": "no-such-id"})"),
      req("create_tag", R"({"newTag": {"name": "bug", "color": "red"}})"),
      req("create_tag", R"({"newTag": ["bug", "blue"]})"),
      req("set_setting", R"({"key": "a", "value": "+7"})"),
      req("set_setting", R"({"key": "b", "value": "007"})"),
      req("set_setting", R"({"key": "c", "value": " 42"})"),
      req("set_setting", R"({"key": "d", "value": "4.0"})"),
      req("set_setting", R"({"key": "e", "value": "2147483648"})"),
      req("get_int_setting", R"({"key": "a"})"),
      req("get_int_setting", R"({"key": "b"})"),
      req("get_int_setting", R"({"key": "c"})"),
      req("get_int_setting", R"({"key": "d"})"),
      req("get_int_setting", R"({"key": "e"})"),
      req("set_int_setting", R"({"key": "f", "value": 3.0})"),
      req("get_setting", R"({"key": "f"})"),
  });
  // Replies are indexed by request position, so r[0] is the listing taken before any app exists.
  EXPECT_EQ(r[0], Json::parse(R"({"ok": []})"));
  const Json abc = r[1].at("ok");
  EXPECT_EQ(abc["created_at"], abc["updated_at"]);
  EXPECT_EQ(count_of(r[4]), 3u);
  EXPECT_EQ(count_of(r[5]), 2u);
  EXPECT_EQ(count_of(r[6]), 0u);
  EXPECT_EQ(count_of(r[7]), 3u);
  EXPECT_EQ(r[8], Json({{"err", "Entity not found: App with id no-such-id"}}));
  EXPECT_TRUE(r[9].contains("ok"));
  // The second tag reuses the name "bug" and hits the UNIQUE constraint on tags.name; the text
  // carries SQLite's extended code 2067.
  EXPECT_EQ(r[10], Json({{"err", "Database error: error returned from database: (code: 2067) UNIQUE "
                                 "constraint failed: tags.name"}}));
  // "+7" and "007" both read back as the integer 7.
  EXPECT_EQ(r[16], Json({{"ok", 7}}));
  EXPECT_EQ(r[17], Json({{"ok", 7}}));
  // A leading space, the decimal "4.0" and 2147483648 (one past the i32 maximum) all give null
  // rather than an error.
  for (int i : {18, 19, 20}) EXPECT_EQ(r[i], Json({{"ok", nullptr}})) << i;
  // set_int_setting refuses a float even when it is integral, so key f is never stored and
  // get_setting answers null.
  EXPECT_EQ(r[21], Json({{"err", "invalid args `value` for command `set_int_setting`: invalid type: "
                                 "floating point `3.0`, expected i32"}}));
  EXPECT_EQ(r[22], Json({{"ok", nullptr}}));

  // Second run on the same data folder: the records are still there.
  const std::string id = abc["id"];
  const auto s = invoke(dir.path(), {
      {{"cmd", "create_test"}, {"args", {{"newTest", {{"app_id", id}, {"name", "t"}}}}}},
      {{"cmd", "create_feature"}, {"args", {{"newFeature", {{"app_id", id}, {"name", "f"}}}}}},
      {{"cmd", "update_app"}, {"args", {{"id", id}, {"updates", Json::object()}}}},
      {{"cmd", "delete_app"}, {"args", {{"id", id}}}},
      {{"cmd", "count_tests_by_app"}, {"args", {{"appId", id}}}},
      {{"cmd", "list_features_by_app"}, {"args", {{"appId", id}}}},
      {{"cmd", "delete_app"}, {"args", {{"id", id}}}},
      {{"cmd", "count_apps"}},
  });
  EXPECT_EQ(s[0].at("ok")["status"], "draft");
  EXPECT_EQ(s[1].at("ok")["sort_order"], 0);
  Json updated = s[2].at("ok");
  // An update with no fields advances only updated_at. Putting the old value back must make the
  // record equal to the original.
  EXPECT_GT(updated["updated_at"].get<std::string>(), abc["updated_at"].get<std::string>());
  updated["updated_at"] = abc["updated_at"];
  EXPECT_EQ(updated, abc);
  EXPECT_EQ(s[3], Json({{"ok", nullptr}}));
  // After delete_app, the app's test and feature are gone, so the count is 0 and the list is
  // empty.
  EXPECT_EQ(s[4], Json({{"ok", 0}}));
  EXPECT_EQ(s[5], Json::parse(R"({"ok": []})"));
  EXPECT_EQ(s[6], Json({{"err", "Entity not found: App with id " + id}}));
  // Two apps remain from the first run, axc and Plain, because ABC was deleted.
  EXPECT_EQ(s[7], Json({{"ok", 2}}));
}

}  // namespace
