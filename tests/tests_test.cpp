// Tests (exploration sessions) through the dispatcher, with the JSON the page sends.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "harness.h"

namespace {

using korva::Json;
using namespace korva::testing;  // Backend and the shared fixtures

// Tests the test-record commands through the Backend harness with the page's JSON. A new test
// starts as "draft" with updated_at equal to created_at. It must name an existing app: new_app_id
// makes one, and an unknown app fails with the foreign-key error. Refusals are written as raw JSON
// text for expect_refusals, so nulls and wrong types reach the decoder exactly as sent. Lists put
// the most recently updated test first, and filters and counts match app and status exactly.
Json new_test(Backend& b, const std::string& app_id, const std::string& name) {
  return b.ok("create_test", {{"newTest", {{"app_id", app_id}, {"name", name}}}});
}

TEST(Tests, CreateStartsAsDraftInBothInputForms) {
  Backend b;
  const std::string app = new_app_id(b, "A");
  const Json t = new_test(b, app, "login");
  // Comparing dumps checks the key order, and that updated_at equals created_at on creation.
  EXPECT_EQ(t.dump(), Json({{"id", t["id"]},
                            {"app_id", app},
                            {"name", "login"},
                            {"status", "draft"},
                            {"created_at", t["created_at"]},
                            {"updated_at", t["created_at"]}})
                          .dump());
  EXPECT_EQ(b.ok("get_test", {{"id", t["id"]}}), t);

  // The positional form is [app_id, name].
  const Json arr = b.ok("create_test", {{"newTest", Json::array({app, "checkout"})}});
  EXPECT_EQ(arr["app_id"], app);
  EXPECT_EQ(arr["name"], "checkout");
  EXPECT_EQ(arr["status"], "draft");
}

TEST(Tests, BadArgumentsMissingIdsAndUnknownAppsStoreNothing) {
  Backend b;
  // The filter key is required even when empty, and its positional form needs three elements:
  // app_id, status, limit.
  const std::vector<Refusal> cases = {
      {"create_test", R"({"newTest": {}})",
       "invalid args `newTest` for command `create_test`: missing field `app_id`"},
      {"create_test", R"({"newTest": {"app_id": "a"}})",
       "invalid args `newTest` for command `create_test`: missing field `name`"},
      {"create_test", R"({"newTest": ["a"]})",
       "invalid args `newTest` for command `create_test`: invalid length 1, expected struct NewTest with 2 elements"},
      {"create_test", R"({"newTest": {"app_id": "no-such-app", "name": "t"}})",
       kForeignKeyFailed},
      {"list_tests", "{}",
       "invalid args `filter` for command `list_tests`: command list_tests missing required key filter"},
      {"list_tests", R"({"filter": null})",
       "invalid args `filter` for command `list_tests`: invalid type: null, expected struct TestFilter"},
      {"list_tests", R"({"filter": {"limit": "5"}})",
       "invalid args `filter` for command `list_tests`: invalid type: string \"5\", expected i32"},
      {"list_tests", R"({"filter": [null, null]})",
       "invalid args `filter` for command `list_tests`: invalid length 2, expected struct TestFilter with 3 elements"},
      {"list_tests_by_app", "{}",
       "invalid args `appId` for command `list_tests_by_app`: command list_tests_by_app missing required key appId"},
      {"count_tests_by_status", R"({"status": null})",
       "invalid args `status` for command `count_tests_by_status`: invalid type: null, expected a string"},
      {"update_test", R"({"id": "x"})",
       "invalid args `updates` for command `update_test`: command update_test missing required key updates"},
      {"get_test", R"({"id": "missing"})", "Entity not found: Test with id missing"},
      {"update_test", R"({"id": "missing", "updates": {"status": "done"}})",
       "Entity not found: Test with id missing"},
      {"delete_test", R"({"id": "missing"})", "Entity not found: Test with id missing"},
  };
  expect_refusals(b, cases);
  // None of the refused calls stored a test.
  EXPECT_EQ(b.ok("list_tests", {{"filter", Json::object()}}), Json::array());
}

TEST(Tests, UpdateWritesPresentFieldsAndAlwaysTheTime) {
  Backend b;
  const Json t = new_test(b, new_app_id(b, "A"), "t");

  // An empty updates object still rewrites updated_at, and only that field changes.
  const Json same = b.ok("update_test", {{"id", t["id"]}, {"updates", Json::object()}});
  Json expected = t;
  expected["updated_at"] = same["updated_at"];
  EXPECT_EQ(same, expected);
  EXPECT_GT(same["updated_at"].get<std::string>(), t["updated_at"].get<std::string>());

  // A null name keeps the old one while status is written.
  const Json named = b.ok("update_test", {{"id", t["id"]}, {"updates", {{"name", nullptr}, {"status", "done"}}}});
  EXPECT_EQ(named["name"], "t");
  EXPECT_EQ(named["status"], "done");
  // An empty string is written as a value, not treated as absent; the null status keeps "done".
  const Json emptied = b.ok("update_test", {{"id", t["id"]}, {"updates", Json::array({"", nullptr})}});
  EXPECT_EQ(emptied["name"], "");
  EXPECT_EQ(emptied["status"], "done");
  EXPECT_EQ(b.ok("get_test", {{"id", t["id"]}}), emptied);
}

TEST(Tests, ListFiltersByAppAndStatusNewestFirst) {
  Backend b;
  const std::string a = new_app_id(b, "A");
  const std::string other = new_app_id(b, "B");
  const Json t1 = new_test(b, a, "t1");
  new_test(b, a, "t2");
  new_test(b, other, "t3");
  b.ok("update_test", {{"id", t1["id"]}, {"updates", {{"status", "done"}}}});

  struct Case {
    Json filter;
    std::vector<std::string> names;
  };
  // Order is by last update: t1 was updated after t3 was created, so t1 leads. A limit of 0 gives
  // nothing and -1 gives everything. An empty app_id matches no app instead of turning the filter
  // off, and status matching is case-sensitive.
  const Case cases[] = {
      {Json::object(), {"t1", "t3", "t2"}},
      {{{"limit", 0}}, {}},
      {{{"limit", -1}}, {"t1", "t3", "t2"}},
      {{{"limit", 2}}, {"t1", "t3"}},
      {{{"app_id", ""}}, {}},
      {{{"app_id", a}}, {"t1", "t2"}},
      {{{"status", "draft"}}, {"t3", "t2"}},
      {{{"status", "Draft"}}, {}},
      {{{"app_id", a}, {"status", "draft"}}, {"t2"}},
      {Json::array({a, "done", nullptr}), {"t1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter.dump());
    EXPECT_EQ(values_of(b.ok("list_tests", {{"filter", c.filter}}), "name"), c.names);
  }
  EXPECT_EQ(values_of(b.ok("list_tests_by_app", {{"appId", a}}), "name"),
            (std::vector<std::string>{"t1", "t2"}));
  EXPECT_EQ(b.ok("list_tests_by_app", {{"appId", "none"}}), Json::array());
}

TEST(Tests, CountsByAppAndByExactStatus) {
  Backend b;
  const std::string a = new_app_id(b, "A");
  const std::string empty = new_app_id(b, "B");
  const Json t = new_test(b, a, "t1");
  new_test(b, a, "t2");
  // Status is free text, so "Draft" is stored as given and counted apart from "draft".
  b.ok("update_test", {{"id", t["id"]}, {"updates", {{"status", "Draft"}}}});

  EXPECT_EQ(b.ok("count_tests_by_app", {{"appId", a}}), 2);
  EXPECT_EQ(b.ok("count_tests_by_app", {{"appId", empty}}), 0);
  EXPECT_EQ(b.ok("count_tests_by_status", {{"status", "draft"}}), 1);
  EXPECT_EQ(b.ok("count_tests_by_status", {{"status", "Draft"}}), 1);
  EXPECT_EQ(b.ok("count_tests_by_status", {{"status", "done"}}), 0);
}

TEST(Tests, DeleteAnswersNullThenNotFound) {
  Backend b;
  const std::string a = new_app_id(b, "A");
  const Json t = new_test(b, a, "t");
  const Json kept = new_test(b, a, "kept");
  EXPECT_TRUE(b.ok("delete_test", {{"id", t["id"]}}).is_null());
  EXPECT_EQ(b.err("delete_test", {{"id", t["id"]}}),
            "Entity not found: Test with id " + t["id"].get<std::string>());
  // Only the deleted test is gone.
  EXPECT_EQ(b.ok("list_tests_by_app", {{"appId", a}}), Json::array({kept}));
}

}  // namespace
